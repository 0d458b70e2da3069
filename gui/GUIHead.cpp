// The view manager's construction by the editor host.
#include "gui/GUIHead.h"

#include "common/sys/GlobalData.h"

GUIHead::GUIHead(CUnifiedDC* surface, CVSTEditor* editor) : m_surface(surface), m_editor(editor)
{
    // Every opening of the editor starts with the MIDI-controller badges off.
    GlobalData().SetShowMidiController(false);
}
