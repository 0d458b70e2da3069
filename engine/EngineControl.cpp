// The control-rate update of one engine block.
//
// Minimal stand-in for the stages: the order of ControlUpdate is in place, the stages do nothing
// until the control-rate voice update lands.
#include "engine/Engine.h"

#include "engine/TLLFOWaves.h"
#include "engine/TLParameter.h"
#include "engine/TLShapes.h"

void CEngine::ControlUpdate()
{
    Data.BlockCounter = static_cast<int32_t>(static_cast<uint32_t>(Data.BlockCounter) + 1u);
    SmoothParameters();
    UpdateLFOs();
    UpdateVoices();
    UpdateEnvelopes();
    RenderResynthVoices();
    BuildOscillatorList();
    UpdateEffects();
    Data.SmoothingCoefficient() = 0.05f;
    if (static_cast<uint32_t>(Data.BlockCounter) % 100u == 0)
        UpdateMeters();
}

void CEngine::SmoothParameters() {}
void CEngine::UpdateLFOs() {}
void CEngine::UpdateVoices() {}
void CEngine::UpdateEnvelopes() {}
void CEngine::UpdateMeters() {}

float MeterToDisplay(float /*m*/)
{
    return 0.0f;
}

// The process-wide lookup tables are filled by every engine constructor.
void CEngine::FillLookupTables()
{
    TLLFOWaves.Init();
    TLParameter.Init();
    buildShaperTables();
}
