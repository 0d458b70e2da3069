// The synth commands as the editor reaches them through the editor host's value bridge (type 9)
// and the file menu: values, texts, program selection and stepping, the effect editors' dialogs,
// the compare buffer, and bank and preset files written and read through scripted dialogs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GestureOrder.h"
#include "common/sys/GlobalData.h"
#include "engine/ParamNames.h"
#include "gui/GUIHead.h"
#include "host/VstHost.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTProgram.h"
#include "plugin/VSTSynth.h"
#include "support/AudioMeasure.h"
#include "support/BuiltDataTest.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSynth.h"

namespace {
bool FileExists(const std::string& path)
{
    struct stat info
    { };
    return stat(path.c_str(), &info) == 0;
}

long FileSize(const std::string& path)
{
    struct stat info
    { };
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Puts the editor layout the build generated into the data folder for the scope, so an editor
// opened meanwhile has its controls and the dialogs' frames; removed again at the end, so the
// suite's other tests see the folder as before.
class InstalledLayout
{
public:
    InstalledLayout() : mPath(std::string(GlobalData().GetDataFolder()) + "TESSARAN.gui")
    {
        std::ifstream in(std::string(TESSARAN_DATA_BUILD_DIR) + "/TESSARAN.gui", std::ios::binary);
        std::ofstream out(mPath, std::ios::binary);
        if (in && out)
            out << in.rdbuf();
        mInstalled = in && out;
    }
    ~InstalledLayout() { std::remove(mPath.c_str()); }
    InstalledLayout(const InstalledLayout&) = delete;
    InstalledLayout& operator=(const InstalledLayout&) = delete;

    bool Installed() const { return mInstalled; }

private:
    std::string mPath;
    bool mInstalled = false;
};

// One plug-in instance loaded, opened and switched on by our host, with the editor host's value
// bridge at hand.
class Plugin
{
public:
    Plugin()
    {
        host.SetSampleRate(44100.0);
        host.SetBlockSize(512);
        std::string error;
        loaded = TestSynth::OpenIn(host, error);
        EXPECT_TRUE(loaded) << error;
        if (loaded)
            synth = &TestSynth::SynthOf(host.Effect());
    }
    ~Plugin()
    {
        if (host.IsLoaded()) {
            host.Dispatch(effEditClose);
            host.Close();
        }
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    CVSTEditor& Editor() { return *synth->GetEditorHost(); }
    float Value(int command) { return Editor().getValue(kParamTypeSystem, command); }
    std::string Text(int command)
    {
        char text[CVSTEditor::kTextSize];
        std::memset(text, 'x', sizeof text);
        text[sizeof text - 1] = 0;
        Editor().getValueText(kParamTypeSystem, command, text);
        return text;
    }
    void Set(int command, float value) { Editor().setValue(kParamTypeSystem, command, value); }
    bool OpenEditor() { return host.Dispatch(effEditOpen) == 1; }
    int Displays() const { return host.CountCalls(audioMasterUpdateDisplay); }
    void Render(int64_t frames, std::vector<float>& left, std::vector<float>& right)
    {
        host.Render(frames, {512}, left, right);
    }

    CVstHost host;
    CVSTSynth* synth = nullptr;
    bool loaded = false;
};

class SynthCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPlugin = std::make_unique<Plugin>();
        ASSERT_TRUE(mPlugin->loaded);
        ASSERT_NE(mPlugin->synth->GetEditorHost(), nullptr);
    }
    void TearDown() override { mPlugin.reset(); }

    std::unique_ptr<Plugin> mPlugin;
};

TEST_F(SynthCommands, TextsOfTheTableAndUnknownNumbers)
{
    // Each command's text as a control shows it; numbers without a text or outside the table
    // read "command unknown" and the value 0.
    Plugin& p = *mPlugin;
    EXPECT_EQ(p.Text(kCommandSampleRate), "44100 Hz");
    EXPECT_EQ(p.Text(kCommandProgram), "001 Init sound");
    EXPECT_EQ(p.Text(kCommandBankFile), "Default");
    EXPECT_EQ(p.Text(kCommandReverbPreset), "Reverb");
    EXPECT_EQ(p.Text(kCommandPresetLabel), "Preset");
    EXPECT_EQ(p.Text(kCommandDesignLabel), "UI Design");

    p.synth->GetEngine().OscillatorCount.store(37);
    EXPECT_EQ(p.Text(kCommandEngineText), std::string("37/") + p.synth->GetPerfMeter().LoadText());

    p.synth->GetProgramBank().SetSourceName(0, "Data\\Flute C4.ord");
    EXPECT_EQ(p.Text(kCommandOpenSpectrum), "Data\\Flute C4.ord");

    for (int command :
         {-1,  0,   1,   2,   3,   4,   7,   10,  32,  34,  35,  80,  102, 103, 104,   105,
          106, 111, 119, 123, 125, 127, 166, 171, 172, 174, 179, 182, 255, 256, 100000})
        EXPECT_EQ(p.Text(command), "command unknown") << command;
    for (int command : {-1, 0, 1, 2, 3, 4, 6, 34, 35, 36, 80, 99, 100, 123, 171, 182, 255, 100000})
        EXPECT_EQ(p.Value(command), 0.0f) << command;
    // Writes of numbers outside the table change nothing the host sees.
    const std::vector<uint8_t> bank = p.host.GetChunk(false);
    for (int command : {-1, 0, 1, 2, 3, 4, 34, 35, 80, 123, 171, 182, 100000})
        p.Set(command, 0.5f);
    EXPECT_EQ(p.host.GetChunk(false), bank);
}

TEST_F(SynthCommands, SampleRateCommandSelectsFromSixRates)
{
    // Command 99 selects 96000, 88200, 48000, 44100, 32000 or 22050 by n; other n do nothing;
    // the text is the rate right-aligned in five places.
    Plugin& p = *mPlugin;
    const float rates[] = {96000.0f, 88200.0f, 48000.0f, 44100.0f, 32000.0f, 22050.0f};
    for (int n = 5; n >= 0; --n) {
        p.Set(kCommandSampleRate, static_cast<float>(n) / 128.0f);
        EXPECT_EQ(p.synth->getSampleRate(), rates[n]) << n;
    }
    EXPECT_EQ(p.Text(kCommandSampleRate), "96000 Hz");
    p.Set(kCommandSampleRate, 6.0f / 128.0f);
    p.Set(kCommandSampleRate, -1.0f / 128.0f);
    EXPECT_EQ(p.synth->getSampleRate(), 96000.0f);
    p.synth->setSampleRate(8000.0f);
    EXPECT_EQ(p.Text(kCommandSampleRate), " 8000 Hz");
    p.Set(kCommandSampleRate, 3.0f / 128.0f);
    EXPECT_EQ(p.synth->getSampleRate(), 44100.0f);
}

TEST_F(SynthCommands, ProgramSelectorTruncatesAndRefusesProgram128)
{
    // Command 5 selects program trunc(v x 128 + 0.1), which the host then reads, marks the
    // program list changed and asks the host to update its display; a value naming program 128
    // or more, or a negative program, changes nothing, the stored program number included.
    Plugin& p = *mPlugin;
    struct Case
    {
        float value;
        int program;
    };
    const Case cases[] = {
        {3.0f / 128.0f, 3},  {3.85f / 128.0f, 3},    {2.95f / 128.0f, 3},
        {3.95f / 128.0f, 4}, {127.0f / 128.0f, 127}, {0.0f, 0},
    };
    for (const Case& c : cases) {
        p.host.Dispatch(effSetProgram, 0, 64);
        p.synth->hasMidiProgramsChanged(0);
        const int displays = p.Displays();
        p.Set(kCommandProgram, c.value);
        EXPECT_EQ(p.host.GetProgram(), c.program) << c.value * 128.0f;
        EXPECT_EQ(p.Value(kCommandProgram), static_cast<float>(c.program) / 128.0f);
        EXPECT_TRUE(p.synth->hasMidiProgramsChanged(0));
        EXPECT_GT(p.Displays(), displays);
    }

    p.Set(kCommandProgram, 7.0f / 128.0f);
    const float storedProgram = p.Editor().getValue(kParamTypeMix, kMixProgram);
    p.synth->hasMidiProgramsChanged(0);
    const int displays = p.Displays();
    for (float refused : {1.0f, 1.5f, 200.0f, -3.0f, 1e30f}) {
        p.Set(kCommandProgram, refused);
        EXPECT_EQ(p.host.GetProgram(), 7) << refused;
        EXPECT_EQ(p.Editor().getValue(kParamTypeMix, kMixProgram), storedProgram) << refused;
    }
    EXPECT_FALSE(p.synth->hasMidiProgramsChanged(0));
    EXPECT_EQ(p.Displays(), displays);
    EXPECT_EQ(p.Text(kCommandProgram), "008 Init sound");
}

TEST_F(SynthCommands, ProgramMenuFollowsRenamesWhileTheEditorIsOpen)
{
    // Reading command 5 with the editor open relabels the program menu; closed, it does not.
    Plugin& p = *mPlugin;
    const char* before = p.synth->GetProgramBank().GetMenuLabel(17);
    const std::string old = before != nullptr ? before : "";
    p.host.SetProgram(17);
    p.Editor().setValueText(kParamTypeSystem, kCommandProgram, "Glass");
    p.Value(kCommandProgram);
    EXPECT_EQ(std::string(p.synth->GetProgramBank().GetMenuLabel(17)), old);
    ASSERT_TRUE(p.OpenEditor());
    p.Value(kCommandProgram);
    EXPECT_STREQ(p.synth->GetProgramBank().GetMenuLabel(17), "018 Glass");
}

TEST_F(SynthCommands, NextAndPreviousStopAtTheEndsOfTheBank)
{
    // 121 and 122 step the program by one, flag the change and update the host's display; at
    // program 127 and at program 0 they do nothing.
    Plugin& p = *mPlugin;
    p.host.SetProgram(5);
    p.Set(kCommandNextPreset, 1.0f);
    EXPECT_EQ(p.host.GetProgram(), 6);
    p.Set(kCommandPreviousPreset, 1.0f);
    p.Set(kCommandPreviousPreset, 1.0f);
    EXPECT_EQ(p.host.GetProgram(), 4);
    EXPECT_TRUE(p.synth->hasMidiProgramsChanged(0));

    for (int end : {127, 0}) {
        p.host.SetProgram(end);
        p.synth->hasMidiProgramsChanged(0);
        const int displays = p.Displays();
        p.Set(end == 127 ? 121 : 122, 1.0f);
        EXPECT_EQ(p.host.GetProgram(), end);
        EXPECT_FALSE(p.synth->hasMidiProgramsChanged(0));
        EXPECT_EQ(p.Displays(), displays);
    }
}

TEST_F(SynthCommands, CategorySelectorsTakeTheRawMaskAndModesReadBack)
{
    // 166..170 write the whole mask (5.0 is mask 5, not 5 x 128) and read it back; 172 and
    // 173 switch browse and edit mode and each reads 1 in its own mode.
    Plugin& p = *mPlugin;
    EXPECT_EQ(p.Value(kCommandBrowseSounds), 1.0f);
    EXPECT_EQ(p.Value(kCommandSetCategories), 0.0f);
    for (int k = 0; k < 5; ++k) {
        p.Set(kCommandCategory0 + k, static_cast<float>(5 + k));
        EXPECT_EQ(p.Value(kCommandCategory0 + k), static_cast<float>(5 + k)) << k;
        EXPECT_EQ(p.synth->GetPresetBrowser().GetCategoryFilter(k), static_cast<uint32_t>(5 + k));
    }
    p.Set(kCommandSetCategories, 1.0f);
    EXPECT_EQ(p.Value(kCommandBrowseSounds), 0.0f);
    EXPECT_EQ(p.Value(kCommandSetCategories), 1.0f);
    p.Set(kCommandCategory0, 131072.0f);
    EXPECT_EQ(p.synth->GetProgramBank().GetAttribute(0), 0x20000u);
    EXPECT_EQ(p.Value(kCommandCategory0), 131072.0f);
    p.Set(kCommandBrowseSounds, 0.0f);
    EXPECT_EQ(p.Value(kCommandBrowseSounds), 1.0f);
    EXPECT_EQ(p.Value(kCommandCategory0), 0.0f) << "switching browse mode on clears the filters";
}

TEST_F(SynthCommands, LevelMeterAndMidiBadgesAndAllNotesOff)
{
    // 32 shows the current part's meter on its display scale; 119 switches the process-wide
    // MIDI-controller badges (v > 0), which every opening of the editor turns off again; 181
    // releases every held key.
    Plugin& p = *mPlugin;
    struct MeterCase
    {
        float level;
        float shown;
    };
    const MeterCase meters[] = {{0.0f, 0.0f},
                                {0.001f, 0.0f},
                                {0.1f, (44.0f / 64.0f) * (44.0f / 64.0f)},
                                {1.0f, 1.0f},
                                {4.0f, 1.0f}};
    for (const MeterCase& c : meters) {
        p.synth->GetEngine().PartMeter[0].store(c.level);
        EXPECT_NEAR(p.Value(kCommandLevelMeter), c.shown, 1e-5f) << c.level;
    }

    p.Set(kCommandShowMidiController, 0.5f);
    EXPECT_EQ(p.Value(kCommandShowMidiController), 1.0f);
    EXPECT_TRUE(GlobalData().GetShowMidiController());
    p.Set(kCommandShowMidiController, 0.0f);
    EXPECT_EQ(p.Value(kCommandShowMidiController), 0.0f);
    p.Set(kCommandShowMidiController, 1.0f);
    ASSERT_TRUE(p.OpenEditor());
    EXPECT_EQ(p.Value(kCommandShowMidiController), 0.0f);

    std::vector<float> left, right;
    p.host.SendMidiNow(0x90, 60, 100);
    p.host.SendMidiNow(0x90, 67, 100);
    p.Render(512, left, right);
    ASSERT_EQ(p.Editor().getValue(kParamTypeKeyHeld, 60), 127.0f);
    ASSERT_EQ(p.Editor().getValue(kParamTypeKeyHeld, 67), 127.0f);
    p.Set(kCommandAllNotesOff, 0.0f);
    p.Render(512, left, right);
    EXPECT_EQ(p.Editor().getValue(kParamTypeKeyHeld, 60), 0.0f);
    EXPECT_EQ(p.Editor().getValue(kParamTypeKeyHeld, 67), 0.0f);
}

TEST_F(SynthCommands, PartStateShowsTheCurrentPartAndMidiActivity)
{
    // 10 reads 1 while part 0 is current and 3 once a MIDI event arrived on its channel; the
    // activity fades after it has been shown.
    Plugin& p = *mPlugin;
    p.Set(kCommandPart, 1.0f);
    EXPECT_EQ(p.Value(kCommandPart), 1.0f);
    std::vector<float> left, right;
    p.host.SendMidiNow(0x90, 60, 100);
    p.Render(512, left, right);
    EXPECT_EQ(p.Value(kCommandPart), 3.0f);
    float later = 3.0f;
    for (int i = 0; i < 100 && later != 1.0f; ++i)
        later = p.Value(kCommandPart);
    EXPECT_EQ(later, 1.0f);
}

// The effect editors: command, dialog, the effect's on switch.
struct EffectEditor
{
    int command;
    int dialog;
    int section;
};
constexpr EffectEditor kEffectEditors[] = {
    {111, 6, kParamDistOn},
    {112, 7, kParamDelayOn},
    {113, 8, kParamMFxOn},
    {180, 11, kParamReverbOn},
};

// A bare dialog frame of the id, as the layout holds one for each dialog.
void AddDialogFrame(GUIHead& head, int dialog)
{
    auto frame = std::make_unique<GUIObject>("DLOG");
    frame->dialogId = dialog;
    head.AddObject(std::move(frame));
}

// Opens the editor on the installed layout and gives its view every effect editor's dialog frame
// (a dialog opens only where the layout has its frame): the view, or null, with a failure, when
// the layout is missing or the editor does not open.
GUIHead* OpenWithEffectFrames(Plugin& p, const InstalledLayout& layout)
{
    if (!layout.Installed() || !p.OpenEditor() || p.Editor().GetViewManager() == nullptr) {
        ADD_FAILURE() << "no editor on the installed layout";
        return nullptr;
    }
    GUIHead* head = p.Editor().GetViewManager();
    for (const EffectEditor& e : kEffectEditors)
        AddDialogFrame(*head, e.dialog);
    return head;
}

TEST_F(SynthCommands, EffectEditorsOpenThenCloseAndLeaveTheEffectOn)
{
    // Operating an "Open editor" control switches its effect on and opens its dialog; operating
    // it again closes the dialog and the effect stays on. With the editor closed nothing happens.
    Plugin& p = *mPlugin;
    for (const EffectEditor& e : kEffectEditors) {
        p.host.SetParameter(e.section, 0.0f);
        p.Set(e.command, 1.0f);
        EXPECT_EQ(p.host.GetParameter(e.section), 0.0f) << e.command;
    }

    InstalledLayout layout;
    GUIHead* head = OpenWithEffectFrames(p, layout);
    ASSERT_NE(head, nullptr);
    for (const EffectEditor& e : kEffectEditors) {
        p.host.SetParameter(e.section, 0.0f);
        p.Set(e.command, 1.0f);
        EXPECT_EQ(p.host.GetParameter(e.section), 1.0f) << e.command;
        EXPECT_EQ(head->GetDialogId(), e.dialog) << e.command;
        p.Set(e.command, 1.0f);
        EXPECT_EQ(head->GetDialogId(), 0) << e.command;
        EXPECT_EQ(p.host.GetParameter(e.section), 1.0f) << e.command;
    }
    // One effect's editor opened over another's replaces it.
    p.Set(kCommandDistortionEditor, 1.0f);
    p.Set(kCommandReverbEditor, 1.0f);
    EXPECT_EQ(head->GetDialogId(), 11);
}

TEST_F(SynthCommands, FileMenuItems)
{
    // Menu 280's items: 1 and 2 ask for a bank file to load or save, 8 randomizes the sound, 9
    // stores it as a user preset, 10 opens the wave recorder's dialog; every other item or menu
    // answers false and asks for nothing.
    Plugin& p = *mPlugin;
    ScriptedFileDialogs dialogs;
    CVSTEditor& editor = p.Editor();

    EXPECT_TRUE(editor.onFileMenu(280, 1));
    EXPECT_TRUE(editor.onFileMenu(280, 2));
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].title, "Load bank from file...");
    EXPECT_EQ(dialogs.Requests()[0].kind, platform::FileDialogKind::Open);
    EXPECT_EQ(dialogs.Requests()[1].title, "Save bank to file...");
    EXPECT_EQ(dialogs.Requests()[1].kind, platform::FileDialogKind::Save);

    for (const auto& [menu, value] : std::vector<std::pair<int, int>>{{280, 0},
                                                                      {280, 3},
                                                                      {280, 4},
                                                                      {280, 5},
                                                                      {280, 6},
                                                                      {280, 7},
                                                                      {280, 11},
                                                                      {280, -1},
                                                                      {281, 1},
                                                                      {279, 2},
                                                                      {0, 9}})
        EXPECT_FALSE(editor.onFileMenu(menu, value)) << menu << " " << value;
    EXPECT_EQ(dialogs.Requests().size(), 2u);

    // "Randomize": the level group is set even without presets to pick from.
    p.host.SetParameter(kParamLevel, 0.0f);
    EXPECT_TRUE(editor.onFileMenu(280, 8));
    EXPECT_NE(p.host.GetParameter(kParamLevel), 0.0f);

    // "Save sound" writes the current program as a user preset under its name.
    p.Editor().setValueText(kParamTypeSystem, kCommandProgram, "Menu Sound");
    EXPECT_TRUE(editor.onFileMenu(280, 9));
    std::string presets = GlobalData().GetPresetPath();
    if (presets.back() != '/')
        presets.push_back('/');
    EXPECT_EQ(FileSize(presets + "User/Menu Sound.fxp"),
              static_cast<long>(CVSTProgram::kProgramFileSize));

    // "Waverecorder" needs the open editor.
    EXPECT_TRUE(editor.onFileMenu(280, 10));
    InstalledLayout layout;
    ASSERT_TRUE(layout.Installed());
    ASSERT_TRUE(p.OpenEditor());
    AddDialogFrame(*editor.GetViewManager(), 100);
    EXPECT_TRUE(editor.onFileMenu(280, 10));
    EXPECT_EQ(editor.GetViewManager()->GetDialogId(), 100);
    EXPECT_EQ(dialogs.Requests().size(), 2u);
}

