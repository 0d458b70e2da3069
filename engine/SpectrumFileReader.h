// A little-endian reader over an open spectrum file that never reads past the file's end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

// Sequential little-endian reader over an open file. A read that finds fewer bytes than asked
// fills the rest with zeros, so a cut file reads as zeros from the cut on.
class CSpectrumFileReader
{
public:
    // Reads from the file's current position; Remaining() starts at the bytes left to its end.
    explicit CSpectrumFileReader(std::FILE* file);

    std::uint64_t Remaining() const { return mRemaining; }
    void ReadBytes(std::span<std::uint8_t> out);
    void Skip(std::uint64_t count);
    std::uint8_t U8();
    std::int32_t I32();
    float F32();

private:
    std::FILE* mFile;
    std::uint64_t mRemaining;
};
