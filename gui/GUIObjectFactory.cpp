// The tag table, creation and copies by tag, and the dialog controllers.
#include "gui/GUIObjectFactory.h"

#include <atomic>
#include <cstring>

#include "gui/GUIPicture.h"
#include "gui/UIPropertiesDialog.h"

namespace {

// The registered classes by row. Atomic because two plug-in instances may open their editors
// from different threads; every writer stores the same functions.
struct RowClass
{
    // Null until the tag's class registers; CreateGUIObject and CopyGUIObject then fall back to
    // the base object and the base copy.
    std::atomic<GUIObjectCreator> create{nullptr};
    std::atomic<GUIObjectCopier> copy{nullptr};
};

// Indexes the table with no range check; each caller here passes a row from FindRow that has been
// checked to be 0 or above.
RowClass& ClassOfRow(int32_t row)
{
    // A function-local static is built once, on first use, in a thread-safe way, and holds one
    // entry per table row.
    static RowClass classes[kGUIObjectRowCount];
    return classes[row];
}

// The picture row is built here; its class never needs registering.
constexpr int32_t kPictureRow = 15;
// Keeps kPictureRow on the row whose type id is 52, so the special case in CreateGUIObject stays
// on the picture row if rows move.
static_assert(kGUIObjectRows[kPictureRow].typeId == 52);

// Null means the properties dialog is a plain UIPropertiesDialog.
std::atomic<DialogControllerCreator> g_propertiesController{nullptr};

constexpr int32_t kPropertiesDialogId = 1;
constexpr int32_t kModulationDialogId = 10;

// Compares exactly four bytes, so the tag needs no terminator; a null or unknown tag gives -1.
int32_t FindRow(const char tag[4])
{
    if (tag == nullptr)
        return -1;
    for (int32_t row = 0; row < kGUIObjectRowCount; ++row)
        if (std::memcmp(kGUIObjectRows[row].tag, tag, 4) == 0)
            return row;
    return -1;
}

} // namespace

bool RegisterGUIObjectClass(const char tag[4], GUIObjectCreator create, GUIObjectCopier copy)
{
    const int32_t row = FindRow(tag);
    if (row < 0)
        return false;
    ClassOfRow(row).create.store(create);
    ClassOfRow(row).copy.store(copy);
    return true;
}

std::unique_ptr<GUIObject> CreateGUIObject(const char tag[4])
{
    const int32_t row = FindRow(tag);
    std::unique_ptr<GUIObject> object;
    // An unknown tag and the picture's own row both make a GUIPicture; for example "ABCD" gives an
    // object tagged "PICT".
    if (row < 0 || row == kPictureRow) {
        object = std::make_unique<GUIPicture>();
    } else if (GUIObjectCreator create = ClassOfRow(row).create.load(); create != nullptr) {
        // The creator's raw pointer is owned from here on.
        object.reset(create());
    } else {
        // No registered class: a base object keeps the table's tag, so it is saved back under the
        // same tag.
        object = std::make_unique<GUIObject>(kGUIObjectRows[row].tag);
    }
    // A creator may return null; then Init is skipped and null is returned.
    if (object)
        object->Init();
    return object;
}

const char* GetGUIObjectTag(int32_t typeId)
{
    // Ids of 0 or below answer "----" at once, so the background row's 0 (no menu entry) is never
    // matched.
    if (typeId > 0)
        for (const GUIObjectRow& row : kGUIObjectRows)
            if (row.typeId == typeId)
                return row.tag;
    return "----";
}

std::unique_ptr<GUIObject> CreateGUIObjectOfType(int32_t typeId)
{
    // An unknown id gives "----", which FindRow misses, so the result is a picture.
    return CreateGUIObject(GetGUIObjectTag(typeId));
}

void CopyGUIObject(GUIObject& target, const GUIObject& source)
{
    if (&target == &source)
        return;
    // Only the target's tag chooses the copy rule; the source's tag is not looked at.
    const int32_t row = FindRow(target.GetTag());
    if (row < 0)
        return;
    switch (kGUIObjectRows[row].copy) {
    case EGUIObjectCopy::kNone: return;
    case EGUIObjectCopy::kBase: target.CopyBase(source); return;
    case EGUIObjectCopy::kClass:
        // kClass with no registered copier falls back to the base copy.
        if (GUIObjectCopier copy = ClassOfRow(row).copy.load(); copy != nullptr)
            copy(target, source);
        else
            target.CopyBase(source);
        return;
    }
}

std::unique_ptr<UIBaseDialog> CreateDialogController(int32_t dialogId)
{
    // The modulation dialog has no replaceable class.
    if (dialogId == kModulationDialogId)
        return std::make_unique<UIModulationDialog>();
    if (dialogId != kPropertiesDialogId)
        return nullptr;
    // A registered creator takes UIPropertiesDialog's place; storing null through
    // RegisterDialogController brings the default back.
    if (DialogControllerCreator create = g_propertiesController.load(); create != nullptr)
        return std::unique_ptr<UIBaseDialog>(create());
    return std::make_unique<UIPropertiesDialog>();
}

bool RegisterDialogController(int32_t dialogId, DialogControllerCreator create)
{
    if (dialogId != kPropertiesDialogId)
        return false;
    g_propertiesController.store(create);
    return true;
}
