// A per-user settings store shaped like a registry key: named values that are strings, byte
// blocks or 32-bit numbers.
//
// A key path such as "SOFTWARE\Maker\Product\Settings" is kept in one file,
// $XDG_CONFIG_HOME/Maker/Product/Settings.reg (the leading "SOFTWARE" level is dropped: the
// config folder is already the per-user software settings). Open reads the whole file; a
// missing, unreadable, oversized or corrupt file reads as a key with no values. Flush writes the
// whole key over the file through a CReplacingFile (platform/ReplacingFile.h), so a crash or a
// full disk never leaves half a file; it returns false, says why and leaves the old file as it
// was when anything fails. User-interface thread only; allocates.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryType : uint32_t
{
    String = 1, // bytes of text, usually with their terminating zero (and what follows it)
    Binary = 3, // raw bytes
    Number = 4  // a 32-bit number, kept as 4 little-endian bytes
};

struct RegistryValue
{
    RegistryType type = RegistryType::Binary;
    std::vector<uint8_t> data;
};

class RegistryKey
{
public:
    // Files larger than this are treated as corrupt without being read.
    static constexpr size_t kMaxFileSize = 1u << 20;

    // Reads the key's file for the current user; never fails (see above). A key path that could
    // leave the config folder ("..", absolute, drive letter) gives a key that never stores.
    static RegistryKey Open(std::string_view keyPath);

    // The file this key lives in ("" when the key path was refused or no config folder exists).
    const std::string& FilePath() const { return mFile; }

    bool Has(std::string_view name) const;
    const RegistryValue* Find(std::string_view name) const;

    // A number: only a value of type Number with exactly 4 bytes; otherwise false, out unchanged.
    bool QueryNumber(std::string_view name, uint32_t& out) const;

    // A string into a fixed buffer: only a value of type String. Copies at most size - 1 bytes,
    // stops at the first zero byte, always terminates. Otherwise false and the buffer unchanged.
    bool QueryString(std::string_view name, char* buffer, size_t size) const;

    // Value names are 1..255 bytes without control characters; a bad name is not stored (false).
    // A Number must have exactly 4 bytes.
    bool SetValue(std::string_view name, RegistryType type, std::span<const uint8_t> data);
    bool SetNumber(std::string_view name, uint32_t value);
    // Stores exactly `size` bytes of the buffer (terminator and following bytes included).
    bool SetStringBytes(std::string_view name, const char* buffer, size_t size);
    bool Remove(std::string_view name);

    const std::map<std::string, RegistryValue, std::less<>>& Values() const { return mValues; }

    // Writes the whole key (creating the folders) atomically; false when nothing could be written,
    // *failure (when given) then says why.
    bool Flush(std::string* failure = nullptr) const;

private:
    std::string mKeyPath;
    std::string mFile;
    std::map<std::string, RegistryValue, std::less<>> mValues;
};

} // namespace platform
