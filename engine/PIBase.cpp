// The parameter interface: construction with every descriptor, menu-linked maxima, names and
// context menus.
#include "engine/PIBase.h"

#include <array>
#include <cmath>
#include <limits>

#include "gui/GUIHead.h"

namespace
{
// One definition row of the part family: parameters first, first + stride, ... up to last.
struct PartDefinition
{
    int16_t first;
    int16_t last;
    int16_t stride;
    const char* name;
    float scale;
    float defaultValue;
    int32_t valueMenu;
    int32_t contextMenu;
    uint8_t bipolar;
};

constexpr PartDefinition kPartDefinitions[] = {
    {1, 1, 1, "Bright", 128, 1, 0, 2, 0},
    {2, 2, 1, "Cutoff", 128, 1, 0, 2, 0},
    {3, 3, 1, "Slope", 128, 1, 0, 2, 0},
    {4, 4, 1, "Resonance", 128, 1, 0, 2, 0},
    {5, 5, 1, "Bandwidth", 128, 1, 0, 2, 0},
    {6, 6, 1, "Level", 80, 0.5f, 0, 2, 0},
    {7, 7, 1, "RNoise", 128, 0, 0, 2, 0},
    {8, 8, 1, "EQ Low", 128, 0.504f, 0, 2, 1},
    {9, 9, 1, "", 128, 0.5f, 0, 2, 0},
    {10, 10, 1, "EQ High", 128, 0.504f, 0, 2, 1},
    {11, 11, 1, "", 128, 0.5f, 0, 2, 0},
    {12, 12, 1, "Volume", 128, 0.5f, 0, 2, 0},
    {13, 13, 1, "Pan", 128, 0.5f, 0, 2, 1},
    {14, 14, 1, "ADSR", 128, 1, 0, 2, 0},
    {15, 15, 1, "Key", 128, 1, 0, 2, 0},
    {16, 16, 1, "Control", 128, 1, 0, 2, 0},
    {17, 17, 1, "ADSR", 128, 1, 0, 2, 0},
    {18, 18, 1, "Key", 128, 1, 0, 2, 0},
    {19, 19, 1, "Control", 128, 1, 0, 2, 0},
    {20, 20, 1, "Velocity", 128, 0, 0, 2, 0},
    {21, 21, 1, "Depth", 128, 0, 0, 2, 0},
    {22, 24, 1, "Amount", 128, 0.5f, 0, 2, 1},
    {30, 30, 1, "", 128, 0.5f, 0, 0, 0},
    {31, 31, 1, "Pitchbend", 128, 0.5f, 0, 0, 0},
    {32, 37, 1, "", 128, 0, 110, 0, 0},
    {40, 40, 1, "Glide", 128, 0, 0, 4, 0},
    {41, 41, 1, "Bend", 48, 0, 0, 0, 0},
    {43, 43, 1, "Semitone", 96, 0.5f, 0, 2, 1},
    {44, 44, 1, "Fine", 100, 0.5f, 0, 2, 1},
    {45, 45, 1, "Partials", 128, 0.5f, 0, 2, 0},
    {46, 46, 1, "Phase", 1, 0, 0, 0, 0},
    {47, 47, 1, "", 128, 0, 260, 0, 0},
    {48, 48, 1, "Glide typ", 128, 0, 250, 0, 0},
    {49, 49, 1, "Priority", 128, 0, 240, 0, 0},
    {50, 50, 1, "Ensemble", 128, 0, 0, 2, 0},
    {51, 51, 1, "Spread", 128, 0, 0, 2, 0},
    {54, 54, 1, "Legato", 1, 0, 0, 0, 0},
    {55, 55, 1, "R-Sync", 128, 0, 0, 2, 0},
    {56, 56, 1, "", 128, 0, 316, 0, 0},
    {57, 57, 1, "Position", 128, 1, 0, 2, 0},
    {58, 58, 1, "Time", 128, 1, 0, 2, 0},
    {59, 59, 1, "Start pos", 128, 1, 0, 2, 0},
    {60, 60, 1, "End pos", 128, 1, 0, 2, 0},
    {61, 61, 1, "Loop start", 128, 1, 0, 2, 0},
    {62, 62, 1, "Loop length", 128, 1, 0, 2, 0},
    {63, 63, 1, "Blur F", 128, 1, 0, 2, 0},
    {64, 64, 1, "Blur A", 128, 1, 0, 2, 0},
    {65, 65, 1, "Type", 128, 0, 200, 0, 0},
    {67, 67, 1, "Rate", 128, 0, 0, 4, 0},
    {68, 68, 1, "Spread", 128, 0.5f, 0, 4, 0},
    {69, 69, 1, "Delay", 128, 0, 0, 4, 0},
    {70, 70, 1, "Depth", 128, 0, 0, 4, 0},
    {71, 71, 1, "Feedback", 128, 0.5f, 0, 4, 1},
    {72, 72, 1, "Level", 128, 0.5f, 0, 4, 0},
    {73, 73, 1, "", 128, 0, 210, 0, 0},
    {74, 74, 1, "Delay 1", 128, 0.5f, 0, 4, 0},
    {75, 75, 1, "Delay 2", 128, 0.5f, 0, 4, 0},
    {76, 76, 1, "Feedback", 128, 0, 0, 4, 1},
    {77, 77, 1, "Level", 128, 0, 0, 4, 0},
    {78, 78, 1, "Cutoff", 128, 0, 0, 4, 0},
    {79, 79, 1, "MIDI", 128, 0, 0, 0, 0},
    {80, 80, 1, "", 128, 0, 220, 0, 0},
    {81, 81, 1, "Poly", 1, 0, 0, 0, 0},
    {82, 82, 1, "Cutoff", 128, 0, 0, 4, 0},
    {83, 83, 1, "Tone", 128, 0.5f, 0, 4, 0},
    {84, 84, 1, "Level", 128, 0, 0, 4, 0},
    {85, 85, 1, "Drive", 128, 0, 0, 4, 0},
    {87, 90, 1, "On", 128, 0, 0, 0, 0},
    {91, 91, 1, "Presets", 128, 0, 0, 0, 0},
    {92, 92, 1, "Predelay", 128, 0, 0, 0, 0},
    {93, 93, 1, "Time", 128, 0, 0, 0, 0},
    {94, 94, 1, "Size", 128, 0, 0, 0, 0},
    {95, 95, 1, "Structure", 128, 0, 0, 0, 0},
    {96, 96, 1, "Fusion", 128, 0, 0, 0, 0},
    {97, 97, 1, "Damping", 128, 0, 0, 0, 0},
    {98, 98, 1, "Level", 128, 0, 0, 0, 0},
    {99, 99, 1, "Arpeggio", 128, 0, 310, 0, 0},
    {100, 100, 1, "Range", 128, 0, 304, 0, 0},
    {101, 101, 1, "Clock", 128, 0, 305, 0, 0},
    {102, 102, 1, "Mode", 128, 0, 306, 0, 0},
    {103, 103, 1, "Time", 128, 0.5f, 0, 2, 1},
    {104, 104, 1, "Voices", 128, 0, 272, 0, 0},
    {105, 109, 4, "Wave", 128, 0, 130, 0, 0},
    {106, 110, 4, "Sync", 128, 0, 180, 0, 0},
    {107, 111, 4, "Rate", 128, 0.5f, 0, 2, 0},
    {108, 112, 4, "Level", 128, 0, 0, 0, 0},
    {113, 113, 1, "Freq", 128, 1, 0, 2, 0},
    {114, 114, 1, "Freq var", 128, 1, 0, 2, 0},
    {115, 115, 1, "Phase var", 128, 1, 0, 2, 0},
    {116, 116, 1, "Depth", 128, 1, 0, 2, 0},
    {117, 138, 7, "Delay", 128, 0, 0, 4, 0},
    {118, 139, 7, "Attack", 128, 0, 0, 4, 0},
    {119, 140, 7, "Decay", 128, 0, 0, 4, 0},
    {120, 141, 7, "Sustain", 128, 0, 0, 4, 0},
    {121, 142, 7, "Release", 128, 0, 0, 4, 0},
    {123, 144, 7, "Trigger", 128, 0, 150, 0, 0},
    {149, 149, 1, "", 128, 0, 140, 0, 0},
    {150, 150, 1, "Lock", 1, 0, 0, 0, 0},
    {151, 151, 1, "Unisono", 128, 0, 317, 0, 0},
    {153, 153, 1, "R Key", 128, 1, 0, 2, 0},
    {218, 218, 1, "pz count", 128, 0, 0, 0, 0},
};

// The 64 pole-zero coordinate names: "Pole"/"Zero", set "A"/"B", pair 1..8, "F"/"R"; in index
// order the poles of set A, the zeros of set A, the poles of set B, the zeros of set B.
constexpr int kPoleZeroFirst = 154;
constexpr int kPoleZeroCount = 64;
using PoleZeroName = std::array<char, 8>;

constexpr std::array<PoleZeroName, kPoleZeroCount> MakePoleZeroNames()
{
    std::array<PoleZeroName, kPoleZeroCount> names{};
    for (int i = 0; i < kPoleZeroCount; ++i)
    {
        const int group = i / 16;        // 0 poles A, 1 zeros A, 2 poles B, 3 zeros B
        const int pair = (i % 16) / 2;   // 0..7
        const bool radius = (i % 2) != 0;
        const char* kind = (group % 2 == 0) ? "Pole" : "Zero";
        PoleZeroName& n = names[static_cast<size_t>(i)];
        for (int c = 0; c < 4; ++c)
            n[static_cast<size_t>(c)] = kind[c];
        n[4] = group < 2 ? 'A' : 'B';
        n[5] = static_cast<char>('1' + pair);
        n[6] = radius ? 'R' : 'F';
        n[7] = 0;
    }
    return names;
}

constexpr std::array<PoleZeroName, kPoleZeroCount> kPoleZeroNames = MakePoleZeroNames();
static_assert(kPoleZeroNames[31][4] == 'A' && kPoleZeroNames[31][6] == 'R');

// Names of the editor pages (value type 50), indexes 5..24.
constexpr const char* kPageNames[] = {
    "Edit", "Edit", "Edit", "Edit", "FX", "Partial", "Attack", "Decay", "Filter", "Noise",
    "Pan", "n/a", "n/a", "n/a", "n/a", "Setup", "Wave", "Wave", "Wave", "Wave",
};
static_assert(sizeof(kPageNames) / sizeof(kPageNames[0]) == 20);
}  // namespace

