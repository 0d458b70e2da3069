// The spectrum file reader: counted little-endian reads that turn a cut file into zeros.
#include "engine/SpectrumFileReader.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>

#include "platform/Endian.h"

namespace {

// The byte count from the current position to the end of the file: seeks to the end and back, and
// gives 0 for a null file, a failed tell or seek, or a position at or past the end.
std::uint64_t FileLengthFrom(std::FILE* file)
{
    if (!file)
        return 0;
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(file);
    fseeko(file, here, SEEK_SET);
    return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

} // namespace

CSpectrumFileReader::CSpectrumFileReader(std::FILE* file)
    : mFile(file), mRemaining(FileLengthFrom(file))
{ }

void CSpectrumFileReader::ReadBytes(std::span<std::uint8_t> out)
{
    std::size_t got = 0;
    if (mFile && mRemaining > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), mRemaining));
        got = std::fread(out.data(), 1, want, mFile);
        // A short read means the file ended (or failed) earlier than its length said.
        mRemaining = got < want ? 0 : mRemaining - got;
    }
    // Whatever the file did not supply is zeroed: asking 4 bytes with 2 left reads 2 and zeroes
    // the last 2, so I32 then takes its two high bytes as 0.
    if (got < out.size())
        std::memset(out.data() + got, 0, out.size() - got);
}

void CSpectrumFileReader::Skip(std::uint64_t count)
{
    // Clamped to what remains: Skip(10) with 4 bytes left moves 4 and leaves 0, and a failed seek
    // also leaves 0, so every later read gives zeros.
    const std::uint64_t step = std::min(count, mRemaining);
    if (mFile && step > 0 && fseeko(mFile, static_cast<off_t>(step), SEEK_CUR) != 0) {
        mRemaining = 0;
        return;
    }
    mRemaining -= step;
}

std::uint8_t CSpectrumFileReader::U8()
{
    std::uint8_t b[1];
    ReadBytes(b);
    return b[0];
}

std::int32_t CSpectrumFileReader::I32()
{
    std::uint8_t b[4];
    ReadBytes(b);
    std::int32_t v = 0;
    platform::LoadLE(std::span<const std::uint8_t>(b), 0, v);
    return v;
}

float CSpectrumFileReader::F32()
{
    std::uint8_t b[4];
    ReadBytes(b);
    float v = 0.0f;
    platform::LoadLE(std::span<const std::uint8_t>(b), 0, v);
    return v;
}
