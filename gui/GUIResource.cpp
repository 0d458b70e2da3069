// Layout file reading and writing, byte by byte.
#include "gui/GUIResource.h"

#include <algorithm>
#include <cstring>

#include "common/gfx/GLBitmap.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIObject.h"
#include "gui/GUIObjectFactory.h"

namespace {

// kMagic and kVersion (8 bytes), the 32-byte name and the 256 reserved bytes make the 296-byte
// header; these arrays have no terminator and are compared with memcmp.
constexpr char kMagic[4] = {'O', 'G', 'U', 'I'};
constexpr char kVersion[4] = {'0', '1', '0', '1'};
constexpr char kBitmapTag[4] = {'I', 'B', 'M', 'P'};
constexpr char kEndTag[4] = {'I', 'E', 'N', 'D'};
// Copied without its terminating zero into the 32-byte name field; the rest of that field stays
// zero.
constexpr char kProductName[] = "TESSARAN";

// Word positions of a record.
enum : int32_t
{
    // Extras take words 10..13, the 0xFFFF filler 14..29 and the image ids 30..45, which ends at
    // kWordCount, 46.
    kWordGroup = 0,
    kWordIndex = 1,
    kWordSubIndex = 2,
    kWordX = 3,
    kWordY = 4,
    kWordWidth = 5,
    kWordHeight = 6,
    kWordPageMask = 7,
    kWordDialog = 8,
    kWordLayer = 9,
    kWordExtras = 10,
    kWordUnused = 14,
    kWordImages = 30,
};

// A position or size as a word: the format holds no sign, so a negative value becomes 0.
uint16_t PositiveWord(int32_t value)
{
    // A value above 65535 keeps only its low 16 bits: 70000 is stored as 4464.
    return static_cast<uint16_t>(value < 0 ? 0 : value);
}

int32_t PositionFromWord(uint16_t word)
{
    int32_t value = word;
    // Only words strictly above the offset lose it: 65010 reads as 10, while 65000 stays 65000.
    if (value > GUILayoutRecord::kPositionOffset)
        value -= GUILayoutRecord::kPositionOffset;
    return value;
}

} // namespace

void GUILayoutRecord::ToWords(uint16_t words[kWordCount]) const
{
    words[kWordGroup] = static_cast<uint16_t>(group);
    words[kWordIndex] = static_cast<uint16_t>(index);
    words[kWordSubIndex] = static_cast<uint16_t>(subIndex);
    words[kWordX] = PositiveWord(x);
    words[kWordY] = PositiveWord(y);
    words[kWordWidth] = PositiveWord(width);
    words[kWordHeight] = PositiveWord(height);
    // Bits 16 and above of the mask are dropped.
    words[kWordPageMask] = static_cast<uint16_t>(pageMask);
    words[kWordDialog] = static_cast<uint16_t>(dialogId);
    words[kWordLayer] = static_cast<uint16_t>(layer);
    for (int32_t i = 0; i < kExtraCount; ++i)
        words[kWordExtras + i] = static_cast<uint16_t>(extras[i]);
    for (int32_t i = kWordUnused; i < kWordImages; ++i)
        words[i] = 0xFFFF;
    for (int32_t i = 0; i < kImageCount; ++i)
        words[kWordImages + i] = static_cast<uint16_t>(imageIds[i]);
}

void GUILayoutRecord::FromWords(const uint16_t words[kWordCount])
{
    group = words[kWordGroup];
    index = words[kWordIndex];
    subIndex = words[kWordSubIndex];
    x = PositionFromWord(words[kWordX]);
    y = PositionFromWord(words[kWordY]);
    // Sizes come back as 0..65535, with no offset taken off.
    width = words[kWordWidth];
    height = words[kWordHeight];
    pageMask = words[kWordPageMask];
    dialogId = words[kWordDialog];
    layer = words[kWordLayer];
    for (int32_t i = 0; i < kExtraCount; ++i)
        extras[i] = static_cast<int16_t>(words[kWordExtras + i]);
    for (int32_t i = 0; i < kImageCount; ++i)
        imageIds[i] = words[kWordImages + i];
}

GUIResource::~GUIResource()
{
    // Destruction goes through Close, so a replacement that was never committed is dropped.
    Close();
}

bool GUIResource::OpenForReading(const std::string& path)
{
    // Closing first drops whatever file this object held, including an uncommitted replacement.
    Close();
    return mFile.Open(path, "rb");
}

bool GUIResource::OpenForWriting(const std::string& path)
{
    Close();
    // Reset for each save, so an earlier failure does not fail this one.
    mWriteFailed = false;
    mFailure.clear();
    if (!mFile.OpenReplacing(path)) {
        mFailure = mFile.GetFailure();
        return false;
    }
    mWriting = true;
    return true;
}

