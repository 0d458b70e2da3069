// The editor's resynthesis controls on a running plug-in: the sample key and fine tune, the
// spectrum load through the open dialog (synth command 129), the reverb presets (command 100),
// the voices' play positions, the display voice's filter and the switch to the filter editor.
#include "CtrlFixtures.h"
#include "engine/ParamNames.h"

#include <filesystem>
#include <map>
#include <set>

#include "editor/UIResynth.h"
#include "engine/PIBase.h"
#include "engine/ReverbPreset.h"
#include "gui/GUIHead.h"
#include "support/ScriptedDialogs.h"

using namespace ctrltest;
namespace fs = std::filesystem;

namespace {
class ResynthControls : public PluginInDataFolder
{
protected:
    CPIBase& PI() { return Synth().GetParameterInterface(); }
    const float* Values() { return Synth().GetProgramBank().GetParams(0); }

    // Renders n frames through the host.
    void Render(int64_t frames)
    {
        std::vector<float> left, right;
        mHost.Render(frames, {512}, left, right);
    }

    // A part playing "User\Key3.ord" (A4 + 3 semitones) with the program's tuning given to it.
    void LoadKey3()
    {
        WriteSpectrum("User\\Key3.ord", ReferenceHz(3, 0), 40);
        ApplyProgram("User\\Key3.ord", 0.0f, 0.0f);
        ASSERT_TRUE(DataSet().HasData());
    }
};

} // namespace

// The key and fine controls: the rounding of x into the stored value, a key of 0 ignored, other
// selectors ignored; the data set follows and the values and texts read back.
TEST_F(ResynthControls, SampleTuneSetsDataSetAndProgram)
{
    LoadKey3();
    struct Case
    {
        int which;
        float x;
        float stored52; // expected parameter 52 afterwards
        float stored53;
        int rootKey;
        int fineTune;
    };
    // Starting from key 63 (root key 3) and fine 50 each time.
    const Case cases[] = {
        {1, 0.5f, 60, 50, 0, 0},   // A4
        {1, 0.004f, 63, 50, 3, 0}, // k = 0: nothing
        {1, 0.0f, 63, 50, 3, 0},   {1, -0.5f, 63, 50, 3, 0},  {1, 0.9f, 108, 50, 48, 0},
        {1, 1.0f, 120, 50, 60, 0}, {2, 0.62f, 63, 62, 3, 12}, {2, 0.0f, 63, 0, 3, -50},
        {2, 0.5f, 63, 50, 3, 0},   {3, 0.9f, 63, 50, 3, 0}, // neither key nor fine
        {0, 0.9f, 63, 50, 3, 0},
    };
    for (const Case& c : cases) {
        PI().SetSampleTune(1, 63.0f / 120.0f);
        PI().SetSampleTune(2, 0.5f);
        ASSERT_EQ(Values()[52], 63.0f);
        ASSERT_EQ(Values()[53], 50.0f);

        PI().SetSampleTune(c.which, c.x);
        const std::string what = "which " + std::to_string(c.which) + " x " + std::to_string(c.x);
        EXPECT_EQ(Values()[52], c.stored52) << what;
        EXPECT_EQ(Values()[53], c.stored53) << what;
        EXPECT_EQ(DataSet().GetRootKey(), c.rootKey) << what;
        EXPECT_EQ(DataSet().GetFineTune(), c.fineTune) << what;
        EXPECT_FLOAT_EQ(PI().GetSampleTuneValue(1), c.stored52 / 120.0f) << what;
        EXPECT_FLOAT_EQ(PI().GetSampleTuneValue(2), c.stored53 / 100.0f) << what;
    }
    EXPECT_EQ(PI().GetSampleTuneValue(0), 0.5f);
    EXPECT_EQ(PI().GetSampleTuneValue(3), 0.5f);

    // The texts the key and fine controls show; the data set's reference follows the key.
    PI().SetSampleTune(1, 0.5f);
    PI().SetSampleTune(2, 0.62f);
    char text[32] = {};
    PI().GetSampleTuneText(1, text, sizeof text);
    EXPECT_STREQ(text, "A3");
    EXPECT_NEAR(DataSet().GetReference() / ReferenceHz(0, 12), 1.0f, 1e-3f);
}

