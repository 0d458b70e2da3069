// Our own editor layout as data: where every control sits, what it is bound to, the titled
// panels of each page and the dialogs. tool_make_layout turns it into "TESSARAN.gui" with the
// pictures it draws; nothing here depends on the pictures.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace editorlayout {

constexpr int32_t kWindowWidth = 960;
constexpr int32_t kWindowHeight = 650;

// Where a control shows: a page mask of part 0's pages (bit 0 source, bit 1 voice, bit 2
// output) and a dialog id (0 the main view).
constexpr uint32_t kPageSource = 1u << 0;
constexpr uint32_t kPageVoice = 1u << 1;
constexpr uint32_t kPageOutput = 1u << 2;
constexpr uint32_t kAllPages = kPageSource | kPageVoice | kPageOutput;

// Dialog ids.
constexpr int32_t kDialogProperties = 1;
constexpr int32_t kDialogDistortion = 6;
constexpr int32_t kDialogDelay = 7;
constexpr int32_t kDialogModFx = 8;
constexpr int32_t kDialogModulation = 10;
constexpr int32_t kDialogReverb = 11;
constexpr int32_t kDialogRecorder = 100;
constexpr int32_t kDialogAbout = 500;

// How a control looks, which picks its pictures.
enum class EStyle
{
    kNone,    // the control draws itself without pictures (knob, keyboard, views)
    kButton,  // two pictures, off and on, carrying the caption
    kTab,     // a page tab: two pictures, quiet and lit
    kField,   // a value field: normal and active pictures
    kMeter,   // the level meter: unlit and lit
    kWheel,   // a wheel: a strip of 64 frames
    kBrowser, // a browser list: background and scroll bar
};

struct Control
{
    const char* tag;
    int32_t group;
    int32_t index;
    int32_t subIndex;
    int32_t x, y, width, height;
    uint32_t pageMask;
    int32_t dialogId;
    EStyle style;
    // On the button's pictures, or the label drawn above a field or under a wheel. A control
    // that writes its descriptor's name itself (knob, spin and tempo field, a button without a
    // caption) has none, so it carries one label.
    const char* caption;
};

// A titled panel painted into the page background or into a dialog's picture.
struct Panel
{
    const char* title;
    int32_t x, y, width, height;
    uint32_t pageMask;
    int32_t dialogId;
};

// A dialog frame: its rectangle, title and the lines of text its picture carries.
struct Dialog
{
    int32_t id;
    const char* title;
    int32_t x, y, width, height;
    const char* note; // a line of text under the title, or null
};

// A line of text painted into a page background or a dialog's picture.
struct Label
{
    const char* text;
    int32_t x, y;
    uint32_t pageMask;
    int32_t dialogId;
};

struct Layout
{
    std::vector<Control> controls;
    std::vector<Label> labels;
    std::vector<Panel> panels;
    std::vector<Dialog> dialogs;
};

namespace detail {

// Sizes of the repeated control kinds.
constexpr int32_t kKnobSize = 32; // the built-in knob frames
constexpr int32_t kKnobCell = 52; // knob pitch in a row (room for its label)
constexpr int32_t kFieldHeight = 18;
constexpr int32_t kPanelTitle = 22; // title strip of a panel

class Builder
{
public:
    Layout layout;

