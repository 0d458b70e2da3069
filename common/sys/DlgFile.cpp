// Open and save dialogs: their descriptions and the results they produce.
#include "common/sys/DlgFile.h"

#include "common/sys/GlobalData.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <vector>

struct CDlgFile::Request
{
    platform::FileDialogKind kind;
    const char* title;
    std::vector<platform::FileFilter> filters;
    std::string startFolder;
    const char* defaultExtension;
    bool explorerStyle;
};

namespace {

using platform::FileDialogKind;

// Clears the busy flag on every way out of a dialog.
class BusyScope
{
public:
    explicit BusyScope(std::atomic<bool>& flag) : mFlag(flag) { }
    ~BusyScope() { mFlag.store(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::atomic<bool>& mFlag;
};

} // namespace

std::string CDlgFile::TitleWithoutExtension(std::string_view title)
{
    if (title.size() < 4)
        return std::string(title);
    return std::string(title.substr(0, title.size() - 4));
}

bool CDlgFile::Run(Kind kind, const Request& r, std::string& chosen)
{
    chosen.clear();
    platform::FileDialogRequest request;
    request.kind = r.kind;
    request.title = r.title;
    request.filters = r.filters;
    request.startFolder = r.startFolder;
    request.defaultExtension = r.defaultExtension;
    request.initialFile = mLastChoice[kind];
    request.fileBufferSize = kPathSize;
    request.explorerStyle = r.explorerStyle;

    std::string path;
    const bool ok = platform::CurrentFileDialogProvider().Show(request, path);
    // A path that does not fit the 512-byte file field is a failed dialog, as it would be
    // with a buffer of that size.
    if (!ok || path.empty() || path.size() >= kPathSize)
        return false;
    mLastChoice[kind] = path;
    chosen = std::move(path);
    return true;
}

bool CDlgFile::OpenSpectrum(std::string& title)
{
    std::string path;
    return OpenSpectrum(title, path);
}

bool CDlgFile::OpenSpectrum(std::string& title, std::string& chosenPath)
{
    if (s_busy.exchange(true))
        return false;
    BusyScope busy(s_busy);
    const Request r{FileDialogKind::Open,
                    "Open analyzed spectrum from file...",
                    {{"Analyzed spectrum files (*.ord)", "*.ord"}},
                    GlobalData().GetDataPath(),
                    "ord",
                    false};
    std::string path;
    if (!Run(Spectrum, r, path)) {
        title.clear();
        chosenPath.clear();
        return false;
    }
    title = TitleWithoutExtension(platform::FileNamePart(path));
    chosenPath = path;
    return true;
}

bool CDlgFile::ChooseBank(bool save, std::string& path)
{
    if (s_busy.exchange(true))
        return false;
    BusyScope busy(s_busy);
    const Request r{save ? FileDialogKind::Save : FileDialogKind::Open,
                    save ? "Save bank to file..." : "Load bank from file...",
                    {{"sound bank (*.fxb)", "*.fxb"}},
                    GlobalData().GetDataFolder(),
                    "fxb",
                    false};
    if (!Run(Bank, r, path))
        return false;
    if (!save)
        mBankTitle = TitleWithoutExtension(platform::FileNamePart(path));
    return true;
}

bool CDlgFile::ChoosePreset(bool save, std::string& path)
{
    if (s_busy.exchange(true))
        return false;
    BusyScope busy(s_busy);
    const Request r{save ? FileDialogKind::Save : FileDialogKind::Open,
                    save ? "Save preset to file..." : "Load preset from file...",
                    {{"sound preset (*.fxp)", "*.fxp"}},
                    GlobalData().GetDataFolder(),
                    "fxp",
                    false};
    return Run(Preset, r, path);
}

bool CDlgFile::OpenBitmap(std::string& title, std::string& path)
{
    if (s_busy.exchange(true))
        return false;
    BusyScope busy(s_busy);
    const Request r{FileDialogKind::Open,
                    "Open bitmap...",
                    {{"Bitmap files (*.bmp)", "*.bmp"}},
                    GlobalData().GetDataFolder(),
                    "bmp",
                    true};
    if (!Run(Bitmap, r, path)) {
        title.clear();
        return false;
    }
    title = TitleWithoutExtension(platform::FileNamePart(path));
    return true;
}

bool CDlgFile::OpenWave(std::string& path)
{
    if (s_busy.exchange(true))
        return false;
    BusyScope busy(s_busy);
    const Request r{
        FileDialogKind::Open,
        "Import wave file...",
        {{"Windows PCM (*.wav)", "*.wav"}, {"Apple AIFF (*.aif; *.snd)", "*.aif;*.aiff;*.snd"}},
        GlobalData().GetWavefilePath(),
        "wav",
        false};
    if (!Run(Wave, r, path))
        return false;
    GlobalData().SetWavefilePath(platform::FolderPart(path));
    return true;
}

bool CDlgFile::ChooseRecordFile(std::string& path)
{
    if (s_busy.exchange(true))
        return false;
    BusyScope busy(s_busy);
    const Request r{FileDialogKind::Save,
                    "Record to file...",
                    {{"Wave files (*.wav)", "*.wav"}},
                    GlobalData().GetWavefilePath(),
                    "wav",
                    false};
    if (!Run(Wave, r, path))
        return false;
    GlobalData().SetWavefilePath(platform::FolderPart(path));
    return true;
}

CDlgFile& SharedDlgFile()
{
    static CDlgFile instance;
    return instance;
}
