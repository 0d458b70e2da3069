// The parameter interface of one plug-in instance: the descriptors of the part, mix, global and
// system parameters, the conversion of stored values into engine units, and the value texts.
//
// Threads: descriptors are written by the constructor and by PrepareTables (user-interface thread,
// at open) and only read afterwards. Conversions run on the audio thread (host automation, MIDI
// learn) and on the user-interface thread (editor, program changes) without locks; each engine
// slot they write is one aligned 32-bit word. Value texts share one buffer and run on the
// user-interface thread: a returned text is valid until the next value-text call. Nothing here
// allocates.
//
// Every index that arrives from outside is range-checked: part parameters 0..263, mix types
// 0..15, global parameters 0..15, system parameters 0..255 and part 0 only. Out of range, a
// conversion stores and converts nothing and a lookup answers its marker ("n/a", "error", 0).
// Stored values are held to their parameter's range where they arrive (LimitPartValue); texts
// are still bounded to 60 characters and every conversion to an integer saturates.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ParamNames.h"
#include "engine/UIMenuResource.h"

class CEditorView;
class CEngine;
class CProgramValues;
class CResynator;
class CPartialList;
namespace ODSP {
class Segment;
}

// One parameter's descriptor.
struct ParamInfo
{
    int32_t index = 0;         // the parameter's own number
    int32_t minimum = 0;       // always 0
    float scale = 1.0f;        // stored value = normalised value x scale
    float maximum = 0.0f;      // upper clamp of the stored value when above 0 (part family only)
    float defaultValue = 0.0f; // normalised
    float step = 0.1f;
    int32_t valueMenu = 0;   // menu naming the values; 0 none
    int32_t contextMenu = 0; // right-click menu of a bound control; 0 none
    int32_t reserved = 0;
    const char* name = "n/a"; // never null
    uint8_t bipolar = 0;
};

// Value types of the editor's value addresses (the first half of an (EParamType, index) pair).
enum EParamType : uint32_t
{
    kParamTypePart = 0,
    kParamTypeMix = 1,
    kParamTypeGlobal = 2,
    kParamTypeSampleTune = 3,
    kParamTypeSystem = 9,
    kParamTypeTempo = 13,
    kParamTypeKeyHeld = 24,
    kParamTypeShuffle = 37,
    kParamTypeExternalSync = 42,
    kParamTypePage = 50,
    kParamTypeRecorder = 54,
};

class CPIBase
{
public:
    static constexpr int kPartParams = kParamCount;
    static constexpr int kSystemParams = 256;
    static constexpr int kMixParams = kMixCount;
    static constexpr int kGlobalParams = kGlobalCount;
    static constexpr int kValueTextSize = 61; // 60 characters and the terminator
    static constexpr float kEpsilon = 1e-7f;

    CPIBase();
    virtual ~CPIBase();

    CPIBase(const CPIBase&) = delete;
    CPIBase& operator=(const CPIBase&) = delete;

    // ---- Wiring ----
    void SetEngine(CEngine* engine) { mEngine = engine; }
    void SetProgramBank(CProgramValues* bank) { mBank = bank; }
    // The open editor's view manager; null while the editor is closed.
    void SetGUIHead(CEditorView* head) { mGuiHead = head; }
    // The open editor shows its current page again (a full redraw); nothing while it is closed.
    void RefreshPage();
    // Whether a conversion asked for the whole editor to be drawn again since the last call
    // (the editor's idle tick; conversions run on the audio thread too, which never touches the
    // editor's view, only this flag).
    bool TakeRedrawRequest() { return mRedrawWanted.exchange(0, std::memory_order_acq_rel) != 0; }
    CEngine* GetEngine() const { return mEngine; }
    CProgramValues* GetProgramBank() const { return mBank; }

    // This instance's menu table; the plug-in's open call fills it (CUIMenuResource::BuildMenus).
    CUIMenuResource& GetMenuResource() { return mMenus; }
    const CUIMenuResource& GetMenuResource() const { return mMenus; }
    // Called when the host opens the plug-in, after the menus are built: every descriptor with a
    // value menu takes the menu's largest value as its maximum.
    void PrepareTables();