TEST_F(SynthCommands, SavedBankLoadsIntoANewInstanceWithIdenticalChunks)
{
    // "Save bank..." writes a .fxb that "Load bank..." of a new instance reads back into the same
    // bank chunk, naming the bank after the file; a cancelled dialog writes and changes nothing.
    Plugin& p = *mPlugin;
    ScriptedFileDialogs dialogs;
    const std::string folder = GlobalData().GetDataFolder();
    const std::string path = folder + "Saved Bank.fxb";

    // A bank that differs from the built one in names and values.
    for (int program : {0, 3, 77, 127}) {
        p.host.SetProgram(program);
        p.Editor().setValueText(kParamTypeSystem, kCommandProgram,
                                ("Sound " + std::to_string(program)).c_str());
        p.host.SetParameter(program % 100, 0.25f + program / 512.0f);
    }
    p.host.SetProgram(3);

    dialogs.QueueCancel();
    EXPECT_TRUE(p.Editor().onFileMenu(280, 2));
    EXPECT_FALSE(FileExists(path));

    // While one file dialog is open, a file command asks for nothing and changes nothing.
    int nested = 0;
    dialogs.whileOpen = [&](const platform::FileDialogRequest&) {
        if (nested++ == 0) {
            p.Set(kCommandLoadBank, 0.0f);
            p.Set(kCommandSavePreset, 0.0f);
        }
    };
    dialogs.QueueChoice(path);
    const size_t asked = dialogs.Requests().size();
    EXPECT_TRUE(p.Editor().onFileMenu(280, 2));
    EXPECT_EQ(dialogs.Requests().size(), asked + 1);
    EXPECT_EQ(dialogs.Pending(), 0u);
    dialogs.whileOpen = nullptr;
    std::remove(path.c_str());

    dialogs.QueueChoice(path);
    EXPECT_TRUE(p.Editor().onFileMenu(280, 2));
    ASSERT_EQ(FileSize(path), static_cast<long>(CVSTProgram::kBankFileSize));
    const std::vector<uint8_t> saved = p.host.GetChunk(false);

    Plugin second;
    ASSERT_TRUE(second.loaded);
    const std::vector<uint8_t> fresh = second.host.GetChunk(false);
    ASSERT_NE(fresh, saved);
    dialogs.QueueCancel();
    EXPECT_TRUE(second.Editor().onFileMenu(280, 1));
    EXPECT_EQ(second.host.GetChunk(false), fresh);
    EXPECT_EQ(second.Text(6), "Default");

    second.synth->hasMidiProgramsChanged(0);
    const int displays = second.Displays();
    dialogs.QueueChoice(path);
    EXPECT_TRUE(second.Editor().onFileMenu(280, 1));
    EXPECT_EQ(second.host.GetChunk(false), saved);
    EXPECT_EQ(second.Text(6), "Saved Bank");
    EXPECT_TRUE(second.synth->hasMidiProgramsChanged(0));
    EXPECT_GT(second.Displays(), displays);

    // Command 6 loads a bank the same way.
    second.host.SetProgram(0);
    second.Set(127, 1.0f);
    dialogs.QueueChoice(path);
    second.Set(6, 0.0f);
    EXPECT_EQ(second.host.GetChunk(false), saved);
}