CPIBase::CPIBase()
{
    BuildDescriptors();
}

CPIBase::~CPIBase() = default;

void CPIBase::SetEntry(ParamInfo& info, int index, const char* name, float scale, float defaultValue,
                       float step, int32_t valueMenu, int32_t contextMenu, bool bipolar)
{
    info.index = index;
    info.minimum = 0;
    info.scale = scale;
    // A menu-linked maximum comes from the filled menus (PrepareTables); until then no clamp.
    info.maximum = valueMenu > 0 ? 0.0f : scale;
    info.defaultValue = defaultValue;
    info.step = step;
    info.valueMenu = valueMenu;
    info.contextMenu = contextMenu;
    info.reserved = 0;
    info.name = name;
    info.bipolar = bipolar ? 1 : 0;
}

void CPIBase::BuildDescriptors()
{
    for (int i = 0; i < kPartParams; ++i)
        m_part[i] = ParamInfo{i, 0, 1.0f, 0.0f, 0.0f, 0.1f, 0, 0, 0, "n/a", 0};
    for (int i = 0; i < kSystemParams; ++i)
        m_system[i] = ParamInfo{i, 0, 128.0f, 0.0f, 0.0f, 0.1f, 0, 0, 0, "n/a", 0};
    for (int i = 0; i < kMixParams; ++i)
        m_mix[i] = ParamInfo{i, 0, 128.0f, 0.0f, 0.0f, 0.1f, 0, 0, 0, "n/a", 0};
    for (int i = 0; i < kGlobalParams; ++i)
        m_global[i] = ParamInfo{i, 0, 128.0f, 0.0f, 0.0f, 0.1f, 0, 0, 0, "n/a", 0};

    for (const PartDefinition& d : kPartDefinitions)
        for (int k = d.first; k <= d.last; k += d.stride)
            SetEntry(m_part[k], k, d.name, d.scale, d.defaultValue, 0.1f, d.valueMenu, d.contextMenu,
                     d.bipolar != 0);
    m_part[43].step = 0.1251f;
    for (int i = 0; i < kPoleZeroCount; ++i)
        SetEntry(m_part[kPoleZeroFirst + i], kPoleZeroFirst + i, kPoleZeroNames[static_cast<size_t>(i)].data(),
                 1.0f, 0.5f, 0.1f, 0, 4, false);

    SetEntry(m_mix[0], 0, "Reverb", 128, 0, 0.1f, 0, 0, false);
    SetEntry(m_mix[1], 1, "Chorus", 128, 0, 0.1f, 0, 0, false);
    SetEntry(m_mix[2], 2, "Level", 128, 0.725f, 0.1f, 0, 0, false);
    SetEntry(m_mix[3], 3, "Pan", 128, 0.5f, 0.1f, 0, 0, true);
    DefineMixParam(4, "", false, 128, 0, 0.1f, 271);
    SetEntry(m_mix[9], 9, "Mute", 128, 0, 0.1f, 0, 0, false);
    DefineMixParam(10, "", false, 128, 0, 0.1f, 272);
    SetEntry(m_mix[11], 11, "Solo", 128, 0, 0.1f, 0, 0, false);
    DefineMixParam(14, "", false, 128, 0, 0.1f, 279);
    // The part's program number, stored unscaled.
    SetEntry(m_mix[15], 15, "", 1, 0, 0.0f, 0, 0, false);

    SetEntry(m_global[2], 2, "Master", 128, 0.725f, 0.1f, 0, 0, false);
    SetEntry(m_global[3], 3, "Pan", 128, 0.5f, 0.1f, 0, 0, true);
    SetEntry(m_global[4], 4, "Reverb", 128, 0, 0.1f, 0, 0, false);

    struct SystemDefinition
    {
        int index;
        const char* name;
        int32_t valueMenu;
    };
    static constexpr SystemDefinition kSystem[] = {
        {1, "MIDI input", 10020}, {2, "MIDI output", 10030}, {3, "Audio input", 10000},
        {4, "Audio output", 10010}, {5, "", 10040}, {6, "", 0}, {96, "Latency", 0},
        {97, "ASIO", 0}, {98, "MIDI Out", 0}, {111, "Edit", 0}, {112, "Edit", 0},
        {113, "Edit", 0}, {115, "Anim", 0}, {116, "Value", 0}, {119, "", 0}, {129, "", 0},
        {180, "Edit", 0},
    };
    for (const SystemDefinition& d : kSystem)
        SetEntry(m_system[d.index], d.index, d.name, 128, 0, 0.1f, d.valueMenu, 0, false);
    DefineSystemParam(99, "Smplrate", false, 128, 0, 0.1f, 275);
    DefineSystemParam(100, "", false, 128, 0, 0.1f, 276);
    DefineSystemParam(101, "", false, 128, 0, 0.1f, 277);
    DefineSystemParam(108, "", false, 128, 0, 0.1f, 3);
}