    // ---- Descriptors ----
    void DefineMixParam(int index, const char* name, bool bipolar, float scale, float defaultValue,
                        float step, int32_t valueMenu);
    void DefineSystemParam(int index, const char* name, bool bipolar, float scale,
                           float defaultValue, float step, int32_t valueMenu);
    // The descriptors, or null for an index out of range (mix: the low 10 bits of the index).
    const ParamInfo* GetPartInfo(int index) const;
    const ParamInfo* GetMixInfo(int index) const;
    const ParamInfo* GetGlobalInfo(int index) const;
    const ParamInfo* GetSystemInfo(int index) const;
    // The parameter's name (constant text, never null).
    const char* GetParameterName(uint32_t type, int32_t index) const;
    int32_t GetContextMenuId(uint32_t type, int32_t index) const;

    // ---- Conversion into engine units ----
    // Stores scale x value (snapped and clamped as the parameter requires) into values[index] and
    // converts it into the engine's rows. immediate: a program is being applied (smoothed slots
    // jump to their targets).
    void SetPartParameter(float* values, float value, int part, int index, bool immediate);
    // The two halves of SetPartParameter, for writers that convert later on another thread.
    // StorePartValue clamps scale x value into values[index], a stepped parameter rounded to
    // its whole step (false, nothing stored, for an index or part outside the table);
    // ConvertPartValue converts values[index] into the engine.
    bool StorePartValue(float* values, float value, int part, int index);
    // The value StorePartValue would store, into `stored`, touching no program.
    bool StoredPartValue(float value, int part, int index, float& stored) const;
    void ConvertPartValue(float* values, int part, int index, bool immediate);
    // The stored range of part parameter `index`: 0 up to its maximum (its scale when it has none
    // yet; for entries without a descriptor 127 for the sample key, 100 for the sample fine tune,
    // 1 for the forced-release rates and 128 otherwise). LimitPartValue answers the value held
    // to that range (not a number gives 0); LimitPartValues does that for all 264 stored values of
    // a program. Every stored value that arrives from outside (host writes, chunks, files) passes
    // here before anything converts it.
    float PartUpperLimit(int index) const;
    float LimitPartValue(int index, float value) const;
    void LimitPartValues(float* values) const;
    // Stores and converts a mix value; true when the change needs all notes off. The type may
    // carry the part in its bits above 10 (type + part x 1024).
    bool SetMixParameter(uint32_t type, int part, float value);
    void SetGlobalParameter(uint32_t index, float value);
    // The two halves of SetMixParameter and SetGlobalParameter, for writers that convert later
    // on another thread. The stores write the bank (and ask for a redraw where the view shows
    // the value) and hand back the scaled value the conversion takes; false, nothing stored,
    // for a type, index or part outside the table. The conversions write the engine only
    // (ConvertMixValue answers whether the change needs all notes off); the voice count's
    // reallocates the voices and must not run while a block may.
    bool StoreMixValue(uint32_t type, int part, float value, float& scaled);
    bool ConvertMixValue(uint32_t type, int part, float scaled);
    bool StoreGlobalValue(uint32_t index, float value, float& scaled);
    void ConvertGlobalValue(uint32_t index, float scaled);
    // Whether a change of the mix value type needs all notes off (as ConvertMixValue answers).
    static bool MixValueResetsVoices(uint32_t type);
    // Whether writing the 16 stored mix values of part 0 again resets the engine (every voice,
    // effect line and generator): the voice count's conversion does whenever there are values.
    bool MixValuesResetEngine() const;
    float GetPartNormalized(const float* values, int part, int index) const;
    // The range a host value 0..1 spans in stored units: the scale, or for the sample key and
    // fine tune (stored unscaled as a key number and cents + 50) their stored range, 127 and
    // 100, so that they read and take 0..1 like every other host value. Never below 1.
    float PartHostRange(int index) const;
    // A host value of part parameter `index` as the normalised value SetPartParameter takes.
    float PartNormalizedFromHost(int index, float hostValue) const;
    float GetMixNormalized(uint32_t type, int part) const;
    float GetGlobalNormalized(uint32_t index) const;
    // The process sample rate changed: the rate-dependent rows are converted again.
    void SetSampleRate(uint32_t rate);
    // The engine's sample rate (each instance has its own; the process-wide setting without an
    // engine) and the engine block's duration in milliseconds.
    float GetSampleRate() const;
    float GetMsPerBlock() const;
    void AllocateVoices();
    void ResetLfoPhases(int part, int index, int value);
    // Stored fine-tune value (0..100) -> log-frequency units, quadratic curve (+-50 cents).
    static float FineDetune(float v);

