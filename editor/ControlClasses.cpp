// The factory rows of the editor's value controls.
#include "editor/ControlClasses.h"

#include "editor/GUIButton.h"
#include "editor/GUIEditField.h"
#include "editor/GUIEditSelection.h"
#include "editor/GUIInfo.h"
#include "editor/GUIKnob.h"
#include "editor/GUILMeter.h"
#include "editor/GUISelection.h"
#include "editor/GUISpinBPM.h"
#include "editor/GUISpinField.h"
#include "editor/GUITextField.h"
#include "editor/UISlider.h"
#include "gui/GUIObjectFactory.h"

// RegisterEditorObjectClasses calls this after its own rows, so the value-control tags below
// become available once the editor's list has run.
void RegisterControlClasses()
{
    // Each row pairs a four-character layout tag with the class the factory builds for it, unlike
    // the editor's frame rows, which pass a null second hook.
    RegisterGUIObjectClass<GUIKnob>("KNOB");
    RegisterGUIObjectClass<CUISlider>("SLDR");
    RegisterGUIObjectClass<GUITextField>("TEXT");
    RegisterGUIObjectClass<GUIButton>("BTTN");
    RegisterGUIObjectClass<GUISpinField>("SPIN");
    RegisterGUIObjectClass<GUIEditField>("EDIT");
    RegisterGUIObjectClass<GUISelection>("SLCT");
    RegisterGUIObjectClass<GUIEditSelection>("EDTS");
    RegisterGUIObjectClass<GUILMeter>("LMTR");
    RegisterGUIObjectClass<GUIInfo>("INFO");
    RegisterGUIObjectClass<GUISpinBPM>("SBPM");
}
