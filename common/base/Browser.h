// The list-model interface of the editor's browser control: the control walks the model item by
// item, draws each item's name, tells the model which row the user selected and asks it to load
// that item. The preset browser and the analysis-file browser implement it.
//
// How the list control uses a model: Scan once when it attaches; to draw, ItemCount, then First
// and Next until AtEnd, taking Depth, IsFile, GetName(0) for each row and GetIndex for the
// highlight. A click or a key move calls SetIndex(row) and SelectItem, and after a click Collapse
// when ChildCount is above 0, else Expand; then TakeChanged, and when that is true a non-zero
// GetTargetPage switches the editor page.
//
// Depth, IsFile, GetName and ChildCount answer for the current item (the model's own iterator)
// and need it not to be past the end; Collapse and Expand do nothing there. The slot order of the
// virtual operations is fixed: the editor's control and both models are built against it.
// User-interface thread only.
#pragma once

#include <cstdint>

class CBrowser
{
public:
    CBrowser() = default;
    CBrowser(const CBrowser&) = delete;
    CBrowser& operator=(const CBrowser&) = delete;

    virtual ~CBrowser() = default;                                     // slot 0
    virtual void Scan() { }                                            // 1
    virtual void First() { }                                           // 2
    virtual void Next() { }                                            // 3
    virtual bool SelectItem() { return false; }                        // 4
    virtual bool AtEnd() { return true; }                              // 5
    virtual void SetIndex(int /*row*/) { }                             // 6
    virtual void Collapse() { }                                        // 7
    virtual int Expand() { return 0; }                                 // 8
    virtual int GetIndex() { return 0; }                               // 9
    virtual int Depth() { return 0; }                                  // 10
    virtual bool IsFile() { return false; }                            // 11
    virtual int ItemCount() { return 0; }                              // 12
    virtual int ChildCount() { return 0; }                             // 13
    virtual bool ReservedFalse() { return false; }                     // 14
    virtual int ReservedOne() { return 1; }                            // 15
    virtual int GetColumnWidth(int /*column*/) { return 0; }           // 16
    virtual const char* GetName(int /*column*/) { return ""; }         // 17
    virtual void SetItemText(int /*column*/, const char* /*text*/) { } // 18
    virtual bool IsEditable() { return false; }                        // 19
    virtual intptr_t GetDragData() { return 0; }                       // 20
    // Returns whether a selection was handled since the last call, and clears it.
    virtual bool TakeChanged() // 21
    {
        const bool was = changed != 0;
        changed = 0;
        return was;
    }
    virtual int GetTargetPage() { return 0; }                     // 22
    virtual bool OnMenuCommand(int /*command*/) { return false; } // 23
    virtual int GetContextMenu(int /*row*/) { return 0; }         // 24

protected:
    // The field the models share keeps its documented name.
    // NOLINTBEGIN(readability-identifier-naming)
    uint8_t changed = 0;
    // NOLINTEND(readability-identifier-naming)
};
