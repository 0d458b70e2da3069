// The properties dialog's controller: reads an object's fields, takes edits, applies them on OK.
#include "gui/UIPropertiesDialog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/sys/DlgFile.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/GUIResource.h"
#include "tables/ParameterTable.h"

namespace {

// Sub-indices of the fields.
constexpr int32_t kButtonGroupIndex = 0;
constexpr int32_t kOk = 1;
constexpr int32_t kFieldGroupIndex = 1;
constexpr int32_t kX = 1;
constexpr int32_t kY = 2;
constexpr int32_t kWidth = 3;
constexpr int32_t kHeight = 4;
constexpr int32_t kNoValueField = 6;
constexpr int32_t kGroup = 7;
constexpr int32_t kIndex = 8;
constexpr int32_t kSubIndex = 9;
constexpr int32_t kPageMask = 10;
constexpr int32_t kLayer = 11;
constexpr int32_t kDialogId = 12;
constexpr int32_t kFirstExtra = 20;
constexpr int32_t kLastExtra = 23;
constexpr int32_t kLastImageField =
    UIPropertiesDialog::kFirstImageField + GUIObject::kImageCount - 1;

// What the layout record keeps of a field: every value is one 16-bit word. A position above
// 65000 reads back 65000 less; a size, page mask or binding key has no sign; the extras are
// signed. A size of 0 or a page mask without a page would leave an object that can never be
// seen or picked again, so those are refused too.
struct FieldRange
{
    int32_t lowest;
    int32_t highest;
};

FieldRange RangeOf(int32_t subIndex)
{
    switch (subIndex) {
    case kX:
    case kY: return {0, GUILayoutRecord::kPositionOffset};
    case kWidth:
    case kHeight:
    case kPageMask: return {1, 0xFFFF};
    case kGroup:
    case kIndex:
    case kSubIndex:
    case kLayer:
    case kDialogId: return {0, 0xFFFF};
    default: return {INT16_MIN, INT16_MAX}; // the extras
    }
}

bool IsImageField(int32_t subIndex)
{
    return subIndex >= UIPropertiesDialog::kFirstImageField && subIndex <= kLastImageField;
}

} // namespace

int32_t* UIPropertiesDialog::NumberField(int32_t subIndex)
{
    switch (subIndex) {
    case kX: return &mX;
    case kY: return &mY;
    case kWidth: return &mWidth;
    case kHeight: return &mHeight;
    case kGroup: return &mGroup;
    case kIndex: return &mIndex;
    case kSubIndex: return &mSubIndex;
    case kPageMask: return &mPageMask;
    case kLayer: return &mLayer;
    case kDialogId: return &mDialogId;
    default: break;
    }
    if (subIndex >= kFirstExtra && subIndex <= kLastExtra)
        return &mExtras[subIndex - kFirstExtra];
    return nullptr;
}

void UIPropertiesDialog::Open()
{
    if (owner == nullptr)
        return;
    mX = owner->x;
    mY = owner->y;
    mWidth = owner->width;
    mHeight = owner->height;
    owner->GetBinding(mGroup, mIndex, mSubIndex);
    mPageMask = static_cast<int32_t>(owner->pageMask);
    mLayer = owner->layer;
    mDialogId = owner->dialogId;
    for (int32_t i = 0; i < 4; ++i)
        mExtras[i] = owner->extras[i];
    std::copy(std::begin(owner->imageIds), std::end(owner->imageIds), std::begin(mImageIds));
}

bool UIPropertiesDialog::SetValue(const CIParameter& field, const void* data, int32_t size)
{
    if (field.index == kButtonGroupIndex) {
        if (field.subIndex != kOk)
            return false;
        Apply();
        return true;
    }
    if (field.index != kFieldGroupIndex)
        return false;
    if (field.subIndex == kNoValueField)
        return true;
    if (IsImageField(field.subIndex)) {
        // The editor does not wait for the picture's file dialog: the choice is made again
        // with the file once it is chosen.
        const int32_t slot = field.subIndex - kFirstImageField;
        const CDlgFile::AnswerLater later(owner != nullptr ? owner->owner : nullptr,
                                          [this, slot] { ChooseImage(slot); });
        return ChooseImage(slot);
    }
    int32_t* number = NumberField(field.subIndex);
    if (number == nullptr || data == nullptr)
        return false;
    int32_t value = 0;
    if (size == int32_t(sizeof value))
        std::memcpy(&value, data, sizeof value);
    else if (size == 1)
        value = *static_cast<const uint8_t*>(data);
    else
        return false;
    // A value the layout record cannot keep is refused; the field keeps its value.
    const FieldRange range = RangeOf(field.subIndex);
    if (value < range.lowest || value > range.highest)
        return false;
    *number = value;
    return true;
}

bool UIPropertiesDialog::GetValue(const CIParameter& field, void* out)
{
    if (field.index != kFieldGroupIndex || out == nullptr)
        return false;
    if (field.subIndex == kNoValueField)
        return true;
    if (IsImageField(field.subIndex)) {
        char name[CGLBitmapCache::kNameSize];
        CGLBitmapCache cache;
        cache.GetUserBitmapName(mImageIds[field.subIndex - kFirstImageField], name);
        std::memcpy(out, name, sizeof name);
        return true;
    }
    const int32_t* number = NumberField(field.subIndex);
    if (number == nullptr)
        return false;
    std::memcpy(out, number, sizeof *number);
    return true;
}

bool UIPropertiesDialog::ChooseImage(int32_t slot)
{
    if (slot < 0 || slot >= GUIObject::kImageCount)
        return false;
    std::string title;
    std::string path;
    if (!SharedDlgFile().OpenBitmap(title, path))
        return false;
    // The size is read from the very picture the import stored.
    const CGLBitmapCache::SlotLock lock;
    CGLBitmapCache cache;
    const int32_t id = cache.LoadUserBitmap(title.c_str(), path.c_str());
    // A file that is no picture leaves the slot's earlier choice in place.
    if (id == 0)
        return false;
    mImageIds[slot] = id;
    if (const CGLBitmap* picture = cache.GetUserBitmap(id))
        picture->GetSize(mWidth, mHeight);
    return true;
}

void UIPropertiesDialog::Apply()
{
    if (owner == nullptr)
        return;
    owner->x = mX;
    owner->y = mY;
    owner->width = mWidth;
    owner->height = mHeight;
    if (!owner->SetBinding(mGroup, mIndex, mSubIndex))
        owner->descriptor = CIParameter();
    owner->pageMask = static_cast<uint32_t>(mPageMask);
    owner->layer = mLayer;
    owner->dialogId = mDialogId;
    for (int32_t i = 0; i < 4; ++i)
        owner->extras[i] = static_cast<int16_t>(mExtras[i]);
    std::copy(std::begin(mImageIds), std::end(mImageIds), std::begin(owner->imageIds));
    owner->Setup();
    // The list is kept in layer order, which the layer just written may have changed.
    if (owner->owner != nullptr) {
        owner->owner->SortObjects();
        owner->owner->MarkLayoutChanged();
    }
}
