// The controller of the layout editor's properties dialog (dialog 1): an object's place, size,
// binding, pages, layer, dialog, text style and pictures, edited as numbers and applied on OK.
#pragma once

#include <cstdint>

#include "gui/GUIObject.h"
#include "gui/UIBaseDialog.h"

// User-interface thread only. The view manager creates it when dialog 1 opens (its owner is the
// object the dialog edits, possibly none) and deletes it when the dialog closes. The fields are
// kind-1, group-4 descriptors: index 0 sub-index 1 OK, 2 Cancel; index 1 sub-indices 1..4 x, y,
// width, height, 7..9 the binding's group, index and sub-index, 10 the page mask, 11 the layer,
// 12 the dialog id, 20..23 font, red, green, blue, 100..115 the pictures of image slots 0..15.
// Nothing reaches the owner before OK.
class UIPropertiesDialog : public UIBaseDialog
{
public:
    static constexpr int32_t kFirstImageField = 100;

    // Copies the owner's fields; with no owner every field is 0.
    void Open() override;
    // OK applies (true); a number field takes the data's integer (4 bytes; 1 byte for an on/off
    // byte) when the layout record can keep it (x, y 0..65000; width, height and page mask
    // 1..65535; binding keys, layer and dialog id 0..65535; the extras 16-bit signed) and
    // refuses it otherwise (false, the field unchanged); sub-index 6 is accepted as it is; an
    // image field chooses a picture (ChooseImage). False for anything else.
    bool SetValue(const CIParameter& field, const void* data, int32_t size) override;
    // A number field's integer (an int32 into out); an image field's picture name into out
    // (at most CGLBitmapCache::kNameSize bytes, "<empty>" when the slot holds none); sub-index 6
    // answers true without a value. False for anything else.
    bool GetValue(const CIParameter& field, void* out) override;
    // The bitmap dialog's file goes into a user picture slot, which becomes image slot i; the
    // picture's size becomes the dialog's width and height. False when the dialog is cancelled,
    // the file is not a picture (the slot keeps its picture) or i is not 0..15.
    bool ChooseImage(int32_t slot);
    // Writes every field into the owner: position, size, the parameter table's descriptor of
    // the binding (the default descriptor when the table has none), page mask, layer, dialog id,
    // the extras as 16-bit values and the image ids; then the owner's Setup, and the view
    // manager's list is sorted again for the layer. Nothing without an owner.
    void Apply();

private:
    // The number field of a sub-index; null for other sub-indices.
    int32_t* NumberField(int32_t subIndex);

    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mImageIds[GUIObject::kImageCount] = {};
    int32_t mGroup = 0;
    int32_t mIndex = 0;
    int32_t mSubIndex = 0;
    int32_t mPageMask = 0;
    int32_t mLayer = 0;
    int32_t mDialogId = 0;
    int32_t mExtras[4] = {};
};
