// The memory one sample analysis may take: what its stored frames take, counted as they are
// stored, and the part of it a sound file's header already tells.
//
// The analysis holds the sound's first channel (4 bytes a sample) and one stored frame a hop. A
// frame's size depends on the peaks found in it, so the analysis keeps a running total of what
// its frames take and stops when the next frame would pass the budget, or as soon as the frames
// so far, projected over the whole sound, would. What every frame takes
// whatever the sound (its record and its residual's magnitudes) is known from the header: a sound
// whose samples and bare frames alone pass the budget is refused before anything is taken for
// it. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

namespace ODSP {
class Frame;
}

class CAnalysisBudget
{
public:
    // What one analysis may take at most.
    static constexpr std::uint64_t kBytes = std::uint64_t{512} << 20;
    // The part every analysis takes whatever its length: the transforms, the analysis network
    // and the import's tables.
    static constexpr std::uint64_t kFixedBytes = std::uint64_t{24} << 20;
    // The least a stored frame takes: its record, its fundamental, an empty peak list and the
    // residual's magnitudes (measured 2.36 kB a frame on silence; a test keeps this below it).
    static constexpr std::uint64_t kBareFrameBytes = 2304;

    // The least an analysis of `samples` samples stepped by `hop` takes: the samples, the fixed
    // part and a bare frame a hop. Counts below 1 count as 1.
    static std::uint64_t LeastBytes(std::int64_t samples, int hop);
    static bool Fits(std::uint64_t bytes) { return bytes <= kBytes; }
    // The longest sound, in seconds at `sampleRate`, whose least analysis fits the budget.
    static double LongestSeconds(double sampleRate, int hop);
    // What a stored frame takes: its records, their arrays (on the heap or in the analysis's
    // frame arena) and its list node.
    static std::uint64_t FrameBytes(const ODSP::Frame& frame);

    // The message that refuses a sound from its header: its name, the least its analysis
    // would take and the longest sound that fits.
    static std::string RefusalText(const std::string& soundName, std::uint64_t bytes,
                                   double longestSeconds);
    // The message that stops an analysis whose frames would pass the budget, at `seconds` of
    // the sound.
    static std::string StopText(const std::string& soundName, double seconds);
};
