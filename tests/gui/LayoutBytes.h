// Builds layout files byte by byte for the layout tests, independently of the writer under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace layoutbytes {

// Writes exactly size bytes: the text's characters, cut off at size, then zero padding with no
// terminator, so "IEND" at size 4 gives four bytes and "" at 256 gives 256 zeros.
inline void Text(std::vector<uint8_t>& b, const char* text, size_t size)
{
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < size; ++i)
        b.push_back(i < n ? static_cast<uint8_t>(text[i]) : 0);
}

// Keeps only the low 16 bits, low byte first: 65010 becomes 0xF2, 0xFD, and a cast -1 becomes
// 0xFF, 0xFF.
inline void Word(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// The 296-byte header.
inline std::vector<uint8_t> Header(const char* magic = "OGUI", const char* version = "0101")
{
    // The fields take 4 + 4 + 32 + 256 = 296 bytes.
    std::vector<uint8_t> b;
    Text(b, magic, 4);
    Text(b, version, 4);
    Text(b, "TESSARAN", 32);
    Text(b, "", 256);
    return b;
}

inline void Bitmap(std::vector<uint8_t>& b, uint32_t id, const char* name,
                   const std::vector<uint8_t>& bmp)
{
    // A picture entry has a 4-byte tag, a 2-byte id and a 64-byte name, followed by the picture's
    // bytes unchanged.
    Text(b, "IBMP", 4);
    Word(b, id);
    Text(b, name, 64);
    b.insert(b.end(), bmp.begin(), bmp.end());
}

inline void End(std::vector<uint8_t>& b)
{
    Text(b, "IEND", 4);
}

// One object record; words not given are 0xFFFF (14..29) or 0.
struct Record
{
    const char* tag = "PICT";
    uint32_t group = 8, index = 0, subIndex = 0;
    uint32_t x = 0, y = 0, w = 20, h = 20;
    uint32_t pageMask = 0xFFFF, dialog = 0, layer = 2;
    int32_t extras[4] = {-1, -1, -1, -1};
    uint32_t images[16] = {};
};

// Each record takes 4 + 10·2 + 4·2 + 16·2 + 16·2 = 96 bytes.
inline void Object(std::vector<uint8_t>& b, const Record& r)
{
    Text(b, r.tag, 4);
    for (uint32_t v :
         {r.group, r.index, r.subIndex, r.x, r.y, r.w, r.h, r.pageMask, r.dialog, r.layer})
        Word(b, v);
    for (int32_t e : r.extras)
        Word(b, static_cast<uint32_t>(e));
    // These sixteen words are always 0xFFFF and no Record field sets them.
    for (int i = 0; i < 16; ++i)
        Word(b, 0xFFFF);
    for (uint32_t id : r.images)
        Word(b, id);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace layoutbytes