    // ---- Effect designs (bodies in PIBaseEffects.cpp) ----
    void UpdateDelayDamping(int part);
    void UpdateDistortionFilters(int part);
    void UpdateReverb();

    // ---- Value texts (the shared buffer; valid until the next value-text call) ----
    // withLabels: the editor form (menu-linked parameters by their label); off: the host form.
    const char* GetParameterDisplay(const float* values, int part, int index, bool withLabels);
    const char* GetMixDisplay(uint32_t type, int part);
    const char* GetGlobalDisplay(uint32_t index);
    // 1: the sample key's note name, 2: the fine tune in cents; writes into text (size bytes).
    void GetSampleTuneText(int which, char* text, size_t size) const;
    static void FormatCents(float v, char* text, size_t size);
    // Note value index trunc(x + 0.4): its text into text and its length in clock ticks; an index
    // outside 0..23 gives "1/16   " and 24. text may be null.
    static float FormatNoteValue(float x, char* text, size_t size);
    // Note name of a MIDI note number 0..127 ("C-2" .. "G8").
    static void FormatNoteName(int note, char* text, size_t size);
    const char* GetValueText() const { return mValueText; }

    // ---- Resynthesis controls (the data set of a part; user-interface thread) ----
    // After a program is applied: reads the file the program's source name 0 names when the data
    // set holds another one (a file that does not open clears the data set), then applies the
    // program's tuning (parameters 52 and 53) or, when the program has none (52 <= 0), gives the
    // data set's tuning to the program; stretch from the converted parameter 51. Holds the part's
    // busy flag while it works unless the caller already does.
    void ReloadSample(int part);
    // The part's data set inside the engine; null when flag is non-zero, for a part out of range
    // or without an engine.
    CResynator* GetResynator(int part, int flag = 0) const;
    // The resynthesis view's image import into part 0's data set: the bitmap dialog, the import,
    // the file "User\<title>.ord" written and read back, and the program's sample key and fine
    // tune (values 52, 53) from the data set's root key + 60 and fine tune + 50. A cancelled
    // dialog changes nothing. A file that cannot be written is not read back (an older file of
    // that name stays as it was): the part keeps the picture as imported, and *writeFailure
    // (when given) says why; it is left empty otherwise. Body in PIBaseImage.cpp.
    void ImportImage(std::string* writeFailure = nullptr);
    // The open dialog for analysed spectra, read into the part's data set under the part's busy
    // flag. A file below the Data folder is read under its name relative to it ("User\Pad.ord"),
    // which becomes the program's source name `slot`, and its tuning goes to parameters 52 and
    // 53. Cancel, a file outside the Data folder and a file that is not a readable spectrum
    // change nothing.
    void OpenSpectrum(int part, int slot);
    // The sample key (which 1: parameter 52 / 120) or fine tune (2: parameter 53 / 100) of the
    // part the editor shows; 0.5 for any other which.
    float GetSampleTuneValue(int which) const;
    // Sets the sample key (1: k = trunc(x * 120 + 0.499), ignored when k <= 0) or fine tune (2:
    // c = trunc(x * 100 + 0.499)) of the part the editor shows: the program's parameter 52 or 53
    // and, through its conversion, the data set's tuning (ignored while it has no data). It
    // converts on the calling thread: with a render thread running, the plug-in's part write
    // (the part parameter SampleTuneIndex(which) set to the stored value) is the road to take.
    void SetSampleTune(int which, float x);
    // The part parameter that the sample key (1) or fine tune (2) is stored in; -1 otherwise.
    static int SampleTuneIndex(int which);
    // The stored value that SetSampleTune(which, x) writes; false when it writes nothing.
    static bool SampleTuneStoredValue(int which, float x, float& stored);
    // For the view's play markers: frame = -1, then the voice's frame in its data set when the
    // voice plays the part, sounds and flag is 0. False only for a voice number outside the
    // engine's voices.
    bool GetVoiceFrame(int part, int voice, int flag, int32_t& frame) const;
    // The display voice's pole-zero filter as the last engine block computed it.
    struct FilterView
    {
        float ZeroFreq[8];
        float ZeroRadius[8];
        float PoleFreq[8];
        float PoleRadius[8];
        float CutoffScale; // the normalised cutoff over the reference
        bool Valid;        // there is a display voice and its VoiceState is 0
    };
    FilterView GetFilterViewData() const;
    // After the editor sets a value: setting the part's filter type (149) to the pole-zero
    // filter (exactly 8 / 128) switches the resynthesis view to its filter editor; any value of
    // 149 requests a full redraw. Other types and indexes: nothing.
    void CheckFilterView(uint32_t type, int32_t index, float x);
    // Sets predelay and time, size, structure, fusion and damping (part parameters 92..97) of
    // part 0's program from reverb preset p (0..23; others are ignored).
    void ApplyReverbPreset(int p);