// Without data the data set keeps its tuning, but the program's parameter is written anyway.
TEST_F(ResynthControls, SampleTuneWithoutDataWritesOnlyTheProgram)
{
    ApplyProgram("User\\Nothing.ord", 0.0f, 0.0f);
    ASSERT_FALSE(DataSet().HasData());
    PI().SetSampleTune(1, 0.75f);
    PI().SetSampleTune(2, 0.25f);
    EXPECT_EQ(Values()[52], 90.0f);
    EXPECT_EQ(Values()[53], 25.0f);
    EXPECT_EQ(DataSet().GetRootKey(), 0);
    EXPECT_EQ(DataSet().GetFineTune(), 0);
}

// Command 129 with a scripted dialog: "User\Pad.ord" chosen in the Data folder is loaded under
// that name, its tuning goes to the program, and a new instance given the program chunk plays
// the same file.
TEST_F(ResynthControls, OpenSpectrumLoadsTheChosenFileByItsDataName)
{
    WriteSpectrum("User\\Pad.ord", ReferenceHz(3, 21), 25);
    ApplyProgram("Other\\_init.ord", 70.0f, 50.0f);

    ScriptedFileDialogs dialogs;
    dialogs.QueueChoice(mFolder.DataFolder() + "Data/User/Pad.ord");
    Synth().setCommandValue(kCommandOpenSpectrum, 0.0f);

    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].title, "Open analyzed spectrum from file...");
    EXPECT_EQ(Synth().GetEngine().PartBusy[0].load(), 0);
    ASSERT_TRUE(DataSet().HasData());
    EXPECT_STREQ(DataSet().GetName(), "User\\Pad.ord");
    EXPECT_EQ(DataSet().GetFrameCount(), 25);
    const std::vector<uint8_t> chunk = mHost.GetChunk(true);
    EXPECT_EQ(ChunkSource(chunk), "User\\Pad.ord");
    EXPECT_EQ(ChunkParam(chunk, kParamSampleKey), 63.0f);
    EXPECT_EQ(ChunkParam(chunk, kParamSampleFine),
              static_cast<float>(DataSet().GetFineTune() + 50));
    EXPECT_NEAR(DataSet().GetFineTune(), 21, 1);

    // The stored name finds the file again.
    mHost.Close();
    Open();
    mHost.SetChunk(chunk, true);
    EXPECT_TRUE(DataSet().HasData());
    EXPECT_STREQ(DataSet().GetName(), "User\\Pad.ord");
    EXPECT_EQ(DataSet().GetFrameCount(), 25);
}

