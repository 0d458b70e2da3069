// Writes small sound files for the framework's tests with the sound-file library.
#pragma once

#include <sndfile.h>

#include <functional>
#include <string>
#include <vector>

// Sample (frame, channel) of the test signals: distinct per channel and exact in float files.
inline float TestSample(int frame, int channel)
{
    return static_cast<float>(frame % 1000) / 1000.0f - channel;
}

// Writes frames x channels samples of value(frame, channel); false when the file did not open.
inline bool WriteTestSoundFile(const std::string& path, int channels, int frames, int rate = 44100,
                               int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                               const std::function<float(int, int)>& value = TestSample)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    std::vector<float> data(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[static_cast<size_t>(i * channels + c)] = value(i, c);
    sf_writef_float(f, data.data(), frames);
    sf_close(f);
    return true;
}

// Every frame of a sound file, interleaved; empty when it does not open.
inline std::vector<float> ReadTestSoundFile(const std::string& path, int* channels = nullptr,
                                            int* rate = nullptr)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return {};
    std::vector<float> data(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(f, data.data(), info.frames);
    sf_close(f);
    if (channels)
        *channels = info.channels;
    if (rate)
        *rate = info.samplerate;
    return data;
}
