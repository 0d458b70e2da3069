// The program bank on its own: construction defaults, chunk encoding and the decoding of every
// version with its fix-ups, refusal of short chunks, text bounds, attributes, the compare buffer,
// the random sound with an empty preset list, and the program menus.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BankFixtures.h"
#include "engine/ParamNames.h"
#include "engine/UIMenuResource.h"
#include "plugin/VSTProgram.h"

using namespace bankfix;

namespace {
std::unique_ptr<CVSTProgram> NewBank()
{
    return std::make_unique<CVSTProgram>();
}

std::vector<uint8_t> ProgramChunkOf(CVSTProgram& bank)
{
    void* data = nullptr;
    const int32_t size = bank.GetProgramChunk(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::vector<uint8_t> BankChunkOf(CVSTProgram& bank)
{
    void* data = nullptr;
    const int32_t size = bank.GetBankChunk(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::string Name(const CVSTProgram& bank, int program)
{
    char text[CVSTProgram::kNameSize];
    bank.CopyProgramName(program, text);
    return text;
}
} // namespace

TEST(ProgramBank, ConstructionGivesInitSoundEverywhere)
{
    // Every program is the built-in record after its version-1 fix-ups; mix and global values
    // take their starting values; the label of part 0 names program 1.
    auto bank = NewBank();
    EXPECT_EQ(bank->GetCurrentProgram(), 0);
    EXPECT_STREQ(bank->GetBankName(), "Default");
    for (int p = 0; p < 128; ++p) {
        EXPECT_EQ(Name(*bank, p), "Init sound");
        char source[96];
        bank->CopySourceName(p, 0, source);
        EXPECT_STREQ(source, "Other\\_init.ord");
        bank->CopySourceName(p, 1, source);
        EXPECT_STREQ(source, "");
    }
    const float* v = bank->GetParams(0);
    const std::pair<int, float> expected[] = {
        {0, 0},         {1, 64},        {6, 40},         {12, 80},         {18, 128},
        {20, 32},       {30, 0},        {31, 64},        {41, 7},          {45, 128},
        {52, 18},       {53, 98},       {92, 66.51181f}, {95, 84.661415f}, {104, 8},
        {118, 20},      {141, 127},     {153, 128},      {154, 0},         {155, 0},
        {156, 0.0625f}, {168, 0.4375f}, {186, 0},        {216, 0.4375f},   {217, 0},
        {218, 1},       {219, 0},       {263, 0},
    };
    for (const auto& [i, value] : expected)
        EXPECT_FLOAT_EQ(v[i], value) << "parameter " << i;
    const float* mix = bank->GetMixValues(0);
    EXPECT_EQ(mix[2], 100.0f);
    EXPECT_EQ(mix[3], 64.0f);
    EXPECT_EQ(mix[10], 8.0f);
    EXPECT_EQ(mix[15], 0.0f);
    const float* global = bank->GetGlobalValues();
    EXPECT_EQ(global[2], 127.0f);
    EXPECT_EQ(global[3], 64.0f);
    EXPECT_EQ(global[4], 100.0f);
    EXPECT_EQ(global[0], 0.0f);
    EXPECT_EQ(bank->GetAttribute(0), 0u);
    char label[CVSTProgram::kProgramLabelSize];
    bank->GetProgramLabel(0, label);
    EXPECT_STREQ(label, "001 Init sound");
}

TEST(ProgramBank, ChunksHaveTheirSizesAndVersionThree)
{
    // A program chunk is 1220 bytes, a bank chunk 155,652, both headed 3, 0, 0, 0; the record
    // holds the name, the parameters little-endian, the source name and the attribute words.
    auto bank = NewBank();
    bank->SetCurrentProgram(7);
    bank->SetProgramName(7, "Seventh");
    bank->GetParams(0)[kParamCount - 1] = 12.5f;
    bank->SetAttribute(4, 0xABCDEF);
    const std::vector<uint8_t> program = ProgramChunkOf(*bank);
    ASSERT_EQ(program.size(), 1220u);
    EXPECT_EQ(program[0], 3);
    EXPECT_EQ(program[1] | program[2] | program[3], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&program[4])), "Seventh");
    EXPECT_EQ(GetFloat(program, 4 + ParamAt(263)), 12.5f);
    EXPECT_EQ(GetFloat(program, 4 + ParamAt(1)), 64.0f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&program[4 + SourceAt(3)])),
              "Other\\_init.ord");
    EXPECT_EQ(GetLE32(program, 4 + AttributeAt(3, 4)), 0xABCDEFu);

