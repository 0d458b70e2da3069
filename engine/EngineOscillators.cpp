// The resynthesis oscillator bank: partial data per voice, the oscillator list and its kernel.
//
// Minimal stand-in: no voice lists oscillators until the oscillator bank lands.
#include "engine/Engine.h"

void CEngine::RenderResynthVoices() {}

void CEngine::BuildOscillatorList()
{
    BeginOscillatorList();
    EndOscillatorList();
}

void RenderOscillatorQuad(OscillatorRecord* const* /*list*/, int /*i*/, KernelBlock& /*block*/,
                          float (* /*accumulator*/)[8])
{
}
