// Fuzz target: the settings file read as the settings key and by the process-wide settings;
// what was accepted is written back and read again unchanged.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "common/sys/GlobalData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Prepared and opened once per process; only the file path the key reports is used after this,
    // not the values it read.
    static const platform::RegistryKey probe = [] {
        fuzz::Prepare();
        return platform::RegistryKey::Open(CGlobalData::kRegistryKeyPath);
    }();
    // The folder is created and the path captured once, so every run writes to the same file.
    static const std::string path = [] {
        platform::EnsureFolder(platform::FolderPart(probe.FilePath()));
        return probe.FilePath();
    }();
    if (path.empty())
        fuzz::Fail("the settings key has no file");
    // Each run overwrites the settings file with the raw input, so the key opened next reads only
    // this input.
    fuzz::WriteFile(path, data, size);
    const platform::RegistryKey key = platform::RegistryKey::Open(CGlobalData::kRegistryKeyPath);
    GlobalData().ReloadFromEnvironment(false);
    // An input with no values ends the run before the write-back check.
    if (key.Values().empty())
        return 0;
    char text[256];
    uint32_t number = 0;
    for (const auto& [name, value] : key.Values()) {
        // Every value is read both as text (up to 256 bytes) and as a number, whatever its type;
        // only the reads are exercised.
        key.QueryString(name, text, sizeof text);
        key.QueryNumber(name, number);
    }
    if (!key.Flush())
        fuzz::Fail("accepted settings cannot be written back");
    // Reopening reads what Flush wrote: the count, and each value's type and bytes, must match the
    // first read.
    const platform::RegistryKey again = platform::RegistryKey::Open(CGlobalData::kRegistryKeyPath);
    if (again.Values().size() != key.Values().size())
        fuzz::Fail("settings written back read as other values");
    for (const auto& [name, value] : key.Values()) {
        const platform::RegistryValue* other = again.Find(name);
        if (other == nullptr || other->type != value.type || other->data != value.data)
            fuzz::Fail("settings written back read as other values");
    }
    return 0;
}