    const std::vector<uint8_t> all = BankChunkOf(*bank);
    ASSERT_EQ(all.size(), 155652u);
    EXPECT_EQ(all[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&all[4 + 7 * kRecord3])), "Seventh");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&all[4 + 6 * kRecord3])), "Init sound");
}

TEST(ProgramBank, VersionThreeRoundTripChangesOnlyWheelAndBend)
{
    // Decoding a version-3 program chunk and encoding it again gives the same bytes except
    // parameter 30 (now 0) and 31 (now 64).
    auto bank = NewBank();
    std::vector<uint8_t> in = ProgramChunk(3, "Round trip", 3.0f, "Noise\\Wind.ord", 0x123);
    ASSERT_TRUE(bank->SetProgramChunk(in.data(), in.size()));
    std::vector<uint8_t> out = ProgramChunkOf(*bank);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(GetFloat(out, 4 + ParamAt(30)), 0.0f);
    EXPECT_EQ(GetFloat(out, 4 + ParamAt(31)), 64.0f);
    PutFloat(in, 4 + ParamAt(30), 0.0f);
    PutFloat(in, 4 + ParamAt(31), 64.0f);
    EXPECT_EQ(out, in);
}

TEST(ProgramBank, OldVersionsGetTheirFixUps)
{
    // Version 1: parameters 0..199 from the chunk except 30, 31, 153 and the pole/zero block;
    // 118 below 1 becomes 1; 200..217 the pole/zero defaults, 218 = 1, 219..263 unchanged.
    // Version 2: the pole/zero reset only.
    struct Case
    {
        uint8_t version;
        float p118;
        float want118;
        float want153;
    };
    const Case cases[] = {
        {1, 0.5f, 1.0f, 128.0f}, {1, 20.0f, 20.0f, 128.0f}, {2, 0.5f, 0.5f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.version));
        auto bank = NewBank();
        float* v = bank->GetParams(0);
        for (int i = 200; i < 264; ++i)
            v[i] = 77.0f;
        std::vector<uint8_t> in = ProgramChunk(c.version, "Old", 1.0f);
        PutFloat(in, 4 + ParamAt(118), c.p118);
        ASSERT_EQ(in.size(), 964u);
        ASSERT_TRUE(bank->SetProgramChunk(in.data(), in.size()));
        for (int i = 0; i < 154; ++i) {
            if (i == 30 || i == 31 || i == 118 || i == 153)
                continue;
            EXPECT_EQ(v[i], ChunkParam(in, c.version, 0, i)) << i;
        }
        EXPECT_EQ(v[30], 0.0f);
        EXPECT_EQ(v[31], 64.0f);
        EXPECT_EQ(v[118], c.want118);
        EXPECT_EQ(v[153], c.want153 >= 0 ? c.want153 : ChunkParam(in, c.version, 0, 153));
        for (int k = 0; k < 8; ++k)
            for (int base : {154, 170, 186, 202}) {
                EXPECT_EQ(v[base + 2 * k], k / 16.0f) << base + 2 * k;
                EXPECT_EQ(v[base + 2 * k + 1], 0.0f) << base + 2 * k + 1;
            }
        EXPECT_EQ(v[218], 1.0f);
        for (int i = 219; i < 264; ++i)
            EXPECT_EQ(v[i], 77.0f) << i;
        EXPECT_EQ(Name(*bank, 0), "Old");
        char source[96];
        bank->GetSourceName(0, source);
        EXPECT_STREQ(source, "Pads\\WarmPad.ord");
        EXPECT_EQ(bank->GetAttribute(3), 0x13u);
    }
}

