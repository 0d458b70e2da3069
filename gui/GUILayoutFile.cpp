// The view manager's layout file: loading the objects and pictures, saving them in layout-edit
// mode, and the built-in layout used without a file.
#include "gui/GUILayoutFile.h"

#include <cstdio>
#include <mutex>

#include "common/sys/OSystem.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/GUIObjectFactory.h"
#include "gui/GUIResource.h"
#include "gui/UnifiedDC.h"
#include "platform/Directory.h"
#include "platform/MessageSink.h"

namespace {

constexpr int32_t kBackgroundWidth = 960;
constexpr int32_t kBackgroundHeight = 650;

// The properties dialog's objects.
constexpr int32_t kDialogFrameLayer = 10;
constexpr int32_t kDialogFieldLayer = 11;
constexpr int32_t kDialogFields = 4; // the group of the dialog fields (kind 1)
constexpr int32_t kButtonsIndex = 0;
constexpr int32_t kFieldsIndex = 1;
constexpr int32_t kFirstImageField = 100;
constexpr int32_t kImageFieldsPerColumn = 8;

} // namespace

void GUILayoutFile::LoadLayout()
{
    COSystem system;
    LoadLayoutFrom(system.MakePath(GUIResource::kFileName));
}

void GUILayoutFile::NoteLayoutProblem(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const bool missing = platform::StatPath(path) == platform::PathKind::Missing;
    mLayoutProblem = "The editor layout " + name + (missing ? " is missing" : " cannot be read") +
                     " in the folder " + folder;
    // Once per message: an editor opened again and again, on one thread or several, does not
    // repeat it.
    static std::mutex loggedMutex;
    static std::string logged;
    const std::lock_guard<std::mutex> lock(loggedMutex);
    if (logged != mLayoutProblem) {
        logged = mLayoutProblem;
        std::fprintf(stderr, "TESSARAN: %s\n", mLayoutProblem.c_str());
    }
}

void GUILayoutFile::LoadLayoutFrom(const std::string& path)
{
    mLayoutProblem.clear();
    GUIResource file;
    if (path.empty() || !file.OpenForReading(path) || !file.ReadHeader()) {
        NoteLayoutProblem(path.empty() ? std::string(GUIResource::kFileName) : path);
        return;
    }
    {
        CGLBitmapCache cache;
        // Objects are not read from what may be the inside of a refused picture.
        if (file.ReadBitmaps(cache) == GUIResource::EBitmapResult::kRefused) {
            NoteLayoutProblem(path);
            return;
        }
    }
    for (int32_t count = 0; count < GUIResource::kMaxObjects; ++count) {
        std::unique_ptr<GUIObject> object = file.ReadObject();
        if (!object)
            break;
        // Controls of inactive parameters (the device selectors) exist only for layout editing.
        if (!mHead.IsLayoutEditMode() && object->descriptor.active == 0)
            continue;
        if (object->HasTag("BKGD")) {
            object->width = kBackgroundWidth;
            object->height = kBackgroundHeight;
        }
        mHead.AddObject(std::move(object))->NoteLoaded();
    }
}

void GUILayoutFile::DrawLayoutProblem()
{
    CUnifiedDC* renderer = mHead.GetRenderer();
    if (renderer == nullptr)
        return;
    // White on black, two lines: what is wrong, then where it was looked for.
    renderer->SetColor(0x000000);
    renderer->FillRect(GUIRect{0, 0, renderer->GetWidth(), renderer->GetHeight()}, 1.0f);
    renderer->GetFont().SelectFont(0);
    renderer->SetColor(0xFFFFFF);
    const size_t split = mLayoutProblem.find(" in the folder ");
    const std::string first = mLayoutProblem.substr(0, split);
    const std::string second =
        split == std::string::npos ? std::string() : mLayoutProblem.substr(split + 1);
    renderer->DrawText(20, 20, first.c_str(), -1, CUnifiedDC::kTextTransparent, 2);
    renderer->DrawText(20, 40, second.c_str(), -1, CUnifiedDC::kTextTransparent, 2);
}

void GUILayoutFile::MarkUsedBitmaps()
{
    CGLBitmapCache cache;
    for (const auto& object : mHead.GetObjects())
        for (int32_t id : object->imageIds)
            if (id >= GUIResource::kFirstSlot && id <= GUIResource::kLastSlot)
                cache.SetUserBitmapUsed(id, true);
}

