// The reader and writer of the layout file "TESSARAN.gui": header, embedded pictures and object
// records, field by field in little-endian order.
//
// File format (all integers little-endian, words unsigned 16-bit):
//   header, 296 bytes: "OGUI", "0101", a 32-byte name ("TESSARAN", zero padded), 256 zero bytes;
//   bitmap section: records "IBMP", slot id word (1..511), 64-byte zero-terminated slot name, a
//     complete .bmp image; then "IEND";
//   object section up to the end of the file: per object a four-character tag and 46 words
//     (group, index, sub-index, x, y, width, height, page mask, dialog id, layer, four extras,
//     16 words 0xFFFF, 16 image ids): 96 bytes.
//
// A GUIResource is a short-lived object on the stack; it owns its file and closes it when it
// ends. A writer writes a replacement of the target (OSFile::OpenReplacing) that takes the
// target's place only in Commit, so a failed or abandoned save leaves the old layout whole.
// User-interface thread only; reading and writing allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/sys/OSFile.h"

class CGLBitmap;
class CGLBitmapCache;
class GUIObject;

// One object record of the layout file as host values.
struct GUILayoutRecord
{
    static constexpr int32_t kWordCount = 46;
    static constexpr int32_t kImageCount = 16;
    static constexpr int32_t kExtraCount = 4;
    // Positions above this are stored with it added; the reader takes it off again.
    static constexpr int32_t kPositionOffset = 65000;

    char tag[4] = {'P', 'I', 'C', 'T'};
    int32_t group = 0;
    int32_t index = 0;
    int32_t subIndex = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 20;
    int32_t height = 20;
    uint32_t pageMask = 0xFFFF;
    int32_t dialogId = 0;
    int32_t layer = 2;
    int16_t extras[kExtraCount] = {-1, -1, -1, -1}; // font, text red, green, blue; -1 default
    int32_t imageIds[kImageCount] = {};             // user bitmap slot ids, 0 none

    // The 46 words as stored: every value's low 16 bits; negative positions and sizes as 0
    // (the format holds no sign there); words 14..29 are 0xFFFF.
    void ToWords(uint16_t words[kWordCount]) const;
    // The values the reader takes from 46 stored words: a position above 65000 loses 65000,
    // the page mask is the word (pages 16 and above never show), the extras are signed.
    void FromWords(const uint16_t words[kWordCount]);
};

// The 46 words of a record after its tag, from the file's current position: missing bytes of a
// record cut short read as 0. And the same words written; false when the file takes fewer.
void ReadLayoutRecordWords(OSFile& file, GUILayoutRecord& record);
bool WriteLayoutRecordWords(OSFile& file, const GUILayoutRecord& record);
// The same, also giving the words as read; and words written as they are.
void ReadLayoutRecordWords(OSFile& file, GUILayoutRecord& record,
                           uint16_t words[GUILayoutRecord::kWordCount]);
bool WriteLayoutWords(OSFile& file, const uint16_t words[GUILayoutRecord::kWordCount]);

class GUIResource
{
public:
    static constexpr const char* kFileName = "TESSARAN.gui";
    static constexpr size_t kHeaderSize = 296;
    static constexpr size_t kNameSize = 32;
    static constexpr size_t kReservedSize = 256;
    static constexpr size_t kSlotNameSize = 64;
    static constexpr size_t kRecordSize = 4 + 2 * GUILayoutRecord::kWordCount;
    static constexpr int32_t kFirstSlot = 1;
    static constexpr int32_t kLastSlot = 511;
    // The most objects a load makes; a file that holds more is oversized and the rest is left
    // unread (our layout has about 200).
    static constexpr int32_t kMaxObjects = 4096;

    // What the bitmap section gave.
    enum class EBitmapResult
    {
        kComplete, // "IEND" or the end of the file reached: objects may follow
        kRefused,  // an image the bitmap reader refused: the rest of the file is not trusted
    };

    GUIResource() = default;
    virtual ~GUIResource();
    GUIResource(const GUIResource&) = delete;
    GUIResource& operator=(const GUIResource&) = delete;

    // Opens the file for reading; false when it does not open.
    bool OpenForReading(const std::string& path);
    // Opens a replacement of the file for writing; the target stays untouched until Commit.
    // False when it cannot be made (GetFailure says why).
    bool OpenForWriting(const std::string& path);
    // Puts what was written in the target's place. False (the temporary file removed, the target
    // unchanged, GetFailure saying why) when any write fell short or the file cannot be completed.
    bool Commit();
    // Closes the file; a replacement not committed is dropped.
    void Close();
    // Why the last OpenForWriting or Commit failed.
    const std::string& GetFailure() const { return mFailure; }

    OSFile& GetFile() { return mFile; }

    // True when the file starts with "OGUI", "0101" and the name and reserved bytes arrive in
    // full (the name is not compared).
    bool ReadHeader();
    // Reads bitmap records until "IEND" or fewer than four bytes arrive. Each record's name has
    // its byte 63 forced to 0; the image is read and, for a slot id in 1..511, stored in that
    // slot of the cache under the name (CGLBitmapCache::StoreUserBitmap: a slot that holds that
    // name and picture already is not written); for any other id it is dropped, read only so
    // that the file position stays right. An image the reader refuses leaves its slot free
    // under the name and ends the section with kRefused, as a record cut inside its id or name
    // does. The pictures kept in the cache take at most `budget` bytes of pixels together: a
    // picture that would go beyond it is read past and its slot left free under the name, and
    // the section goes on. Holds the cache's SlotLock throughout, so loads on several threads
    // run one after the other.
    static constexpr uint64_t kPictureBudget = 96ull << 20;
    EBitmapResult ReadBitmaps(CGLBitmapCache& cache, uint64_t budget = kPictureBudget);
    // One object record: false when no byte of a tag arrives. A record cut short reads its
    // missing bytes as 0.
    bool ReadRecord(GUILayoutRecord& record);

    void WriteHeader();
    // One bitmap record (slot id, name cut at 63 characters, image); nothing for an empty
    // bitmap.
    void WriteBitmap(int32_t id, const char* name, const CGLBitmap& bitmap);
    // Records of the cache's slots 1..511 in order that are in use, named and marked used,
    // then "IEND"; under the cache's SlotLock.
    void WriteBitmaps(CGLBitmapCache& cache);
    void WriteEnd();
    void WriteRecord(const GUILayoutRecord& record);

    // Reads one record's tag, makes its object through the factory by tag (a tag the table
    // lacks gives a picture), reads the record into it (GUIObject::Read) and lets it set itself
    // up; a page background gets layer 0. Null when no byte of a tag arrives.
    std::unique_ptr<GUIObject> ReadObject();
    // The object's tag and record.
    void WriteObject(const GUIObject& object);

    // True when some write since opening transferred fewer bytes than asked.
    bool HasWriteFailed() const { return mWriteFailed; }

private:
    void WriteBytes(const void* data, size_t size);
    void WriteWord(uint16_t value);

    OSFile mFile;
    std::string mFailure;
    bool mWriting = false; // opened by OpenForWriting, not yet committed or closed
    bool mWriteFailed = false;
};