    // ---- Analysis imports (user-interface thread; bodies in PIBaseAnalysis.cpp) ----
    // Each rebuilds the part's data set from an analysed segment under the part's busy flag,
    // writes it to the file of its name (frameDuration: seconds per frame; name: "User\<file>.ord"),
    // gives its name to source 0 of the current program and its tuning to parameters 52
    // (root key + 60) and 53 (fine tune + 50). A segment without frames, or a part without a
    // busy flag in the engine (only part 0 has one), changes nothing.
    // A file that cannot be written leaves the new data set in the part only: the program is not
    // pointed at it (its source name and tuning stay as they were, naming what it named), a file
    // of that name stays as it was, types 5 and 6 keep the plain harmonic import (nothing is read
    // back), and *writeFailure (when given) says why; it is left empty when nothing failed.
    // Harmonic sound types 1, 5 and 6: harmonic k from tracked peak k of each frame, with octave
    // jumps of the fundamental corrected; 5 and 6 are rebuilt as strictly harmonic or as a
    // wavetable and read back from their file.
    //
    // The memory an import may take and took, for the analysis's budget: the part's new data set
    // (the old one's layers are freed first), the scratch data set of a rebuild and the import's
    // working lists; the file goes out a piece at a time. An import whose need would pass the
    // allowance is refused before it changes the part, its program or any file: `refused` is set
    // and `bytes` holds the least it would have needed. Otherwise `bytes` is the most it held at
    // once.
    struct ImportMemory
    {
        std::uint64_t allowance = UINT64_MAX;
        std::uint64_t bytes = 0;
        bool refused = false;
        // Records what the import needs; false, refused set, when that passes the allowance.
        bool Affords(std::uint64_t need)
        {
            bytes = need;
            refused = need > allowance;
            return !refused;
        }
    };
    void ImportAnalysis(int soundType, ODSP::Segment& segment, int part, float frameDuration,
                        const char* name, ImportMemory* memory = nullptr,
                        std::string* writeFailure = nullptr);
    // The partials ImportAnalysis gives a segment whose middle frame's first fundamental
    // candidate is `fundamental` (below 10 Hz: 100 Hz), at the engine's rate `sampleRate`: a
    // harmonic for every twice the fundamental in the rate, at most 511, and slot 0.
    static int HarmonicImportPartials(float sampleRate, float fundamental);
    // Sound types 2 and 3: peaks linked into partials by frequency continuity across frames.
    void ImportComplexAnalysis(ODSP::Segment& segment, int part, float frameDuration,
                               const char* name, ImportMemory* memory = nullptr,
                               std::string* writeFailure = nullptr);
    // The most ImportComplexAnalysis counts for `frames` frames of at most `peaks` peaks each,
    // whatever they hold: every peak a track of its own, the most partials, and the part's data
    // set at the largest transform a data set may have.
    static std::uint64_t MostComplexImportBytes(std::int32_t frames, int peaks);
    // Sound type 4: the own partial tracker's tracks (head: the list's head record, whose current
    // frame is the last analysed frame) are pruned, gap-filled, smoothed and written into the
    // part's data set "Data\<title>.ord" (title: its last plain component only; frameDuration:
    // seconds per frame). Tracks are deleted from the list on the way, a refused import's too.
    void ImportPartialTracks(CPartialList& head, int part, bool prune, float smoothing, bool mode,
                             float frameDuration, const char* title, ImportMemory* memory = nullptr,
                             std::string* writeFailure = nullptr);
    // Writes the data set to its file and records its name as source `slot` (0..3; others do
    // nothing) of the current program. The flag is handed to the file writer. False when the
    // file could not be written: the source name then stays as it was and *failure (when given)
    // says why.
    bool StoreResynthesis(CResynator& dataSet, int slot, uint8_t flag,
                          std::string* failure = nullptr);