TEST(ProgramBank, OldBankChunkIsReadAsNineHundredSixtyByteRecords)
{
    // A version-2 bank chunk of 122,884 bytes fills all 128 programs from its 960-byte records.
    auto bank = NewBank();
    const std::vector<uint8_t> in = BankChunk(2, 5.0f);
    ASSERT_EQ(in.size(), 122884u);
    ASSERT_TRUE(bank->SetBankChunk(in.data(), in.size()));
    for (int p : {0, 1, 63, 127}) {
        EXPECT_EQ(Name(*bank, p), "Bank " + std::to_string(p));
        const float* v = bank->GetProgramParams(p);
        EXPECT_EQ(v[kParamCutoff], ChunkParam(in, 2, p, kParamCutoff));
        EXPECT_EQ(v[kParamRKey], ChunkParam(in, 2, p, kParamRKey));
        EXPECT_EQ(v[218], 1.0f);
        EXPECT_EQ(bank->GetProgramAttribute(p, 0), static_cast<uint32_t>(p));
    }
    const std::vector<uint8_t> v3 = BankChunk(3, 9.0f);
    ASSERT_TRUE(bank->SetBankChunk(v3.data(), v3.size()));
    EXPECT_EQ(bank->GetProgramParams(127)[kParamCount - 1],
              ChunkParam(v3, 3, 127, kParamCount - 1));
    EXPECT_EQ(bank->GetProgramParams(127)[kParamPoleA], ChunkParam(v3, 3, 127, kParamPoleA));
}

