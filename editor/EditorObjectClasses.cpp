// The list of editor classes by tag. A class that comes into being adds its one line here; a
// tag without a line creates a plain object that keeps the tag.
#include "editor/EditorObjectClasses.h"

#include "editor/ControlClasses.h"
#include "editor/GUIBackground.h"
#include "editor/GUIBrowser.h"
#include "editor/GUICatButtons.h"
#include "editor/GUIDialog.h"
#include "editor/UIAboutBox.h"
#include "editor/UIKeyboard.h"
#include "editor/UIMWheel.h"
#include "editor/UIPartButton.h"
#include "editor/UIResynth.h"
#include "gui/GUIObjectFactory.h"

void RegisterEditorObjectClasses()
{
    RegisterGUIObjectClass<CUIResynth>("RSYN");
    RegisterGUIObjectClass<GUIBrowser>("BRWS");
    RegisterGUIObjectClass<GUICatButtons>("CATB");
    RegisterGUIObjectClass<CUIKeyboard>("KEYB");
    RegisterGUIObjectClass<CUIMWheel>("MWHL");
    RegisterGUIObjectClass<CUIPartButton>("PBTN");
    // The frames copy nothing (the factory's table says so); the about box, which owns a
    // surface, cannot be copied at all.
    RegisterGUIObjectClass("BKGD", &NewGUIObject<GUIBackground>, nullptr);
    RegisterGUIObjectClass("DLOG", &NewGUIObject<GUIDialog>, nullptr);
    RegisterGUIObjectClass("ABOX", &NewGUIObject<CUIAboutBox>, nullptr);
    RegisterControlClasses();
}
