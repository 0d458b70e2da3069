// The part's insert effects and the shared reverb.
//
// Minimal stand-in: the effect pair passes unchanged and the reverb adds nothing until the
// effects land.
#include "engine/Engine.h"

void CEngine::UpdateEffects() {}
void CEngine::ProcessDistortion() {}
void CEngine::ProcessDelay(int /*part*/) {}
void CEngine::ProcessModEffect(int /*part*/) {}
void CEngine::ProcessReverb() {}
void CEngine::ClearEffects() {}
