// Fuzz target: a tuning file (Scala scale or cents table) read into the MIDI handler's tuning
// table; every key's pitch must be finite, and two tuned notes are played for two blocks.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/MIDI.h"
#include "engine/Tuning.h"
#include "fuzz/FuzzSupport.h"
#include "plugin/VSTSynth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Plugin& plugin = fuzz::Plugin::Instance();
    CTuning& tuning = plugin.Synth().GetMIDI()->GetTuning();
    tuning.Reset();
    std::FILE* file = fuzz::OpenMemory(data, size);
    const bool loaded = tuning.Read(file);
    std::fclose(file);
    for (int key = 0; key < CTuning::kKeys; ++key)
        if (!std::isfinite(tuning.GetPitch(key)))
            fuzz::Fail("a tuned key's pitch is not finite");
    if (loaded) {
        plugin.Midi(0x90, 0, 100);
        plugin.Midi(0x90, 127, 100);
        plugin.Midi(0x90, static_cast<uint8_t>(size & 0x7F), 90);
        plugin.Render(2);
        plugin.Quiet();
    }
    tuning.Reset();
    return 0;
}
