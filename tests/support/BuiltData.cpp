// Installing the generated data into a test's data folder.
#include "support/BuiltData.h"

#include <filesystem>
#include <system_error>

#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {
// The data folder of the build is also CMake's build folder for data/: its bookkeeping files are
// not data.
bool IsBuildBookkeeping(const fs::path& entry)
{
    // Entries are matched by file name only, and any *.cmake file is skipped wherever it comes
    // from.
    const std::string name = entry.filename().string();
    return name == "CMakeFiles" || name == "Makefile" || name == "build.ninja" ||
           entry.extension() == ".cmake";
}
} // namespace

bool InstallBuiltData(const std::string& dataFolder, std::string& error)
{
    const fs::path source = TESSARAN_DATA_BUILD_DIR;
    std::error_code ec;
    // FactoryBank.fxb is the marker that the build generated data; without it nothing is copied.
    if (!fs::is_regular_file(source / "FactoryBank.fxb", ec)) {
        error = "the build made no data in " + source.string();
        return false;
    }
    fs::create_directories(dataFolder, ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
        if (IsBuildBookkeeping(entry.path()))
            continue;
        // A recursive copy takes subfolders too. Overwriting lets a folder that already holds
        // earlier files be refreshed.
        fs::copy(entry.path(), fs::path(dataFolder) / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy " + entry.path().string() + ": " + ec.message();
            return false;
        }
    }
    // Each failed copy has already returned, so ec here can only hold the directory listing's
    // error from opening the source.
    if (ec) {
        error = "cannot list " + source.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::string PluginDataFolderBelow(const std::string& dataHome)
{
    // The data home, maker folder and product folder are joined with '/', and the result ends in
    // '/' so file names can be appended directly.
    return dataHome + "/" + platform::kMakerFolderName + "/" + platform::kProductFolderName + "/";
}