bool GUILayoutFile::SaveLayout()
{
    if (!mHead.IsLayoutEditMode())
        return false;
    COSystem system;
    std::string failure;
    if (SaveLayoutTo(system.MakePath(GUIResource::kFileName), &failure))
        return true;
    platform::ShowMessage("The layout was not saved. " + failure +
                              ". The layout file there before is unchanged.",
                          "Layout", platform::MessageIcon::Error);
    return false;
}

bool GUILayoutFile::SaveLayoutIfChanged()
{
    if (mChanged == 0 || !SaveLayout())
        return false;
    mChanged = 0;
    return true;
}

bool GUILayoutFile::SaveLayoutTo(const std::string& path, std::string* failure)
{
    GUIResource file;
    if (!file.OpenForWriting(path)) {
        if (failure != nullptr)
            *failure = file.GetFailure();
        return false;
    }
    file.WriteHeader();
    {
        // The marks and the pictures written go together, whatever another thread's editor does.
        const CGLBitmapCache::SlotLock lock;
        MarkUsedBitmaps();
        CGLBitmapCache cache;
        file.WriteBitmaps(cache);
    }
    // An open dialog is written where the layout places it, not where it shows.
    GUIDialogManager& dialogs = mHead.GetDialogs();
    const int32_t shifted = dialogs.GetShiftedDialog();
    const GUIPoint shift = dialogs.GetDialogShift();
    if (shifted != 0)
        dialogs.MoveDialogObjects(shifted, GUIPoint{-shift.x, -shift.y});
    for (const auto& object : mHead.GetObjects())
        file.WriteObject(*object);
    if (shifted != 0)
        dialogs.MoveDialogObjects(shifted, shift);
    if (file.Commit())
        return true;
    if (failure != nullptr)
        *failure = file.GetFailure();
    return false;
}

// ---- The built-in default layout ----

GUIObject* GUILayoutFile::AddObject(const char tag[4], int32_t group, int32_t index,
                                    int32_t subIndex, int32_t layer, int32_t dialogId,
                                    GUIPoint position, int32_t width, int32_t height)
{
    std::unique_ptr<GUIObject> object = CreateGUIObject(tag);
    if (!object)
        return nullptr;
    object->renderer = mHead.GetRenderer();
    object->owner = &mHead;
    object->layer = layer;
    object->dialogId = dialogId;
    object->x = position.x;
    object->y = position.y;
    object->width = width;
    object->height = height;
    if (index >= 0)
        object->SetBinding(group, index, subIndex);
    object->Setup();
    return mHead.AddObject(std::move(object));
}

void GUILayoutFile::BuildPropertiesDialog()
{
    AddObject("DLOG", 0, -1, 0, kDialogFrameLayer, GUIHead::kPropertiesDialog, GUIPoint{0, 0}, 400,
              200);
    const auto field = [this](const char* tag, int32_t index, int32_t subIndex, int32_t x,
                              int32_t y, int32_t width, int32_t height) {
        AddObject(tag, kDialogFields, index, subIndex, kDialogFieldLayer,
                  GUIHead::kPropertiesDialog, GUIPoint{x, y}, width, height);
    };
    // x, y, width, height; then the binding's group, index, sub-index and the page mask.
    for (int32_t i = 0; i < 4; ++i) {
        field("EDIT", kFieldsIndex, 1 + i, 10, 10 + 20 * i, 40, 10);
        field("EDIT", kFieldsIndex, 7 + i, 10, 90 + 20 * i, 40, 10);
    }
    field("EDIT", kFieldsIndex, 11, 70, 90, 40, 10);  // layer
    field("EDIT", kFieldsIndex, 12, 70, 110, 40, 10); // dialog id
    // The picture names of image slots 0..15 in two columns.
    for (int32_t i = 0; i < kImageFieldsPerColumn; ++i) {
        field("TEXT", kFieldsIndex, kFirstImageField + i, 130, 10 + 20 * i, 120, 10);
        field("TEXT", kFieldsIndex, kFirstImageField + kImageFieldsPerColumn + i, 260, 10 + 20 * i,
              120, 10);
    }
    field("BTTN", kButtonsIndex, 1, 10, 175, 40, 15); // OK
    field("BTTN", kButtonsIndex, 2, 60, 175, 40, 15); // Cancel
}

void GUILayoutFile::BuildDefaultLayout()
{
    AddObject("BKGD", 0, -1, 0, 0, 0, GUIPoint{0, 0}, kBackgroundWidth, kBackgroundHeight);
    AddObject("KNOB", 0, 1, 0, 2, 0, GUIPoint{100, 100}, 20, 20);
    BuildPropertiesDialog();
}
