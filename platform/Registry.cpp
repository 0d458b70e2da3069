// File-backed registry key: a small line-oriented text file with hex-encoded value bytes.
//
// File layout (every line ends with '\n'):
//   TESSARAN-REGISTRY 1
//   key <key path>
//   <type number> <value name> <hex bytes>     one line per value
//   end <number of value lines>
// The closing line with its count catches a truncated file even if the rename guarantee was
// bypassed (copied by hand, edited); anything that does not parse refuses the whole file.
#include "platform/Registry.h"

#include "platform/Paths.h"
#include "platform/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace platform {

namespace {

// The exact first line of every file; a file beginning with anything else is refused.
constexpr const char* kHeader = "TESSARAN-REGISTRY 1";

// Names may hold spaces in a real registry; they are written with ' ' as "%20" and '%' as "%25".
std::string EncodeName(std::string_view name)
{
    std::string out;
    for (char c : name) {
        if (c == ' ')
            out += "%20";
        else if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

// Only the two escapes Flush writes are accepted; any other '%', or one cut short such as a
// trailing "%2", refuses the name. Example: "a%20b%25" decodes to "a b%".
bool DecodeName(std::string_view in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (in.substr(i, 3) == "%20")
            out += ' ';
        else if (in.substr(i, 3) == "%25")
            out += '%';
        else
            return false;
        // Together with the loop's ++i this moves past all three characters of the escape.
        i += 2;
    }
    // The same length limits as ValidName, applied to the decoded name.
    return !out.empty() && out.size() <= 255;
}

// Control bytes, '\n' among them, are refused because they would break the one-line-per-value
// format; spaces are allowed because EncodeName escapes them.
bool ValidName(std::string_view name)
{
    if (name.empty() || name.size() > 255)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// Only lowercase digits are accepted, which is what Flush writes; an uppercase 'A' gives -1 and
// refuses the whole file.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "SOFTWARE\Maker\Product\Settings" -> "Maker/Product/Settings"
std::optional<std::string> KeyRelativePath(std::string_view keyPath)
{
    // ConfineStoredName refuses absolute keys and ".." components and turns '\' into '/'.
    std::optional<std::string> rel = ConfineStoredName(keyPath);
    if (!rel)
        return std::nullopt;
    constexpr std::string_view kSoftware = "software/";
    // The prefix is compared ignoring ASCII case, so "Software\X\Y" becomes "X/Y". It is removed
    // only when something follows it.
    if (rel->size() > kSoftware.size()) {
        bool match = true;
        for (size_t i = 0; i < kSoftware.size(); ++i)
            if (std::tolower(static_cast<unsigned char>((*rel)[i])) != kSoftware[i])
                match = false;
        if (match)
            rel->erase(0, kSoftware.size());
    }
    return rel;
}

// Reads or writes (transfer: ::read or ::write) all size bytes, again after an interruption;
// false when a call fails or the file ends first.
template <class Byte, class Transfer>
bool TransferAll(int fd, Byte* data, size_t size, Transfer transfer)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(fd, data + done, size - done);
        // A read or write interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means the file ended before size bytes arrived, so the read counts as failed.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    { };
    // The size is checked against kMaxFileSize before the buffer is resized, so an oversized file
    // is refused without being allocated; non-regular files are refused too.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<uint64_t>(st.st_size) <= RegistryKey::kMaxFileSize;
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        // A file that changed size while being read is not trusted.
        ok = TransferAll(fd, out.data(), out.size(), ::read);
    }
    ::close(fd);
    return ok;
}

bool ParseFile(std::string_view text, std::string_view keyPath,
               std::map<std::string, RegistryValue, std::less<>>& values)
{
    // Lines are split without their '\n'; text whose last byte is not '\n' is refused.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos)
            return false; // the last line must be complete
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    // At least a header, a key line and an end line are required. The key line must spell the key
    // exactly as it was opened, in the same case and separators.
    if (lines.size() < 3 || lines[0] != kHeader ||
        lines[1] != std::string("key ") + std::string(keyPath))
        return false;
    const std::string_view last = lines.back();
    if (last.substr(0, 4) != "end ")
        return false;
    const std::string count(last.substr(4));
    // The count must be digits only and at most 9 of them, so std::stoul cannot overflow, and it
    // must equal the number of value lines. Example: 5 lines must end with "end 2".
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos ||
        count.size() > 9 || std::stoul(count) != lines.size() - 3)
        return false;

    // Covers every line between the key line and the end line.
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // The line splits at its first two spaces; names never contain a raw space, so everything
        // after the second space is hex, possibly empty.
        const size_t s1 = line.find(' ');
        const size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
        if (s2 == std::string_view::npos)
            return false;
        const std::string_view typeText = line.substr(0, s1);
        RegistryValue v;
        // Only these three type numbers are accepted; any other refuses the file.
        if (typeText == "1")
            v.type = RegistryType::String;
        else if (typeText == "3")
            v.type = RegistryType::Binary;
        else if (typeText == "4")
            v.type = RegistryType::Number;
        else
            return false;
        std::string name;
        if (!DecodeName(line.substr(s1 + 1, s2 - s1 - 1), name) || !ValidName(name))
            return false;
        const std::string_view hex = line.substr(s2 + 1);
        if (hex.size() % 2 != 0)
            return false;
        v.data.reserve(hex.size() / 2);
        for (size_t k = 0; k < hex.size(); k += 2) {
            const int hi = HexDigit(hex[k]), lo = HexDigit(hex[k + 1]);
            if (hi < 0 || lo < 0)
                return false;
            // Two digits form one byte: "7f" gives 7*16+15 = 127.
            v.data.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        if (v.type == RegistryType::Number && v.data.size() != 4)
            return false;
        // The parse fills a temporary map, so a file refused partway leaves the key's values
        // untouched.
        if (!values.emplace(std::move(name), std::move(v)).second)
            return false; // a name twice: not a file we wrote
    }
    return true;
}

} // namespace