TEST(ProgramBank, ShortChunksAreRefusedAndChangeNothing)
{
    // Each chunk one byte short of its version's full size (and a few shorter still) is
    // refused: the bank's encoding stays byte for byte what it was.
    auto bank = NewBank();
    bank->SetProgramName(0, "Keep me");
    const std::vector<uint8_t> before = BankChunkOf(*bank);
    struct Case
    {
        uint8_t version;
        bool bankChunk;
        size_t size;
    };
    const Case cases[] = {
        {3, false, 1219}, {1, false, 963}, {2, false, 963}, {3, true, 155651}, {2, true, 122883},
        {1, true, 964},   {3, true, 1220}, {3, false, 4},   {3, false, 3},     {0, false, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> chunk =
            c.bankChunk ? BankChunk(c.version, 2.0f) : ProgramChunk(c.version, "Nope", 2.0f);
        chunk.resize(c.size);
        const bool taken = c.bankChunk ? bank->SetBankChunk(chunk.data(), chunk.size())
                                       : bank->SetProgramChunk(chunk.data(), chunk.size());
        EXPECT_FALSE(taken) << int(c.version) << " " << c.size;
        EXPECT_FALSE(bank->ImportProgram(
            chunk.data(), std::min<size_t>(chunk.size(), c.bankChunk ? 3 : chunk.size())));
    }
    EXPECT_FALSE(bank->SetProgramChunk(nullptr, 1220));
    EXPECT_EQ(BankChunkOf(*bank), before);
}

TEST(ProgramBank, TextsWithoutTerminatorsStayInTheirFields)
{
    // A record whose name and source name carry no zero at all is cut to 31 and 95 characters;
    // setters cut long texts the same way.
    auto bank = NewBank();
    std::vector<uint8_t> in = ProgramChunk(3, "", 1.0f, "");
    std::memset(&in[4], 'N', 32);
    std::memset(&in[4 + SourceAt(3)], 'S', 96);
    for (int k = 0; k < 8; ++k)
        PutLE32(in, 4 + AttributeAt(3, k), 0x41414141u);
    ASSERT_TRUE(bank->SetProgramChunk(in.data(), in.size()));
    EXPECT_EQ(Name(*bank, 0), std::string(31, 'N'));
    EXPECT_EQ(std::strlen(bank->GetProgramNamePtr(0, -1)), 31u);
    char source[96];
    bank->GetSourceName(0, source);
    EXPECT_EQ(std::string(source), std::string(95, 'S'));

    const std::string longText(200, 'x');
    bank->SetProgramName(0, longText.c_str());
    EXPECT_EQ(Name(*bank, 0), std::string(31, 'x'));
    bank->SetSourceName(0, longText.c_str());
    bank->GetSourceName(0, source);
    EXPECT_EQ(std::string(source), std::string(95, 'x'));
    // A long source name survives a round trip whole (95 characters, not 31).
    const std::string name95 = "Pads\\" + std::string(86, 'p') + ".ord";
    bank->SetSourceName(0, name95.c_str());
    const std::vector<uint8_t> out = ProgramChunkOf(*bank);
    auto other = NewBank();
    ASSERT_TRUE(other->SetProgramChunk(out.data(), out.size()));
    other->GetSourceName(0, source);
    EXPECT_EQ(std::string(source), name95);
}

TEST(ProgramBank, AttributesAndSourceNameRules)
{
    // Attribute words keep 24 bits; "Custom Source" names read as empty, six letters of it do not.
    auto bank = NewBank();
    std::vector<uint8_t> in = ProgramChunk(3, "A", 1.0f, "Custom Source 1", 0xFFFFFFFFu);
    ASSERT_TRUE(bank->SetProgramChunk(in.data(), in.size()));
    EXPECT_EQ(bank->GetAttribute(0), 0xFFFFFFu);
    bank->SetAttribute(2, 0x1000001u);
    EXPECT_EQ(bank->GetAttribute(2), 1u);
    EXPECT_EQ(bank->GetAttribute(8), 0u);
    bank->SetAttribute(-1, 5); // ignored
    char source[96];
    bank->GetSourceName(4, source); // slot 4 is slot 0
    EXPECT_STREQ(source, "");
    bank->CopySourceName(0, 0, source);
    EXPECT_STREQ(source, "Custom Source 1");
    bank->SetSourceName(0, "Custom");
    bank->GetSourceName(0, source);
    EXPECT_STREQ(source, "Custom");
}

TEST(ProgramBank, SelectionIgnoresProgramsOutOfRange)
{
    auto bank = NewBank();
    for (int p : {128, -1, 1000, -129}) {
        bank->SetCurrentProgram(p);
        bank->SetPartProgram(0, p);
        EXPECT_EQ(bank->GetCurrentProgram(), 0);
    }
    bank->SetPartProgram(1, 5);
    EXPECT_EQ(bank->GetCurrentProgram(), 0);
    bank->SetCurrentProgram(127);
    EXPECT_EQ(bank->GetCurrentProgram(), 127);
    EXPECT_EQ(bank->GetParams(0), bank->GetProgramParams(127));
    EXPECT_EQ(bank->GetProgramParams(128), nullptr);
    bank->SetProgramName(128, "x"); // ignored
    char name[32] = "unchanged";
    bank->CopyProgramName(-1, name);
    EXPECT_STREQ(name, "");
}

TEST(ProgramBank, InitSoundAndCompareBuffer)
{
    // Init sound replaces name, parameters and source names but keeps the attributes; the
    // compare buffer copies program 5's sound into program 9 and can be restored twice.
    auto bank = NewBank();
    bank->SetCurrentProgram(5);
    bank->SetProgramName(5, "Five");
    bank->GetParams(0)[2] = 99.0f;
    bank->SetSourceName(0, "Bass\\DeepBass.ord");
    bank->SetAttribute(1, 42);
    bank->RestoreCompare(); // empty: nothing happens
    EXPECT_EQ(bank->GetParams(0)[2], 99.0f);
    bank->StoreCompare();
    bank->SetCurrentProgram(9);
    bank->RestoreCompare();
    EXPECT_EQ(Name(*bank, 9), "Five");
    EXPECT_EQ(bank->GetParams(0)[2], 99.0f);
    char source[96];
    bank->GetSourceName(0, source);
    EXPECT_STREQ(source, "Bass\\DeepBass.ord");
    EXPECT_EQ(bank->GetAttribute(1), 0u); // attributes are not compared
    bank->GetParams(0)[2] = 1.0f;
    bank->RestoreCompare();
    EXPECT_EQ(bank->GetParams(0)[2], 99.0f);

    bank->SetCurrentProgram(5);
    bank->InitSound();
    EXPECT_EQ(Name(*bank, 5), "Init sound");
    float expected[264];
    CVSTProgram::InitParams(expected);
    EXPECT_EQ(std::memcmp(bank->GetParams(0), expected, sizeof(expected)), 0);
    EXPECT_EQ(expected[1], 127.0f);
    EXPECT_EQ(expected[45], 7.0f);
    EXPECT_EQ(expected[153], 0.0f);
    bank->GetSourceName(0, source);
    EXPECT_STREQ(source, "");
    EXPECT_EQ(bank->GetAttribute(1), 42u);
}

TEST(ProgramBank, RandomSoundWithoutPresetsTakesTheScratchRecord)
{
    // With no preset to pick, the listed groups take the scratch record's zeros, the source
    // becomes empty, parameter 6 becomes 40, and the rest, name and attributes stay.
    auto bank = NewBank();
    bank->SetAttribute(0, 3);
    float* v = bank->GetParams(0);
    for (int i = 0; i < 264; ++i)
        v[i] = 11.0f;
    bank->MergeProgram(nullptr);
    const int copied[] = {46, 47, 48, 49, 104, 40, 41, 43,  44,  50,  151, 56,  62,  1,   5,  149,
                          7,  11, 14, 23, 32,  36, 51, 116, 117, 130, 131, 144, 105, 112, 99, 102,
                          87, 85, 89, 66, 72,  88, 73, 79,  90,  92,  98,  150, 45,  52,  53};
    for (int i : copied)
        EXPECT_EQ(v[i], 0.0f) << i;
    for (int i : {0, 24, 25, 37, 42, 65, 86, 91, 103, 115, 118, 122, 145, 152, 153, 200, 263})
        EXPECT_EQ(v[i], 11.0f) << i;
    EXPECT_EQ(v[6], 40.0f);
    char source[96];
    bank->GetSourceName(0, source);
    EXPECT_STREQ(source, "");
    EXPECT_EQ(Name(*bank, 0), "Init sound");
    EXPECT_EQ(bank->GetAttribute(0), 3u);

    // After an import the scratch record holds that program's values.
    const std::vector<uint8_t> chunk = ProgramChunk(3, "Pick", 2.0f, "Noise\\Wind.ord");
    ASSERT_TRUE(bank->ImportProgram(chunk.data(), chunk.size()));
    bank->MergeProgram(nullptr);
    EXPECT_EQ(v[kParamCutoff], ChunkParam(chunk, 3, 0, kParamCutoff));
    bank->GetSourceName(0, source);
    EXPECT_STREQ(source, "Noise\\Wind.ord");
}

TEST(ProgramBank, ProgramMenuRelabelsOnlyWhatChanged)
{
    // After a first labelling of all programs, renaming program 17 relabels position 2 of menu
    // 10042 only; a second call changes nothing.
    auto menus = std::make_unique<CUIMenuResource>();
    menus->BuildMenus();
    auto bank = NewBank();
    bank->UpdateProgramMenu(*menus, -1);
    EXPECT_STREQ(bank->GetMenuLabel(0), "001 Init sound");
    EXPECT_STREQ(bank->GetMenuLabel(127), "128 Init sound");
    bank->SetProgramName(17, "Renamed");
    bank->UpdateProgramMenu(*menus, -1);
    EXPECT_STREQ(bank->GetMenuLabel(17), "018 Renamed");
    const char* text = menus->GetLabel(10042, 17);
    EXPECT_STREQ(text, "018 Renamed");
    EXPECT_EQ(text, bank->GetMenuLabel(17)); // the table points at the bank's label
    bank->SetProgramName(3, "Only three");
    bank->UpdateProgramMenu(*menus, 4); // another program: no change
    EXPECT_STREQ(bank->GetMenuLabel(3), "004 Init sound");
    bank->UpdateProgramMenu(*menus, 3);
    EXPECT_STREQ(bank->GetMenuLabel(3), "004 Only three");
}
