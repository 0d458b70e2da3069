// The parameter interface's resynthesis controls: the part's data set kept in step with the
// program's source name and tuning (parameters 52 and 53).
#include "engine/PIBase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/Engine.h"
#include "engine/Resynator.h"
#include "plugin/SpectrumFile.h"
#include "plugin/VSTProgram.h"

namespace
{
// Stored tuning parameters of the program.
constexpr int kSampleKeyParam = 52;
constexpr int kFineTuneParam = 53;

// trunc(stored) - offset as an int, saturating (stored values come from chunks and may be any
// float).
int StoredMinus(float stored, int offset)
{
    const int64_t v = static_cast<int64_t>(CPIBase::TruncSaturate(static_cast<double>(stored))) - offset;
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The program a part plays: the bank's current program, program 0 before any selection (as
// CVSTProgram::GetParams answers).
int PartProgramOf(const CVSTProgram& bank)
{
    const int p = bank.GetCurrentProgram();
    return (p >= 0 && p < CVSTProgram::kPrograms) ? p : 0;
}
}  // namespace

CResynator* CPIBase::GetResynator(int part, int flag) const
{
    // The engine holds four data sets (data set k belongs to part k; the transformations fill
    // 1..3), though only part 0 plays.
    constexpr int kDataSets = static_cast<int>(std::extent_v<decltype(CEngine::DataSets)>);
    if (m_engine == nullptr || flag != 0 || part < 0 || part >= kDataSets)
        return nullptr;
    return &m_engine->DataSets[part];
}

void CPIBase::ReloadSample(int part)
{
    if (m_engine == nullptr || m_bank == nullptr || part < 0 || part >= kEngineParts)
        return;
    CResynator& dataSet = m_engine->DataSets[part];
    float* values = m_bank->GetParams(part);

    // Program changes already hold the part's busy flag (and mute the plug-in); any other caller
    // gets it here, so the renderer never reads a data set while it is replaced.
    const bool ownBusy = m_engine->PartBusy[part].load() == 0;
    if (ownBusy)
        m_engine->BeginDataSetChange(part);

    char source[CVSTProgram::kSourceField] = {};
    m_bank->CopySourceName(PartProgramOf(*m_bank), 0, source);
    if (std::strcmp(dataSet.GetName(), source) != 0)
    {
        dataSet.SetName(source);
        ReadSpectrumFile(dataSet, source);
    }
    // The view redraws the data set.
    dataSet.SetChanged();

    if (values[kSampleKeyParam] > 0.0f)
    {
        dataSet.SetRootKey(StoredMinus(values[kSampleKeyParam], 60));
        dataSet.SetFineTune(StoredMinus(values[kFineTuneParam], 50));
    }
    else
    {
        // A program without tuning takes the data set's own.
        values[kSampleKeyParam] = static_cast<float>(dataSet.GetRootKey() + 60);
        values[kFineTuneParam] = static_cast<float>(dataSet.GetFineTune() + 50);
    }

    if (dataSet.HasData())
        dataSet.UpdatePartialBases();
    else
        dataSet.Clear();
    dataSet.ApplyStretch(m_engine->Data.ValueRow[part][51].f);

    if (ownBusy)
        m_engine->EndDataSetChange(part);
}
