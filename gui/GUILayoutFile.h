// The view manager's layout file "TESSARAN.gui" in the data folder, and the built-in layout used
// without one.
//
// User-interface thread only. Owned by the view manager, which forwards its layout calls here.
#pragma once

#include <cstdint>
#include <string>

#include "gui/GUIHeadPart.h"
#include "gui/GUIRect.h"

class GUIObject;

class GUILayoutFile : public GUIHeadPart
{
public:
    using GUIHeadPart::GUIHeadPart;

    // Reads the pictures into the user slots and appends the objects: nothing for a missing or
    // foreign file; the objects stop at a refused picture, at the end of the file or after
    // GUIResource::kMaxObjects. Objects bound to inactive descriptors are left out outside
    // layout-edit mode; the page background becomes 960 x 650. The list ends sorted by layer.
    // A file that is missing or does not read leaves a message naming the file and its folder,
    // logged once per message; the view draws it while it holds no objects.
    void LoadLayout();
    void LoadLayoutFrom(const std::string& path);
    // Empty after a layout was read.
    const std::string& GetLayoutProblem() const { return mLayoutProblem; }
    // The message of a layout that did not read, white on black over the whole window.
    void DrawLayoutProblem();
    // Only in layout-edit mode: marks the pictures the objects use and writes the file through
    // a temporary file renamed over it. False when nothing was written; a file that could not be
    // written is said through the message sink (the editor's message box), and the layout file
    // there before stays as it was.
    bool SaveLayout();
    // The same to any path, in any mode, saying nothing: false when the file was not written,
    // *failure (when given) then says why.
    bool SaveLayoutTo(const std::string& path, std::string* failure = nullptr);
    // Saves as SaveLayout does, but only when the layout was changed since it was loaded or last
    // saved this way (objects created, pasted, deleted, moved or given properties): entering
    // layout-edit mode and leaving it, or closing the editor, leaves the file as it was.
    bool SaveLayoutIfChanged();
    // Layout editing changed the objects.
    void MarkLayoutChanged() { mChanged = 1; }
    bool IsLayoutChanged() const { return mChanged != 0; }
    // Sets the used flag of every user slot 1..511 any object's image ids name.
    void MarkUsedBitmaps();

    // An object of the tag with the renderer, the view manager, the layer, dialog id, position
    // and size, bound to the parameter table's entry (group, index, sub-index) when the index is
    // 0 or more (the defaults when the table has none), appended. Answers it.
    GUIObject* AddObject(const char tag[4], int32_t group, int32_t index, int32_t subIndex,
                         int32_t layer, int32_t dialogId, GUIPoint position, int32_t width,
                         int32_t height);
    // The properties dialog (dialog 1): its frame at (0, 0), 400 x 200, in layer 10, and in
    // layer 11 its fields: the number fields of x, y, width, height, the binding, page mask,
    // layer and dialog id, the sixteen picture names and the OK and Cancel buttons.
    void BuildPropertiesDialog();
    // The layout without a layout file: the page background, one knob bound to part parameter 1
    // in layer 2 at (100, 100), 20 x 20, and the properties dialog.
    void BuildDefaultLayout();

private:
    void NoteLayoutProblem(const std::string& path);

    std::string mLayoutProblem;
    uint8_t mChanged = 0;
};
