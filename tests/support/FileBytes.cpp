// Files read and written whole by the tests.
#include "support/FileBytes.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    // An ifstream that failed to open yields an empty range, so an unreadable file and an empty
    // file both give an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The error_code overload keeps a failed folder creation from throwing; it then shows up as
    // the open or the write failing.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream is judged after close because buffered bytes reach the file only when close
    // flushes them, and a failed flush sets failbit.
    out.close();
    return static_cast<bool>(out);
}

std::set<std::string> FilesInFolder(const std::string& root)
{
    std::set<std::string> files;
    // Throws filesystem_error when root cannot be opened; folders are walked but only regular
    // files are listed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.insert(std::filesystem::relative(entry.path(), root).string());
    return files;
}

bool WriteProgramFile(const std::string& path, const std::vector<uint8_t>& chunk)
{
    // The 60 header bytes start zeroed, only the fields set below get values, and the chunk
    // follows directly at offset 60.
    std::vector<uint8_t> bytes(60, 0);
    std::memcpy(&bytes[0], "CcnK", 4);
    std::memcpy(&bytes[8], "FPCh", 4);
    bytes[15] = 3;
    std::memcpy(&bytes[16], "OTSR", 4);
    bytes[23] = 1;
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return WriteFileBytes(path, bytes);
}
