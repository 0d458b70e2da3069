// The view manager's layout file: loading the objects and pictures, saving them in layout-edit
// mode, and one object's record.
#include "gui/GUIHead.h"

#include <cstdio>

#include "common/sys/OSystem.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIObjectFactory.h"
#include "gui/GUIResource.h"
#include "gui/UnifiedDC.h"
#include "platform/Directory.h"
#include "tables/ParameterTable.h"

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

// ---- One object's record ----

void GUIObject::Read(OSFile& file)
{
    GUILayoutRecord record;
    ReadLayoutRecordWords(file, record, mReadWords);
    Init();
    x = record.x;
    y = record.y;
    width = record.width;
    height = record.height;
    pageMask = record.pageMask;
    dialogId = record.dialogId;
    layer = record.layer;
    for (int32_t i = 0; i < GUILayoutRecord::kExtraCount; ++i)
        extras[i] = record.extras[i];
    // An id that names no user slot can never show a picture; it reads as none.
    for (int32_t i = 0; i < kImageCount; ++i) {
        const int32_t id = record.imageIds[i];
        imageIds[i] = id >= GUIResource::kFirstSlot && id <= GUIResource::kLastSlot ? id : 0;
    }
    SetBinding(record.group, record.index, record.subIndex);
    mReadFromFile = true;
    NoteLoaded();
}

GUILayoutRecord GUIObject::MakeRecord() const
{
    GUILayoutRecord record;
    GetBinding(record.group, record.index, record.subIndex);
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.pageMask = pageMask;
    record.dialogId = dialogId;
    record.layer = layer;
    for (int32_t i = 0; i < GUILayoutRecord::kExtraCount; ++i)
        record.extras[i] = extras[i];
    for (int32_t i = 0; i < kImageCount; ++i)
        record.imageIds[i] = imageIds[i];
    return record;
}

void GUIObject::NoteLoaded()
{
    if (mReadFromFile)
        MakeRecord().ToWords(mLoadedWords);
}

bool GUIObject::SetBinding(int32_t group, int32_t index, int32_t subIndex)
{
    recordGroup = group;
    recordIndex = index;
    recordSubIndex = subIndex;
    const CIParameter* entry = FindParameter(group, index, subIndex);
    if (entry != nullptr)
        descriptor = *entry;
    return entry != nullptr;
}

void GUIObject::GetBinding(int32_t& group, int32_t& index, int32_t& subIndex) const
{
    // A descriptor taken from the table is known by its keys; any other (the default, when the
    // table has no entry for the keys the object was bound with) by the keys it was bound with.
    const CIParameter* entry =
        FindParameter(descriptor.group, descriptor.index, descriptor.subIndex);
    const bool fromTable =
        entry != nullptr && entry->name == descriptor.name && entry->kind == descriptor.kind;
    group = fromTable ? descriptor.group : recordGroup;
    index = fromTable ? descriptor.index : recordIndex;
    subIndex = fromTable ? descriptor.subIndex : recordSubIndex;
}

bool GUIObject::Write(OSFile& file) const
{
    static_assert(kRecordWords == GUILayoutRecord::kWordCount);
    uint16_t words[kRecordWords];
    MakeRecord().ToWords(words);
    // What the object holds as it was loaded goes back as the file had it: reading normalises
    // (a background's size and layer, ids of no slot, positions above 65000, reserved words)
    // and nothing of that is the user's change.
    if (mReadFromFile)
        for (int32_t i = 0; i < kRecordWords; ++i)
            if (words[i] == mLoadedWords[i])
                words[i] = mReadWords[i];
    return WriteLayoutWords(file, words);
}

std::unique_ptr<GUIObject> GUIResource::ReadObject()
{
    char tag[4] = {0, 0, 0, 0};
    if (mFile.Read(tag, sizeof tag, 1) == 0)
        return nullptr;
    std::unique_ptr<GUIObject> object = CreateGUIObject(tag);
    if (!object)
        return nullptr;
    object->Read(mFile);
    object->Setup();
    if (object->HasTag("BKGD"))
        object->layer = 0;
    object->NoteLoaded();
    return object;
}

void GUIResource::WriteObject(const GUIObject& object)
{
    WriteBytes(object.GetTag(), 4);
    if (!object.Write(mFile))
        mWriteFailed = true;
}

// ---- The view manager's file ----

void GUIHead::LoadLayout()
{
    COSystem system;
    LoadLayoutFrom(system.MakePath(GUIResource::kFileName));
}