// Cancel, choices outside the Data folder and a file that is no spectrum change nothing: not the
// data set, not the program, not a file anywhere; the busy flag is clear afterwards.
TEST_F(ResynthControls, OpenSpectrumRefusalsChangeNothing)
{
    LoadKey3();
    // A valid spectrum outside "Data", one outside the data folder, and junk inside "Data".
    WriteSpectrum("Escape.ord", ReferenceHz(0, 0), 12);
    const std::string outside = mFolder.DataFolder() + "Escape.ord";
    fs::rename(SpectrumPath("Escape.ord"), outside);
    const std::string elsewhere = mFolder.Root() + "/Elsewhere.ord";
    fs::copy_file(outside, elsewhere);
    WriteFileBytes(SpectrumPath("User\\Junk.ord"), std::vector<uint8_t>(300, 0x5A));
    const std::vector<uint8_t> outsideBytes = ReadFileBytes(outside);

    struct Case
    {
        const char* what;
        std::string path; // empty: cancel
    };
    const Case cases[] = {
        {"cancel", ""},
        {"data folder, outside Data", outside},
        {"outside the data folder", elsewhere},
        {"dot-dot out of Data", mFolder.DataFolder() + "Data/../Escape.ord"},
        {"dot-dot from a sub-folder", mFolder.DataFolder() + "Data/User/../../Escape.ord"},
        {"relative path", "User/Key3.ord"},
        {"no spectrum", mFolder.DataFolder() + "Data/User/Junk.ord"},
        {"missing file", mFolder.DataFolder() + "Data/User/Missing.ord"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> chunk = mHost.GetChunk(true);
        const std::set<std::string> files = FilesInFolder(mFolder.Root());
        ScriptedFileDialogs dialogs;
        if (c.path.empty())
            dialogs.QueueCancel();
        else
            dialogs.QueueChoice(c.path);

        Synth().setCommandValue(kCommandOpenSpectrum, 0.0f);
        EXPECT_EQ(dialogs.Requests().size(), 1u) << c.what;
        EXPECT_EQ(Synth().GetEngine().PartBusy[0].load(), 0) << c.what;
        EXPECT_EQ(mHost.GetChunk(true), chunk) << c.what;
        EXPECT_TRUE(DataSet().HasData()) << c.what;
        EXPECT_STREQ(DataSet().GetName(), "User\\Key3.ord") << c.what;
        EXPECT_EQ(DataSet().GetFrameCount(), 40) << c.what;
        EXPECT_EQ(FilesInFolder(mFolder.Root()), files) << c.what;
    }
    EXPECT_EQ(ReadFileBytes(outside), outsideBytes);
}

// Reverb preset "ShoeBox" through command 100 sets parameters 92..97 from 17, 17, 0, 99, 6, 101
// (of 127); numbers outside 0..23 change nothing.
TEST_F(ResynthControls, ReverbPresetCommandSetsTheReverbParameters)
{
    Synth().setCommandValue(kCommandReverbPreset, 8.0f / 128.0f);
    const int expected[6] = {17, 17, 0, 99, 6, 101};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(mHost.GetParameter(92 + i), static_cast<float>(expected[i]) / 127.0f)
            << 92 + i;

    const std::vector<uint8_t> chunk = mHost.GetChunk(true);
    for (int p : {24, -1, 1000}) {
        PI().ApplyReverbPreset(p);
        EXPECT_EQ(mHost.GetChunk(true), chunk) << p;
    }
    Synth().setCommandValue(kCommandReverbPreset, 24.0f / 128.0f);
    Synth().setCommandValue(kCommandReverbPreset, 1.0f);
    EXPECT_EQ(mHost.GetChunk(true), chunk);
}

// Every preset: its name is the label of its item in menu 276, and applying it stores its
// values in parameters 92..97 (value 1 twice) and converts them for the reverb.
TEST_F(ResynthControls, EveryReverbPresetAppliesItsRow)
{
    // The pop-up labels of menu 276, by value.
    CUIMenuResource& menus = PI().GetMenuResource();
    std::map<int32_t, std::string> labels;
    ASSERT_GE(menus.OpenMenu(276), 0);
    for (MenuEntry* e = menus.FirstEntry(); e != nullptr; e = menus.NextItem())
        labels[e->value] = e->label;
    EXPECT_EQ(labels.size(), static_cast<size_t>(kReverbPresetCount));

    for (int p = 0; p < kReverbPresetCount; ++p) {
        const ReverbPreset& preset = ReverbPresets[p];
        EXPECT_EQ(labels[p], preset.Name) << p;
        EXPECT_GT(std::strlen(preset.Name), 0u);
        EXPECT_LT(std::strlen(preset.Name), sizeof preset.Name);
        PI().ApplyReverbPreset(p);
        const int source[6] = {0, 0, 1, 2, 3, 4};
        for (int i = 0; i < 6; ++i) {
            const int32_t v = preset.Values[source[i]];
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 127);
            EXPECT_FLOAT_EQ(mHost.GetParameter(92 + i), static_cast<float>(v) / 127.0f)
                << p << " " << i;
        }
    }
}

// Play positions for the view: a voice number outside the engine's voices is refused with -1;
// a free voice, another part or the flag give -1; a sounding voice its frame in the data set.
TEST_F(ResynthControls, VoiceFrameMarksSoundingVoices)
{
    LoadKey3();
    const int voices = Synth().GetEngine().Data.VoiceCount;
    ASSERT_GT(voices, 0);
    int32_t frame = 123;
    for (int v : {voices, voices + 1, 64, 1000, -1}) {
        frame = 123;
        EXPECT_FALSE(PI().GetVoiceFrame(0, v, 0, frame)) << v;
        EXPECT_EQ(frame, -1) << v;
    }
    frame = 123;
    EXPECT_TRUE(PI().GetVoiceFrame(0, 0, 0, frame));
    EXPECT_EQ(frame, -1) << "no voice sounds yet";

    mHost.SendMidiNow(0x90, 60, 100);
    Render(44100 / 5); // 0.2 s: about 20 frames of 10 ms into the data set
    int sounding = -1;
    for (int v = 0; v < voices; ++v)
        if (Synth().GetEngine().Data.VoiceState[v] < kVoiceFree)
            sounding = v;
    ASSERT_GE(sounding, 0);
    EXPECT_TRUE(PI().GetVoiceFrame(0, sounding, 0, frame));
    EXPECT_EQ(frame, Synth().GetEngine().Data.Voices[sounding].FrameIndex);
    EXPECT_GT(frame, 0);
    EXPECT_LT(frame, 40);
    EXPECT_TRUE(PI().GetVoiceFrame(0, sounding, 1, frame));
    EXPECT_EQ(frame, -1);
    EXPECT_TRUE(PI().GetVoiceFrame(1, sounding, 0, frame));
    EXPECT_EQ(frame, -1);
}

