// The memory one sample analysis may take, from the sound file to the part's new data set: what
// each stage takes, counted as it goes, and the part of it a sound file's header already tells.
//
// The analysis holds the sound's first channel (4 bytes a sample) and one stored frame a hop;
// the track cleaning after a pass takes a list of the frames and a record a track; the import
// takes the part's new data set (and for a rebuild a scratch set beside it) and its working
// lists, while the frames and samples are still held; the file is written a piece at a time. A
// frame's size depends on the peaks found in it, so the analysis keeps a running total of its
// frames and of what their cleaning will take, and stops when the next frame would pass what the
// budget leaves them, or as soon as the frames so far, projected over the whole sound, would;
// what the import will take counts from the start at its least and, before a harmonic import,
// exactly from the middle frame of the pass on; the import is refused before it changes
// anything when its own need would pass what is left.
// What every frame takes whatever the sound (its record, its residual's magnitudes, the least
// data set a frame) is known from the header: a sound whose samples and bare frames alone pass
// the budget is refused before anything is taken for it. What the refusal promises instead is
// counted at the other end: every frame full of peaks, every peak a track of its own, the import
// at its largest, as the running count and the import's check would count them; a sound no
// longer than that analyses whatever it holds. User-interface thread only.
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
    // The most a stored frame takes besides its peaks (measured at most 2.72 kB, the peaks'
    // arrays rounded up in the frame arena), and what each tracked peak adds (its frequency,
    // magnitude and track index); a test keeps every frame it measures within them.
    static constexpr std::uint64_t kFullFrameBytes = 3072;
    static constexpr std::uint64_t kPeakBytes = 12;

    // What follows the analysis passes: whether the tracks are cleaned after each, and how many
    // data sets the import holds at once (0: nothing is imported; 2: a rebuild's scratch set
    // beside the part's).
    struct LaterStages
    {
        bool cleaning = true;
        int dataSets = 1;
        // The import links the peaks into tracks of its own (the complex import) rather than
        // taking harmonic k from peak k.
        bool linksPeaks = false;
    };

    // The frames an analysis of `samples` samples stepped by `hop` stores at most: one a hop and
    // the ones at both ends (the first centred on sample 0, the last past the end). Counts below
    // 1 count as 1.
    static std::uint64_t FrameCount(std::int64_t samples, int hop);
    // The least the stages after the passes take for `frames` frames: the cleaning's list of
    // the frames and the import's data sets of one partial each, the part's at the smallest
    // transform size a data set may have.
    static std::uint64_t LeastLaterBytes(std::uint64_t frames, const LaterStages& later);
    // The least an analysis of `samples` samples stepped by `hop` takes: the samples, the fixed
    // part, a bare frame a hop and the least of the later stages.
    static std::uint64_t LeastBytes(std::int64_t samples, int hop, const LaterStages& later);
    static bool Fits(std::uint64_t bytes) { return bytes <= kBytes; }
    // The longest sound, in seconds at `sampleRate`, whose least analysis fits `budget`.
    static double LongestSeconds(double sampleRate, int hop, const LaterStages& later,
                                 std::uint64_t budget = kBytes);
    // What a stored frame takes: its records, their arrays (on the heap or in the analysis's
    // frame arena) and its list node.
    static std::uint64_t FrameBytes(const ODSP::Frame& frame);
    // The most a stored frame of `peaks` tracked peaks takes.
    static std::uint64_t MostFrameBytes(int peaks);
    // The most an analysis of `samples` samples stepped by `hop` takes whatever the sound holds,
    // when the tracking keeps at most `peaks` peaks a frame: every frame that full, every peak
    // a track of its own for the cleaning and a complex import, a harmonic import of every
    // partial, the part's data set at the largest transform; counted as the passes count their
    // frames (with the cleaning's need, projected over the sound from the first frames on, and
    // room for the import) and as the import counts its need beside the frames.
    static std::uint64_t MostBytes(std::int64_t samples, int hop, int peaks,
                                   const LaterStages& later);
    // The longest sound, in seconds at `sampleRate`, whose analysis fits `budget` whatever it
    // holds (MostBytes); 0 when not even a sound of one sample is sure to.
    static double PromisedSeconds(double sampleRate, int hop, int peaks, const LaterStages& later,
                                  std::uint64_t budget = kBytes);

    // The message that refuses a sound from its header: its name, the least its analysis
    // would take and the longest sound sure to fit (PromisedSeconds); no length when that is
    // below a second.
    static std::string RefusalText(const std::string& soundName, std::uint64_t bytes,
                                   double promisedSeconds);
    // The message that stops an analysis whose frames would pass the budget, at `seconds` of
    // the sound.
    static std::string StopText(const std::string& soundName, double seconds);
    // The message that stops an analysis at its end, when the part's new sound would pass the
    // budget.
    static std::string ImportStopText(const std::string& soundName);
};
