// A scripted in-process host for driving the plug-in object through its effect record: it answers
// the version, vendor and time queries as a test sets them and counts what it was asked.
#pragma once

#include <string>
#include <vector>

#include "platform/vst/AudioEffectX.h"

struct SpineTestHost
{
    VstIntPtr version = 2400;
    std::string vendor = "Steinberg";
    std::string product = "Spine test host";
    bool giveTime = false;
    VstTimeInfo time{};
    int timeQueries = 0;
    VstInt32 lastTimeFilter = 0;
    int updateDisplays = 0;
    // Automation, begin-edit and end-edit calls in arrival order.
    struct EditCall
    {
        VstInt32 opcode;
        VstInt32 index;
        float value;
    };
    std::vector<EditCall> editCalls;

    // The callback to give the plug-in; it answers for the host that is current (one at a time).
    static VstIntPtr Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt);
    // Makes this host the one the callback answers for.
    void MakeCurrent();
    ~SpineTestHost();

    // Dispatcher shorthand.
    static VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0,
                              VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    // Renders n frames into the two vectors (resized to n), outputs pre-filled with sentinel.
    static void Render(AEffect* effect, int n, std::vector<float>& left, std::vector<float>& right,
                       float sentinel = 12345.0f);
};
