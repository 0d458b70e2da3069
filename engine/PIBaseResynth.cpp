// The parameter interface's resynthesis controls: the part's data set kept in step with the
// program's source name and tuning (parameters 52 and 53).
#include "engine/PIBase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "engine/Engine.h"
#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "engine/ReverbPreset.h"
#include "engine/EditorView.h"
#include "engine/SpectrumFile.h"
#include "engine/ProgramValues.h"

namespace {
// trunc(stored) - offset as an int, saturating (stored values come from chunks and may be any
// float).
int StoredMinus(float stored, int offset)
{
    const int64_t v =
        static_cast<int64_t>(CPIBase::TruncSaturate(static_cast<double>(stored))) - offset;
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The program a part plays: the bank's current program, program 0 before any selection (as
// CVSTProgram::GetParams answers).
int PartProgramOf(const CProgramValues& bank)
{
    const int p = bank.GetCurrentProgram();
    return (p >= 0 && p < CProgramValues::kPrograms) ? p : 0;
}
} // namespace

CResynator* CPIBase::GetResynator(int part, int flag) const
{
    // The engine holds four data sets (data set k belongs to part k; the transformations fill
    // 1..3), though only part 0 plays.
    constexpr int kDataSets = static_cast<int>(std::extent_v<decltype(CEngine::DataSets)>);
    if (mEngine == nullptr || flag != 0 || part < 0 || part >= kDataSets)
        return nullptr;
    return &mEngine->DataSets[part];
}

void CPIBase::ReloadSample(int part)
{
    if (mEngine == nullptr || mBank == nullptr || part < 0 || part >= kEngineParts)
        return;
    CResynator& dataSet = mEngine->DataSets[part];
    float* values = mBank->GetParams(part);

    // Program changes already hold the part's busy flag (and mute the plug-in); any other caller
    // gets it here, so the renderer never reads a data set while it is replaced.
    const bool ownBusy = mEngine->PartBusy[part].load() == 0;
    // A block still reading the data set after the bounded wait: nothing is replaced.
    if (ownBusy && !mEngine->BeginDataSetChange(part)) {
        mEngine->EndDataSetChange(part);
        return;
    }

    char source[CProgramValues::kSourceField] = {};
    mBank->CopySourceName(PartProgramOf(*mBank), 0, source);
    // A data set without data under the same name is read again: its file was missing or
    // unreadable when the name was last applied and may be there now (re-reading loses nothing).
    if (std::strcmp(dataSet.GetName(), source) != 0 || !dataSet.HasData()) {
        dataSet.SetName(source);
        ReadSpectrumFile(dataSet, source);
    }
    // The view redraws the data set.
    dataSet.SetChanged();

    if (values[kParamSampleKey] > 0.0f) {
        dataSet.SetRootKey(StoredMinus(values[kParamSampleKey], 60));
        dataSet.SetFineTune(StoredMinus(values[kParamSampleFine], 50));
    } else if (dataSet.HasData()) {
        // A program without tuning takes the data set's own. A data set left empty (its file
        // missing or refused) has none to give: the program stays without tuning, so that the
        // file's own tuning is taken once it can be read.
        values[kParamSampleKey] = static_cast<float>(dataSet.GetRootKey() + 60);
        values[kParamSampleFine] = static_cast<float>(dataSet.GetFineTune() + 50);
    }

    if (dataSet.HasData())
        dataSet.UpdatePartialBases();
    else
        dataSet.Clear();
    dataSet.ApplyStretch(mEngine->Data.ValueRow[part][kParamSpread].f);

    if (ownBusy)
        mEngine->EndDataSetChange(part);
}

void CPIBase::OpenSpectrum(int part, int slot)
{
    if (mEngine == nullptr || mBank == nullptr || part < 0 || part >= kEngineParts)
        return;
    CResynator& dataSet = mEngine->DataSets[part];
    if (!mEngine->BeginDataSetChange(part)) {
        mEngine->EndDataSetChange(part);
        return;
    }
    if (OpenSpectrumFile(dataSet)) {
        mBank->SetSourceName(slot, dataSet.GetName());
        float* values = mBank->GetParams(part);
        values[kParamSampleKey] = static_cast<float>(dataSet.GetRootKey() + 60);
        values[kParamSampleFine] = static_cast<float>(dataSet.GetFineTune() + 50);
        dataSet.UpdatePartialBases();
    }
    mEngine->EndDataSetChange(part);
}

int CPIBase::EditorPart() const
{
    return mGuiHead != nullptr ? mGuiHead->GetCurrentPart()
                               : (mBank != nullptr ? mBank->GetCurrentPart() : 0);
}

float CPIBase::GetSampleTuneValue(int which) const
{
    const int part = EditorPart();
    if (mBank == nullptr || part < 0 || part >= kEngineParts)
        return 0.5f;
    const float* values = mBank->GetParams(part);
    if (which == 1)
        return values[kParamSampleKey] / 120.0f;
    if (which == 2)
        return values[kParamSampleFine] / 100.0f;
    return 0.5f;
}

int CPIBase::SampleTuneIndex(int which)
{
    return which == 1 ? kParamSampleKey : which == 2 ? kParamSampleFine : -1;
}

bool CPIBase::SampleTuneStoredValue(int which, float x, float& stored)
{
    if (which == 1) {
        const int32_t k = TruncSaturate(static_cast<double>(x * 120.0f + 0.499f));
        if (k <= 0)
            return false;
        stored = static_cast<float>(k);
        return true;
    }
    if (which == 2) {
        const int32_t c = TruncSaturate(static_cast<double>(x * 100.0f + 0.499f));
        stored = static_cast<float>(c);
        return true;
    }
    return false;
}

void CPIBase::SetSampleTune(int which, float x)
{
    const int part = EditorPart();
    float stored = 0.0f;
    if (mEngine == nullptr || mBank == nullptr || part < 0 || part >= kEngineParts ||
        !SampleTuneStoredValue(which, x, stored))
        return;
    // The conversion gives the data set its tuning.
    const int index = SampleTuneIndex(which);
    SetPartParameter(mBank->GetParams(part), stored / mPart[index].scale, part, index, false);
}

void CPIBase::ApplySampleTuning(const float* values, int part, int k)
{
    if (mEngine == nullptr || part < 0 || part >= kEngineParts)
        return;
    // While the part's data set is replaced, the one replacing it settles the tuning from the
    // program (a reload) or the program's from the new data set (a load or an import).
    if (mEngine->PartBusy[part].load(std::memory_order_acquire) != 0)
        return;
    CResynator& dataSet = mEngine->DataSets[part];
    if (k == kParamSampleKey) {
        // A key of 0 or below is a program without tuning yet: it takes the data set's own at
        // its next reload.
        if (values[kParamSampleKey] > 0.0f)
            dataSet.SetRootKey(StoredMinus(values[kParamSampleKey], 60));
    } else if (k == kParamSampleFine) {
        dataSet.SetFineTune(StoredMinus(values[kParamSampleFine], 50));
    }
}

bool CPIBase::GetVoiceFrame(int part, int voice, int flag, int32_t& frame) const
{
    frame = -1;
    if (mEngine == nullptr)
        return false;
    // The voice count and the voices' parts and frames as they were last published (the audio
    // thread publishes them at every control block).
    const int voices =
        std::clamp<int>(mEngine->ShownVoiceCount.load(std::memory_order_relaxed), 0, kEngineVoices);
    if (voice < 0 || voice >= voices)
        return false;
    if (mEngine->ShownVoicePart[voice].load(std::memory_order_relaxed) == part && flag == 0)
        frame = mEngine->ShownVoiceFrame[voice].load(std::memory_order_relaxed);
    return true;
}

CPIBase::FilterView CPIBase::GetFilterViewData() const
{
    FilterView view{};
    if (mEngine == nullptr)
        return view;
    // Written by the audio thread at every block; the view only draws it, so a block's worth of
    // lag or a mix of two blocks is harmless.
    const FilterDisplayData& display = mEngine->FilterDisplay;
    for (int j = 0; j < 8; ++j) {
        view.ZeroFreq[j] = display.ZeroFreq[j].load(std::memory_order_relaxed);
        view.ZeroRadius[j] = display.ZeroRadius[j].load(std::memory_order_relaxed);
        view.PoleFreq[j] = display.PoleFreq[j].load(std::memory_order_relaxed);
        view.PoleRadius[j] = display.PoleRadius[j].load(std::memory_order_relaxed);
    }
    view.CutoffScale = display.CutoffScale.load(std::memory_order_relaxed);
    view.Valid = mEngine->FilterShown.load(std::memory_order_relaxed) != 0;
    return view;
}

void CPIBase::CheckFilterView(uint32_t type, int32_t index, float x)
{
    constexpr float kPoleZeroFilter = 8.0f / 128.0f; // value 8 of the filter-type menu
    if (type != kParamTypePart || index != kParamFilterType || mGuiHead == nullptr)
        return;
    if (x == kPoleZeroFilter) {
        mGuiHead->ShowPoleZeroEditor();
    }
    RequestRedraw();
}

void CPIBase::ApplyReverbPreset(int p)
{
    if (mBank == nullptr || p < 0 || p >= kReverbPresetCount)
        return;
    // Predelay, time, size, structure, fusion, damping; the first value sets both predelay and
    // time.
    constexpr int kParams[6] = {kParamReverbPredelay,  kParamReverbTime,   kParamReverbSize,
                                kParamReverbStructure, kParamReverbFusion, kParamReverbDamping};
    constexpr int kValueOf[6] = {0, 0, 1, 2, 3, 4};
    float* values = mBank->GetParams(0);
    for (int i = 0; i < 6; ++i) {
        const float x = static_cast<float>(ReverbPresets[p].Values[kValueOf[i]]) / 127.0f;
        SetPartParameter(values, x, 0, kParams[i], false);
    }
    RequestRedraw();
}
