// The controller of a dialog: what the dialog's fields read and write while it is open.
#pragma once

#include <cstdint>

class CIParameter;
class GUIObject;

// User-interface thread only. The view manager owns the controller of the open dialog and
// deletes it when the dialog closes. The base does nothing and answers false.
class UIBaseDialog
{
public:
    UIBaseDialog() = default;
    virtual ~UIBaseDialog() = default;
    UIBaseDialog(const UIBaseDialog&) = delete;
    UIBaseDialog& operator=(const UIBaseDialog&) = delete;

    // The dialog opens: the controller reads what it edits from its owner.
    virtual void Open() { }
    // A field of the dialog (a group-4 descriptor) hands over data: a float or an int (size
    // 4), an on/off byte (size 1) or a text (size = its length).
    virtual bool SetValue(const CIParameter& /*field*/, const void* /*data*/, int32_t /*size*/)
    {
        return false;
    }
    // A field asks for its value: a float, an int or a text written into out.
    virtual bool GetValue(const CIParameter& /*field*/, void* /*out*/) { return false; }

    // The object the dialog was opened for (the view manager's context object); not owned.
    GUIObject* owner = nullptr;
};

// The modulation dialog (id 10): its fields are plain controls; the controller has nothing to do.
class UIModulationDialog : public UIBaseDialog
{ };
