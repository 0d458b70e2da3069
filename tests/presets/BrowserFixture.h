// Plug-in instances in this process for the browser tests: a temporary data folder, our host
// driving a plug-in object built here (so tests reach its browsers), program files made from the
// plug-in's own program chunk, and the editor's list-control walk over a browser model.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/VstHost.h"
#include "platform/Paths.h"
#include "common/base/Browser.h"
#include "plugin/PresetPool.h"
#include "plugin/VSTSynth.h"
#include "support/FileBytes.h"
#include "support/TestSynth.h"

namespace browsertest {

inline constexpr size_t kChunkParamsAt = 4 + 32;                   // first stored parameter
inline constexpr size_t kChunkSourceAt = kChunkParamsAt + 264 * 4; // source name 0 (96 bytes)
inline constexpr size_t kChunkAttributesAt = kChunkSourceAt + 96;  // attribute words

// Loads, opens and resumes a plug-in object built in this process.
inline std::unique_ptr<CVstHost> OpenInstance()
{
    auto host = std::make_unique<CVstHost>();
    std::string error;
    EXPECT_TRUE(TestSynth::OpenIn(*host, error)) << error;
    return host;
}

inline CVSTSynth& SynthOf(CVstHost& host)
{
    return TestSynth::SynthOf(host.Effect());
}

inline void PutLE32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

inline void PutFloat(std::vector<uint8_t>& b, size_t at, float f)
{
    uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    PutLE32(b, at, v);
}

inline void PutText(std::vector<uint8_t>& b, size_t at, size_t field, const std::string& text)
{
    std::memset(b.data() + at, 0, field);
    std::memcpy(b.data() + at, text.data(), std::min(text.size(), field - 1));
}

inline std::string TextAt(const std::vector<uint8_t>& b, size_t at, size_t field)
{
    const char* p = reinterpret_cast<const char*>(b.data() + at);
    return std::string(p, strnlen(p, field));
}

// A program chunk derived from a base chunk: another name, parameter 1, masks and source name.
inline std::vector<uint8_t> DeriveChunk(const std::vector<uint8_t>& base, const std::string& name,
                                        float param1, const uint32_t (&masks)[5],
                                        const std::string& source)
{
    std::vector<uint8_t> c = base;
    PutText(c, 4, 32, name);
    PutFloat(c, kChunkParamsAt + 4, param1);
    PutText(c, kChunkSourceAt, 96, source);
    for (int k = 0; k < 5; ++k)
        PutLE32(c, kChunkAttributesAt + 4 * static_cast<size_t>(k), masks[k]);
    return c;
}

// One row as the editor's list control reads it.
struct Row
{
    std::string name;
    int depth = 0;
    bool file = false;
    std::string column1;
    bool operator==(const Row&) const = default;
};

// The list control's drawing walk: First, then Next until AtEnd.
inline std::vector<Row> Walk(CBrowser& b)
{
    std::vector<Row> rows;
    b.First();
    for (int guard = 0; !b.AtEnd() && guard < 10000; ++guard) {
        rows.push_back({b.GetName(0), b.Depth(), b.IsFile(), b.GetName(1)});
        b.Next();
    }
    return rows;
}

inline std::vector<std::string> Names(CBrowser& b)
{
    std::vector<std::string> out;
    for (const Row& r : Walk(b))
        out.push_back(r.name);
    return out;
}

// A click on a row as the list control handles it: select, then close an open item or open a
// closed one, then take the changed flag.
inline bool Click(CBrowser& b, int row)
{
    b.SetIndex(row);
    const bool selected = b.SelectItem();
    if (b.ChildCount() > 0)
        b.Collapse();
    else
        b.Expand();
    EXPECT_TRUE(b.TakeChanged());
    return selected;
}

} // namespace browsertest