    void Place(uint32_t pageMask, int32_t dialogId)
    {
        mPageMask = pageMask;
        mDialogId = dialogId;
    }
    void PanelAt(const char* title, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        layout.panels.push_back({title, x, y, w, h, mPageMask, mDialogId});
    }
    void LabelAt(const char* text, int32_t x, int32_t y)
    {
        layout.labels.push_back({text, x, y, mPageMask, mDialogId});
    }
    void Add(const char* tag, int32_t group, int32_t index, int32_t subIndex, int32_t x, int32_t y,
             int32_t w, int32_t h, EStyle style, const char* caption = nullptr)
    {
        layout.controls.push_back(
            {tag, group, index, subIndex, x, y, w, h, mPageMask, mDialogId, style, caption});
    }
    // A knob of a part value (its label comes from its descriptor, under it).
    void Knob(int32_t index, int32_t x, int32_t y, int32_t group = 0)
    {
        Add("KNOB", group, index, 0, x, y, kKnobSize, kKnobSize, EStyle::kNone);
    }
    // A row of knobs starting at x, one cell apart.
    void Knobs(std::initializer_list<int32_t> indexes, int32_t x, int32_t y, int32_t group = 0)
    {
        for (int32_t index : indexes) {
            Knob(index, x, y, group);
            x += kKnobCell;
        }
    }
    // A selection with its label above it.
    void Select(int32_t group, int32_t index, int32_t x, int32_t y, int32_t w, const char* label)
    {
        Add("SLCT", group, index, 0, x, y, w, kFieldHeight, EStyle::kField, label);
    }
    // A button; one without a caption shows the name the editor writes on it from its
    // descriptor.
    void Button(int32_t group, int32_t index, int32_t subIndex, int32_t x, int32_t y, int32_t w,
                int32_t h, const char* caption = nullptr)
    {
        Add("BTTN", group, index, subIndex, x, y, w, h, EStyle::kButton, caption);
    }

private:
    uint32_t mPageMask = kAllPages;
    int32_t mDialogId = 0;
};

// Groups of the parameter table.
constexpr int32_t kPart = 0;
constexpr int32_t kMix = 1;
constexpr int32_t kGlobal = 2;
constexpr int32_t kSystem = 3;
constexpr int32_t kDialogFields = 4;
constexpr int32_t kPage = 5;
constexpr int32_t kValueType = 7;
constexpr int32_t kNoValue = 8;
constexpr int32_t kRecorder = 9;
constexpr int32_t kBrowser = 10;

// Part value numbers the layout binds (the engine's parameter list).
enum : int32_t
{
    pBright = 1,
    pCutoff = 2,
    pSlope = 3,
    pResonance = 4,
    pBandwidth = 5,
    pLevel = 6,
    pRNoise = 7,
    pEQLow = 8,
    pEQLowFreq = 9,
    pEQHigh = 10,
    pEQHighFreq = 11,
    pVolume = 12,
    pPan = 13,
    pPositionADSR = 14,
    pPositionKey = 15,
    pPositionControl = 16,
    pCutoffADSR = 17,
    pCutoffKey = 18,
    pCutoffControl = 19,
    pVelocity = 20,
    pAmountBright = 22,
    pAmountPitch = 23,
    pModWheel = 30,
    pPitchbend = 31,
    pSourceVelocity = 32,
    pSourceBright = 33,
    pSourceCutoff = 34,
    pSourcePosition = 35,
    pSourcePitch = 36,
    pSourceMorph = 37,
    pGlide = 40,
    pBend = 41,
    pSemitone = 43,
    pFine = 44,
    pPartials = 45,
    pPhase = 46,
    pGlideMode = 47,
    pGlideType = 48,
    pPriority = 49,
    pEnsemble = 50,
    pSpread = 51,
    pPlayMode = 56,
    pPosition = 57,
    pTime = 58,
    pStartPos = 59,
    pEndPos = 60,
    pLoopStart = 61,
    pLoopLength = 62,
    pBlurF = 63,
    pBlurA = 64,
    pMFxType = 65,
    pMFxDual = 66,
    pMFxRate = 67,
    pMFxSpread = 68,
    pMFxDelay = 69,
    pMFxDepth = 70,
    pMFxFeedback = 71,
    pMFxLevel = 72,
    pDelayType = 73,
    pDelay1 = 74,
    pDelay2 = 75,
    pDelayFeedback = 76,
    pDelayLevel = 77,
    pDelayCutoff = 78,
    pDelayMIDI = 79,
    pDistType = 80,
    pDistCutoff = 82,
    pDistTone = 83,
    pDistLevel = 84,
    pDistDrive = 85,
    pDistOn = 87,
    pDelayOn = 88,
    pMFxOn = 89,
    pReverbOn = 90,
    pReverbPreset = 91,
    pReverbPredelay = 92,
    pReverbTime = 93,
    pReverbSize = 94,
    pReverbStructure = 95,
    pReverbFusion = 96,
    pReverbDamping = 97,
    pReverbLevel = 98,
    pArpeggio = 99,
    pArpRange = 100,
    pArpClock = 101,
    pArpMode = 102,
    pEGTime = 103,
    pVoices = 104,
    pLFO1Wave = 105,
    pLFO1Sync = 106,
    pLFO1Rate = 107,
    pLFO1Level = 108,
    pLFO2Wave = 109,
    pLFO2Sync = 110,
    pLFO2Rate = 111,
    pLFO2Level = 112,
    pPartialFreq = 113,
    pPartialFreqVar = 114,
    pPartialPhaseVar = 115,
    pPartialDepth = 116,
    pEG1Delay = 117,
    pFilterType = 149,
    pLock = 150,
    pUnisono = 151,
    pRKey = 153,
};
constexpr int32_t kEnvelopeStride = 7; // EG n delay = EG1 delay + 7 (n - 1)

// Everything on every page: the top bar, the preset column and the playing strip.
inline void AddCommon(Builder& b)
{
    b.Place(kAllPages, 0);
    b.Add("BKGD", kNoValue, 0, 0, 0, 0, kWindowWidth, kWindowHeight, EStyle::kNone);
    // Top bar: part and page tabs, program, bank and menus.
    b.Button(kPage, 140, 0, 150, 10, 56, 24, "PART 1");
    b.Add("BTTN", kPage, 140, 10, 216, 10, 80, 24, EStyle::kTab, "SOURCE");
    b.Add("BTTN", kPage, 140, 11, 298, 10, 80, 24, EStyle::kTab, "VOICE");
    b.Add("BTTN", kPage, 140, 12, 380, 10, 80, 24, EStyle::kTab, "OUTPUT");
    b.Add("EDTS", kSystem, 5, 0, 474, 13, 190, kFieldHeight, EStyle::kField, "PROGRAM");
    b.Button(kSystem, 122, 0, 668, 13, 20, kFieldHeight, "<");
    b.Button(kSystem, 121, 0, 690, 13, 20, kFieldHeight, ">");
    b.Button(kSystem, 128, 0, 714, 13, 40, kFieldHeight, "RND");
    b.Add("TEXT", kSystem, 6, 0, 758, 13, 104, kFieldHeight, EStyle::kField, "BANK");
    b.Button(kSystem, 123, 0, 866, 13, 42, kFieldHeight, "MENU");
    b.Button(kSystem, 119, 0, 912, 13, 40, kFieldHeight, "CC#");

    // Preset column: the browser, its two modes and the five category columns.
    b.PanelAt("PRESETS", 704, 50, 252, 506);
    b.Add("BRWS", kBrowser, 1, 0, 708, 76, 244, 172, EStyle::kBrowser);
    b.Button(kSystem, 172, 0, 708, 254, 120, kFieldHeight, "BROWSE");
    b.Button(kSystem, 173, 0, 832, 254, 120, kFieldHeight, "TAG");
    for (int32_t k = 0; k < 5; ++k)
        b.Add("CATB", kSystem, 166 + k, 0, 708 + 49 * k, 280, 47, 249, EStyle::kNone);

    // Playing strip: wheels, keyboard, meter, load, tempo and panic.
    b.PanelAt(nullptr, 4, 560, 952, 86);
    b.Add("MWHL", kPart, pPitchbend, 0, 16, 576, 12, 50, EStyle::kWheel, "BEND");
    b.Add("MWHL", kPart, pModWheel, 0, 46, 576, 12, 50, EStyle::kWheel, "MOD");
    b.Add("KEYB", kNoValue, 0, 0, 72, 572, 540, 60, EStyle::kNone);
    b.Add("LMTR", kSystem, 32, 0, 748, 566, 10, 74, EStyle::kMeter);
    b.Add("INFO", kSystem, 36, 0, 770, 570, 110, kFieldHeight, EStyle::kField, nullptr);
    b.Add("SBPM", kValueType, 13, 0, 770, 608, 64, kFieldHeight, EStyle::kField);
    b.Button(kSystem, 181, 0, 884, 570, 64, kFieldHeight, "PANIC");
}

// Page 0: the source and its resynthesis. The resynthesis view paints at fixed offsets from its
// corner (header strip, display, frequency labels to about x + 663, time labels to about
// y + 300), so it takes the page's whole width and nothing lies under it.
inline void AddSourcePage(Builder& b)
{
    b.Place(kPageSource, 0);
    b.PanelAt(nullptr, 4, 46, 696, 306);
    b.Add("RSYN", kNoValue, 0, 0, 6, 48, 690, 302, EStyle::kNone);

    b.PanelAt("PLAYBACK", 4, 356, 344, 132);
    b.Knobs({pPosition, pTime, pStartPos, pEndPos, pLoopStart, pLoopLength}, 16, 382);
    b.Knobs({pPositionADSR, pPositionControl, pPositionKey}, 16, 438);
    b.Select(kPart, pPlayMode, 182, 452, 150, "MODE");

    b.PanelAt("SPECTRA", 352, 356, 348, 132);
    b.Add("BRWS", kBrowser, 2, 0, 356, 380, 340, 104, EStyle::kBrowser);

    b.PanelAt("CONTROL SOURCES", 4, 492, 696, 64);
    const struct
    {
        int32_t index;
        const char* label;
    } sources[] = {{pSourceCutoff, "CUTOFF SOURCE"},    {pSourceBright, "BRIGHT SOURCE"},
                   {pSourceVelocity, "CONTROL SOURCE"}, {pSourcePosition, "POSITION SOURCE"},
                   {pSourcePitch, "PITCH SOURCE"},      {pSourceMorph, "MORPH SOURCE"}};
    for (int32_t i = 0; i < 6; ++i)
        b.Select(kPart, sources[i].index, 16 + 114 * i, 530, 102, sources[i].label);
}

// Page 1: the voice.
inline void AddVoicePage(Builder& b)
{
    b.Place(kPageVoice, 0);
    b.PanelAt("PITCH", 4, 50, 344, 136);
    b.Knobs({pSemitone, pFine, pAmountPitch, pGlide}, 16, 78);
    b.Select(kPart, pBend, 228, 92, 108, "BEND RANGE");
    b.Select(kPart, pGlideType, 16, 156, 156, "GLIDE TYPE");
    b.Select(kPart, pGlideMode, 180, 156, 156, "LEGATO GLIDE");

    b.PanelAt("VOICES", 352, 50, 348, 136);
    b.Select(kPart, pVoices, 364, 92, 100, "VOICES");
    b.Select(kPart, pUnisono, 472, 92, 100, "UNISON");
    b.Select(kPart, pPriority, 580, 92, 108, "PRIORITY");
    b.Knobs({pEnsemble, pSpread}, 372, 130);
    b.Button(kPart, pLock, 0, 500, 140, 60, kFieldHeight);
    b.Button(kPart, pPhase, 0, 568, 140, 60, kFieldHeight);

    b.PanelAt("FILTER", 4, 190, 344, 136);
    b.Knobs({pCutoff, pResonance, pSlope, pBandwidth}, 16, 216);
    b.Knobs({pCutoffADSR, pCutoffControl, pCutoffKey}, 16, 274);
    b.Select(kPart, pFilterType, 228, 230, 108, "TYPE");

    b.PanelAt("LFO", 352, 190, 348, 136);
    b.Select(kPart, pLFO1Wave, 364, 232, 96, "LFO 1 WAVE");
    b.Knobs({pLFO1Level, pLFO1Rate}, 476, 220);
    b.Select(kPart, pLFO1Sync, 588, 232, 100, "LFO 1 SYNC");
    b.Select(kPart, pLFO2Wave, 364, 292, 96, "LFO 2 WAVE");
    b.Knobs({pLFO2Level, pLFO2Rate}, 476, 280);
    b.Select(kPart, pLFO2Sync, 588, 292, 100, "LFO 2 SYNC");

    b.PanelAt("ENVELOPES", 4, 330, 444, 226);
    static const char* const kEnvelopeNames[4] = {"EG 1", "EG 2", "EG 3", "EG 4"};
    static const char* const kTriggerNames[4] = {"TRIGGER 1", "TRIGGER 2", "TRIGGER 3",
                                                 "TRIGGER 4"};
    for (int32_t n = 0; n < 4; ++n) {
        const int32_t first = pEG1Delay + kEnvelopeStride * n;
        const int32_t y = 362 + 48 * n;
        b.LabelAt(kEnvelopeNames[n], 16, y + 11);
        b.Knobs({first, first + 1, first + 2, first + 3, first + 4}, 60, y);
        b.Select(kPart, first + 6, 330, y + 7, 106, kTriggerNames[n]);
    }

    b.PanelAt("ARPEGGIATOR", 452, 330, 248, 136);
    b.Select(kPart, pArpeggio, 464, 372, 108, "PATTERN");
    b.Select(kPart, pArpRange, 580, 372, 108, "RANGE");
    b.Select(kPart, pArpClock, 464, 428, 108, "CLOCK");
    b.Select(kPart, pArpMode, 580, 428, 108, "MODE");

    b.PanelAt("DYNAMICS", 452, 470, 248, 86);
    b.Knobs({pEGTime, pVelocity}, 476, 496);
}

// Page 2: effects, equaliser and mix; the effect editors open as dialogs.
inline void AddOutputPage(Builder& b)
{
    b.Place(kPageOutput, 0);
    b.PanelAt("EFFECTS", 4, 50, 696, 104);
    const struct
    {
        int32_t on;
        int32_t command;
        const char* name;
        const char* edit;
    } effects[] = {{pDistOn, 111, "DRIVE", "EDIT DRIVE"},
                   {pDelayOn, 112, "DELAY", "EDIT DELAY"},
                   {pMFxOn, 113, "MOD FX", "EDIT MOD FX"},
                   {pReverbOn, 180, "REVERB", "EDIT REVERB"}};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t x = 16 + 172 * i;
        b.Button(kPart, effects[i].on, 0, x, 92, 70, 22, effects[i].name);
        b.Button(kSystem, effects[i].command, 0, x + 74, 92, 92, 22, effects[i].edit);
    }
    b.Select(kSystem, 100, 16, 132, 150, "ROOM PRESET");

