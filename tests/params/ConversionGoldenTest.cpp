// Every part, mix and global parameter walked over a table of stored values through the
// parameter interface: the engine words each change writes and the value texts it shows, compared
// line by line with the committed record in golden/ConversionTable.txt.
//
// The record pins the conversions and texts exactly, so a rework of the parameter code that
// changes any result, however small, fails here with the differing lines. After an intended
// change, rewrite the record with TESSARAN_WRITE_GOLDEN=1 and review its diff.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ParamsFixture.h"

namespace {
const char* const kGoldenPath = TESSARAN_SOURCE_DIR "/tests/params/golden/ConversionTable.txt";

// Stored values on the 0..128 scale: both ends, the rounding edges of trunc(v + 0.4999) and a few
// odd values. A parameter with another scale gets the same fractions of its own scale.
constexpr float kStored128[] = {0.0f,  0.2f,   0.4999f, 0.5f,      1.0f,  7.5f,  12.7f,
                                31.5f, 40.0f,  47.5f,   48.0f,     63.5f, 64.0f, 64.5f,
                                96.0f, 126.5f, 127.0f,  127.4999f, 128.0f};

// One float word as text: exact (nine significant digits identify every float), with integer
// slots (denormal or NaN patterns as floats) shown as "#integer".
std::string Word(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    char text[48];
    if (bits != 0 && (std::isnan(f) || std::fpclassify(f) == FP_SUBNORMAL))
        std::snprintf(text, sizeof(text), "#%d", static_cast<int32_t>(bits));
    else
        std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(f));
    return text;
}

// The engine and bank words a parameter change may write, copied before and after it.
struct Snapshot
{
    struct Block
    {
        const char* name;
        std::vector<uint32_t> words;
    };
    std::vector<Block> blocks;
};

template <typename T> void AddBlock(Snapshot& s, const char* name, const T* data, size_t bytes)
{
    Snapshot::Block b{name, std::vector<uint32_t>(bytes / 4)};
    std::memcpy(b.words.data(), data, bytes);
    s.blocks.push_back(std::move(b));
}

std::string Quote(const char* text)
{
    return std::string("\"") + (text != nullptr ? text : "(null)") + "\"";
}
} // namespace

class ConversionGolden : public ParamsFixture
{
protected:
    Snapshot Take()
    {
        Snapshot s;
        CEngineData& d = Data();
        AddBlock(s, "s", Stored(), sizeof(float) * CPIBase::kPartParams);
        AddBlock(s, "mix", StoredMix(), sizeof(float) * CPIBase::kMixParams);
        AddBlock(s, "glob", StoredGlobal(), sizeof(float) * CPIBase::kGlobalParams);
        AddBlock(s, "T", d.TargetRow[0], sizeof(d.TargetRow[0]));
        AddBlock(s, "V", d.ValueRow[0], sizeof(d.ValueRow[0]));
        AddBlock(s, "MT", d.MixTargets[0], sizeof(d.MixTargets[0]));
        AddBlock(s, "MV", d.MixValues[0], sizeof(d.MixValues[0]));
        AddBlock(s, "GT", d.GlobalTargets, sizeof(d.GlobalTargets));
        AddBlock(s, "GV", d.GlobalValues, sizeof(d.GlobalValues));
        const CEngine& e = Engine();
        AddBlock(s, "RV", &e.Reverb.State(), sizeof(ReverbState));
        AddBlock(s, "MO", &e.ModEffect[0].State(), sizeof(ModEffectState));
        AddBlock(s, "DL", &e.Delay[0].State(), sizeof(DelayState));
        AddBlock(s, "DI", &e.Distortion[0].State(), sizeof(DistortionState));
        AddBlock(s, "PS", &d.PartStates[0], sizeof(d.PartStates[0]));
        AddBlock(s, "VC", &d.VoiceCount, sizeof(d.VoiceCount));
        AddBlock(s, "PSL", d.PartSlot, sizeof(d.PartSlot));
        AddBlock(s, "VP", d.VoicePart, sizeof(d.VoicePart));
        return s;
    }

    // The words that differ between two snapshots, as " name[index]=value".
    static std::string Changes(const Snapshot& before, const Snapshot& after)
    {
        std::string out;
        for (size_t b = 0; b < before.blocks.size(); ++b) {
            const auto& x = before.blocks[b].words;
            const auto& y = after.blocks[b].words;
            for (size_t i = 0; i < x.size(); ++i)
                if (x[i] != y[i])
                    out += " " + std::string(before.blocks[b].name) + std::to_string(i) + "=" +
                           Word(y[i]);
        }
        return out;
    }

    // One part parameter change: "P k x imm | host text | editor text | changed words".
    void Part(std::ostringstream& out, int k, float x, bool immediate)
    {
        CPIBase& pi = Params();
        const Snapshot before = Take();
        pi.SetPartParameter(Stored(), x, 0, k, immediate);
        const Snapshot after = Take();
        out << "P " << k << " " << Word(Bits(x)) << " " << (immediate ? 1 : 0) << " | ";
        out << Quote(pi.GetParameterDisplay(Stored(), 0, k, false)) << " | ";
        out << Quote(pi.GetParameterDisplay(Stored(), 0, k, true)) << " |";
        out << Changes(before, after) << "\n";
    }

