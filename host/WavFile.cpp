// WAV output through libsndfile.
#include "host/WavFile.h"

#include <sndfile.h>

#include <algorithm>

bool WriteStereoWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                    int sampleRate, WavSampleFormat format, std::string& error)
{
    if (left.size() != right.size()) {
        error = "left and right channels differ in length";
        return false;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | (format == WavSampleFormat::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = "cannot write '" + path + "': " + sf_strerror(nullptr);
        return false;
    }
    if (format == WavSampleFormat::Pcm16) {
        // Scale float to integer with clipping rather than wrapping.
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
    std::vector<float> frames;
    const size_t chunk = 65536;
    bool ok = true;
    for (size_t start = 0; start < left.size() && ok; start += chunk) {
        const size_t n = std::min(chunk, left.size() - start);
        frames.resize(n * 2);
        for (size_t i = 0; i < n; ++i) {
            frames[2 * i] = left[start + i];
            frames[2 * i + 1] = right[start + i];
        }
        ok = sf_writef_float(file, frames.data(), static_cast<sf_count_t>(n)) == static_cast<sf_count_t>(n);
    }
    if (!ok) {
        error = "cannot write '" + path + "': " + sf_strerror(file);
    }
    if (sf_close(file) != 0 && ok) {
        error = "cannot finish '" + path + "'";
        ok = false;
    }
    return ok;
}
