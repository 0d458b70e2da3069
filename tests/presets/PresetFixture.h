// Program files for the preset tests, written byte by byte in the documented layout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "plugin/PresetPool.h"
#include "support/FileBytes.h"

namespace presettest {

struct FxpSpec
{
    std::string name;
    uint32_t masks[5] = {};
    uint8_t headerVersionLow = 3; // low byte of the header's version field
    const char* magic0 = "CcnK";
    const char* magic8 = "FPCh";
    const char* magic16 = "OTSR";
    size_t chunkBytes = kPresetChunkSize; // how much of the chunk the file holds
    uint8_t fill = 0; // a byte written into the parameters, to tell chunks apart
};

inline void PutLE32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline std::vector<uint8_t> MakeChunk(const FxpSpec& s)
{
    std::vector<uint8_t> chunk(kPresetChunkSize, 0);
    chunk[0] = 3;
    std::memcpy(chunk.data() + kPresetNameOffset, s.name.data(),
                s.name.size() < 23 ? s.name.size() : 23);
    chunk[40] = s.fill;
    const size_t at = s.headerVersionLow == 1 ? kPresetOldAttributeOffset : kPresetAttributeOffset;
    for (int k = 0; k < 5; ++k)
        PutLE32(chunk, at + 4 * k, s.masks[k]);
    return chunk;
}

inline bool WriteFxp(const std::string& path, const FxpSpec& s)
{
    std::vector<uint8_t> bytes(kPresetFileHeaderSize, 0);
    std::memcpy(bytes.data() + 0, s.magic0, 4);
    std::memcpy(bytes.data() + 8, s.magic8, 4);
    bytes[15] = s.headerVersionLow;
    std::memcpy(bytes.data() + 16, s.magic16, 4);
    bytes[23] = 1;
    bytes[26] = 4;
    std::vector<uint8_t> chunk = MakeChunk(s);
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<long>(s.chunkBytes));
    return WriteFileBytes(path, bytes);
}

} // namespace presettest
