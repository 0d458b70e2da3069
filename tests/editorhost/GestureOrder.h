// The order a host must see the editing calls in: each automate call inside a begin and end edit
// of its parameter, each end edit after its own begin edit, no gesture left open.
#pragma once

#include <string>
#include <vector>

#include "platform/vst/AudioEffectX.h"

// Empty when the editing calls among `calls` (any record with an opcode and an index) keep that
// order for parameters 0..parameters-1; otherwise what broke it. Other calls are skipped.
template <typename Call> std::string GestureFault(const std::vector<Call>& calls, int parameters)
{
    std::vector<int> open(static_cast<size_t>(parameters), 0);
    for (size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        if (c.opcode != audioMasterBeginEdit && c.opcode != audioMasterEndEdit &&
            c.opcode != audioMasterAutomate)
            continue;
        if (c.index < 0 || c.index >= parameters)
            return "call " + std::to_string(i) + " names index " + std::to_string(c.index);
        int& depth = open[static_cast<size_t>(c.index)];
        if (c.opcode == audioMasterBeginEdit && depth++ != 0)
            return "second begin edit of " + std::to_string(c.index);
        if (c.opcode == audioMasterEndEdit && depth-- != 1)
            return "end edit of " + std::to_string(c.index) + " without a begin edit";
        if (c.opcode == audioMasterAutomate && depth != 1)
            return "automate of " + std::to_string(c.index) + " outside a gesture";
    }
    for (size_t i = 0; i < open.size(); ++i)
        if (open[i] != 0)
            return "gesture of " + std::to_string(i) + " left open";
    return {};
}
