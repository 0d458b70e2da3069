// A program sounds the same however often and by whichever road it is applied: host program
// change, the host's begin/set/end bracket, program chunk, bank chunk, a preset from the browser,
// the program-selector command and a MIDI program change with no editor open, each once, twice
// and three times, and the reload order a real host uses (program change, then bank chunk), all
// render sample for sample alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/sys/GlobalData.h"
#include "engine/ParamNames.h"
#include "host/MidiFile.h"
#include "host/VstHost.h"
#include "platform/Paths.h"
#include "plugin/PresetBrowser.h"
#include "plugin/PresetPool.h"
#include "plugin/VSTSynth.h"
#include "support/BuiltDataTest.h"
#include "support/FileBytes.h"
#include "support/SanitizedBuild.h"
#include "support/TestSynth.h"

namespace {
constexpr int kRoadBlock = 128;
// Every sample costs many times more under the sanitizers: there the chord is shorter.
constexpr int kBlocks = kSanitizedBuild ? 40 : 120;
constexpr int kReleaseBlock = kBlocks * 2 / 3;

// Families of eight variations (plain, Wide, Chorus, Echo, Hall, Drive, Slow, Motion): a dozen
// programs that cover every variation and several spectra.
const int kPrograms[] = {0, 8, 9, 10, 11, 12, 13, 14, 15, 44, 61, 127};

std::vector<uint8_t> Copy(const void* data, VstIntPtr size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    return size > 0 && p != nullptr ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>();
}

std::vector<uint8_t> Chunk(const TestSynth& synth, bool isPreset)
{
    void* data = nullptr;
    const VstIntPtr size = synth.Dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    return Copy(data, size);
}

void SetChunk(const TestSynth& synth, std::vector<uint8_t> chunk, bool isPreset)
{
    synth.Dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(chunk.size()),
                   chunk.data());
}

// Another program's loud eight-key chord for `otherBlocks` blocks, then the program with `chord`
// for twelve more, every key still held: voices busy and the effects' tails ringing.
void SoundOverAnotherProgram(TestSynth& s, int program, int otherBlocks,
                             std::initializer_list<int> chord)
{
    s.SetProgram(program == 44 ? 12 : 44);
    s.SendNotes(0x90, {36, 48, 55, 60, 67, 72, 79, 84}, 127);
    for (int b = 0; b < otherBlocks; ++b)
        s.RenderBlock(kRoadBlock);
    s.SetProgram(program);
    s.SendNotes(0x90, chord, 127);
    for (int b = 0; b < 12; ++b)
        s.RenderBlock(kRoadBlock);
}

// Selects the browser row named `name`; false when the list has none.
bool SelectPreset(CPresetBrowser& browser, const std::string& name)
{
    browser.First();
    for (int row = 0; !browser.AtEnd() && row < 10000; ++row, browser.Next()) {
        if (name == browser.GetName(0)) {
            browser.SetIndex(row);
            return browser.SelectItem();
        }
    }
    return false;
}

// The stored state of one program, taken from an instance that selected it.
struct Stored
{
    std::vector<uint8_t> program;
    std::vector<uint8_t> bank;
    std::string presetName;
};

struct Road
{
    const char* name;
    std::function<void(TestSynth&, int program, const Stored&)> apply;
    // Run once after the applications; a road that renders a block there (the MIDI messages
    // travel with one) is compared with a host program change after a block.
    std::function<void(TestSynth&)> finish = nullptr;
};

const Road kRoads[] = {
    {"host program change", [](TestSynth& s, int p, const Stored&) { s.SetProgram(p); }},
    {"bracket",
     [](TestSynth& s, int p, const Stored&) {
         s.Dispatch(effBeginSetProgram);
         s.SetProgram(p);
         s.Dispatch(effEndSetProgram);
     }},
    {"program chunk", [](TestSynth& s, int, const Stored& st) { SetChunk(s, st.program, true); }},
    // A bank chunk holds every program but not the choice of one: hosts select the program
    // first, then restore the bank.
    {"program change and bank chunk",
     [](TestSynth& s, int p, const Stored& st) {
         s.SetProgram(p);
         SetChunk(s, st.bank, false);
     }},
    {"preset",
     [](TestSynth& s, int, const Stored& st) {
         CPresetBrowser& browser = s.Synth().GetPresetBrowser();
         browser.rebuildPresetList(std::string());
         EXPECT_TRUE(SelectPreset(browser, st.presetName)) << st.presetName;
     }},
    {"synth command",
     [](TestSynth& s, int p, const Stored&) {
         s.Synth().setCommandValue(kCommandProgram, static_cast<float>(p) / 128.0f);
     }},
    // No editor is open: the host's idle call after the block applies the message.
    {"MIDI program change", [](TestSynth& s, int p, const Stored&) { s.SendNotes(0xC0, {p}, 0); },
     [](TestSynth& s) {
         s.RenderBlock(kRoadBlock);
         for (int i = 0; i < 3; ++i)
             s.Dispatch(effIdle);
     }},
};

