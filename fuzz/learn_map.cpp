// Fuzz target: a MIDI-learn map file ("OBMIDI.obm") read into the process-wide map, then every
// learnable controller sent to the plug-in with a value from the input, and a block rendered.
#include <cstdint>

#include "engine/MIDILearnMap.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Plugin& plugin = fuzz::Plugin::Instance();
    CMIDILearnMap& map = CMIDILearnMap::Instance();
    map.RestoreBuiltIn();
    map.FromBytes(data, size);
    for (int c = 0; c < CMIDILearnMap::kControllers; ++c) {
        int group = 0, index = 0;
        if (map.Lookup(c, group, index) && group == 0 &&
            (index < 0 || index >= CMIDILearnMap::kPartParameters))
            fuzz::Fail("the learn map names a part parameter that does not exist");
    }
    plugin.Midi(0x90, 60, 100);
    for (int c = 0; c < 122; ++c)
        plugin.Midi(0xB0, static_cast<uint8_t>(c), size > 0 ? data[c % size] : 0);
    plugin.Render(1);
    plugin.Quiet();
    map.RestoreBuiltIn();
    return 0;
}