// The display voice's filter: no display voice after opening, after a reset, or without an
// engine; a sounding display voice gives the engine's arrays in their order.
TEST_F(ResynthControls, FilterViewFollowsTheDisplayVoice)
{
    LoadKey3();
    EXPECT_FALSE(PI().GetFilterViewData().Valid);

    mHost.SetParameter(kParamFilterType, 8.0f / 128.0f); // the pole-zero filter
    mHost.SendMidiNow(0x90, 64, 100);
    Render(4096);
    CEngine& engine = Synth().GetEngine();
    ASSERT_GE(engine.DisplayVoice, 0);
    const CPIBase::FilterView view = PI().GetFilterViewData();
    EXPECT_TRUE(view.Valid);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(view.ZeroFreq[j], engine.FilterDisplay.ZeroFreq[j]) << j;
        EXPECT_EQ(view.ZeroRadius[j], engine.FilterDisplay.ZeroRadius[j]) << j;
        EXPECT_EQ(view.PoleFreq[j], engine.FilterDisplay.PoleFreq[j]) << j;
        EXPECT_EQ(view.PoleRadius[j], engine.FilterDisplay.PoleRadius[j]) << j;
    }
    EXPECT_EQ(view.CutoffScale, engine.FilterDisplay.CutoffScale);

    mHost.SetProgram(mHost.GetProgram()); // resets the part and with it the display voice
    EXPECT_FALSE(PI().GetFilterViewData().Valid);
    CPIBase detached;
    EXPECT_FALSE(detached.GetFilterViewData().Valid);
}

// Setting the filter type to the pole-zero filter switches the resynthesis view to its filter
// editor; any filter type requests a full redraw; other parameters and types do nothing; without
// an editor, or without the view, nothing breaks.
TEST(CheckFilterView, SwitchesTheResynthesisView)
{
    struct Case
    {
        uint32_t type;
        int32_t index;
        float x;
        bool switches;
        bool redraws;
    };
    const Case cases[] = {
        {0, 149, 0.0625f, true, true},          {0, 149, 0.0f, false, true},
        {0, 149, 0.0625f + 1e-6f, false, true}, {0, 149, 9.0f / 128.0f, false, true},
        {1, 149, 0.0625f, false, false},        {9, 149, 0.0625f, false, false},
        {0, 148, 0.0625f, false, false},        {0, 150, 0.0625f, false, false},
    };
    CPIBase pi;
    pi.CheckFilterView(0, 149, 0.0625f); // no editor: nothing to do
    for (const Case& c : cases) {
        GUIHead head;
        auto view = std::make_unique<CUIResynth>();
        CUIResynth* resynth = view.get();
        head.AddObject(std::make_unique<GUIObject>("KNOB"));
        head.AddObject(std::move(view));
        pi.SetGUIHead(&head);
        pi.CheckFilterView(c.type, c.index, c.x);
        const std::string what =
            std::to_string(c.type) + "/" + std::to_string(c.index) + "/" + std::to_string(c.x);
        EXPECT_EQ(resynth->GetViewMode(),
                  c.switches ? CUIResynth::kViewModePoleZero : CUIResynth::kViewModeDefault)
            << what;
        EXPECT_EQ(head.TakeRedrawRequest(), c.redraws) << what;
        pi.SetGUIHead(nullptr);
    }

    // An editor without the view (its layout not loaded) still redraws.
    GUIHead empty;
    EXPECT_EQ(empty.FindObjectByTag("RSYN"), nullptr);
    pi.SetGUIHead(&empty);
    pi.CheckFilterView(0, 149, 0.0625f);
    EXPECT_TRUE(empty.TakeRedrawRequest());
    pi.SetGUIHead(nullptr);
}

// A reverb preset asks the open editor for a full redraw.
TEST_F(ResynthControls, ReverbPresetRedrawsTheEditor)
{
    GUIHead head;
    PI().SetGUIHead(&head);
    PI().ApplyReverbPreset(3);
    EXPECT_TRUE(head.TakeRedrawRequest());
    PI().ApplyReverbPreset(24);
    EXPECT_FALSE(head.TakeRedrawRequest());
    PI().SetGUIHead(nullptr);
}