void GUIHead::NoteLayoutProblem(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const bool missing = platform::StatPath(path) == platform::PathKind::Missing;
    mLayoutProblem = "The editor layout " + name + (missing ? " is missing" : " cannot be read") +
                     " in the folder " + folder;
    // Once per message: an editor opened again and again does not repeat it.
    static std::string logged;
    if (logged != mLayoutProblem) {
        logged = mLayoutProblem;
        std::fprintf(stderr, "TESSARAN: %s\n", mLayoutProblem.c_str());
    }
}

void GUIHead::LoadLayoutFrom(const std::string& path)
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
        if (!IsLayoutEditMode() && object->descriptor.active == 0)
            continue;
        if (object->HasTag("BKGD")) {
            object->width = kBackgroundWidth;
            object->height = kBackgroundHeight;
        }
        AddObject(std::move(object))->NoteLoaded();
    }
}

void GUIHead::DrawLayoutProblem()
{
    // White on black, two lines: what is wrong, then where it was looked for.
    mRenderer->SetColor(0x000000);
    mRenderer->FillRect(GUIRect{0, 0, mRenderer->GetWidth(), mRenderer->GetHeight()}, 1.0f);
    mRenderer->GetFont().SelectFont(0);
    mRenderer->SetColor(0xFFFFFF);
    const size_t split = mLayoutProblem.find(" in the folder ");
    const std::string first = mLayoutProblem.substr(0, split);
    const std::string second =
        split == std::string::npos ? std::string() : mLayoutProblem.substr(split + 1);
    mRenderer->DrawText(20, 20, first.c_str(), -1, CUnifiedDC::kTextTransparent, 2);
    mRenderer->DrawText(20, 40, second.c_str(), -1, CUnifiedDC::kTextTransparent, 2);
}

void GUIHead::MarkUsedBitmaps()
{
    CGLBitmapCache cache;
    for (const auto& object : mObjects)
        for (int32_t id : object->imageIds)
            if (id >= GUIResource::kFirstSlot && id <= GUIResource::kLastSlot)
                cache.SetUserBitmapUsed(id, true);
}

bool GUIHead::SaveLayout()
{
    if (!IsLayoutEditMode())
        return false;
    COSystem system;
    return SaveLayoutTo(system.MakePath(GUIResource::kFileName));
}

bool GUIHead::SaveLayoutIfChanged()
{
    if (mLayoutChanged == 0 || !SaveLayout())
        return false;
    mLayoutChanged = 0;
    return true;
}

bool GUIHead::SaveLayoutTo(const std::string& path)
{
    GUIResource file;
    if (!file.OpenForWriting(path))
        return false;
    file.WriteHeader();
    MarkUsedBitmaps();
    {
        CGLBitmapCache cache;
        file.WriteBitmaps(cache);
    }
    // An open dialog is written where the layout places it, not where it shows.
    const int32_t shifted = mShiftedDialog;
    const GUIPoint shift = mDialogShift;
    if (shifted != 0)
        MoveDialogObjects(shifted, GUIPoint{-shift.x, -shift.y});
    for (const auto& object : mObjects)
        file.WriteObject(*object);
    if (shifted != 0)
        MoveDialogObjects(shifted, shift);
    return file.Commit();
}

// ---- The built-in default layout ----

GUIObject* GUIHead::AddObject(const char tag[4], int32_t group, int32_t index, int32_t subIndex,
                              int32_t layer, int32_t dialogId, GUIPoint position, int32_t width,
                              int32_t height)
{
    std::unique_ptr<GUIObject> object = CreateGUIObject(tag);
    if (!object)
        return nullptr;
    object->renderer = mRenderer;
    object->owner = this;
    object->layer = layer;
    object->dialogId = dialogId;
    object->x = position.x;
    object->y = position.y;
    object->width = width;
    object->height = height;
    if (index >= 0)
        object->SetBinding(group, index, subIndex);
    object->Setup();
    return AddObject(std::move(object));
}

void GUIHead::BuildPropertiesDialog()
{
    AddObject("DLOG", 0, -1, 0, kDialogFrameLayer, kPropertiesDialog, GUIPoint{0, 0}, 400, 200);
    const auto field = [this](const char* tag, int32_t index, int32_t subIndex, int32_t x,
                              int32_t y, int32_t width, int32_t height) {
        AddObject(tag, kDialogFields, index, subIndex, kDialogFieldLayer, kPropertiesDialog,
                  GUIPoint{x, y}, width, height);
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

void GUIHead::BuildDefaultLayout()
{
    AddObject("BKGD", 0, -1, 0, 0, 0, GUIPoint{0, 0}, kBackgroundWidth, kBackgroundHeight);
    AddObject("KNOB", 0, 1, 0, 2, 0, GUIPoint{100, 100}, 20, 20);
    BuildPropertiesDialog();
}