TEST_F(SynthCommands, PresetFilesRoundTripAndForeignFilesAreIgnored)
{
    // 102 saves the current program as a .fxp and 104 loads one into the current program; a
    // file without our header changes nothing.
    Plugin& p = *mPlugin;
    ScriptedFileDialogs dialogs;
    const std::string folder = GlobalData().GetDataFolder();
    const std::string path = folder + "One.fxp";
    const std::string foreign = folder + "Foreign.fxp";
    {
        std::ofstream out(foreign, std::ios::binary);
        out << std::string(CVSTProgram::kProgramFileSize, 'Z');
    }

    p.Editor().setValueText(kParamTypeSystem, kCommandProgram, "Preset Sound");
    p.host.SetParameter(kParamVolume, 0.75f);
    const std::vector<uint8_t> program = p.host.GetChunk(true);
    dialogs.QueueChoice(path);
    p.Set(kCommandSavePreset, 0.0f);
    ASSERT_EQ(FileSize(path), static_cast<long>(CVSTProgram::kProgramFileSize));

    p.host.SetProgram(40);
    const std::vector<uint8_t> before = p.host.GetChunk(true);
    dialogs.QueueChoice(foreign);
    p.Set(kCommandLoadPreset, 0.0f);
    EXPECT_EQ(p.host.GetChunk(true), before);

    dialogs.QueueChoice(path);
    p.Set(kCommandLoadPreset, 0.0f);
    EXPECT_EQ(p.host.GetProgram(), 40);
    EXPECT_EQ(p.host.GetChunk(true), program);
    EXPECT_EQ(p.host.ProgramName(), "Preset Sound");

    // 103 saves the bank like the menu's "Save bank...".
    dialogs.QueueChoice(folder + "Bank103.fxb");
    p.Set(kCommandSaveBank, 0.0f);
    EXPECT_EQ(FileSize(folder + "Bank103.fxb"), static_cast<long>(CVSTProgram::kBankFileSize));
}

