// The sound of our factory programs, pinned: a table of programs (some with an effect's type or
// mode switched, some at other sample rates) each rendered in a fresh instance with the build's
// data, compared sample for sample with the committed record in golden/FactoryRenderTable.txt.
//
// The record keeps one FNV-1a hash of the bits of every 1024 frames (left, then right, per frame),
// so a change of a single bit anywhere fails here with the row and the first frame group that
// differs. A rework of the engine that must not change the sound is checked by it; after an
// intended change of the sound, rewrite the record with TESSARAN_WRITE_GOLDEN=1 (plain build) and
// review its diff.
//
// The oscillator bank renders through the widest vector path the processor offers, and the paths
// with fused multiply-adds differ in the last bits of a sample: the record keeps the rows of each
// path apart, and a processor is held to the rows of the path it renders with. Rewriting the
// record replaces the rows of this processor's path and keeps the others; on a processor whose
// path has no rows yet the test says so and is skipped (write them there).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FxRig.h"
#include "engine/OscillatorKernel.h"
#include "engine/ParamNames.h"
#include "support/BuiltDataTest.h"
#include "support/TestSynth.h"

namespace {
const char* const kGoldenPath = TESSARAN_SOURCE_DIR "/tests/fx/golden/FactoryRenderTable.txt";

constexpr int kBlock = 128;
constexpr int kBlocksPerGroup = 8;
constexpr int kGroups = 40;       // 0.93 s at 44.1 kHz
constexpr int kReleaseBlock = 48; // the chord is let go after this many blocks
// Every sample costs many times more under the sanitizers: there the first groups are compared.
constexpr int kGroupsCompared = kSanitizedBuild ? 8 : kGroups;

// One part parameter written through the host before the chord, as a stored value.
struct Tweak
{
    int index;
    float stored;
};

struct Row
{
    int program;
    float rate;
    std::vector<Tweak> tweaks;
};

// The factory bank has sixteen families of eight variations (plain, Wide, Chorus, Echo, Hall,
// Drive, Slow, Motion): every variation of one family, the effect variations of another, and the
// effect types and modes the bank itself does not use.
const Row kRows[] = {
    {0, 44100.0f, {}},
    {8, 44100.0f, {}},
    {9, 44100.0f, {}},
    {10, 44100.0f, {}},
    {11, 44100.0f, {}},
    {12, 44100.0f, {}},
    {13, 44100.0f, {}},
    {14, 44100.0f, {}},
    {15, 44100.0f, {}},
    {42, 44100.0f, {}},
    {43, 44100.0f, {}},
    {44, 44100.0f, {}},
    {45, 44100.0f, {}},
    {10, 44100.0f, {{kParamMFxType, 0.0f}}},
    {10, 44100.0f, {{kParamMFxType, 1.0f}}},
    {10, 44100.0f, {{kParamMFxSync, 1.0f}}},
    {11, 44100.0f, {{kParamDelayType, 0.0f}}},
    {11, 44100.0f, {{kParamDelayType, 2.0f}}},
    {11, 44100.0f, {{kParamDelayMIDI, 1.0f}}},
    {13, 44100.0f, {{kParamDistType, 0.0f}}},
    {13, 44100.0f, {{kParamDistType, 2.0f}}},
    {13, 44100.0f, {{kParamDistType, 3.0f}}},
    {10, 96000.0f, {}},
    {10, 96000.0f, {{kParamMFxType, 0.0f}}},
    {11, 48000.0f, {}},
    {12, 96000.0f, {}},
};

std::string Key(const Row& row)
{
    std::ostringstream key;
    key << "program " << row.program << " rate " << row.rate;
    for (const Tweak& t : row.tweaks)
        key << " p" << t.index << "=" << t.stored;
    return key.str();
}

uint64_t Fnv1a(uint64_t h, const void* data, size_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::string Hex(uint64_t h)
{
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Renders the row in a fresh instance: a C major chord at a firm velocity, let go after
// kReleaseBlock blocks; one hash per group of blocks.
std::vector<std::string> Render(const Row& row, int groups)
{
    TestSynth synth;
    EXPECT_TRUE(synth.Open(row.rate, kBlock));
    synth.SetProgram(row.program);
    for (const Tweak& t : row.tweaks) {
        // Stored values on the parameter's own scale, as the host sees it (0..1).
        const float scale = t.index == kParamMFxSync ? 1.0f : 128.0f;
        synth.SetParameter(t.index, t.stored / scale);
    }
    synth.SendNotes(0x90, {60, 64, 67}, 110);
    std::vector<std::string> hashes;
    for (int g = 0; g < groups; ++g) {
        uint64_t h = 14695981039346656037ull;
        for (int b = 0; b < kBlocksPerGroup; ++b) {
            if (g * kBlocksPerGroup + b == kReleaseBlock)
                synth.SendNotes(0x80, {60, 64, 67}, 0);
            synth.RenderBlock(kBlock);
            for (int f = 0; f < kBlock; ++f) {
                h = Fnv1a(h, &synth.Left()[static_cast<size_t>(f)], sizeof(float));
                h = Fnv1a(h, &synth.Right()[static_cast<size_t>(f)], sizeof(float));
            }
        }
        hashes.push_back(Hex(h));
    }
    return hashes;
}

// The name of the kernel path in the record.
std::string PathName(EKernelPath path)
{
    switch (path) {
    case EKernelPath::Plain: return "plain";
    case EKernelPath::Vector4: return "vector4";
    case EKernelPath::Vector8: return "vector8";
    case EKernelPath::Vector16: return "vector16";
    }
    return "unknown";
}

// The record's lines ("<row> | <path> | <hashes>"), by path and row, in the order of the file.
using RecordLines = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

RecordLines ReadRecord()
{
    RecordLines record;
    std::ifstream in(kGoldenPath);
    std::string line;
    while (std::getline(in, line)) {
        const size_t bar = line.find(" | ");
        const size_t second = bar == std::string::npos ? bar : line.find(" | ", bar + 3);
        if (line.empty() || line[0] == '#' || second == std::string::npos)
            continue;
        std::istringstream hashes(line.substr(second + 3));
        std::vector<std::string>& row =
            record[line.substr(bar + 3, second - bar - 3)][line.substr(0, bar)];
        for (std::string h; hashes >> h;)
            row.push_back(h);
    }
    return record;
}

class FactoryRender : public BuiltDataTest
{ };
} // namespace

TEST_F(FactoryRender, EveryRowSoundsAsRecorded)
{
    // Each row of the table, rendered, matches its recorded hashes group by group; the failures
    // are collected so that one run names every row that changed.
    const std::string path = PathName(BestKernelPath());
    RecordLines record = ReadRecord();
    if (std::getenv("TESSARAN_WRITE_GOLDEN") != nullptr && !kSanitizedBuild) {
        auto& rows = record[path];
        rows.clear();
        for (const Row& row : kRows)
            rows[Key(row)] = Render(row, kGroups);
        std::ofstream out(kGoldenPath);
        out << "# program, sample rate, stored part values written before the chord | "
               "oscillator kernel path | FNV-1a 64 of every 1024 frames\n";
        for (const auto& [recordedPath, recordedRows] : record) {
            for (const Row& row : kRows) {
                const auto found = recordedRows.find(Key(row));
                if (found == recordedRows.end())
                    continue;
                out << Key(row) << " | " << recordedPath << " |";
                for (const std::string& h : found->second)
                    out << " " << h;
                out << "\n";
            }
        }
        ASSERT_TRUE(out.good()) << kGoldenPath;
        GTEST_SKIP() << "record of the " << path << " path rewritten: " << kGoldenPath;
    }

    if (record.find(path) == record.end())
        GTEST_SKIP() << "the record has no rows of this processor's kernel path (" << path
                     << "): write them with TESSARAN_WRITE_GOLDEN=1 in a plain build";
    const auto& rows = record[path];
    ASSERT_EQ(rows.size(), std::size(kRows))
        << "the record does not hold the table for the " << path << " path: " << kGoldenPath;
    std::ostringstream failures;
    for (const Row& row : kRows) {
        const auto found = rows.find(Key(row));
        if (found == rows.end() || found->second.size() != static_cast<size_t>(kGroups)) {
            failures << "  " << Key(row) << ": not in the record\n";
            continue;
        }
        const std::vector<std::string> hashes = Render(row, kGroupsCompared);
        for (int g = 0; g < kGroupsCompared; ++g) {
            if (hashes[static_cast<size_t>(g)] != found->second[static_cast<size_t>(g)]) {
                failures << "  " << Key(row) << ": differs from frame "
                         << g * kBlocksPerGroup * kBlock << " on\n";
                break;
            }
        }
    }
    EXPECT_TRUE(failures.str().empty()) << "rows that sound different on the " << path << " path:\n"
                                        << failures.str();
}
