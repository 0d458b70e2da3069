// What the editor's window and view manager ask of the editor host: the values, texts and
// commands of the synthesizer by (value type, index), the host's automation gesture, MIDI
// learn, the browser models, the parameter interface and the painting of the window. The
// plug-in's editor host implements it, so nothing below the plug-in includes the plug-in.
//
// User-interface thread only.
#pragma once

#include <cstdint>

class CBrowser;
class CIParameter;
class CPIBase;

class CEditorHost
{
public:
    // ---- Values by (value type, index) ----
    // The value; 0 for types the host does not serve.
    virtual float getValue(uint32_t type, int32_t index) = 0;
    // Writes the value's display text into `text` (at least 64 bytes); types without a
    // text leave it as it was.
    virtual void getValueText(uint32_t type, int32_t index, char* text) = 0;
    virtual void setValue(uint32_t type, int32_t index, float value) = 0;
    virtual void setValueText(uint32_t type, int32_t index, const char* text) = 0;

    // ---- The host's automation gesture around a part parameter ----
    virtual bool beginEdit(int32_t index) = 0;
    virtual bool endEdit(int32_t index) = 0;

    // ---- MIDI learn and the modulation wheel ----
    virtual void learnController(int group, int index) = 0;
    virtual void forgetController(int group, int index) = 0;
    // The controller number 0..127 mapped to the parameter, -1 when none.
    virtual int findController(int group, int index) = 0;
    // Maps the controller to the parameter (-1 removes the parameter's mapping).
    virtual bool assignController(int group, int index, int controller) = 0;
    virtual void setModWheel(int value) = 0;
    // ---- Commands ----
    // Carries out an item of the file menu (280) and the other synthesizer menus the host owns;
    // false for a menu or item it does not handle.
    virtual bool onFileMenu(int32_t menu, int32_t value) = 0;

    // ---- Models, tables and the window ----
    // The list model a browser control bound to the descriptor shows; null when none.
    virtual CBrowser* getBrowser(const CIParameter& parameter) = 0;
    // The instance's parameter interface (menu table, context menus); null when none.
    virtual CPIBase* GetParameterInterface() = 0;
    // Shows the whole drawing surface in the window.
    virtual void paint() = 0;
    // A full redraw at the next idle tick.
    virtual void refresh() = 0;

protected:
    ~CEditorHost() = default;
};
