// The synth commands that the editor's controls and the file menu reach by number: one table
// holds every command's value, text and action.
#include "plugin/VSTSynth.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/sys/GlobalData.h"
#include "engine/MIDI.h"
#include "engine/ParamNames.h"
#include "gui/GUIHead.h"
#include "plugin/VSTEditor.h"

namespace {
// A control's 0..1 value as the whole number it selects (0..128); values far outside saturate.
int CommandNumber(float value)
{
    return CPIBase::TruncSaturate(static_cast<double>(value) * 128.0 + 0.1);
}

// Copies as much of the source as the editor's text buffer holds, always terminated.
void WriteText(char* text, const char* source)
{
    const size_t n = source != nullptr ? strnlen(source, CVSTEditor::kTextSize - 1) : 0;
    if (n > 0)
        std::memcpy(text, source, n);
    text[n] = 0;
}

// The rates command 99 selects, by its whole number.
constexpr float kCommandRates[] = {96000.0f, 88200.0f, 48000.0f, 44100.0f, 32000.0f, 22050.0f};
} // namespace

// The command handlers. A nested class, so the table can reach the object's flags.
struct CVSTSynth::Commands
{
    using ValueFn = float (*)(CVSTSynth&, VstInt32);
    using TextFn = void (*)(CVSTSynth&, VstInt32, char*);
    using WriteFn = void (*)(CVSTSynth&, VstInt32, float);

    // One command: a null value reads 0, a null text shows "command unknown", a null write does
    // nothing.
    struct Row
    {
        VstInt32 number;
        ValueFn value;
        TextFn text;
        WriteFn write;
    };

    // ---- What several commands do after their work ----
    static void Refresh(CVSTSynth& s)
    {
        if (s.mEditorHost != nullptr)
            s.mEditorHost->refresh();
    }
    static void Flag(CVSTSynth& s) { s.mProgramChanged[0] = 1; }
    static void Display(CVSTSynth& s) { s.updateDisplay(); }

    // ---- 5: the program selector ----
    static float ProgramValue(CVSTSynth& s, VstInt32)
    {
        // The program menu's labels follow renames and loads whenever the editor shows it.
        if (s.mEditorHost != nullptr && s.mEditorHost->isOpen())
            s.mPrograms.UpdateProgramMenu(s.mParameters.GetMenuResource(), -1);
        return static_cast<float>(s.mPrograms.GetCurrentProgram()) / 128.0f;
    }
    static void ProgramText(CVSTSynth& s, VstInt32, char* text)
    {
        char label[CVSTProgram::kProgramLabelSize] = {};
        s.mPrograms.GetProgramLabel(0, label);
        WriteText(text, label);
    }
    static void SelectProgram(CVSTSynth& s, VstInt32, float v)
    {
        // A control at its maximum names program 128, which does not exist: refused, so the
        // current program and the stored program number stay within the bank.
        const int n = CommandNumber(v);
        if (n < 0 || n >= kNumPrograms)
            return;
        s.setProgram(n);
        Refresh(s);
        Flag(s);
        Display(s);
    }

    // ---- 6, 102..106: files ----
    static void BankName(CVSTSynth& s, VstInt32, char* text)
    {
        WriteText(text, s.mPrograms.GetBankName());
    }
    static void LoadBank(CVSTSynth& s, VstInt32, float)
    {
        if (!s.loadBankFile())
            return;
        Flag(s);
        Display(s);
    }
    static void LoadPreset(CVSTSynth& s, VstInt32, float)
    {
        if (!s.loadPresetFile())
            return;
        Flag(s);
        Display(s);
    }
    static void SavePreset(CVSTSynth& s, VstInt32, float) { s.savePresetFile(); }
    static void SaveBank(CVSTSynth& s, VstInt32, float) { s.saveBankFile(); }
    static void StoreSound(CVSTSynth& s, VstInt32, float) { s.storeCurrentSound(); }

    // ---- 10: the part selector ----
    static float PartState(CVSTSynth& s, VstInt32) { return static_cast<float>(s.getPartState(0)); }
    static void SelectPart(CVSTSynth& s, VstInt32, float v) { s.selectPart(CommandNumber(v)); }

    // ---- 32, 36: the level meter and the engine readout ----
    static float LevelMeter(CVSTSynth& s, VstInt32)
    {
        const int part = s.mPrograms.GetCurrentPart();
        if (part < 0 || part >= kEngineParts)
            return 0.0f;
        return MeterToDisplay(s.mEngine.PartMeter[part].load(std::memory_order_relaxed));
    }
    static void EngineText(CVSTSynth& s, VstInt32, char* text)
    {
        std::snprintf(text, CVSTEditor::kTextSize, "%d/%s",
                      static_cast<int>(s.mEngine.OscillatorCount.load(std::memory_order_relaxed)),
                      s.mPerfMeter.LoadText());
    }

