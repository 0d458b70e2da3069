// The pace of an instance's render calls against the wall clock.
#include "plugin/StreamPace.h"

#include <algorithm>
#include <cmath>

namespace {
// How far beyond its least lead a paced stream may run, at the least. A stream paced by an audio
// interface runs ahead least when a period begins and most when the period's calls are done:
// one device period more, plus the time the calls took and the scheduler's delays. Device
// periods run from 64 to 2048 frames in common use and up to 8192 (186 ms at 44.1 kHz); hosts
// that render a little ahead of the device (a prefetch of a few periods) stay within 0.25 s too.
// An export at twice real time passes it after half a second of audio.
constexpr double kPacedReach = 0.25;
} // namespace

void CStreamPace::BeginCall(Clock::time_point now, int frames, double sampleRate)
{
    if (!mStarted) {
        mStarted = true;
        mFirstCall = now;
    }
    const double elapsed = Elapsed(now);
    mCallStart = mAudio;
    mCallLead = mCallStart - elapsed;
    const double seconds = frames > 0 && sampleRate > 0.0 ? frames / sampleRate : 0.0;
    mAudio += seconds;
    mLargestCall = std::max(mLargestCall, seconds);

    // The least lead of each half second of wall time. The window, the last eight of them (3.5
    // to 4 s), is longer than any device period, so a paced stream shows its least lead in it
    // at every period's start; an export at s times real time draws (s - 1) x 4 s beyond it,
    // more than the paced reach from about 1.07 times real time on. A stream paced again after
    // an export is judged paced once the export's climb has left the window (within 4 s); after
    // a pause its lead only drops, so it is judged paced at once.
    const int64_t span = Span(elapsed);
    Bucket& bucket = mBuckets[static_cast<size_t>(span % kBuckets)];
    if (bucket.span != span) {
        bucket.span = span;
        bucket.least = mCallLead;
    } else {
        bucket.least = std::min(bucket.least, mCallLead);
    }
}

double CStreamPace::Lead(double rendered, Clock::time_point now) const
{
    if (!mStarted)
        return 0.0;
    const double elapsed = Elapsed(now);
    const double lead = mCallStart + rendered - elapsed;
    return std::max(0.0, lead - Least(Span(elapsed)));
}

double CStreamPace::PacedReach() const
{
    // A host that hands the device's whole period over in one call runs ahead by up to that call
    // within it: two of its longest calls leave room for the scheduler's delays.
    return std::max(kPacedReach, 2.0 * mLargestCall);
}

double CStreamPace::Elapsed(Clock::time_point now) const
{
    return std::chrono::duration<double>(now - mFirstCall).count();
}

int64_t CStreamPace::Span(double elapsed) const
{
    return static_cast<int64_t>(std::floor(std::max(0.0, elapsed) / kBucketSeconds));
}

double CStreamPace::Least(int64_t span) const
{
    // The call begun last counts whatever span `now` falls in.
    double least = mCallLead;
    for (const Bucket& bucket : mBuckets)
        if (bucket.span != INT64_MIN && bucket.span > span - kBuckets && bucket.span <= span)
            least = std::min(least, bucket.least);
    return least;
}