// Open always returns a key. If no file path can be formed, mFile stays empty and Flush later
// reports that. An unreadable or refused file leaves the key with no values.
RegistryKey RegistryKey::Open(std::string_view keyPath)
{
    RegistryKey key;
    key.mKeyPath = std::string(keyPath);
    const std::optional<std::string> rel = KeyRelativePath(keyPath);
    const std::string config = ConfigHome();
    if (!rel || config.empty())
        return key;
    // Example: key "SOFTWARE\M\P\Settings" with config "/home/u/.config" gives
    // "/home/u/.config/M/P/Settings.reg".
    key.mFile = config + "/" + *rel + ".reg";

    std::string text;
    std::map<std::string, RegistryValue, std::less<>> values;
    if (ReadWholeFile(key.mFile, text) && ParseFile(text, key.mKeyPath, values))
        key.mValues = std::move(values);
    return key;
}

bool RegistryKey::Has(std::string_view name) const
{
    return mValues.find(name) != mValues.end();
}

const RegistryValue* RegistryKey::Find(std::string_view name) const
{
    const auto it = mValues.find(name);
    return it == mValues.end() ? nullptr : &it->second;
}

bool RegistryKey::QueryNumber(std::string_view name, uint32_t& out) const
{
    const RegistryValue* v = Find(name);
    if (!v || v->type != RegistryType::Number || v->data.size() != 4)
        return false;
    // The four bytes are read as little-endian, the order SetNumber stores them in.
    out = static_cast<uint32_t>(v->data[0]) | static_cast<uint32_t>(v->data[1]) << 8 |
          static_cast<uint32_t>(v->data[2]) << 16 | static_cast<uint32_t>(v->data[3]) << 24;
    return true;
}

bool RegistryKey::QueryString(std::string_view name, char* buffer, size_t size) const
{
    const RegistryValue* v = Find(name);
    if (!v || v->type != RegistryType::String || !buffer || size == 0)
        return false;
    size_t n = 0;
    // Copying stops at a NUL in the data, at the end of the data, or at size-1 so the terminator
    // fits. With size 4 and data "abcdef" the buffer gets "abc", and the call still answers true.
    while (n < v->data.size() && n + 1 < size && v->data[n] != 0)
        ++n;
    if (n)
        std::memcpy(buffer, v->data.data(), n);
    buffer[n] = '\0';
    return true;
}

bool RegistryKey::SetValue(std::string_view name, RegistryType type, std::span<const uint8_t> data)
{
    if (!ValidName(name) || (type == RegistryType::Number && data.size() != 4))
        return false;
    // operator[] inserts a new name or overwrites an existing value, including its type.
    RegistryValue& v = mValues[std::string(name)];
    v.type = type;
    v.data.assign(data.begin(), data.end());
    return true;
}

bool RegistryKey::SetNumber(std::string_view name, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return SetValue(name, RegistryType::Number, bytes);
}

bool RegistryKey::SetStringBytes(std::string_view name, const char* buffer, size_t size)
{
    // A null buffer is accepted with size 0 and stores an empty string value.
    if (!buffer && size)
        return false;
    return SetValue(name, RegistryType::String,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer), size));
}

bool RegistryKey::Remove(std::string_view name)
{
    const auto it = mValues.find(name);
    if (it == mValues.end())
        return false;
    mValues.erase(it);
    return true;
}

bool RegistryKey::Flush(std::string* failure) const
{
    if (mFile.empty()) {
        if (failure != nullptr)
            *failure = "The key " + mKeyPath +
                       " has no file to be written to (no config folder, or a path that would "
                       "leave it)";
        return false;
    }
    const std::string folder = FolderPart(mFile);
    // FolderPart keeps the trailing '/', which is cut here; a lone "/" is passed on as it is.
    if (!EnsureFolder(folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder)) {
        if (failure != nullptr)
            *failure = "Could not write " + mFile + ": its folder cannot be made";
        return false;
    }

    static const char kHexDigits[] = "0123456789abcdef";
    std::string text = std::string(kHeader) + "\nkey " + mKeyPath + "\n";
    // The map keeps names sorted, so the same values always give the same text.
    for (const auto& [name, v] : mValues) {
        text += std::to_string(static_cast<uint32_t>(v.type));
        text += ' ';
        text += EncodeName(name);
        text += ' ';
        for (uint8_t b : v.data) {
            text += kHexDigits[b >> 4];
            text += kHexDigits[b & 15];
        }
        text += '\n';
    }
    // This count is what ParseFile checks against the number of value lines on reading.
    text += "end " + std::to_string(mValues.size()) + "\n";

    // The whole text goes to ReplaceFile in one call, and its failure text is passed back to the
    // caller.
    return ReplaceFile(
        mFile, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
        failure);
}

} // namespace platform
