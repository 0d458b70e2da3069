// A file with byte-block and 16-bit little-endian word input and output.
//
// Opened by native path or by a stored name under the data folder. The object owns the open
// file and closes it on Close or destruction. Not copyable. User-interface thread only.
//
// A file that takes the place of an older one is opened with OpenReplacing: the writes go to a
// temporary file beside it (platform::CReplacingFile), and only Commit puts the new file in the
// old one's place. Close or destruction without a Commit, or a Commit after any failed write,
// leaves the old file exactly as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/ReplacingFile.h"

class OSFile
{
public:
    OSFile() = default;
    virtual ~OSFile();
    OSFile(const OSFile&) = delete;
    OSFile& operator=(const OSFile&) = delete;

    // Remembers the path (also when opening fails) and opens it with the C library's mode text
    // ("rb", "wb", ...); a file still open is closed first. True when it opened.
    bool Open(std::string path, const char* mode);

    // Open of COSystem::MakePath(name): a name that would leave the data folder does not open.
    bool OpenInDataFolder(const char* name, const char* mode);

    // Remembers the path and opens a replacement of it for writing (a file still open is closed
    // first). False when the temporary file could not be made; GetFailure() says why.
    bool OpenReplacing(std::string path);
    // Puts what was written in place of the file at the path and closes. False (the old file
    // untouched, GetFailure() saying why) when a write failed, when the object was not opened
    // with OpenReplacing, or when the new file could not be completed.
    bool Commit();
    // Why the last replacement failed; empty while none did.
    const std::string& GetFailure() const { return mReplacing.Failure(); }

    // Up to count elements of elementSize bytes; the number of whole elements transferred.
    // 0 when no file is open. A replacement takes every element or none.
    size_t Read(void* buffer, size_t count, size_t elementSize);
    size_t Write(const void* buffer, size_t count, size_t elementSize);

    // Two bytes, first byte low; 0 when fewer than two bytes could be read.
    uint16_t ReadWord();
    // The low byte, then the second byte. Nothing happens when no file is open.
    void WriteWord(uint16_t value);

    // Closes the file when one is open; the object then holds no file. A replacement not
    // committed is dropped.
    void Close();

    bool IsOpen() const { return mFile != nullptr || mReplacing.IsOpen(); }
    const std::string& GetPath() const { return mPath; }

private:
    std::FILE* mFile = nullptr;
    platform::CReplacingFile mReplacing;
    std::string mPath;
};
