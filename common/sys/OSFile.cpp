// Files with 16-bit little-endian words.
#include "common/sys/OSFile.h"

#include "common/sys/OSystem.h"

#include <cstdint>
#include <cstring>

OSFile::~OSFile()
{
    Close();
}

bool OSFile::Open(std::string path, const char* mode)
{
    // Closing first also drops any uncommitted replacement from OpenReplacing, so calling Open
    // discards those writes.
    Close();
    mPath = std::move(path);
    if (mPath.empty() || !mode || !*mode)
        return false;
    // "e" (close-on-exec) keeps the file from leaking into programs started from the plug-in.
    std::string modeText = mode;
    if (modeText.find('e') == std::string::npos)
        modeText += 'e';
    mFile = std::fopen(mPath.c_str(), modeText.c_str());
    return mFile != nullptr;
}

bool OSFile::OpenInDataFolder(const char* name, const char* mode)
{
    COSystem system;
    // MakePath returns "" for a refused name, which the empty-path check in Open rejects before
    // fopen.
    return Open(system.MakePath(name), mode);
}

bool OSFile::OpenReplacing(std::string path)
{
    Close();
    mPath = std::move(path);
    return mReplacing.Open(mPath);
}

bool OSFile::Commit()
{
    if (mFile != nullptr)
        Close(); // opened for something else: never a replacement
    return mReplacing.Commit();
}

size_t OSFile::Read(void* buffer, size_t count, size_t elementSize)
{
    if (!mFile || !buffer || count == 0 || elementSize == 0)
        return 0;
    return std::fread(buffer, elementSize, count, mFile);
}

size_t OSFile::Write(const void* buffer, size_t count, size_t elementSize)
{
    if (!buffer || count == 0 || elementSize == 0)
        return 0;
    if (mReplacing.IsOpen()) {
        // Guards count * elementSize against size_t overflow: count SIZE_MAX/2+1 with elementSize
        // 2 is refused instead of wrapping.
        if (elementSize > SIZE_MAX / count)
            return 0;
        // A replacement write is all or nothing, so this reports count or 0, never a partial
        // element count.
        return mReplacing.Write(buffer, count * elementSize) ? count : 0;
    }
    if (!mFile)
        return 0;
    return std::fwrite(buffer, elementSize, count, mFile);
}

uint16_t OSFile::ReadWord()
{
    uint8_t bytes[2];
    if (Read(bytes, 2, 1) != 2)
        return 0;
    // First byte low: bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

void OSFile::WriteWord(uint16_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    // Write's result is ignored, so a short write goes unreported here.
    Write(bytes, 2, 1);
}

void OSFile::Close()
{
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
    }
    // Runs even when no FILE is open, so Close also discards a replacement in progress.
    mReplacing.Abandon();
}
