// WAV output: 16-bit PCM through libsndfile, 32-bit float with a header of its own.
#include "host/WavFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/Endian.h"
#include "platform/ReplacingFile.h"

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

    // A render over an earlier one replaces it only once it is written whole.
    platform::CReplacingFile file;
    if (!file.Open(path)) {
        error = "cannot write '" + path + "': " + file.Reason();
        return false;
    }
    bool ok = w.Ok() && file.Write(header, sizeof(header));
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
        ok = out.Ok() && file.Write(bytes.data(), bytes.size());
    }
    ok = ok && file.Commit();
    if (!ok)
        error = "cannot write '" + path + "'" + (file.Reason().empty() ? "" : ": " + file.Reason());
    return ok;
}

// libsndfile's output, held in memory so that it reaches the file in one replacement: the
// library seeks back to finish its header, which a file written beside its target cannot take.
struct MemoryFile
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;

    static MemoryFile& Of(void* user) { return *static_cast<MemoryFile*>(user); }
    static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).bytes.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user)
    {
        MemoryFile& f = Of(user);
        const sf_count_t base = whence == SEEK_CUR   ? f.position
                                : whence == SEEK_END ? static_cast<sf_count_t>(f.bytes.size())
                                                     : 0;
        if (base + offset < 0)
            return -1;
        f.position = base + offset;
        return f.position;
    }
    static sf_count_t Read(void* to, sf_count_t count, void* user)
    {
        MemoryFile& f = Of(user);
        const sf_count_t size = static_cast<sf_count_t>(f.bytes.size());
        const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - f.position));
        if (n > 0)
            std::copy_n(f.bytes.begin() + f.position, n, static_cast<uint8_t*>(to));
        f.position += n;
        return n;
    }
    static sf_count_t Write(const void* from, sf_count_t count, void* user)
    {
        MemoryFile& f = Of(user);
        const size_t end = static_cast<size_t>(f.position + count);
        if (end > f.bytes.size())
            f.bytes.resize(end);
        std::copy_n(static_cast<const uint8_t*>(from), count, f.bytes.begin() + f.position);
        f.position += count;
        return count;
    }
    static sf_count_t Tell(void* user) { return Of(user).position; }
};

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
    MemoryFile memory;
    SF_VIRTUAL_IO io{&MemoryFile::Length, &MemoryFile::Seek, &MemoryFile::Read, &MemoryFile::Write,
                     &MemoryFile::Tell};
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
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
    if (ok) {
        platform::CReplacingFile out;
        ok = out.Open(path) && out.Write(memory.bytes) && out.Commit();
        if (!ok)
            error = "cannot write '" + path + "': " + out.Reason();
    }
    return ok;
}
