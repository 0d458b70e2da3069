// WAV output: 16-bit PCM through libsndfile, 32-bit float with a header of its own.
#include "host/WavFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/Endian.h"

namespace {

constexpr uint16_t kWaveFormatIeeeFloat = 3;
constexpr size_t kFloatHeaderSize = 12 + (8 + 18) + (8 + 4) + 8;

// libsndfile writes a float WAV with the 16-byte format chunk of PCM data, which other readers
// (sox among them) warn about: a format chunk of non-PCM data carries the 2-byte extension size,
// and a fact chunk gives the frame count. So the float file is written here: RIFF, an 18-byte
// "fmt " chunk (IEEE float, extension size 0), "fact" and "data", every field little-endian.
bool WriteFloatWav(const std::string& path, const std::vector<float>& left,
                   const std::vector<float>& right, int sampleRate, std::string& error)
{
    const uint64_t frames = left.size();
    const uint64_t dataBytes = frames * 8;
    if (sampleRate <= 0 ||
        dataBytes + kFloatHeaderSize - 8 > std::numeric_limits<uint32_t>::max()) {
        error = "cannot write '" + path + "': too long for a WAV file or no sample rate";
        return false;
    }
    uint8_t header[kFloatHeaderSize] = {};
    platform::ByteWriter w(header, sizeof(header));
    const uint8_t riff[4] = {'R', 'I', 'F', 'F'}, wave[4] = {'W', 'A', 'V', 'E'},
                  fmt[4] = {'f', 'm', 't', ' '};
    const uint8_t fact[4] = {'f', 'a', 'c', 't'}, data[4] = {'d', 'a', 't', 'a'};
    w.WriteBytes(riff);
    w.WriteLE(static_cast<uint32_t>(dataBytes + kFloatHeaderSize - 8));
    w.WriteBytes(wave);
    w.WriteBytes(fmt);
    w.WriteLE(uint32_t{18});
    w.WriteLE(kWaveFormatIeeeFloat);
    w.WriteLE(uint16_t{2}); // channels
    w.WriteLE(static_cast<uint32_t>(sampleRate));
    w.WriteLE(static_cast<uint32_t>(sampleRate) * 8u); // bytes per second
    w.WriteLE(uint16_t{8});                            // bytes per frame
    w.WriteLE(uint16_t{32});                           // bits per sample
    w.WriteLE(uint16_t{0});                            // extension size
    w.WriteBytes(fact);
    w.WriteLE(uint32_t{4});
    w.WriteLE(static_cast<uint32_t>(frames));
    w.WriteBytes(data);
    w.WriteLE(static_cast<uint32_t>(dataBytes));

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write '" + path + "'";
        return false;
    }
    bool ok = w.Ok() && std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
    std::vector<uint8_t> bytes;
    const size_t chunk = 65536;
    for (size_t start = 0; start < left.size() && ok; start += chunk) {
        const size_t n = std::min(chunk, left.size() - start);
        bytes.assign(n * 8, 0);
        platform::ByteWriter out(bytes.data(), bytes.size());
        for (size_t i = 0; i < n; ++i) {
            out.WriteLE(left[start + i]);
            out.WriteLE(right[start + i]);
        }
        ok = out.Ok() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok)
        error = "cannot write '" + path + "'";
    return ok;
}

} // namespace

bool WriteStereoWav(const std::string& path, const std::vector<float>& left,
                    const std::vector<float>& right, int sampleRate, WavSampleFormat format,
                    std::string& error)
{
    if (left.size() != right.size()) {
        error = "left and right channels differ in length";
        return false;
    }
    if (format == WavSampleFormat::Float32) {
        return WriteFloatWav(path, left, right, sampleRate, error);
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = "cannot write '" + path + "': " + sf_strerror(nullptr);
        return false;
    }
    // Scale float to integer with clipping rather than wrapping.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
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
        ok = sf_writef_float(file, frames.data(), static_cast<sf_count_t>(n)) ==
             static_cast<sf_count_t>(n);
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