    // ---- 99: the sample rate ----
    static void RateText(CVSTSynth& s, VstInt32, char* text)
    {
        std::snprintf(text, CVSTEditor::kTextSize, "%5.0f Hz",
                      static_cast<double>(s.getSampleRate()));
    }
    static void SelectRate(CVSTSynth& s, VstInt32, float v)
    {
        const int n = CommandNumber(v);
        if (n < 0 || n >= static_cast<int>(std::size(kCommandRates)))
            return;
        s.setSampleRate(kCommandRates[n]);
    }

    // ---- 100, 101, 108: labels; 100 also applies a reverb preset ----
    static void ReverbText(CVSTSynth&, VstInt32, char* text) { WriteText(text, "Reverb"); }
    static void PresetText(CVSTSynth&, VstInt32, char* text) { WriteText(text, "Preset"); }
    static void DesignText(CVSTSynth&, VstInt32, char* text) { WriteText(text, "UI Design"); }
    static void ReverbPreset(CVSTSynth& s, VstInt32, float v)
    {
        s.mParameters.ApplyReverbPreset(CommandNumber(v));
    }

    // ---- 111, 112, 113, 180: the effect editors ----
    static void EffectDialog(CVSTSynth& s, VstInt32 command, float)
    {
        int dialog = 0;
        int section = 0;
        switch (command) {
        case kCommandDistortionEditor:
            dialog = 6;
            section = kParamDistOn;
            break;
        case kCommandDelayEditor:
            dialog = 7;
            section = kParamDelayOn;
            break;
        case kCommandModEffectEditor:
            dialog = 8;
            section = kParamMFxOn;
            break;
        case kCommandReverbEditor:
            dialog = 11;
            section = kParamReverbOn;
            break;
        default: return;
        }
        GUIHead* head = s.mEditorHost != nullptr ? s.mEditorHost->GetViewManager() : nullptr;
        if (head == nullptr)
            return;
        if (head->GetDialogId() == dialog) {
            head->CloseDialog();
            return;
        }
        // Opening an effect's editor switches the effect on, as one gesture the host hears of.
        s.SetParameterTold(section, 1.0f);
        head->OpenDialog(GUIPoint{100, 120}, dialog, 0);
    }

    // ---- 119: the MIDI-controller badges ----
    static float ShowMidiValue(CVSTSynth&, VstInt32)
    {
        return GlobalData().GetShowMidiController() ? 1.0f : 0.0f;
    }
    static void ShowMidi(CVSTSynth& s, VstInt32, float v)
    {
        GlobalData().SetShowMidiController(v > 0.0f);
        Refresh(s);
    }

    // ---- 121, 122: stepping through the bank ----
    static void StepProgram(CVSTSynth& s, VstInt32 command, float)
    {
        const int next = s.mPrograms.GetCurrentProgram() + (command == kCommandNextPreset ? 1 : -1);
        if (next < 0 || next >= kNumPrograms)
            return;
        s.setProgram(next);
        Flag(s);
        Refresh(s);
        Display(s);
    }

    // ---- 125..128: compare, init and random sound ----
    static void StoreCompare(CVSTSynth& s, VstInt32, float)
    {
        s.mPrograms.StoreCompare();
        s.setProgram(s.mPrograms.GetCurrentProgram());
        Refresh(s);
    }
    static void RestoreCompare(CVSTSynth& s, VstInt32, float)
    {
        s.mPrograms.RestoreCompare();
        s.setProgram(s.mPrograms.GetCurrentProgram());
        Refresh(s);
        Display(s);
    }
    static void InitSound(CVSTSynth& s, VstInt32, float)
    {
        s.mPrograms.InitSound();
        s.setProgram(s.mPrograms.GetCurrentProgram());
        Flag(s);
        Refresh(s);
        Display(s);
    }
    static void RandomSound(CVSTSynth& s, VstInt32, float)
    {
        // Parameter groups of random presets from the browser's list. Not a program load: the
        // host hears of each parameter that changed.
        float before[kNumParams];
        for (int i = 0; i < kNumParams; ++i)
            before[i] = s.getParameter(i);
        s.mPrograms.MergeProgram(&s.mPresetBrowser);
        s.setProgram(s.mPrograms.GetCurrentProgram());
        for (int i = 0; i < kNumParams; ++i) {
            const float after = s.getParameter(i);
            if (after != before[i])
                s.TellHost(i, after);
        }
        Refresh(s);
    }

    // ---- 129: the analysed spectrum of the current part ----
    static void SourceText(CVSTSynth& s, VstInt32, char* text)
    {
        char source[CVSTProgram::kSourceField] = {};
        s.mPrograms.GetSourceName(0, source);
        WriteText(text, source);
    }
    static void OpenSpectrum(CVSTSynth& s, VstInt32, float)
    {
        s.mParameters.OpenSpectrum(s.mPrograms.GetCurrentPart(), 0);
        Refresh(s);
    }

