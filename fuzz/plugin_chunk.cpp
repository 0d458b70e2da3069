// Fuzz target: the whole plug-in fed a chunk through the host ABI. The first byte chooses a
// program chunk (odd) or a bank chunk (even); the rest is the chunk. The plug-in then plays a
// chord for one block and answers the calls a host makes after restoring state: the chunk
// back, program names and parameter displays.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Plugin& plugin = fuzz::Plugin::Instance();
    if (size < 1)
        return 0;
    const bool preset = (data[0] & 1) != 0;
    // The chunk ends where the input does, so a read past it is caught.
    plugin.Dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(size - 1),
                    size > 1 ? const_cast<uint8_t*>(data + 1) : nullptr);
    plugin.Midi(0x90, 48, 100);
    plugin.Midi(0x90, 55, 90);
    plugin.Midi(0x90, 64, 80);
    plugin.Render(1);
    plugin.Quiet();
    void* out = nullptr;
    if (plugin.Dispatch(effGetChunk, preset ? 1 : 0, 0, &out) <= 0 || out == nullptr)
        fuzz::Fail("the plug-in gives no chunk back");
    char text[256];
    for (int p = 0; p < plugin.Effect()->numPrograms; p += 17) {
        std::memset(text, 0, sizeof text);
        plugin.Dispatch(effGetProgramNameIndexed, p, 0, text);
        if (std::memchr(text, 0, 64) == nullptr)
            fuzz::Fail("a program name runs past what a host reserves");
    }
    for (int i = 0; i < plugin.Effect()->numParams; i += 7) {
        std::memset(text, 0, sizeof text);
        plugin.Dispatch(effGetParamDisplay, i, 0, text);
        if (std::memchr(text, 0, 64) == nullptr)
            fuzz::Fail("a parameter display runs past what a host reserves");
    }
    return 0;
}
