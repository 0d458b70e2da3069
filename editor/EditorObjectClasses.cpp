// The list of editor classes by tag. A class that comes into being adds its one line here; a
// tag without a line creates a plain object that keeps the tag.
#include "editor/EditorObjectClasses.h"

#include "editor/UIResynth.h"
#include "gui/GUIObjectFactory.h"

void RegisterEditorObjectClasses()
{
    RegisterGUIObjectClass<CUIResynth>("RSYN");
}