// With the data the build generated: the factory bank's programs play their spectra.
class SynthCommandsSounding : public BuiltDataTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BuiltDataTest::SetUp());
        mPlugin = std::make_unique<Plugin>();
        ASSERT_TRUE(mPlugin->loaded);
    }
    void TearDown() override { mPlugin.reset(); }

    // Plays key 60 for a short while on the current program; rms level in dB and pitch in Hz.
    void PlayNote(double& level, double& pitch)
    {
        std::vector<float> left, right;
        mPlugin->host.SendMidiNow(0x90, 60, 100);
        mPlugin->Render(22050, left, right);
        mPlugin->host.SendMidiNow(0x80, 60, 0);
        const auto held = Slice(left, 4410, 16384);
        level = RmsDecibels(held);
        pitch = DominantFrequency(held, 44100.0);
        mPlugin->Render(44100, left, right);
    }

    std::unique_ptr<Plugin> mPlugin;
};

TEST_F(SynthCommandsSounding, CompareBufferCopiesOneProgramsSoundIntoAnother)
{
    // 125 on program 5, a switch to program 9 and 126 give program 9 program 5's stored sound
    // (name, values and source; its own attribute words stay), and a note on it sounds at
    // program 5's level and pitch; 127 then makes it "Init sound".
    Plugin& p = *mPlugin;
    constexpr size_t kAttributes = CVSTProgram::kHeaderSize + CVSTProgram::kRecordSize - 32;

    p.Set(kCommandProgram, 5.0f / 128.0f);
    ASSERT_EQ(p.host.GetProgram(), 5);
    const std::vector<uint8_t> five = p.host.GetChunk(true);
    double level5 = 0.0, pitch5 = 0.0;
    PlayNote(level5, pitch5);
    ASSERT_GT(level5, -60.0) << "program 5 of the factory bank sounds";

    p.Set(kCommandStoreCompare, 1.0f);
    p.Set(kCommandProgram, 9.0f / 128.0f);
    ASSERT_EQ(p.host.GetProgram(), 9);
    const std::vector<uint8_t> nine = p.host.GetChunk(true);
    ASSERT_NE(std::vector<uint8_t>(nine.begin(), nine.begin() + kAttributes),
              std::vector<uint8_t>(five.begin(), five.begin() + kAttributes))
        << "the factory bank's programs 5 and 9 differ";
    double level9 = 0.0, pitch9 = 0.0;
    PlayNote(level9, pitch9);

    p.Set(kCommandRestoreCompare, 1.0f);
    EXPECT_EQ(p.host.GetProgram(), 9);
    const std::vector<uint8_t> restored = p.host.GetChunk(true);
    ASSERT_EQ(restored.size(), five.size());
    EXPECT_EQ(std::vector<uint8_t>(restored.begin(), restored.begin() + kAttributes),
              std::vector<uint8_t>(five.begin(), five.begin() + kAttributes));
    EXPECT_EQ(std::vector<uint8_t>(restored.begin() + kAttributes, restored.end()),
              std::vector<uint8_t>(nine.begin() + kAttributes, nine.end()));

    double level = 0.0, pitch = 0.0;
    PlayNote(level, pitch);
    EXPECT_NEAR(level, level5, 1.0);
    EXPECT_NEAR(pitch, pitch5, pitch5 * 0.01);

    p.Set(kCommandInitSound, 1.0f);
    EXPECT_EQ(p.host.ProgramName(), "Init sound");
    EXPECT_EQ(p.Text(kCommandProgram), "010 Init sound");
}
TEST_F(SynthCommands, EffectEditorsTellTheHostTheirSectionIsOn)
{
    // Opening an effect's editor switches its section on: the host hears begin edit, automate
    // with 1, end edit, and reads 1 afterwards (so a saved session keeps the effect on).
    Plugin& p = *mPlugin;
    InstalledLayout layout;
    GUIHead* head = OpenWithEffectFrames(p, layout);
    ASSERT_NE(head, nullptr);
    for (const EffectEditor& e : kEffectEditors) {
        p.host.SetParameter(e.section, 0.0f);
        head->CloseDialog();
        p.host.ClearCalls();
        p.Set(e.command, 1.0f);
        ASSERT_EQ(head->GetDialogId(), e.dialog) << e.command;
        std::vector<HostCallRecord> edits;
        for (const HostCallRecord& c : p.host.Calls())
            if (c.opcode == audioMasterBeginEdit || c.opcode == audioMasterEndEdit ||
                c.opcode == audioMasterAutomate)
                edits.push_back(c);
        ASSERT_EQ(edits.size(), 3u) << e.command;
        EXPECT_EQ(edits[0].opcode, audioMasterBeginEdit);
        EXPECT_EQ(edits[1].opcode, audioMasterAutomate);
        EXPECT_EQ(edits[1].opt, 1.0f);
        EXPECT_EQ(edits[2].opcode, audioMasterEndEdit);
        for (const HostCallRecord& c : edits)
            EXPECT_EQ(c.index, e.section) << e.command;
        EXPECT_EQ(p.host.GetParameter(e.section), 1.0f) << e.command;
    }
}

