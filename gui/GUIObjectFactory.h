// Editor objects by four-character tag: the table of tags and type ids, creation, the copy of
// one object onto another of the same tag, and the controllers of dialogs by dialog id.
//
// The table knows every tag; the classes themselves register with it (RegisterGUIObjectClass),
// because most of them live in the layers above. A tag of the table whose class has not
// registered creates a plain object of the base class that keeps the tag, so lookups by tag and
// saved layouts stay right. Registration is process-wide and is done on the user-interface
// thread before the first editor is built (the editor classes' own list:
// RegisterEditorObjectClasses in editor/).
#pragma once

#include <cstdint>
#include <memory>

#include "gui/GUIObject.h"
#include "gui/UIBaseDialog.h"

// How CopyGUIObject copies onto a target of a tag.
enum class EGUIObjectCopy : uint8_t
{
    kNone,  // nothing is copied (page background, dialog frame, about box, unknown tags)
    kBase,  // every field of the base
    kClass, // the class's own copy (the base copy while the class has not registered)
};

// One row of the table.
struct GUIObjectRow
{
    char tag[5];
    int32_t typeId; // the layout editor's create menu; 0 = none
    EGUIObjectCopy copy;
};

// The table's rows, in the order of the layout editor's menu.
inline constexpr int32_t kGUIObjectRowCount = 21;
inline constexpr GUIObjectRow kGUIObjectRows[kGUIObjectRowCount] = {
    {"KNOB", 1, EGUIObjectCopy::kClass},  // GUIKnob
    {"SLDR", 3, EGUIObjectCopy::kClass},  // CUISlider
    {"TEXT", 5, EGUIObjectCopy::kBase},   // GUITextField
    {"BTTN", 6, EGUIObjectCopy::kClass},  // GUIButton (the base and its state byte)
    {"SPIN", 7, EGUIObjectCopy::kClass},  // GUISpinField
    {"EDIT", 8, EGUIObjectCopy::kClass},  // GUIEditField
    {"SLCT", 11, EGUIObjectCopy::kClass}, // GUISelection
    {"EDTS", 12, EGUIObjectCopy::kClass}, // GUIEditSelection
    {"MWHL", 14, EGUIObjectCopy::kClass}, // CUIMWheel
    {"DLOG", 18, EGUIObjectCopy::kNone},  // GUIDialog
    {"PBTN", 21, EGUIObjectCopy::kClass}, // CUIPartButton
    {"LMTR", 27, EGUIObjectCopy::kClass}, // GUILMeter
    {"INFO", 28, EGUIObjectCopy::kBase},  // GUIInfo
    {"RSYN", 30, EGUIObjectCopy::kClass}, // CUIResynth
    {"KEYB", 33, EGUIObjectCopy::kClass}, // CUIKeyboard
    {"PICT", 52, EGUIObjectCopy::kBase},  // GUIPicture
    {"SBPM", 54, EGUIObjectCopy::kClass}, // GUISpinBPM
    {"ABOX", 57, EGUIObjectCopy::kNone},  // CUIAboutBox
    {"BRWS", 58, EGUIObjectCopy::kClass}, // GUIBrowser
    {"CATB", 59, EGUIObjectCopy::kClass}, // GUICatButtons
    {"BKGD", 0, EGUIObjectCopy::kNone},   // GUIBackground (not in the create menu)
};

// A new object of a class (constructed with its tag, Init not yet called) and the copy-assignment
// of one object of the class onto another.
using GUIObjectCreator = GUIObject* (*)();
using GUIObjectCopier = void (*)(GUIObject& target, const GUIObject& source);

// Makes the tag of the table create and copy through the class's functions (a null copier
// keeps the base copy). False for a tag outside the table.
bool RegisterGUIObjectClass(const char tag[4], GUIObjectCreator create, GUIObjectCopier copy);

template <class T> GUIObject* NewGUIObject()
{
    return new T();
}

// Copy-assigns when both objects are of the class; otherwise the base copy.
template <class T> void CopyGUIObjectAs(GUIObject& target, const GUIObject& source)
{
    auto* t = dynamic_cast<T*>(&target);
    auto* s = dynamic_cast<const T*>(&source);
    if (t != nullptr && s != nullptr)
        *t = *s;
    else
        target.CopyBase(source);
}

template <class T> bool RegisterGUIObjectClass(const char tag[4])
{
    return RegisterGUIObjectClass(tag, &NewGUIObject<T>, &CopyGUIObjectAs<T>);
}

// The object of the tag, Init called. Tags outside the table give a picture tagged "PICT".
std::unique_ptr<GUIObject> CreateGUIObject(const char tag[4]);
// The tag of a type id; "----" for ids outside the table.
const char* GetGUIObjectTag(int32_t typeId);
// CreateGUIObject of GetGUIObjectTag (an id outside the table gives a picture).
std::unique_ptr<GUIObject> CreateGUIObjectOfType(int32_t typeId);
// Copies the source onto the target as the target's tag says (EGUIObjectCopy).
void CopyGUIObject(GUIObject& target, const GUIObject& source);

// The controller of a dialog: 1 the properties dialog (UIPropertiesDialog, or the class
// registered in its place), 10 the modulation dialog, none for any other id.
std::unique_ptr<UIBaseDialog> CreateDialogController(int32_t dialogId);
using DialogControllerCreator = UIBaseDialog* (*)();
// Puts another class in the properties dialog's place (tests); other ids are refused (false).
// Null brings back UIPropertiesDialog.
bool RegisterDialogController(int32_t dialogId, DialogControllerCreator create);
