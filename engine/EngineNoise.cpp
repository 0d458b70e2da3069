// The residual noise synthesis.
//
// Minimal stand-in: no plans and no noise until the noise synthesis lands.
#include "engine/Engine.h"

void CEngine::InitAnalysisTables() {}
void CEngine::ReleaseAnalysisTables() {}
void CEngine::SynthesizeResidual(int /*v*/) {}