TEST_F(SynthCommands, RandomSoundTellsTheHostEveryValueItChanged)
{
    // "Randomize" from the file menu changes a set of parameters: each reaches the host inside
    // its own gesture with the value the host then reads, and the host's view of every
    // parameter matches the plug-in's afterwards. Switches read 0 or 1.
    Plugin& p = *mPlugin;
    InstalledLayout layout;
    ASSERT_TRUE(p.OpenEditor());
    std::vector<float> before(200), known(200);
    for (int i = 0; i < 200; ++i)
        known[size_t(i)] = before[size_t(i)] = p.host.GetParameter(i);
    // A level far from the one the merge sets, so at least that parameter changes.
    p.host.SetParameter(kParamLevel, 0.9f);
    known[kParamLevel] = before[kParamLevel] = p.host.GetParameter(kParamLevel);
    p.host.ClearCalls();
    ASSERT_TRUE(p.Editor().onFileMenu(280, 8));
    EXPECT_EQ(GestureFault(p.host.Calls(), kParamHostCount), "");
    int told = 0;
    for (const HostCallRecord& c : p.host.Calls())
        if (c.opcode == audioMasterAutomate) {
            known[size_t(c.index)] = c.opt;
            ++told;
        }
    EXPECT_GE(told, 1);
    for (int i = 0; i < 200; ++i) {
        const float now = p.host.GetParameter(i);
        EXPECT_EQ(known[size_t(i)], now) << "parameter " << i << " changed behind the host's back";
        EXPECT_GE(now, 0.0f) << i;
        EXPECT_LE(now, 1.0f) << i;
    }
    for (int index : {kParamDistOn, kParamDelayOn, kParamMFxOn, kParamReverbOn}) {
        const float v = p.host.GetParameter(index);
        EXPECT_TRUE(v == 0.0f || v == 1.0f) << index << " reads " << v;
    }
}
} // namespace