    // ---- 166..170: the category selectors; 172, 173: the browser's mode ----
    static float CategoryValue(CVSTSynth& s, VstInt32 command)
    {
        return static_cast<float>(s.mPresetBrowser.GetCategoryFilter(command - 166));
    }
    static void SetCategory(CVSTSynth& s, VstInt32 command, float v)
    {
        // The selectors write the whole bit mask, not a 0..1 control value.
        s.mPresetBrowser.SetCategoryFilter(
            command - 166, static_cast<uint32_t>(CPIBase::TruncSaturate(static_cast<double>(v))));
        Refresh(s);
    }
    static float BrowseModeValue(CVSTSynth& s, VstInt32 command)
    {
        return s.mPresetBrowser.IsBrowseMode() == (command == kCommandBrowseSounds) ? 1.0f : 0.0f;
    }
    static void SetBrowseMode(CVSTSynth& s, VstInt32 command, float)
    {
        s.mPresetBrowser.SetBrowseMode(command == kCommandBrowseSounds);
        Refresh(s);
    }

    // ---- 181 ----
    static void AllNotesOff(CVSTSynth& s, VstInt32, float)
    {
        // Releases the voices without muting: the MIDI handler's release is safe while a block
        // renders.
        if (s.mMidi != nullptr)
            s.mMidi->AllNotesOff();
    }

    // Sorted by number, one row a command.
    static constexpr Row kTable[] = {
        {kCommandProgram, ProgramValue, ProgramText, SelectProgram},
        {kCommandBankFile, nullptr, BankName, LoadBank},
        {kCommandPart, PartState, nullptr, SelectPart},
        {kCommandLevelMeter, LevelMeter, nullptr, nullptr},
        {kCommandEngineText, nullptr, EngineText, nullptr},
        {kCommandSampleRate, nullptr, RateText, SelectRate},
        {kCommandReverbPreset, nullptr, ReverbText, ReverbPreset},
        {kCommandPresetLabel, nullptr, PresetText, nullptr},
        {kCommandSavePreset, nullptr, nullptr, SavePreset},
        {kCommandSaveBank, nullptr, nullptr, SaveBank},
        {kCommandLoadPreset, nullptr, nullptr, LoadPreset},
        {kCommandLoadBank, nullptr, nullptr, LoadBank},
        {kCommandStoreSound, nullptr, nullptr, StoreSound},
        {kCommandDesignLabel, nullptr, DesignText, nullptr},
        {kCommandDistortionEditor, nullptr, nullptr, EffectDialog},
        {kCommandDelayEditor, nullptr, nullptr, EffectDialog},
        {kCommandModEffectEditor, nullptr, nullptr, EffectDialog},
        {kCommandShowMidiController, ShowMidiValue, nullptr, ShowMidi},
        {kCommandNextPreset, nullptr, nullptr, StepProgram},
        {kCommandPreviousPreset, nullptr, nullptr, StepProgram},
        {kCommandStoreCompare, nullptr, nullptr, StoreCompare},
        {kCommandRestoreCompare, nullptr, nullptr, RestoreCompare},
        {kCommandInitSound, nullptr, nullptr, InitSound},
        {kCommandRandomize, nullptr, nullptr, RandomSound},
        {kCommandOpenSpectrum, nullptr, SourceText, OpenSpectrum},
        {kCommandCategory0, CategoryValue, nullptr, SetCategory},
        {kCommandCategory1, CategoryValue, nullptr, SetCategory},
        {kCommandCategory2, CategoryValue, nullptr, SetCategory},
        {kCommandCategory3, CategoryValue, nullptr, SetCategory},
        {kCommandCategory4, CategoryValue, nullptr, SetCategory},
        {kCommandBrowseSounds, BrowseModeValue, nullptr, SetBrowseMode},
        {kCommandSetCategories, BrowseModeValue, nullptr, SetBrowseMode},
        {kCommandReverbEditor, nullptr, nullptr, EffectDialog},
        {kCommandAllNotesOff, nullptr, nullptr, AllNotesOff},
    };

    static constexpr bool Sorted()
    {
        for (size_t i = 1; i < std::size(kTable); ++i)
            if (kTable[i - 1].number >= kTable[i].number)
                return false;
        return true;
    }
    static const Row* Find(VstInt32 command)
    {
        // Checked here, where the class is complete.
        static_assert(std::size(kTable) == 34, "the command table has 34 commands");
        static_assert(Sorted(), "the command table is sorted by number without repeats");
        size_t low = 0;
        size_t high = std::size(kTable);
        while (low < high) {
            const size_t middle = (low + high) / 2;
            if (kTable[middle].number < command)
                low = middle + 1;
            else
                high = middle;
        }
        return low < std::size(kTable) && kTable[low].number == command ? &kTable[low] : nullptr;
    }
};

float CVSTSynth::getCommandValue(VstInt32 command)
{
    const Commands::Row* row = Commands::Find(command);
    return row != nullptr && row->value != nullptr ? row->value(*this, command) : 0.0f;
}

void CVSTSynth::getCommandText(VstInt32 command, char* text)
{
    if (text == nullptr)
        return;
    const Commands::Row* row = Commands::Find(command);
    if (row != nullptr && row->text != nullptr)
        row->text(*this, command, text);
    else
        WriteText(text, "command unknown");
}

void CVSTSynth::setCommandValue(VstInt32 command, float value)
{
    const Commands::Row* row = Commands::Find(command);
    if (row != nullptr && row->write != nullptr)
        row->write(*this, command, value);
}
