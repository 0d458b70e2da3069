// Chunk fixtures for the bank tests: program and bank chunks of every version built byte by byte
// from the stored layout, independent of the bank's own encoder.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace bankfix {
constexpr size_t kRecord3 = 1216;
constexpr size_t kRecord2 = 960;

inline size_t RecordSize(uint8_t version)
{
    return version > 2 ? kRecord3 : kRecord2;
}
inline int ParamCount(uint8_t version)
{
    return version > 2 ? 264 : 200;
}

inline void PutLE32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutFloat(std::vector<uint8_t>& b, size_t at, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    PutLE32(b, at, u);
}
inline uint32_t GetLE32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
    return v;
}
inline float GetFloat(const std::vector<uint8_t>& b, size_t at)
{
    const uint32_t u = GetLE32(b, at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline uint32_t GetBE32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

// Offsets inside a record.
inline size_t ParamAt(int i)
{
    return 32 + 4 * static_cast<size_t>(i);
}
inline size_t SourceAt(uint8_t version)
{
    return 32 + 4 * static_cast<size_t>(ParamCount(version));
}
inline size_t AttributeAt(uint8_t version, int k)
{
    return SourceAt(version) + 96 + 4 * static_cast<size_t>(k);
}

// Writes one record: name, parameter i = seed + i * 0.25 (kept in 0..128), source, attributes.
inline void FillRecord(std::vector<uint8_t>& b, size_t at, uint8_t version, const std::string& name,
                       float seed, const std::string& source, uint32_t attributeSeed)
{
    std::memcpy(&b[at], name.data(), std::min<size_t>(name.size(), 32));
    // Parameters stay inside their stored ranges where the program's application would clamp
    // them (pole/zero coordinates 0..1, a pole/zero count of 3).
    for (int i = 0; i < ParamCount(version); ++i)
        PutFloat(b, at + ParamAt(i),
                 static_cast<float>(static_cast<int>(seed * 4 + i) % 512) * 0.25f);
    for (int i = 154; i < std::min(218, ParamCount(version)); ++i)
        PutFloat(b, at + ParamAt(i), static_cast<float>(static_cast<int>(seed + i) % 16) / 16.0f);
    if (ParamCount(version) > 218)
        PutFloat(b, at + ParamAt(218), 3.0f);
    std::memcpy(&b[at + SourceAt(version)], source.data(), std::min<size_t>(source.size(), 96));
    for (int k = 0; k < 8; ++k)
        PutLE32(b, at + AttributeAt(version, k), attributeSeed + static_cast<uint32_t>(k));
}

inline std::vector<uint8_t> ProgramChunk(uint8_t version, const std::string& name, float seed,
                                         const std::string& source = "Pads\\WarmPad.ord",
                                         uint32_t attributes = 0x10)
{
    std::vector<uint8_t> b(4 + RecordSize(version), 0);
    b[0] = version;
    FillRecord(b, 4, version, name, seed, source, attributes);
    return b;
}

inline std::vector<uint8_t> BankChunk(uint8_t version, float seed)
{
    std::vector<uint8_t> b(4 + 128 * RecordSize(version), 0);
    b[0] = version;
    for (int p = 0; p < 128; ++p)
        FillRecord(b, 4 + static_cast<size_t>(p) * RecordSize(version), version,
                   "Bank " + std::to_string(p), seed + static_cast<float>(p),
                   "Bells\\GlassBell.ord", static_cast<uint32_t>(p));
    return b;
}

// Parameter i of record r as a chunk (version's layout) holds it.
inline float ChunkParam(const std::vector<uint8_t>& chunk, uint8_t version, int record, int i)
{
    return GetFloat(chunk, 4 + static_cast<size_t>(record) * RecordSize(version) + ParamAt(i));
}
} // namespace bankfix
