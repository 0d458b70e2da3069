// Chunk navigation over a RIFF file read through a buffered C file.
#include "common/sys/RiffReader.h"

#include <sys/stat.h>

namespace {

uint32_t LittleWord(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

CRiffReader::~CRiffReader()
{
    Close();
}

bool CRiffReader::Open(const char* path)
{
    Close();
    if (!path)
        return false;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    // A folder opens on Linux but cannot be read; only regular files (or devices that report a
    // size) are wave files.
    struct stat status
    { };
    if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
        std::fclose(file);
        return false;
    }
    mFile = file;
    mFileSize = status.st_size;
    return true;
}

void CRiffReader::Close()
{
    if (mFile)
        std::fclose(mFile);
    mFile = nullptr;
    mFileSize = 0;
}

int CRiffReader::Descend(Chunk& out, const Chunk* parent, uint32_t tag)
{
    if (!mFile)
        return kCannotRead;
    // A parent whose stored size runs past the end of the file is searched up to the end only.
    int64_t end = mFileSize;
    if (parent && DataEnd(*parent) < end)
        end = DataEnd(*parent);

    for (;;) {
        const int64_t at = Tell();
        if (at < 0)
            return kCannotSeek;
        if (at + 8 > end)
            return tag ? kChunkNotFound : kCannotRead;
        uint8_t header[8];
        if (Read(header, 8) != 8)
            return kCannotRead;
        Chunk chunk;
        chunk.id = LittleWord(header);
        chunk.size = LittleWord(header + 4);
        chunk.dataOffset = at + 8;
        if (tag == 0 || chunk.id == tag) {
            if (chunk.id == Tag("RIFF") || chunk.id == Tag("LIST")) {
                uint8_t form[4];
                if (chunk.size < 4 || Read(form, 4) != 4)
                    return kCannotRead;
                chunk.formType = LittleWord(form);
            }
            out = chunk;
            return kOk;
        }
        // Skip the chunk and its pad byte: chunk data always starts on an even offset.
        const int64_t next = chunk.dataOffset + chunk.size + (chunk.size & 1u);
        if (next >= end)
            return kChunkNotFound;
        if (!Seek(next))
            return kCannotSeek;
    }
}

int CRiffReader::Ascend(const Chunk& chunk)
{
    if (!mFile)
        return kCannotSeek;
    return Seek(chunk.dataOffset + chunk.size + (chunk.size & 1u)) ? kOk : kCannotSeek;
}

size_t CRiffReader::Read(void* buffer, size_t count)
{
    if (!mFile || count == 0)
        return 0;
    return std::fread(buffer, 1, count, mFile);
}

bool CRiffReader::Seek(int64_t offset)
{
    if (!mFile || offset < 0)
        return false;
    return fseeko(mFile, static_cast<off_t>(offset), SEEK_SET) == 0;
}

int64_t CRiffReader::Tell() const
{
    if (!mFile)
        return -1;
    return static_cast<int64_t>(ftello(mFile));
}
