// A scripted in-process host for the plug-in object's tests.
#include "support/SpineTestHost.h"

#include <cstring>

namespace {
// The one host the static callback answers for; while it is null the callback answers 0 to every
// opcode.
SpineTestHost* g_current = nullptr;
}

void SpineTestHost::MakeCurrent()
{
    g_current = this;
}

SpineTestHost::~SpineTestHost()
{
    // Clearing only when this host is still current leaves a newer host's MakeCurrent in place
    // when an older host is destroyed.
    if (g_current == this)
        g_current = nullptr;
}

// The effect argument plays no part, so every instance built with this callback talks to the same
// current host.
VstIntPtr SpineTestHost::Callback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 index,
                                  VstIntPtr value, void* ptr, float opt)
{
    SpineTestHost* host = g_current;
    if (host == nullptr)
        return 0;
    switch (opcode) {
    case audioMasterVersion: return host->version;
    case audioMasterGetTime:
        host->timeQueries += 1;
        host->lastTimeFilter = static_cast<VstInt32>(value);
        // The query is counted and its filter flags are kept even when no time is given. The
        // answer is the address of the host's own record, so a test's later changes to `time` show
        // through.
        return host->giveTime ? reinterpret_cast<VstIntPtr>(&host->time) : 0;
    case audioMasterGetVendorString:
        if (ptr != nullptr) {
            // Copies at most 63 characters and writes the terminator at index 63, so the plug-in's
            // buffer must hold 64 bytes; a longer vendor is cut.
            std::strncpy(static_cast<char*>(ptr), host->vendor.c_str(), 63);
            static_cast<char*>(ptr)[63] = 0;
        }
        return 1;
    case audioMasterGetProductString:
        if (ptr != nullptr) {
            std::strncpy(static_cast<char*>(ptr), host->product.c_str(), 63);
            static_cast<char*>(ptr)[63] = 0;
        }
        return 1;
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    // opt carries whatever float the plug-in passed, which for automation is the parameter value.
    case audioMasterEndEdit: host->editCalls.push_back({opcode, index, opt}); return 1;
    case audioMasterUpdateDisplay: host->updateDisplays += 1; return 1;
    default: return 0;
    }
}

void SpineTestHost::Render(AEffect* effect, int n, std::vector<float>& left,
                           std::vector<float>& right, float sentinel)
{
    // A negative n gives empty buffers, yet n is still handed unchanged to processReplacing; the
    // inputs are passed as null.
    const size_t size = n > 0 ? static_cast<size_t>(n) : 0;
    left.assign(size, sentinel);
    right.assign(size, sentinel);
    float* outputs[2] = {left.data(), right.data()};
    effect->processReplacing(effect, nullptr, outputs, n);
}
