// Files read and written whole by the tests, the program file the plug-in writes, and the files
// below a folder.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Makes the bytes the file's whole content, creating the folders it needs; false on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A program file (.fxp) as the plug-in writes one: the 60-byte header, then the program chunk.
bool WriteProgramFile(const std::string& path, const std::vector<uint8_t>& chunk);
// Every file below the folder, as paths relative to it (to prove nothing was written or removed).
std::set<std::string> FilesInFolder(const std::string& root);
