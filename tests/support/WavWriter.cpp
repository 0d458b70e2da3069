// Test sound files through libsndfile.
#include "WavWriter.h"

#include <sndfile.h>

bool WritePcm16WavFile(const std::string& path, std::span<const float> samples, int sampleRate,
                       int channels)
{
    if (channels < 1)
        return false;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}