    b.PanelAt("EQUALISER", 4, 158, 344, 96);
    b.Knobs({pEQLow, pEQLowFreq, pEQHigh, pEQHighFreq}, 16, 186);

    b.PanelAt("MIX", 352, 158, 348, 96);
    b.Knobs({pVolume, pPan}, 364, 186);
    b.Knob(2 /* master */, 468, 186, kGlobal);
    b.Knob(4 /* reverb send */, 520, 186, kGlobal);
    b.Knob(3 /* pan */, 572, 186, kGlobal);
    b.Select(kMix, 4, 628, 200, 60, "MIDI");

    // The partials' controls live here: the resynthesis view takes the source page's width.
    b.PanelAt("PARTIALS", 4, 258, 696, 82);
    b.Knobs({pPartials, pBlurF, pBlurA, pBright, pAmountBright, pLevel, pPartialFreq,
             pPartialFreqVar, pPartialPhaseVar, pPartialDepth, pRNoise, pRKey},
            16, 284);

    // The order the sound passes through the sections, painted into the background.
    b.PanelAt("SIGNAL FLOW", 4, 344, 696, 212);
}

// A dialog frame and its controls: positions inside are relative to the frame.
inline void AddDialogs(Builder& b)
{
    auto frame = [&b](int32_t id, const char* title, int32_t x, int32_t y, int32_t w, int32_t h,
                      const char* note) {
        b.Place(kAllPages, id);
        b.layout.dialogs.push_back({id, title, x, y, w, h, note});
        b.Add("DLOG", kNoValue, 0, 0, x, y, w, h, EStyle::kNone);
    };
    // Effect editors, opened by their EDIT buttons where they stand.
    const int32_t ex = 160, ey = 160;
    frame(kDialogDistortion, "DRIVE", ex, ey, 340, 130, nullptr);
    b.Select(kPart, pDistType, ex + 16, ey + 56, 96, "TYPE");
    b.Knobs({pDistDrive, pDistTone, pDistCutoff, pDistLevel}, ex + 128, ey + 44);

    frame(kDialogDelay, "DELAY", ex, ey, 444, 130, nullptr);
    b.Select(kPart, pDelayType, ex + 16, ey + 56, 96, "TYPE");
    b.Button(kPart, pDelayMIDI, 0, ex + 16, ey + 90, 96, kFieldHeight);
    b.Knobs({pDelay1, pDelay2, pDelayFeedback, pDelayCutoff, pDelayLevel}, ex + 140, ey + 44);

    frame(kDialogModFx, "MOD FX", ex, ey, 496, 130, nullptr);
    b.Select(kPart, pMFxType, ex + 16, ey + 56, 96, "TYPE");
    b.Button(kPart, pMFxDual, 0, ex + 16, ey + 90, 96, kFieldHeight);
    b.Knobs({pMFxRate, pMFxDepth, pMFxDelay, pMFxSpread, pMFxFeedback, pMFxLevel}, ex + 140,
            ey + 44);

    frame(kDialogReverb, "REVERB", ex, ey, 496, 130, nullptr);
    b.Select(kPart, pReverbPreset, ex + 16, ey + 56, 96, "PRESET");
    b.Knobs({pReverbPredelay, pReverbTime, pReverbSize, pReverbStructure, pReverbFusion,
             pReverbDamping, pReverbLevel},
            ex + 132, ey + 44);

    // The modulation dialog (its controller moves it to the click).
    frame(kDialogModulation, "MODULATION", 0, 0, 300, 90,
          "Control sources are set on the SOURCE page.");

    // The wave recorder (from the file menu).
    frame(kDialogRecorder, "WAVE RECORDER", 200, 200, 400, 110, nullptr);
    b.Add("EDIT", kRecorder, 0, 0, 216, 250, 368, kFieldHeight, EStyle::kField, "FILE");
    b.Button(kRecorder, 1, 0, 216, 278, 70, 22, "REC");
    b.Button(kRecorder, 3, 0, 292, 278, 70, 22, "PAUSE");
    b.Button(kRecorder, 2, 0, 368, 278, 70, 22, "STOP");
    b.Button(kRecorder, 4, 0, 450, 278, 134, 22, "RECORDING");

    // The properties dialog of layout editing (moved to the click by its controller).
    frame(kDialogProperties, "PROPERTIES", 0, 0, 400, 200, nullptr);
    auto field = [&b](const char* tag, int32_t sub, int32_t x, int32_t y, int32_t w) {
        b.Add(tag, kDialogFields, 1, sub, x, y, w, 10, EStyle::kField, nullptr);
    };
    for (int32_t i = 0; i < 4; ++i)
        field("EDIT", 1 + i, 10, 10 + 20 * i, 40);
    for (int32_t i = 0; i < 4; ++i)
        field("EDIT", 7 + i, 10, 90 + 20 * i, 40);
    field("EDIT", 11, 70, 90, 40);
    field("EDIT", 12, 70, 110, 40);
    field("EDIT", 5, 70, 130, 40);
    for (int32_t i = 0; i < 4; ++i)
        field("EDIT", 20 + i, 70, 10 + 20 * i, 40);
    for (int32_t i = 0; i < 8; ++i)
        field("TEXT", 100 + i, 130, 10 + 20 * i, 120);
    for (int32_t i = 0; i < 7; ++i)
        field("TEXT", 108 + i, 260, 10 + 20 * i, 120);
    b.Add("BTTN", kDialogFields, 0, 1, 10, 175, 40, 15, EStyle::kButton, "OK");
    b.Add("BTTN", kDialogFields, 0, 2, 60, 175, 40, 15, EStyle::kButton, "Cancel");

    // The about box, shown while the view manager's open dialog is the about box's.
    b.Place(kAllPages, kDialogAbout);
    b.Add("ABOX", kNoValue, 0, 0, 280, 170, 400, 260, EStyle::kNone);
}

} // namespace detail

// The whole layout, built the same way on every call.
inline Layout BuildLayout()
{
    detail::Builder b;
    detail::AddCommon(b);
    detail::AddSourcePage(b);
    detail::AddVoicePage(b);
    detail::AddOutputPage(b);
    detail::AddDialogs(b);
    return b.layout;
}

} // namespace editorlayout
