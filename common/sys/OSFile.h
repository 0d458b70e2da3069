// A file with byte-block and 16-bit little-endian word input and output.
//
// Opened by native path or by a stored name under the data folder. The object owns the open
// file and closes it on Close or destruction. Not copyable. User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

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

    // Up to count elements of elementSize bytes; the number of whole elements transferred.
    // 0 when no file is open.
    size_t Read(void* buffer, size_t count, size_t elementSize);
    size_t Write(const void* buffer, size_t count, size_t elementSize);

    // Two bytes, first byte low; 0 when fewer than two bytes could be read.
    uint16_t ReadWord();
    // The low byte, then the second byte. Nothing happens when no file is open.
    void WriteWord(uint16_t value);

    // Closes the file when one is open; the object then holds no file.
    void Close();

    bool IsOpen() const { return mFile != nullptr; }
    const std::string& GetPath() const { return mPath; }

private:
    std::FILE* mFile = nullptr;
    std::string mPath;
};
