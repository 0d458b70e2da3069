// How far an instance's stream of render calls runs ahead of the wall clock, judged by its own pace.
//
// A stream paced by an audio interface runs ahead of the wall clock by a steady amount (the
// device's buffering) plus at most about one device period: the period's calls come in a burst at
// its start and then wait for the device. A render faster than real time (an export) draws
// further ahead with every call, and keeps doing so. This class tells the two apart for a host
// that does not say which it is: it keeps the least lead of each quarter second of wall time over
// a recent window, and answers how far the stream now runs beyond both its settled lead (the
// highest of those least leads, before the last moments) and its least lead of the last moments.
// A stream that came late once and caught up, or settled a little further ahead, leaves its
// settled lead where it was; one paced again after an export no longer climbs beyond its last
// moments; only one that keeps running faster than real time is beyond both. A pause in the calls
// (a host that stops calling while its transport stands, the moments before an export starts)
// lowers the lead by its length: the judgement then starts anew, as it does when the plug-in is
// switched on (Restart), so an export after a pause is judged by its own pace from its start.
//
// Render thread only (a host that renders one instance on several threads in turn hands it on
// with the render call); fixed size, never allocates, never reads a clock itself: the caller
// passes the wall clock in.
#pragma once

#include <chrono>
#include <cstdint>

class CStreamPace
{
public:
    using Clock = std::chrono::steady_clock;

    // At the start of every render call, before it renders: the wall clock now, and the frames
    // the call will deliver at the given sample rate (0 for a call that renders nothing).
    // A call that begins more than kPauseSeconds later than the audio delivered so far would have
    // it begin starts the judgement anew.
    void BeginCall(Clock::time_point now, int frames, double sampleRate);
    // Forgets the stream: the next call begins it anew (the plug-in switched on again).
    void Restart();
    // Within the call begun last: how far, in seconds, the stream runs ahead of the wall clock at
    // `now`, counting the `rendered` seconds of audio the call has rendered so far, beyond its
    // settled lead and beyond its least lead of the last moments, whichever is less (0 before the
    // first call; never negative).
    double Lead(double rendered, Clock::time_point now) const;
    // How far beyond those a stream paced by an audio interface may run (see the definition): a
    // stream whose lead exceeds it renders faster than real time.
    double PacedReach() const;

private:
    // The least lead and the longest call of each span of wall time; the window is the last
    // kBuckets spans, the last moments its last kRecentBuckets.
    struct Bucket
    {
        int64_t span = INT64_MIN; // the span's number since the first call; INT64_MIN: unused
        double least = 0.0;
        double largestCall = 0.0;
    };
    static constexpr int kBuckets = 16;
    static constexpr int kRecentBuckets = 3;
    static constexpr double kBucketSeconds = 0.25;
    // Longer than a paced stream's lead ever falls between two calls: a device period (186 ms for
    // 8192 frames at 44.1 kHz) served in a burst of small calls, plus a period that came 250 ms
    // late; shorter than the shortest pause that matters before an export.
    static constexpr double kPauseSeconds = 0.45;

    double Elapsed(Clock::time_point now) const;
    int64_t Span(double elapsed) const;
    bool InWindow(const Bucket& bucket, int64_t span) const;

    bool mStarted = false;
    Clock::time_point mFirstCall{};
    double mAudio = 0.0;       // seconds of audio the calls begun so far deliver
    double mCallStart = 0.0;   // seconds of audio delivered before the call begun last
    double mCallLead = 0.0;    // how far the stream ran ahead when that call began
    double mCallSeconds = 0.0; // the length of that call
    int64_t mCallSpan = 0;     // the span of wall time that call began in
    Bucket mBuckets[kBuckets];
};
