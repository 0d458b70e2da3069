// Analysed-spectrum (.ord) files: header check, version dispatch, paths below the Data folder.
#include "engine/SpectrumFile.h"

#include "common/sys/DlgFile.h"
#include "common/sys/GlobalData.h"
#include "common/sys/OSystem.h"
#include "engine/Resynator.h"
#include "platform/Endian.h"
#include "platform/Paths.h"
#include "platform/ReplacingFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace {

enum class ReadOutcome
{
    NotOpened,
    Refused,
    Read
};

ReadOutcome ReadInto(CResynator& dataSet, const char* name)
{
    const std::string path = SpectrumFilePath(name);
    if (path.empty())
        return ReadOutcome::NotOpened;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return ReadOutcome::NotOpened;

    std::uint8_t header[CResynator::kHeaderSize] = {};
    const std::size_t got = std::fread(header, 1, sizeof header, file);
    std::span<const std::uint8_t> view(header, sizeof header);
    bool read = false;
    if (got == sizeof header && CResynator::AcceptHeader(view)) {
        // The name may be the data set's own; the readers replace it.
        const std::string keep(name);
        CSpectrumFileReader in(file);
        switch (CResynator::HeaderVersion(view)) {
        case 200: read = dataSet.ReadV200(in, keep.c_str()); break;
        case 100: {
            // Version 100 keeps its counts in the header: partials (u16) and frame quads (i32).
            std::uint16_t partials = 0;
            std::int32_t quads = 0;
            platform::LoadLE(view, 154, partials);
            platform::LoadLE(view, 156, quads);
            read = dataSet.ReadV100(in, keep.c_str(), quads, partials);
            break;
        }
        default: read = dataSet.ReadCurrent(in, keep.c_str()); break;
        }
    }
    std::fclose(file);
    return read ? ReadOutcome::Read : ReadOutcome::Refused;
}

} // namespace

std::string SpectrumFilePath(const char* name)
{
    if (!name || !platform::ConfineStoredName(name))
        return {};
    const std::string stored = std::string("Data\\") + name;
    COSystem os;
    return os.MakePath(stored.c_str());
}

std::string SpectrumNameFromPath(const std::string& path)
{
    std::string folder = GlobalData().GetDataPath();
    if (folder.empty())
        return {};
    if (folder.back() != '/')
        folder += '/';
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return {};
    std::string name = path.substr(folder.size());
    for (char& c : name)
        if (c == '/')
            c = '\\';
    return platform::ConfineStoredName(name) ? name : std::string();
}

void ReadSpectrumFile(CResynator& dataSet, const char* name)
{
    if (ReadInto(dataSet, name) == ReadOutcome::NotOpened)
        dataSet.Clear();
}

bool LoadSpectrumFile(CResynator& dataSet, const char* name)
{
    return ReadInto(dataSet, name) == ReadOutcome::Read;
}

bool OpenSpectrumFile(CResynator& dataSet)
{
    std::string title, path;
    if (!SharedDlgFile().OpenSpectrum(title, path))
        return false;
    // A file below the Data folder is read under its full relative name with its extension, the
    // name programs store and reload by. A choice outside the Data folder has no such name: going
    // by its bare title would read some other file (or none, clearing the data set), so it is
    // refused. A chosen file that does not read as a spectrum leaves the data set as it was.
    const std::string name = SpectrumNameFromPath(path);
    if (name.empty())
        return false;
    return LoadSpectrumFile(dataSet, name.c_str());
}

bool WriteSpectrumFile(CResynator& dataSet, bool /*flag*/, std::string* failure)
{
    const std::string name = dataSet.GetName();
    dataSet.SetName(name.c_str());
    const std::string path = SpectrumFilePath(name.c_str());
    if (path.empty()) {
        if (failure != nullptr)
            *failure = "Could not write the spectrum file \"" + name +
                       "\": the name would leave the Data folder, or there is no data folder";
        return false;
    }
    // The analysis import and the image import write below folders such as "User"; a missing
    // folder would otherwise lose the result silently.
    platform::EnsureFolder(platform::FolderPart(path));
    platform::CReplacingFile file;
    if (file.Open(path)) {
        std::vector<std::uint8_t> header;
        CResynator::WriteHeader(header);
        file.Write(header);
        // The body goes out a piece at a time: held whole, a long analysis's file took as much
        // memory again as the part's data set.
        dataSet.WriteBody([&file](std::span<const std::uint8_t> piece) { file.Write(piece); });
        if (file.Commit())
            return true;
    }
    if (failure != nullptr)
        *failure = file.Failure();
    return false;
}
