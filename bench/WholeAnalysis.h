// What the benchmarks of a whole analysis share: the sound file they write, the file dialog that
// picks it and the analysis run the way the resynthesis view runs it.
#pragma once

#include "analysis/SMSAnalyzer.h"
#include "platform/Dialogs.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The path of the sound file of that name in the temporary folder, written the first time it is
// asked for and kept for the next runs: `frames` frames at the rate, 16-bit mono WAV, written a
// block at a time (a long sound held whole in the writing process would count in the memory of
// every child forked from it). fill(block, first) puts the samples of frames first ..
// first + block.size() - 1 into the block. A file that does not open is left unwritten.
template <class Fill>
std::string TempSoundFile(const std::string& name, std::int64_t frames, int rate, Fill fill)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    if (std::filesystem::exists(path))
        return path;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return path;
    constexpr std::int64_t kBlockFrames = 65536;
    std::vector<float> block(kBlockFrames);
    for (std::int64_t first = 0; first < frames; first += kBlockFrames) {
        const auto n = static_cast<std::size_t>(std::min(frames - first, kBlockFrames));
        fill(std::span<float>(block.data(), n), first);
        sf_writef_float(file, block.data(), static_cast<sf_count_t>(n));
    }
    sf_close(file);
    return path;
}

// Answers every file dialog with the one sound file.
class OneFile final : public platform::IFileDialogProvider
{
public:
    explicit OneFile(std::string path) : mPath(std::move(path)) { }
    bool Show(const platform::FileDialogRequest&, std::string& chosenPath) override
    {
        chosenPath = mPath;
        return true;
    }

private:
    std::string mPath;
};

// The whole analysis of the sound the dialog picks, in slices of ten hops as the editor runs it,
// the second pass included where the sound type has one; false when it did not start.
inline bool AnalyseWhole(CSMSAnalyzer& analyzer)
{
    if (!analyzer.Start(10))
        return false;
    while (analyzer.ProcessSlice()) { }
    if (analyzer.StartSecondPass(10))
        while (analyzer.ProcessSlice()) { }
    return true;
}
