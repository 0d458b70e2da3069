// The pace of an instance's render calls against the wall clock.
#include "plugin/StreamPace.h"

#include <algorithm>
#include <cmath>

namespace {
// How far beyond its settled lead a paced stream may run, at the least. A stream paced by an
// audio interface runs ahead least when a period begins and most when the period's calls are
// done: one device period more, plus the time the calls took and the scheduler's delays; a host
// that settles a period or two further ahead (it fills more of its buffer) runs so much further
// once. Device periods run from 64 to 2048 frames in common use (46 ms at 44.1 kHz); hosts that
// render a little ahead of the device (a prefetch of a few periods) stay within 0.25 s too. An
// export at twice real time passes it after a quarter second of wall time.
constexpr double kPacedReach = 0.25;
} // namespace

void CStreamPace::BeginCall(Clock::time_point now, int frames, double sampleRate)
{
    // The lead fell by the time since the last call began less the audio that call delivered;
    // after a pause the lead the stream had before it says nothing of the stream now.
    if (mStarted) {
        const double lastCallBegan = mCallStart - mCallLead; // wall seconds since the first call
        if (Elapsed(now) - lastCallBegan - mCallSeconds > kPauseSeconds)
            Restart();
    }
    if (!mStarted) {
        mStarted = true;
        mFirstCall = now;
    }
    const double elapsed = Elapsed(now);
    mCallStart = mAudio;
    mCallLead = mCallStart - elapsed;
    mCallSeconds = frames > 0 && sampleRate > 0.0 ? frames / sampleRate : 0.0;
    mAudio += mCallSeconds;

    // The least lead of each quarter second of wall time: a paced stream shows its least lead in
    // every one of them that holds the start of a period.
    const int64_t span = Span(elapsed);
    mCallSpan = span;
    Bucket& bucket = mBuckets[static_cast<size_t>(span % kBuckets)];
    if (bucket.span != span) {
        bucket.span = span;
        bucket.least = mCallLead;
        bucket.largestCall = mCallSeconds;
    } else {
        bucket.least = std::min(bucket.least, mCallLead);
        bucket.largestCall = std::max(bucket.largestCall, mCallSeconds);
    }
}

void CStreamPace::Restart()
{
    mStarted = false;
    mAudio = 0.0;
    mCallStart = 0.0;
    mCallLead = 0.0;
    mCallSeconds = 0.0;
    mCallSpan = 0;
    for (Bucket& bucket : mBuckets)
        bucket = Bucket{};
}

double CStreamPace::Lead(double rendered, Clock::time_point now) const
{
    if (!mStarted)
        return 0.0;
    const double elapsed = Elapsed(now);
    const int64_t span = Span(elapsed);
    const double lead = mCallStart + rendered - elapsed;
    // The least lead of the last moments (the call begun last counts whatever span `now` falls
    // in), and the settled lead: the highest least lead of the window before them. A lateness
    // caught up leaves a low least lead in one span, which the highest passes over; an export
    // keeps raising both; a stream paced again after an export stays near its recent least.
    double recent = mCallLead;
    double settled = 0.0;
    bool settledSeen = false;
    for (const Bucket& bucket : mBuckets) {
        if (!InWindow(bucket, span))
            continue;
        if (bucket.span > span - kRecentBuckets) {
            recent = std::min(recent, bucket.least);
        } else {
            settled = settledSeen ? std::max(settled, bucket.least) : bucket.least;
            settledSeen = true;
        }
    }
    // A stream younger than the last moments has no settled lead yet: its least lead stands in.
    if (!settledSeen)
        settled = recent;
    return std::max(0.0, lead - std::max(settled, recent));
}

double CStreamPace::PacedReach() const
{
    // A host that hands the device's whole period over in one call runs ahead by up to that call
    // within it, and by three when it settles two periods further ahead: three and a half of its
    // longest calls of the window leave room for the scheduler's delays. A call seen longer ago
    // says nothing of the stream now.
    double largest = mCallSeconds;
    for (const Bucket& bucket : mBuckets)
        if (InWindow(bucket, mCallSpan))
            largest = std::max(largest, bucket.largestCall);
    return std::max(kPacedReach, 3.5 * largest);
}

bool CStreamPace::InWindow(const Bucket& bucket, int64_t span) const
{
    return bucket.span != INT64_MIN && bucket.span > span - kBuckets && bucket.span <= span;
}

double CStreamPace::Elapsed(Clock::time_point now) const
{
    return std::chrono::duration<double>(now - mFirstCall).count();
}

int64_t CStreamPace::Span(double elapsed) const
{
    return static_cast<int64_t>(std::floor(std::max(0.0, elapsed) / kBucketSeconds));
}
