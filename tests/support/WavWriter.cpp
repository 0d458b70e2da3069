// Test sound files through libsndfile, and long WAV files written byte by byte.
#include "WavWriter.h"

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>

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
    // Frames are whole frames only: 7 samples on 2 channels give 3 frames, and the last sample is
    // not written.
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    // The file is always closed; the result is true only when both the close and the full write
    // succeeded.
    return sf_close(file) == 0 && written;
}

bool WriteLongPcm16WavFile(const std::string& path, std::int64_t frames, int sampleRate,
                           std::span<const float> head)
{
    // Two bytes per mono 16-bit frame, so 1,000,000 frames give 2,000,000 data bytes.
    const auto dataBytes = static_cast<std::uint32_t>(frames * 2);
    std::ofstream out(path, std::ios::binary);
    // WAV fields are little-endian, written lowest byte first.
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own field: the 44-byte header minus 8, plus the
    // data.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(static_cast<std::uint32_t>(sampleRate));
    // The byte rate is rate × 2-byte block; 44100 Hz gives 88200.
    u32(static_cast<std::uint32_t>(sampleRate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (const float x : head)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(x * 32767.0f))));
    out.close();
    if (!out)
        return false;
    std::error_code error;
    // Extending the file to its announced length fills the rest with zero bytes, which is silence
    // in 16-bit PCM.
    std::filesystem::resize_file(path, 44 + static_cast<std::uintmax_t>(dataBytes), error);
    return !error;
}
