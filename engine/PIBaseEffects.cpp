// The parameter interface: the effect designs that parameter conversion triggers (delay damping,
// distortion tone filters, reverb).
// Minimal stand-ins until the effect designs land: they change nothing.
#include "engine/PIBase.h"

void CPIBase::UpdateDelayDamping(int /*part*/) {}

void CPIBase::UpdateDistortionFilters(int /*part*/) {}

void CPIBase::UpdateReverb() {}