bool GUIResource::Commit()
{
    if (!mWriting)
        return false;
    // Cleared before anything else, so a second Commit answers false.
    mWriting = false;
    if (mWriteFailed) {
        // A part the writer could not produce (a picture without pixels) leaves the file
        // incomplete even when every byte handed over was written.
        mFailure = mFile.GetFailure().empty()
                       ? "Could not write " + mFile.GetPath() + ": a part of it could not be made"
                       : mFile.GetFailure();
        mFile.Close();
        return false;
    }
    if (!mFile.Commit()) {
        mFailure = mFile.GetFailure();
        return false;
    }
    return true;
}

void GUIResource::Close()
{
    // A replacement not committed is dropped with the file.
    mFile.Close();
    mWriting = false;
}

bool GUIResource::ReadHeader()
{
    char magic[4];
    char version[4];
    char name[kNameSize];
    char reserved[kReservedSize];
    // The order is fixed: 4 + 4 + 32 + 256 = 296 bytes, ending where the first bitmap record
    // starts.
    if (mFile.Read(magic, 4, 1) != 4 || std::memcmp(magic, kMagic, 4) != 0)
        return false;
    if (mFile.Read(version, 4, 1) != 4 || std::memcmp(version, kVersion, 4) != 0)
        return false;
    return mFile.Read(name, kNameSize, 1) == kNameSize &&
           mFile.Read(reserved, kReservedSize, 1) == kReservedSize;
}

GUIResource::EBitmapResult GUIResource::ReadBitmaps(CGLBitmapCache& cache, uint64_t budget)
{
    // Each picture is limited by the reader; the budget limits their sum, so a file of many
    // large pictures cannot take gigabytes when the editor opens.
    uint64_t kept = 0;
    // Editors on other threads load their layout after this one, not into the slots it fills.
    const CGLBitmapCache::SlotLock lock;
    for (;;) {
        char tag[4];
        // Fewer than four tag bytes, as in a file that stops with no "IEND" and no objects, also
        // gives kComplete.
        if (mFile.Read(tag, 4, 1) != 4 || std::memcmp(tag, kEndTag, 4) == 0)
            return EBitmapResult::kComplete;
        uint8_t idBytes[2];
        char name[kSlotNameSize];
        if (mFile.Read(idBytes, 2, 1) != 2 || mFile.Read(name, kSlotNameSize, 1) != kSlotNameSize)
            return EBitmapResult::kRefused;
        // The field is copied as it is, so byte 63 is forced to 0 to keep the name a C string even
        // when the file filled all 64 bytes.
        name[kSlotNameSize - 1] = '\0';
        // Little-endian: the bytes 0x05, 0x01 give 261. Any value from 0 to 65535 can arrive, so
        // the slot range is checked next.
        const int32_t id = idBytes[0] | idBytes[1] << 8;
        const bool slot = id >= kFirstSlot && id <= kLastSlot;
        // The image is read apart and then stored: a slot that holds this very name and picture
        // already (another editor loaded the same file) is not written, while that editor may
        // be drawing from it. An id outside the slots still has its image read, so the next
        // record is found. A refused image, or one beyond the budget, leaves the slot free
        // under the record's name.
        CGLBitmap incoming;
        if (!incoming.ReadBMP(mFile)) {
            if (slot)
                cache.StoreUserBitmap(id, name, incoming);
            return EBitmapResult::kRefused;
        }
        if (!slot)
            continue;
        // Pixel bytes plus colour-table bytes count against the budget.
        const uint64_t size = incoming.GetImageSize() + incoming.GetColorTable().size();
        // kept never exceeds budget, so budget - kept cannot wrap. With a 96 MiB budget and 90 MiB
        // kept, a 10 MiB picture exceeds the 6 MiB left and is released, while a later 2 MiB
        // picture still fits.
        if (size > budget - kept)
            incoming.Release();
        else
            kept += size;
        // Stored even when released, so the slot takes the record's name with no picture.
        cache.StoreUserBitmap(id, name, incoming);
    }
}

bool GUIResource::ReadRecord(GUILayoutRecord& record)
{
    // Zeroed, so a tag cut after one to three bytes keeps zeros in the rest; only a read that gets
    // no byte ends the records.
    char tag[4] = {0, 0, 0, 0};
    if (mFile.Read(tag, 4, 1) == 0)
        return false;
    std::memcpy(record.tag, tag, 4);
    // Words missing from a cut record come back as 0.
    ReadLayoutRecordWords(mFile, record);
    return true;
}

void GUIResource::WriteBytes(const void* data, size_t size)
{
    // The flag is sticky: later writes still run, and Commit refuses the whole file.
    if (mFile.Write(data, size, 1) != size)
        mWriteFailed = true;
}

