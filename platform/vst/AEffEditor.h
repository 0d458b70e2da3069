// Base of a plug-in's editor as the host sees it: the host reaches it through the effect's
// dispatcher (rectangle, open, close, idle, keys, knob mode). All calls come on the host's
// user-interface thread.
#pragma once

#include "platform/vst/VstInterface.h"

class AudioEffect;

class AEffEditor
{
public:
    // The editor does not register itself: a derived editor calls effect->setEditor(this).
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) { }
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual AudioEffect* getEffect() { return effect; }
    // Points *rect at the editor's size; false when it has none.
    virtual bool getRect(ERect** rect)
    {
        if (rect) {
            *rect = nullptr;
        }
        return false;
    }
    // ptr is the host's parent window (an X11 window id on Linux).
    virtual bool open(void* ptr)
    {
        systemWindow = ptr;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() { }
    virtual bool onKeyDown(VstKeyCode& /*keyCode*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*keyCode*/) { return false; }
    virtual bool onWheel(float /*distance*/) { return false; }
    virtual bool setKnobMode(VstInt32 /*val*/) { return false; }

protected:
    // The editor base's state keeps the names derived editors know it by.
    // NOLINTBEGIN(readability-identifier-naming)
    AudioEffect* effect = nullptr;
    void* systemWindow = nullptr;
    // NOLINTEND(readability-identifier-naming)
};