class ProgramRoads : public BuiltDataTest
{
protected:
    Stored Store(int program)
    {
        Stored st;
        TestSynth synth;
        EXPECT_TRUE(synth.Open(44100.0f, kRoadBlock));
        synth.SetProgram(program);
        st.program = Chunk(synth, true);
        st.bank = Chunk(synth, false);
        st.presetName = "Road " + std::to_string(program);
        // The program's own name becomes the preset's name in the list.
        std::vector<uint8_t> named = st.program;
        char name[24] = {};
        std::snprintf(name, sizeof(name), "%s", st.presetName.c_str());
        std::memcpy(named.data() + 4, name, sizeof(name));
        std::string file = std::string(GlobalData().GetPresetPath()) + "/Roads/" + st.presetName;
        EXPECT_TRUE(WriteProgramFile(file + ".fxp", named));
        PresetPool().Rescan();
        return st;
    }

    // A chord in a fresh instance after `before` ran; every sample of both channels.
    static std::vector<float> Render(const std::function<void(TestSynth&)>& before)
    {
        TestSynth synth;
        EXPECT_TRUE(synth.Open(44100.0f, kRoadBlock));
        before(synth);
        synth.SendNotes(0x90, {60, 64, 67}, 110);
        std::vector<float> out;
        out.reserve(static_cast<size_t>(kBlocks * kRoadBlock * 2));
        for (int b = 0; b < kBlocks; ++b) {
            if (b == kReleaseBlock)
                synth.SendNotes(0x80, {60, 64, 67}, 0);
            synth.RenderBlock(kRoadBlock);
            out.insert(out.end(), synth.Left().begin(), synth.Left().begin() + kRoadBlock);
            out.insert(out.end(), synth.Right().begin(), synth.Right().begin() + kRoadBlock);
        }
        return out;
    }

    // The index of the first sample that differs, or -1.
    static long FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
    {
        if (a.size() != b.size())
            return 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
                return static_cast<long>(i);
        return -1;
    }
};

// One program of the dozen per test, so that the programs' renders run side by side.
class ProgramRoadsOfOneProgram : public ProgramRoads, public ::testing::WithParamInterface<int>
{ };
} // namespace

TEST_P(ProgramRoadsOfOneProgram, EveryRoadAndRepeatSoundsAsOneProgramChange)
{
    // The program applied once, twice and three times by each road renders exactly what one host
    // program change renders; the failures are collected so one run names them all.
    const int program = GetParam();
    std::string failures;
    const Stored st = Store(program);
    const std::vector<float> reference = Render([program](TestSynth& s) { s.SetProgram(program); });
    const std::vector<float> referenceAfterBlock = Render([program](TestSynth& s) {
        s.RenderBlock(kRoadBlock);
        s.SetProgram(program);
    });
    double energy = 0.0;
    for (float x : reference)
        energy += static_cast<double>(x) * x;
    EXPECT_GT(energy, 0.0) << "program " << program << " is silent";
    for (const Road& road : kRoads) {
        for (int times = 1; times <= 3; ++times) {
            const std::vector<float> out = Render([&](TestSynth& s) {
                for (int i = 0; i < times; ++i)
                    road.apply(s, program, st);
                if (road.finish)
                    road.finish(s);
            });
            const long at = FirstDifference(out, road.finish ? referenceAfterBlock : reference);
            if (at >= 0)
                failures += "  program " + std::to_string(program) + ", " + road.name + " " +
                            std::to_string(times) + "x: differs from sample " + std::to_string(at) +
                            "\n";
        }
    }
    EXPECT_TRUE(failures.empty()) << "renders that differ from one program change:\n" << failures;
}

INSTANTIATE_TEST_SUITE_P(Dozen, ProgramRoadsOfOneProgram, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Program" + std::to_string(info.param);
                         });

TEST_F(ProgramRoads, HostReloadOrderSoundsAsTheSavedSession)
{
    // A host reopening a session selects the saved program, then restores the bank chunk: the
    // result is the sound the session was saved with, also after other programs were played.
    for (int program : {8, 44, 61}) {
        SCOPED_TRACE(program);
        const Stored st = Store(program);
        const std::vector<float> reference =
            Render([program](TestSynth& s) { s.SetProgram(program); });
        const std::vector<float> reloaded = Render([&](TestSynth& s) {
            s.SetProgram(program);
            SetChunk(s, st.bank, false);
        });
        EXPECT_EQ(FirstDifference(reloaded, reference), -1);
        const std::vector<float> afterOthers = Render([&](TestSynth& s) {
            s.SetProgram(3);
            s.SetProgram(100);
            s.SetProgram(program);
            SetChunk(s, st.bank, false);
        });
        EXPECT_EQ(FirstDifference(afterOthers, reference), -1);
    }
}