    // trunc(x) as a 32-bit integer that saturates: NaN gives 0, values beyond the range give the
    // nearest end. Stored values may be any float.
    static int32_t TruncSaturate(double x);

private:
    void BuildDescriptors();
    void SetEntry(ParamInfo& info, int index, const char* name, float scale, float defaultValue,
                  float step, int32_t valueMenu, int32_t contextMenu, bool bipolar);
    void ConvertPart(float* values, float v, int part, int k, bool immediate);
    // The value a part parameter keeps once stored: a stepped one (a switch, a menu choice, a
    // count, a modulation source) its whole step as its engine slot takes it, any other v. Every
    // road that stores a value stores this, so a conversion that reads a neighbour's stored
    // value (a sync switch) takes the branch the neighbour shows.
    static float SteppedPartValue(int k, float v);
    // The conversion of the sample key (k = 52) or fine tune (53) of the program values: the
    // part's data set takes it, unless the key is 0 or below (no tuning yet) or the data set is
    // being replaced (its busy flag is set). Runs where every conversion runs: on the audio thread at
    // a block's start, or on another thread while no block may run.
    void ApplySampleTuning(const float* values, int part, int k);
    void DesignShelf(bool high);
    // A full redraw of the open editor (user-interface thread).
    void RequestRedraw();
    // The same asked by a conversion, from whatever thread converts (see TakeRedrawRequest).
    void RequestRedrawAfterConversion();
    // Last steps of the analysis imports: source name 0, parameters 52 and 53 (only when the
    // data set's file was written: `written`), busy flag off.
    void FinishImport(CResynator& dataSet, int part, bool written);
    // The part the editor shows (the view manager's current part; the bank's without an editor).
    int EditorPart() const;
    float* BankMixValues();
    float* BankGlobalValues();
    const float* BankMixValues() const;
    const float* BankGlobalValues() const;
    const char* Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* SetText(const char* text);
    const char* TimeText(double t);
    const char* MenuText(int32_t menu, int32_t value, bool withLabels);

    CEngine* mEngine = nullptr;
    CEditorView* mGuiHead = nullptr;
    std::atomic<uint8_t> mRedrawWanted{0};
    CProgramValues* mBank = nullptr;
    char mValueText[kValueTextSize] = "n/a";
    CUIMenuResource mMenus;
    ParamInfo mPart[kPartParams];
    ParamInfo mSystem[kSystemParams];
    ParamInfo mMix[kMixParams];
    ParamInfo mGlobal[kGlobalParams];
};