void CPIBase::DefineMixParam(int index, const char* name, bool bipolar, float scale, float defaultValue,
                             float step, int32_t valueMenu)
{
    if (index < 0 || index >= kMixParams)
        return;
    SetEntry(m_mix[index], index, name != nullptr ? name : "", scale, defaultValue, step, valueMenu,
             m_mix[index].contextMenu, bipolar);
}

void CPIBase::DefineSystemParam(int index, const char* name, bool bipolar, float scale, float defaultValue,
                                float step, int32_t valueMenu)
{
    if (index < 0 || index >= kSystemParams)
        return;
    SetEntry(m_system[index], index, name != nullptr ? name : "", scale, defaultValue, step, valueMenu,
             m_system[index].contextMenu, bipolar);
}

void CPIBase::PrepareTables()
{
    auto derive = [this](ParamInfo* infos, int count) {
        for (int i = 0; i < count; ++i)
            if (infos[i].valueMenu > 0)
                infos[i].maximum = static_cast<float>(m_menus.GetMaxValue(infos[i].valueMenu));
    };
    derive(m_part, kPartParams);
    derive(m_system, kSystemParams);
    derive(m_mix, kMixParams);
    derive(m_global, kGlobalParams);
}

const ParamInfo* CPIBase::GetPartInfo(int index) const
{
    return index >= 0 && index < kPartParams ? &m_part[index] : nullptr;
}