    // Walks part parameter k over the value table (the immediate flag alternating), then puts
    // back its stored value as a program would.
    void WalkPart(std::ostringstream& out, int k)
    {
        const float scale = Params().GetPartInfo(k)->scale;
        const float original = Stored()[k];
        bool immediate = false;
        for (float v : kStored128) {
            Part(out, k, v / 128.0f, immediate);
            immediate = !immediate;
        }
        Params().SetPartParameter(Stored(), original / scale, 0, k, true);
    }

    static uint32_t Bits(float f)
    {
        uint32_t b;
        std::memcpy(&b, &f, sizeof(b));
        return b;
    }

    std::string Generate()
    {
        std::ostringstream out;
        out << "# part parameter k, normalised value, immediate | host text | editor text | words "
               "written\n";
        for (int k = 0; k < CPIBase::kPartParams; ++k)
            WalkPart(out, k);

        // Parameters whose conversion or text depends on another one, walked again with it set:
        // the tempo-synced modulation rate (86), the synced delay (79) and the LFO sync modes.
        struct Context
        {
            int dependsOn;
            float stored;
            int k;
        };
        const Context contexts[] = {
            {86, 1.0f, 67},   {79, 1.0f, 74},   {79, 1.0f, 75},   {106, 1.0f, 107},
            {106, 4.0f, 107}, {106, 2.0f, 107}, {110, 1.0f, 111}, {110, 4.0f, 111},
        };
        for (const Context& c : contexts) {
            const float scale = Params().GetPartInfo(c.dependsOn)->scale;
            const float original = Stored()[c.dependsOn];
            out << "# with " << c.dependsOn << " = " << c.stored << "\n";
            Part(out, c.dependsOn, c.stored / scale, false);
            WalkPart(out, c.k);
            Part(out, c.dependsOn, original / scale, true);
        }

        out << "# mix type, normalised value | result | text | words written\n";
        for (uint32_t t = 0; t < static_cast<uint32_t>(CPIBase::kMixParams); ++t) {
            const float original = StoredMix()[t];
            const float scale = Params().GetMixInfo(static_cast<int>(t))->scale;
            for (float v : kStored128) {
                const Snapshot before = Take();
                const bool notesOff = Params().SetMixParameter(t, 0, v / 128.0f);
                const Snapshot after = Take();
                out << "M " << t << " " << Word(Bits(v / 128.0f)) << " | " << (notesOff ? 1 : 0)
                    << " | " << Quote(Params().GetMixDisplay(t, 0)) << " |"
                    << Changes(before, after) << "\n";
            }
            Params().SetMixParameter(t, 0, original / scale);
        }

        out << "# global index, normalised value | text | words written\n";
        for (uint32_t g = 0; g < static_cast<uint32_t>(CPIBase::kGlobalParams); ++g) {
            const float original = StoredGlobal()[g];
            const float scale = Params().GetGlobalInfo(static_cast<int>(g))->scale;
            for (float v : kStored128) {
                const Snapshot before = Take();
                Params().SetGlobalParameter(g, v / 128.0f);
                const Snapshot after = Take();
                out << "G " << g << " " << Word(Bits(v / 128.0f)) << " | "
                    << Quote(Params().GetGlobalDisplay(g)) << " |" << Changes(before, after)
                    << "\n";
            }
            Params().SetGlobalParameter(g, original / scale);
        }
        return out.str();
    }
};

TEST_F(ConversionGolden, EveryParameterConvertsAndShowsAsRecorded)
{
    const std::string actual = Generate();

    if (const char* write = std::getenv("TESSARAN_WRITE_GOLDEN");
        write != nullptr && *write == '1') {
        std::ofstream file(kGoldenPath, std::ios::binary);
        ASSERT_TRUE(file) << "cannot write " << kGoldenPath;
        file << actual;
        GTEST_SKIP() << "record rewritten: " << kGoldenPath;
    }

    std::ifstream file(kGoldenPath, std::ios::binary);
    ASSERT_TRUE(file) << "missing record " << kGoldenPath;
    std::stringstream expectedStream;
    expectedStream << file.rdbuf();
    const std::string expected = expectedStream.str();
    if (expected == actual)
        return;

    // Line-by-line difference: the first lines that differ, with their numbers.
    std::istringstream e(expected), a(actual);
    std::string le, la;
    int line = 0, shown = 0, differing = 0;
    std::ostringstream report;
    while (true) {
        const bool he = static_cast<bool>(std::getline(e, le));
        const bool ha = static_cast<bool>(std::getline(a, la));
        if (!he && !ha)
            break;
        ++line;
        if (he && ha && le == la)
            continue;
        ++differing;
        if (shown < 40) {
            report << "line " << line << ":\n  recorded: " << (he ? le : "(end)")
                   << "\n  now:      " << (ha ? la : "(end)") << "\n";
            ++shown;
        }
    }
    ADD_FAILURE() << differing << " line(s) differ from " << kGoldenPath << "\n" << report.str();
}