TEST_F(ProgramRoads, BankChunkOverASoundingChordSoundsAsAfterAProgramChange)
{
    // A bank chunk restored while a loud chord still sounds through the program's effects (every
    // voice busy, echo, hall, chorus and drive tails ringing, after another program rang) renders
    // exactly what it renders when the host selects the program first, as hosts reloading a
    // session do: the restore itself leaves nothing of the voices, lines and generators before it.
    for (int program : {8, 10, 11, 12, 13, 14, 15, 44}) {
        SCOPED_TRACE(program);
        const Stored st = Store(program);
        auto sounding = [program](TestSynth& s) {
            SoundOverAnotherProgram(s, program, 12, {40, 52, 59, 64, 71, 76, 83, 88});
        };
        const std::vector<float> withProgramChange = Render([&](TestSynth& s) {
            sounding(s);
            s.SetProgram(program);
            SetChunk(s, st.bank, false);
        });
        const std::vector<float> bankAlone = Render([&](TestSynth& s) {
            sounding(s);
            SetChunk(s, st.bank, false);
        });
        EXPECT_EQ(FirstDifference(bankAlone, withProgramChange), -1);
    }
}

TEST_F(ProgramRoads, ProgramOverASoundingChordSoundsAsInAFreshInstance)
{
    // A program applied while a loud chord of another program still sounds through its effects
    // (every voice busy, tails ringing, keys held) renders exactly what the same road renders in
    // a fresh instance: nothing of the voices, lines, generators or clocks before it survives.
    struct Case
    {
        const char* road;
        std::function<void(TestSynth&, int, const Stored&)> apply;
    };
    const Case roads[] = {
        {"bank chunk",
         [](TestSynth& s, int p, const Stored& st) {
             s.SetProgram(p);
             SetChunk(s, st.bank, false);
         }},
        {"program chunk",
         [](TestSynth& s, int, const Stored& st) { SetChunk(s, st.program, true); }},
        {"program change", [](TestSynth& s, int p, const Stored&) { s.SetProgram(p); }},
        {"preset",
         [](TestSynth& s, int, const Stored& st) {
             CPresetBrowser& browser = s.Synth().GetPresetBrowser();
             browser.rebuildPresetList(std::string());
             EXPECT_TRUE(SelectPreset(browser, st.presetName)) << st.presetName;
         }},
    };
    std::string failures;
    for (int program : {8, 10, 12, 13, 14, 15, 44, 61}) {
        const Stored st = Store(program);
        // 13 blocks of another program, then 12 of this one: an odd count of engine blocks, keys
        // still held, and the voice allocation left past the first voices of either voice count.
        auto sounding = [program](TestSynth& s) {
            SoundOverAnotherProgram(s, program, 13, {40, 52, 59, 64, 71});
        };
        for (const Case& c : roads) {
            const std::vector<float> fresh = Render([&](TestSynth& s) { c.apply(s, program, st); });
            const std::vector<float> over = Render([&](TestSynth& s) {
                sounding(s);
                c.apply(s, program, st);
            });
            const long at = FirstDifference(over, fresh);
            if (at >= 0)
                failures += "  program " + std::to_string(program) + ", " + c.road +
                            ": differs from sample " + std::to_string(at) + "\n";
        }
    }
    EXPECT_TRUE(failures.empty()) << "renders that differ from a fresh instance:\n" << failures;
}

TEST_F(ProgramRoads, MidiFileProgramChangeSoundsWithNoEditorOpen)
{
    // Our host plays a MIDI file that changes to program 44 and then plays a note, with no editor
    // ever opened, faster than real time: the render waits for the change in its first block,
    // so all sounds exactly as after a host program change before it, and the note sounds unlike
    // program 0.
    const std::vector<uint8_t> file = {'M',  'T',  'h',  'd', 0, 0,  0, 6,
                                       0,    0,    0,    1,   0, 96, // format 0, 96 ticks a quarter
                                       'M',  'T',  'r',  'k', 0, 0,  0, 15, //
                                       0x00, 0xC0, 44,                      // program 44 at once
                                       0x18, 0x90, 60,   110, // a quarter later (0.125 s) the note
                                       0x30, 0x80, 60,   0,   // held half a quarter
                                       0x00, 0xFF, 0x2F, 0x00};
    CMidiFile midi;
    std::string error;
    ASSERT_TRUE(midi.Parse(file, error)) << error;
    ASSERT_EQ(midi.Events().size(), 3u);

    constexpr double kRate = 44100.0;
    constexpr int kHostBlock = 512;
    constexpr int64_t kFrames = 44100;
    // mode 0: the file; 1: a host program change before the first block, notes only; 2: notes only.
    auto play = [&](int mode) {
        CVstHost host;
        std::string e;
        host.SetSampleRate(kRate);
        host.SetBlockSize(kHostBlock);
        EXPECT_TRUE(TestSynth::OpenIn(host, e)) << e;
        for (const MidiFileEvent& m : midi.Events())
            if (mode == 0 || m.status != 0xC0)
                host.ScheduleMidi(static_cast<int64_t>(std::llround(m.seconds * kRate)), m.status,
                                  m.data1, m.data2);
        std::vector<float> all, right;
        if (mode == 1)
            host.SetProgram(44);
        host.Render(kFrames, {kHostBlock}, all, right);
        host.Close();
        return all;
    };
    const std::vector<float> fromFile = play(0);
    EXPECT_EQ(FirstDifference(fromFile, play(1)), -1);
    EXPECT_NE(FirstDifference(fromFile, play(2)), -1);
}