const ParamInfo* CPIBase::GetMixInfo(int index) const
{
    const int type = index & 1023;
    return type < kMixParams ? &m_mix[type] : nullptr;
}

const ParamInfo* CPIBase::GetGlobalInfo(int index) const
{
    return index >= 0 && index < kGlobalParams ? &m_global[index] : nullptr;
}

const ParamInfo* CPIBase::GetSystemInfo(int index) const
{
    return index >= 0 && index < kSystemParams ? &m_system[index] : nullptr;
}

const char* CPIBase::GetParameterName(uint32_t type, int32_t index) const
{
    switch (type)
    {
    case kParamTypePart:
    {
        const ParamInfo* info = GetPartInfo(index);
        return info != nullptr ? info->name : "n/a";
    }
    case kParamTypeMix:
    {
        const ParamInfo* info = GetMixInfo(index);
        return info != nullptr ? info->name : "error";
    }
    case kParamTypeGlobal:
    {
        const ParamInfo* info = GetGlobalInfo(index);
        return info != nullptr ? info->name : "n/a";
    }
    case kParamTypeSampleTune:
        return index == 1 ? "Key" : index == 2 ? "Fine" : "undef";
    case kParamTypeSystem:
    {
        const ParamInfo* info = GetSystemInfo(index);
        return info != nullptr ? info->name : "n/a";
    }
    case kParamTypeTempo:
        return "bpm";
    case kParamTypeShuffle:
        return "Shf.";
    case kParamTypeExternalSync:
        return "ext.Sync";
    case kParamTypePage:
        return index >= 5 && index <= 24 ? kPageNames[index - 5] : "n/a";
    case kParamTypeRecorder:
        return index == 0 ? "" : "Stop";
    default:
        return "undef";
    }
}

int32_t CPIBase::GetContextMenuId(uint32_t type, int32_t index) const
{
    const ParamInfo* info = nullptr;
    switch (type)
    {
    case kParamTypePart:
        info = GetPartInfo(index);
        break;
    case kParamTypeMix:
        info = GetMixInfo(index);
        break;
    case kParamTypeGlobal:
        info = GetGlobalInfo(index);
        break;
    case kParamTypeSystem:
        info = GetSystemInfo(index);
        break;
    default:
        break;
    }
    return info != nullptr ? info->contextMenu : 0;
}

int32_t CPIBase::TruncSaturate(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

void CPIBase::RequestRedraw()
{
    if (m_guiHead != nullptr)
        m_guiHead->RequestRedraw();
}
