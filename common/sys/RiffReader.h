// Chunk navigation over a RIFF file read through a buffered C file.
//
// A RIFF file is a tree of chunks: a four-character tag, a 32-bit little-endian size and that
// many data bytes, followed by one pad byte when the size is odd. "RIFF" and "LIST" chunks begin
// their data with a four-character form type and hold further chunks after it. The reader
// descends into a chunk (optionally searching for a tag inside a parent), reads data bytes and
// ascends past the chunk and its pad byte. Results use the codes below (0 = success).
//
// User-interface thread only: it does file I/O. Never allocates beyond what fopen does.
#pragma once

#include <cstdint>
#include <cstdio>

class CRiffReader
{
public:
    // Result codes of the navigation calls.
    static constexpr int kOk = 0;
    static constexpr int kCannotRead = 261; // the file ended inside a chunk header or read failed
    static constexpr int kCannotSeek = 263; // a seek failed
    static constexpr int kChunkNotFound = 265; // no chunk with the tag before the parent's end

    // One chunk as found by Descend.
    struct Chunk
    {
        uint32_t id = 0;        // tag, first character in the low byte
        uint32_t size = 0;      // data bytes as stored (without the pad byte)
        uint32_t formType = 0;  // "RIFF" and "LIST" only: the form type, else 0
        int64_t dataOffset = 0; // file offset of the first data byte (the form type, if any)
    };

    // The tag of four characters as stored in a file: "WAVE" -> 'W' in the low byte.
    static constexpr uint32_t Tag(const char (&text)[5])
    {
        return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
               static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
    }

    CRiffReader() = default;
    ~CRiffReader();
    CRiffReader(const CRiffReader&) = delete;
    CRiffReader& operator=(const CRiffReader&) = delete;

    // Opens the file for reading; false when it does not open (a folder does not open).
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return mFile != nullptr; }
    // Length of the open file in bytes (0 when closed).
    int64_t FileSize() const { return mFileSize; }

    // Reads the chunk header at the current position. With a tag other than 0, chunks whose tag
    // differs are skipped (with their pad bytes) until one matches. The search stays inside
    // parent's data when a parent is given, else inside the file. On success the position is
    // the chunk's first data byte, or the byte after the form type for "RIFF" and "LIST".
    int Descend(Chunk& out, const Chunk* parent = nullptr, uint32_t tag = 0);
    // Moves to the byte after the chunk's data and pad byte.
    int Ascend(const Chunk& chunk);
    // Reads up to count bytes from the current position; returns the bytes read.
    size_t Read(void* buffer, size_t count);
    bool Seek(int64_t offset);
    int64_t Tell() const;

    // Offset one past the chunk's data (its pad byte not included).
    static int64_t DataEnd(const Chunk& chunk) { return chunk.dataOffset + chunk.size; }

private:
    FILE* mFile = nullptr;
    int64_t mFileSize = 0;
};