void GUIResource::WriteWord(uint16_t value)
{
    // Low byte first: 261 is written as 0x05, 0x01.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    WriteBytes(bytes, 2);
}

void GUIResource::WriteHeader()
{
    char name[kNameSize] = {};
    std::memcpy(name, kProductName, sizeof kProductName - 1);
    const char reserved[kReservedSize] = {};
    WriteBytes(kMagic, 4);
    WriteBytes(kVersion, 4);
    WriteBytes(name, kNameSize);
    WriteBytes(reserved, kReservedSize);
}

void GUIResource::WriteBitmap(int32_t id, const char* name, const CGLBitmap& bitmap)
{
    // An unloaded bitmap writes no record at all, so its slot is absent from the file.
    if (!bitmap.IsLoaded())
        return;
    char field[kSlotNameSize] = {};
    // A null name leaves the field all zero. At most 63 bytes are copied, so byte 63 stays 0, as
    // the reader expects.
    if (name)
        std::memcpy(field, name, std::min(std::strlen(name), kSlotNameSize - 1));
    WriteBytes(kBitmapTag, 4);
    WriteWord(static_cast<uint16_t>(id));
    WriteBytes(field, kSlotNameSize);
    // The image follows the name directly; a failed encode marks the save failed even though the
    // record's head has already been written.
    if (!bitmap.WriteBMP(mFile))
        mWriteFailed = true;
}

void GUIResource::WriteBitmaps(CGLBitmapCache& cache)
{
    // ReadBitmaps holds the same lock, so a load on another thread waits until this walk ends.
    const CGLBitmapCache::SlotLock lock;
    for (int32_t id = kFirstSlot; id <= kLastSlot; ++id) {
        char name[CGLBitmapCache::kNameSize];
        // Slots that are not in use, have no name, or have an empty name are skipped.
        if (!cache.IsUserBitmapUsed(id) || !cache.GetUserBitmapName(id, name) || !name[0])
            continue;
        if (const CGLBitmap* bitmap = cache.GetUserBitmap(id))
            WriteBitmap(id, name, *bitmap);
    }
    // The end tag is written even when no slot was written, so the reader's bitmap section always
    // ends here.
    WriteEnd();
}

void GUIResource::WriteEnd()
{
    WriteBytes(kEndTag, 4);
}

void GUIResource::WriteRecord(const GUILayoutRecord& record)
{
    WriteBytes(record.tag, 4);
    // The tag and the words are written in two steps; a short write in either marks the save
    // failed.
    if (!WriteLayoutRecordWords(mFile, record))
        mWriteFailed = true;
}

void ReadLayoutRecordWords(OSFile& file, GUILayoutRecord& record)
{
    uint16_t words[GUILayoutRecord::kWordCount];
    ReadLayoutRecordWords(file, record, words);
}

void ReadLayoutRecordWords(OSFile& file, GUILayoutRecord& record,
                           uint16_t words[GUILayoutRecord::kWordCount])
{
    // Zeroed, and the count from Read is not checked, so bytes that a cut record lacks decode as
    // 0.
    uint8_t bytes[GUILayoutRecord::kWordCount * 2] = {};
    file.Read(bytes, sizeof bytes, 1);
    for (int32_t i = 0; i < GUILayoutRecord::kWordCount; ++i)
        words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    record.FromWords(words);
}

bool WriteLayoutRecordWords(OSFile& file, const GUILayoutRecord& record)
{
    uint16_t words[GUILayoutRecord::kWordCount];
    record.ToWords(words);
    return WriteLayoutWords(file, words);
}

bool WriteLayoutWords(OSFile& file, const uint16_t words[GUILayoutRecord::kWordCount])
{
    uint8_t bytes[GUILayoutRecord::kWordCount * 2];
    for (int32_t i = 0; i < GUILayoutRecord::kWordCount; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(words[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    // True only when all 92 bytes were taken.
    return file.Write(bytes, sizeof bytes, 1) == sizeof bytes;
}

// ---- Object records ----

std::unique_ptr<GUIObject> GUIResource::ReadObject()
{
    char tag[4] = {0, 0, 0, 0};
    if (mFile.Read(tag, sizeof tag, 1) == 0)
        return nullptr;
    // A tag outside the table yields a GUIPicture, so its record is still read and the position
    // stays on the next record.
    std::unique_ptr<GUIObject> object = CreateGUIObject(tag);
    // Null when the factory gives no object; the record's words are then not read.
    if (!object)
        return nullptr;
    // Read, then Setup, then the background's layer, then NoteLoaded: the layer set here overrides
    // whatever Read or Setup chose.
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
    // A write that falls short marks the save failed for Commit.
    if (!object.Write(mFile))
        mWriteFailed = true;
}
