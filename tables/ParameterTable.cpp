// The 207 parameter descriptors, built once per process, and their lookup.
#include "tables/ParameterTable.h"

#include <iterator>
#include <mutex>

#include "engine/ParamNames.h"

CIParameter ParameterTable[kParameterTableCapacity];
std::atomic<int32_t> ParameterTableCount{0};
std::atomic<bool> ParameterTableBuilt{false};

namespace {

// How a row becomes a descriptor: most rows are live records; the four device selectors carry
// active 0; the two browser records are only keyed and take every other field from the default.
enum ERecordForm : uint8_t
{
    kRecordActive,
    kRecordFull,
    kRecordKeyed,
};

// One descriptor of the table. Scale equals the maximum; second menu id and reserved are 0.
struct ParameterRow
{
    int32_t kind;
    int32_t group;
    int32_t index;
    int32_t subIndex;
    int32_t displayType;
    int32_t flags;
    float minimum;
    float maximum;
    float defaultValue;
    float step;
    int32_t menuId;
    const char* name;
    const char* longName;
    const char* description;
    uint8_t mark;
    uint8_t active;
    ERecordForm form;
};

// In table order; the trailing number is the entry. Columns: kind, group, index, sub-index,
// display, flags, minimum, maximum, default, step, menu, name, long name, description, mark,
// active, form.
// clang-format off
constexpr ParameterRow kParameterRows[] = {
    {1, 5, 140, 0, 1, 0x0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 0
    {1, 5, 140, 1, 1, 0x0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 1
    {1, 5, 140, 10, 1, 0x0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 2
    {1, 5, 140, 11, 1, 0x0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 3
    {1, 5, 140, 12, 1, 0x0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 4
    {0, 3, 172, 0, 1, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Browse sounds", 0, 1, kRecordActive}, // 5
    {0, 3, 173, 0, 1, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Set categories", 0, 1, kRecordActive}, // 6
    {0, 3, 166, 0, 12, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "", 0, 1, kRecordActive}, // 7
    {0, 3, 167, 0, 12, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "", 0, 1, kRecordActive}, // 8
    {0, 3, 168, 0, 12, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "", 0, 1, kRecordActive}, // 9
    {0, 3, 169, 0, 12, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "", 0, 1, kRecordActive}, // 10
    {0, 3, 170, 0, 12, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "", 0, 1, kRecordActive}, // 11
    {0, 0, kParamPosition, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Position", "Position", nullptr, 1, 1, kRecordActive}, // 12
    {0, 0, kParamTime, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Time", "Time", nullptr, 1, 1, kRecordActive}, // 13
    {0, 0, kParamStartPos, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Startpos", "Startpos", nullptr, 1, 1, kRecordActive}, // 14
    {0, 0, kParamEndPos, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Endpos", "Endpos", nullptr, 1, 1, kRecordActive}, // 15
    {0, 0, kParamLoopStart, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Loopstart", "Loop start", nullptr, 1, 1, kRecordActive}, // 16
    {0, 0, kParamLoopLength, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Length", "Loop length", nullptr, 1, 1, kRecordActive}, // 17
    {0, 0, kParamPositionADSR, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "ADSR", "ADSR", nullptr, 1, 1, kRecordActive}, // 18
    {0, 0, kParamPositionControl, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Ctrl", "Controller", nullptr, 1, 1, kRecordActive}, // 19
    {0, 0, kParamPositionKey, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Key", "Key", nullptr, 1, 1, kRecordActive}, // 20
    {0, 0, kParamEnsemble, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Ensemble", "Ensemble", nullptr, 1, 1, kRecordActive}, // 21
    {0, 0, kParamSpread, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Spread", "Spread", nullptr, 1, 1, kRecordActive}, // 22
    {0, 0, kParamBright, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Bright", "Bright", nullptr, 1, 1, kRecordActive}, // 23
    {0, 0, kParamAmountBright, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Ctrl", "Control", nullptr, 1, 1, kRecordActive}, // 24
    {0, 0, kParamCutoff, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Cutoff", "Cutoff", nullptr, 1, 1, kRecordActive}, // 25
    {0, 0, kParamSlope, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Slope", "Slope", nullptr, 1, 1, kRecordActive}, // 26
    {0, 0, kParamResonance, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Reson", "Reson", nullptr, 1, 1, kRecordActive}, // 27
    {0, 0, kParamBandwidth, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Width", "Width", nullptr, 1, 1, kRecordActive}, // 28
    {0, 0, kParamCutoffADSR, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "ADSR", "ADSR", nullptr, 1, 1, kRecordActive}, // 29
    {0, 0, kParamCutoffControl, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Ctrl", "Controller", nullptr, 1, 1, kRecordActive}, // 30
    {0, 0, kParamCutoffKey, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Key", "Key", nullptr, 1, 1, kRecordActive}, // 31
    {0, 0, kParamSourceCutoff, 0, 12, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 110, "", "", nullptr, 0, 1, kRecordActive}, // 32
    {0, 0, kParamSourceBright, 0, 12, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 110, "", "", nullptr, 0, 1, kRecordActive}, // 33
    {0, 0, kParamSourceVelocity, 0, 12, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 110, "", "", nullptr, 0, 1, kRecordActive}, // 34
    {0, 0, kParamSourcePosition, 0, 12, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 110, "", "", nullptr, 0, 1, kRecordActive}, // 35
    {0, 0, kParamSourcePitch, 0, 12, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 110, "", "", nullptr, 0, 1, kRecordActive}, // 36
    {0, 0, kParamSourceMorph, 0, 12, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 110, "", "", nullptr, 0, 1, kRecordActive}, // 37
    {0, 0, kParamBlurF, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Blur Frq", "Blur Freq", nullptr, 1, 1, kRecordActive}, // 38
    {0, 0, kParamBlurA, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Blur Lvl", "Blur Level", nullptr, 1, 1, kRecordActive}, // 39
    {0, 0, kParamPartialFreq, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Pan Rate", "Freq", nullptr, 1, 1, kRecordActive}, // 40
    {0, 0, kParamPartialFreqVar, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Rate var", "Freq var", nullptr, 1, 1, kRecordActive}, // 41
    {0, 0, kParamPartialPhaseVar, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Phs var", "Phase var", nullptr, 1, 1, kRecordActive}, // 42
    {0, 0, kParamPartialDepth, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Depth", "Depth", nullptr, 1, 1, kRecordActive}, // 43
    {0, 0, kParamPlayMode, 0, 12, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 316, "", "", nullptr, 0, 1, kRecordActive}, // 44
    {0, 0, kParamFilterType, 0, 12, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 140, "", "", nullptr, 0, 1, kRecordActive}, // 45
    {0, 0, kParamPZCount, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 272, "#Voices", "#Voices", "Max. number of voices", 0, 1, kRecordActive}, // 46
    {0, 0, kParamLevel, 0, 13, 0x20, 0.0f, 80.0f, 0.5f, 0.1f, 0, "Level", "Level", nullptr, 1, 1, kRecordActive}, // 47
    {0, 0, kParamRNoise, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Residual", "Residual", nullptr, 1, 1, kRecordActive}, // 48
    {0, 0, kParamRKey, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "R Key", "R Key", nullptr, 1, 1, kRecordActive}, // 49
    {0, 0, kParamVolume, 0, 3, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Volume", "Amp volume", "Main volume", 0, 1, kRecordActive}, // 50
    {0, 0, kParamPan, 0, 7, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Pan", "Amp pan", "Panorama position", 1, 1, kRecordActive}, // 51
    {0, 0, kParamVelocity, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Control", "Control", nullptr, 1, 1, kRecordActive}, // 52
    {0, 0, kParamLock, 0, 1, 0x20, 0.0f, 1.0f, 0.5f, 0.1f, 0, "Lock", "Lock", "Lock On/Off", 0, 1, kRecordActive}, // 53
    {0, 0, kParamPhase, 0, 1, 0x20, 0.0f, 1.0f, 0.5f, 0.1f, 0, "Sync", "Sync", "Sync On/Off", 0, 1, kRecordActive}, // 54
    {0, 0, kParamPartials, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Partials", "Partials", nullptr, 1, 1, kRecordActive}, // 55
    {0, 0, kParamVoices, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 272, "#Voices", "#Voices", "Max. number of voices", 0, 1, kRecordActive}, // 56
    {0, 0, kParamUnisono, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 317, "Unisono", "Unisono", "Unisono tones / voice", 0, 1, kRecordActive}, // 57
    {0, 0, kParamGlide, 0, 4, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Glide", "KB Glide", "Keyboard glide", 0, 1, kRecordActive}, // 58
    {0, 0, kParamBend, 0, 12, 0x20, 0.0f, 48.0f, 0.5f, 0.015625f, 274, "Bend", "", "Pitchbend range", 0, 1, kRecordActive}, // 59
    {0, 0, kParamModWheel, 0, 13, 0x0, 0.0f, 128.0f, 0.5f, 0.1f, 0, "", "", nullptr, 0, 1, kRecordActive}, // 60
    {0, 0, kParamPitchbend, 0, 13, 0x0, 0.0f, 128.0f, 0.5f, 0.1f, 0, "", "", nullptr, 0, 1, kRecordActive}, // 61
    {0, 0, kParamGlideType, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 250, "Glide", "Glide", "Glide (Portamento)", 0, 1, kRecordActive}, // 62
    {0, 0, kParamGlideMode, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 260, "Fingr", "finger", "Glide on legato play", 0, 1, kRecordActive}, // 63
    {0, 0, kParamPriority, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 240, "Priority", "Priority", "Key priority", 0, 1, kRecordActive}, // 64
    {0, 0, kParamSemitone, 0, 8, 0x20, 0.0f, 96.0f, 0.5f, 0.1251f, 0, "Semi", "Frq coarse", "Master frequency coarse", 1, 1, kRecordActive}, // 65
    {0, 0, kParamFine, 0, 6, 0x20, 0.0f, 100.0f, 0.5f, 0.1251f, 0, "Fine", "Frq fine", "Master frequency fine", 1, 1, kRecordActive}, // 66
    {0, 0, kParamAmountPitch, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Ctrl", "Controller", nullptr, 1, 1, kRecordActive}, // 67
    {0, 0, kParamEG1Delay, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Delay", "EG1 delay", nullptr, 0, 1, kRecordActive}, // 68
    {0, 0, kParamEG1Attack, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Attack", "EG1 attack", nullptr, 0, 1, kRecordActive}, // 69
    {0, 0, kParamEG1Decay, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Decay", "EG1 decay", nullptr, 0, 1, kRecordActive}, // 70
    {0, 0, kParamEG1Sustain, 0, 2, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Sustain", "EG1 sustain", nullptr, 0, 1, kRecordActive}, // 71
    {0, 0, kParamEG1Release, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Release", "EG1 release", nullptr, 0, 1, kRecordActive}, // 72
    {0, 0, kParamEG1Trigger, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 150, "Trigger", "", nullptr, 0, 1, kRecordActive}, // 73
    {0, 0, kParamEG2Delay, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Delay", "EG2 delay", nullptr, 0, 1, kRecordActive}, // 74
    {0, 0, kParamEG2Attack, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Attack", "EG2 attack", nullptr, 0, 1, kRecordActive}, // 75
    {0, 0, kParamEG2Decay, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Decay", "EG2 decay", nullptr, 0, 1, kRecordActive}, // 76
    {0, 0, kParamEG2Sustain, 0, 2, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Sustain", "EG2 sustain", nullptr, 0, 1, kRecordActive}, // 77
    {0, 0, kParamEG2Release, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Release", "EG2 release", nullptr, 0, 1, kRecordActive}, // 78
    {0, 0, kParamEG2Trigger, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 150, "Trigger", "", nullptr, 0, 1, kRecordActive}, // 79
    {0, 0, kParamEG3Delay, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Delay", "EG3 delay", nullptr, 0, 1, kRecordActive}, // 80
    {0, 0, kParamEG3Attack, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Attack", "EG3 attack", nullptr, 0, 1, kRecordActive}, // 81
    {0, 0, kParamEG3Decay, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Decay", "EG3 decay", nullptr, 0, 1, kRecordActive}, // 82
    {0, 0, kParamEG3Sustain, 0, 2, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Sustain", "EG3 sustain", nullptr, 0, 1, kRecordActive}, // 83
    {0, 0, kParamEG3Release, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Release", "EG3 release", nullptr, 0, 1, kRecordActive}, // 84
    {0, 0, kParamEG3Trigger, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 150, "Trigger", "", nullptr, 0, 1, kRecordActive}, // 85
    {0, 0, kParamEG4Delay, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Delay", "EG4 delay", nullptr, 0, 1, kRecordActive}, // 86
    {0, 0, kParamEG4Attack, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Attack", "EG4 attack", nullptr, 0, 1, kRecordActive}, // 87
    {0, 0, kParamEG4Decay, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Decay", "EG4 decay", nullptr, 0, 1, kRecordActive}, // 88
    {0, 0, kParamEG4Sustain, 0, 2, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Sustain", "EG4 sustain", nullptr, 0, 1, kRecordActive}, // 89
    {0, 0, kParamEG4Release, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Release", "EG4 release", nullptr, 0, 1, kRecordActive}, // 90
    {0, 0, kParamEG4Trigger, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 150, "Trigger", "", nullptr, 0, 1, kRecordActive}, // 91
    {0, 0, kParamEGTime, 0, 4, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Time", "EG times", "All envelope times", 0, 1, kRecordActive}, // 92
    {0, 0, kParamLFO1Wave, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 130, "Wave", "", "Waveform selection", 0, 1, kRecordActive}, // 93
    {0, 0, kParamLFO1Level, 0, 2, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Delay", "", nullptr, 0, 1, kRecordActive}, // 94
    {0, 0, kParamLFO1Rate, 0, 9, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "LFO1Rate", "LFO1Rate", "Cycles/second", 0, 1, kRecordActive}, // 95
    {0, 0, kParamLFO1Sync, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 180, "Sync", "", "Sync mode selection", 0, 1, kRecordActive}, // 96
    {0, 0, kParamLFO2Wave, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 130, "Wave", "", "Waveform selection", 0, 1, kRecordActive}, // 97
    {0, 0, kParamLFO2Level, 0, 2, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Delay", "", nullptr, 0, 1, kRecordActive}, // 98
    {0, 0, kParamLFO2Rate, 0, 9, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "LFO2Rate", "LFO2Rate", "Cycles/second", 0, 1, kRecordActive}, // 99
    {0, 0, kParamLFO2Sync, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 180, "Sync", "", "Sync mode selection", 0, 1, kRecordActive}, // 100
    {0, 0, kParamEQLow, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "EQ low", "EQ low", nullptr, 0, 1, kRecordActive}, // 101
    {0, 0, kParamEQLowFreq, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", "EQ low frq", nullptr, 0, 1, kRecordActive}, // 102
    {0, 0, kParamEQHigh, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "EQ hi", "EQ hi", nullptr, 0, 1, kRecordActive}, // 103
    {0, 0, kParamEQHighFreq, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", "EQ hi frq", nullptr, 0, 1, kRecordActive}, // 104
    {0, 0, kParamMFxOn, 0, 1, 0x20, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", "MFx On", "On/Off", 0, 1, kRecordActive}, // 105
    {0, 0, kParamMFxDual, 0, 1, 0x20, 0.0f, 1.0f, 0.5f, 0.1f, 0, "Dual", "Dual", "Stereo effect", 0, 1, kRecordActive}, // 106
    {0, 0, kParamMFxType, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 200, "Type", "MFxType", "Modulation effect type", 0, 1, kRecordActive}, // 107
    {0, 0, kParamMFxRate, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Rate", "MFxRate", nullptr, 0, 1, kRecordActive}, // 108
    {0, 0, kParamMFxSpread, 0, 13, 0x20, 0.5f, 128.0f, 0.0f, 0.1f, 0, "Spread", "MFxSpread", nullptr, 0, 1, kRecordActive}, // 109
    {0, 0, kParamMFxDelay, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Delay", "MFxDelay", nullptr, 0, 1, kRecordActive}, // 110
    {0, 0, kParamMFxDepth, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Depth", "MFxDepth", nullptr, 0, 1, kRecordActive}, // 111
    {0, 0, kParamMFxFeedback, 0, 13, 0x20, 0.5f, 128.0f, 0.0f, 0.1f, 0, "Feedback", "MFxFBack", nullptr, 0, 1, kRecordActive}, // 112
    {0, 0, kParamMFxLevel, 0, 13, 0x20, 0.5f, 128.0f, 0.5f, 0.1f, 0, "Mix", "MFxMix", nullptr, 0, 1, kRecordActive}, // 113
    {0, 0, kParamDelayOn, 0, 1, 0x20, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "On/Off", 0, 1, kRecordActive}, // 114
    {0, 0, kParamDelayType, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 210, "", "DlyType", "Delay type", 0, 1, kRecordActive}, // 115
    {0, 0, kParamDelay1, 0, 13, 0x20, 0.5f, 128.0f, 0.0f, 0.1f, 0, "Delay 1", "DlyTime1", nullptr, 0, 1, kRecordActive}, // 116
    {0, 0, kParamDelay2, 0, 13, 0x20, 0.5f, 128.0f, 0.0f, 0.1f, 0, "Delay 2", "DlyTime2", nullptr, 0, 1, kRecordActive}, // 117
    {0, 0, kParamDelayFeedback, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Feedback", "DlyFBack", nullptr, 0, 1, kRecordActive}, // 118
    {0, 0, kParamDelayLevel, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Level", "DlyLevel", nullptr, 0, 1, kRecordActive}, // 119
    {0, 0, kParamDelayCutoff, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Cutoff", "DlyCutoff", nullptr, 0, 1, kRecordActive}, // 120
    {0, 0, kParamDelayMIDI, 0, 1, 0x20, 0.0f, 1.0f, 0.5f, 0.1f, 0, "MIDI", "MIDI", "MIDI synced delay time", 0, 1, kRecordActive}, // 121
    {0, 0, kParamDistOn, 0, 1, 0x20, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "On/Off", 0, 1, kRecordActive}, // 122
    {0, 0, kParamDistType, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 220, "", "DistType", "Distortion type", 0, 1, kRecordActive}, // 123
    {0, 0, kParamDistCutoff, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Cutoff", "DistCutoff", nullptr, 0, 1, kRecordActive}, // 124
    {0, 0, kParamDistTone, 0, 13, 0x20, 0.5f, 128.0f, 0.0f, 0.1f, 0, "Tone", "DistTone", nullptr, 0, 1, kRecordActive}, // 125
    {0, 0, kParamDistLevel, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Level", "DistLevel", nullptr, 0, 1, kRecordActive}, // 126
    {0, 0, kParamDistDrive, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Drive", "DistDrive", nullptr, 0, 1, kRecordActive}, // 127
    {0, 0, kParamReverbLevel, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Level", "", nullptr, 0, 1, kRecordActive}, // 128
    {0, 0, kParamReverbOn, 0, 1, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 129
    {0, 0, kParamReverbPreset, 0, 12, 0x20, 0.0f, 128.0f, 0.725f, 0.1f, 0, "Preset", "", nullptr, 0, 1, kRecordActive}, // 130
    {0, 0, kParamReverbPredelay, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Predelay", "", nullptr, 0, 1, kRecordActive}, // 131
    {0, 0, kParamReverbTime, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Time", "", nullptr, 0, 1, kRecordActive}, // 132
    {0, 0, kParamReverbSize, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Size", "", nullptr, 0, 1, kRecordActive}, // 133
    {0, 0, kParamReverbStructure, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Structure", "", nullptr, 0, 1, kRecordActive}, // 134
    {0, 0, kParamReverbFusion, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Fusion", "", nullptr, 0, 1, kRecordActive}, // 135
    {0, 0, kParamReverbDamping, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Damping", "", nullptr, 0, 1, kRecordActive}, // 136
    {0, 0, kParamArpeggio, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 310, "", "", "Arpeggio type", 0, 1, kRecordActive}, // 137
    {0, 0, kParamArpRange, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 304, "", "", "Arpeggio range", 0, 1, kRecordActive}, // 138
    {0, 0, kParamArpClock, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 305, "", "", "Arpeggio clock", 0, 1, kRecordActive}, // 139
    {0, 0, kParamArpMode, 0, 12, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 306, "", "", "Arpeggio mode", 0, 1, kRecordActive}, // 140
    {0, 2, kGlobalMaster, 0, 13, 0x20, 0.0f, 128.0f, 0.725f, 0.1f, 0, "Master", "", nullptr, 0, 1, kRecordActive}, // 141
    {0, 2, kGlobalReverb, 0, 13, 0x20, 0.0f, 128.0f, 0.0f, 0.1f, 0, "Reverb", "", nullptr, 0, 1, kRecordActive}, // 142
    {0, 2, kGlobalPan, 0, 7, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Pan", "", nullptr, 1, 1, kRecordActive}, // 143
    {0, 1, kMixChannel, 0, 12, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 271, "MIDI", "", "MIDI input selection", 0, 1, kRecordActive}, // 144
    {1, 4, 0, 1, 1, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "OK", nullptr, "Save changes", 0, 1, kRecordActive}, // 145
    {1, 4, 0, 2, 1, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "Cancel", nullptr, "Cancel changes", 0, 1, kRecordActive}, // 146
    {1, 4, 1, 1, 14, 0x0, 0.0f, 4000.0f, 50.0f, 10.0f, 0, "X-Pos", nullptr, "X Position in pixels", 0, 1, kRecordActive}, // 147
    {1, 4, 1, 2, 14, 0x0, 0.0f, 4000.0f, 50.0f, 10.0f, 0, "Y-Pos", nullptr, "Y Position in pixels", 0, 1, kRecordActive}, // 148
    {1, 4, 1, 3, 14, 0x0, 0.0f, 4000.0f, 50.0f, 10.0f, 0, "X-Size", nullptr, "X Size in pixels", 0, 1, kRecordActive}, // 149
    {1, 4, 1, 4, 14, 0x0, 0.0f, 4000.0f, 50.0f, 10.0f, 0, "Y-Size", nullptr, "Y Size in pixels", 0, 1, kRecordActive}, // 150
    {1, 4, 1, 5, 14, 0x0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "Parameter", nullptr, "Connect to parameter", 0, 1, kRecordActive}, // 151
    {1, 4, 1, 7, 14, 0x0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "Typ", nullptr, "0=Part 1=Mix 2=Glob 3=Sys 4=Dlg", 0, 1, kRecordActive}, // 152
    {1, 4, 1, 8, 14, 0x0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "Index", nullptr, "param index", 0, 1, kRecordActive}, // 153
    {1, 4, 1, 9, 14, 0x0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "Subindex", nullptr, "param subindex", 0, 1, kRecordActive}, // 154
    {1, 4, 1, 10, 14, 0x0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "Page", nullptr, "display page", 0, 1, kRecordActive}, // 155
    {1, 4, 1, 11, 14, 0x0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "Layer", nullptr, "display layer", 0, 1, kRecordActive}, // 156
    {1, 4, 1, 12, 14, 0x0, 0.0f, 1000.0f, 0.0f, 10.0f, 0, "DialogID", nullptr, "dialog id", 0, 1, kRecordActive}, // 157
    {1, 4, 1, 20, 14, 0x0, 0.0f, 255.0f, 0.0f, 10.0f, 0, "Font", nullptr, "default font", 0, 1, kRecordActive}, // 158
    {1, 4, 1, 21, 14, 0x0, 0.0f, 255.0f, 0.0f, 10.0f, 0, "Text R", nullptr, "text color red", 0, 1, kRecordActive}, // 159
    {1, 4, 1, 22, 14, 0x0, 0.0f, 255.0f, 0.0f, 10.0f, 0, "Text G", nullptr, "text color green", 0, 1, kRecordActive}, // 160
    {1, 4, 1, 23, 14, 0x0, 0.0f, 255.0f, 0.0f, 10.0f, 0, "Text B", nullptr, "text color blue", 0, 1, kRecordActive}, // 161
    {1, 4, 1, 100, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 1", nullptr, "Image ID for image 1", 0, 1, kRecordActive}, // 162
    {1, 4, 1, 101, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 2", nullptr, "Image ID for image 2", 0, 1, kRecordActive}, // 163
    {1, 4, 1, 102, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 3", nullptr, "Image ID for image 3", 0, 1, kRecordActive}, // 164
    {1, 4, 1, 103, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 4", nullptr, "Image ID for image 4", 0, 1, kRecordActive}, // 165
    {1, 4, 1, 104, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 5", nullptr, "Image ID for image 5", 0, 1, kRecordActive}, // 166
    {1, 4, 1, 105, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 6", nullptr, "Image ID for image 6", 0, 1, kRecordActive}, // 167
    {1, 4, 1, 106, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 7", nullptr, "Image ID for image 7", 0, 1, kRecordActive}, // 168
    {1, 4, 1, 107, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 8", nullptr, "Image ID for image 8", 0, 1, kRecordActive}, // 169
    {1, 4, 1, 108, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 9", nullptr, "Image ID for image 9", 0, 1, kRecordActive}, // 170
    {1, 4, 1, 109, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 10", nullptr, "Image ID for image 10", 0, 1, kRecordActive}, // 171
    {1, 4, 1, 110, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 11", nullptr, "Image ID for image 11", 0, 1, kRecordActive}, // 172
    {1, 4, 1, 111, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 12", nullptr, "Image ID for image 12", 0, 1, kRecordActive}, // 173
    {1, 4, 1, 112, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 13", nullptr, "Image ID for image 13", 0, 1, kRecordActive}, // 174
    {1, 4, 1, 113, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 14", nullptr, "Image ID for image 14", 0, 1, kRecordActive}, // 175
    {1, 4, 1, 114, 15, 0x0, 0.0f, 0.0f, 0.0f, 0.0f, 0, "Image 15", nullptr, "Image ID for image 15", 0, 1, kRecordActive}, // 176
    {0, 3, 123, 0, 1, 0x0, 0.0f, 1.0f, 0.0f, 0.1f, 280, "", nullptr, "main menu", 0, 1, kRecordActive}, // 177
    {0, 3, 1, 0, 12, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 10020, "MIDI input", nullptr, "select MIDI driver for input", 0, 0, kRecordFull}, // 178
    {0, 3, 2, 0, 12, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 10030, "MIDI output", nullptr, "select MIDI driver for output", 0, 0, kRecordFull}, // 179
    {0, 3, 3, 0, 12, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 10000, "Audio input", nullptr, "select audio driver for input", 0, 0, kRecordFull}, // 180
    {0, 3, 4, 0, 12, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 10010, "Audio output", nullptr, "select audio driver for output", 0, 0, kRecordFull}, // 181
    {0, 3, 5, 0, 12, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 10040, "", nullptr, "select program", 0, 1, kRecordActive}, // 182
    {0, 3, 6, 0, 12, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "open bank file", 0, 1, kRecordActive}, // 183
    {0, 3, 36, 0, 15, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "", 0, 1, kRecordActive}, // 184
    {0, 3, 128, 0, 1, 0x40, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, "randomize preset", 0, 1, kRecordActive}, // 185
    {0, 3, 121, 0, 1, 0x40, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, "next preset", 0, 1, kRecordActive}, // 186
    {0, 3, 122, 0, 1, 0x40, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, "previous preset", 0, 1, kRecordActive}, // 187
    {0, 3, 181, 0, 1, 0x40, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", nullptr, "All notes off", 0, 1, kRecordActive}, // 188
    {0, 3, 119, 0, 1, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Show MIDI controller", 0, 1, kRecordActive}, // 189
    {0, 3, 100, 0, 12, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 276, "", nullptr, "", 0, 1, kRecordActive}, // 190
    {0, 3, 111, 0, 1, 0x40, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Open editor", 0, 1, kRecordActive}, // 191
    {0, 3, 112, 0, 1, 0x40, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Open editor", 0, 1, kRecordActive}, // 192
    {0, 3, 113, 0, 1, 0x40, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Open editor", 0, 1, kRecordActive}, // 193
    {0, 3, 180, 0, 1, 0x40, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Open editor", 0, 1, kRecordActive}, // 194
    {0, 9, 0, 0, 15, 0x0, 0.0f, 128.0f, 0.0f, 0.1f, 0, "", nullptr, "Select wave file for recording", 0, 1, kRecordActive}, // 195
    {0, 9, 1, 0, 1, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Start recording", 0, 1, kRecordActive}, // 196
    {0, 9, 2, 0, 1, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Stop recording", 0, 1, kRecordActive}, // 197
    {0, 9, 3, 0, 1, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Pause recording", 0, 1, kRecordActive}, // 198
    {0, 9, 4, 0, 1, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, "Recording status", 0, 1, kRecordActive}, // 199
    {0, 7, 13, 0, 13, 0x20, 0.0f, 128.0f, 0.5f, 0.1f, 0, "Tempo", nullptr, "Tempo [bpm]", 0, 1, kRecordActive}, // 200
    {0, 3, 32, 0, 13, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 201
    {0, 3, 34, 0, 13, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 202
    {0, 3, 35, 0, 13, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 203
    {0, 3, 80, 0, 13, 0x0, 0.0f, 1.0f, 0.5f, 0.1f, 0, "", nullptr, nullptr, 0, 1, kRecordActive}, // 204
    {0, 10, 1, 0, 0, 0x0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", "", nullptr, 0, 1, kRecordKeyed}, // 205
    {0, 10, 2, 0, 0, 0x0, 0.0f, 1.0f, 0.0f, 0.1f, 0, "", "", nullptr, 0, 1, kRecordKeyed}, // 206
};
// clang-format on
static_assert(std::size(kParameterRows) == kParameterTableRecords);
static_assert(kParameterTableRecords <= kParameterTableCapacity);

CIParameter MakeParameter(const ParameterRow& row)
{
    switch (row.form) {
    case kRecordKeyed: return CIParameter(row.kind, row.group, row.index, row.subIndex);
    case kRecordFull:
        return CIParameter(row.kind, row.group, row.index, row.subIndex, row.displayType, row.flags,
                           row.maximum, row.minimum, row.maximum, row.defaultValue, row.step,
                           row.menuId, 0, 0, row.name, row.longName, row.description, row.mark,
                           row.active);
    case kRecordActive:
    default:
        return CIParameter(row.kind, row.group, row.index, row.subIndex, row.displayType, row.flags,
                           row.maximum, row.minimum, row.maximum, row.defaultValue, row.step,
                           row.menuId, 0, 0, row.name, row.longName, row.description, row.mark);
    }
}

std::once_flag parameterTableOnce;

void FillParameterTable()
{
    ParameterTableBuilt.store(true, std::memory_order_release);
    for (const ParameterRow& row : kParameterRows) {
        const int32_t count = ParameterTableCount.load(std::memory_order_relaxed);
        ParameterTable[count] = MakeParameter(row);
        ParameterTableCount.store(count + 1, std::memory_order_release);
    }
}

} // namespace

void BuildParameterTable()
{
    // Two instances opened at once on two threads must not both append the records.
    std::call_once(parameterTableOnce, FillParameterTable);
}

const CIParameter* FindParameter(int32_t group, int32_t index, int32_t subIndex)
{
    const int32_t count = ParameterTableCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i) {
        const CIParameter& record = ParameterTable[i];
        if (record.group == group && record.index == index && record.subIndex == subIndex)
            return &record;
    }
    return nullptr;
}
