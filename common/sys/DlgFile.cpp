// Open and save dialogs: their descriptions and the results they produce.
#include "common/sys/DlgFile.h"

#include "common/sys/GlobalData.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <memory>
#include <utility>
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
    std::string path;
    if (s_answerKind == kind) {
        // The action runs again for the file chosen in the dialog it opened.
        path = std::move(s_answer);
        s_answer.clear();
        s_answerKind = KindCount;
    } else {
        platform::FileDialogRequest request;
        request.kind = r.kind;
        request.title = r.title;
        request.filters = r.filters;
        request.startFolder = r.startFolder;
        request.defaultExtension = r.defaultExtension;
        request.initialFile = s_lastChoice[kind];
        request.fileBufferSize = kPathSize;
        request.explorerStyle = r.explorerStyle;

        std::unique_ptr<platform::IPendingFileDialog> dialog =
            platform::CurrentFileDialogProvider().Begin(request);
        platform::IPendingFileDialog::State state = dialog->Poll(path);
        if (state == platform::IPendingFileDialog::State::Waiting) {
            if (s_scopeOwner != nullptr) {
                // Answered later: the owner polls it from its idle tick.
                s_pending = std::move(dialog);
                s_pendingOwner = s_scopeOwner;
                s_pendingKind = kind;
                s_pendingAction = s_scopeAction;
                return false;
            }
            state = dialog->Wait(path);
        }
        if (state != platform::IPendingFileDialog::State::Chosen)
            return false;
    }
    // A path that does not fit the 512-byte file field is a failed dialog, as it would be
    // with a buffer of that size.
    if (path.empty() || path.size() >= kPathSize)
        return false;
    s_lastChoice[kind] = path;
    chosen = std::move(path);
    return true;
}

bool CDlgFile::Enter()
{
    // One dialog at a time, an open one included.
    if (s_pending != nullptr)
        return false;
    return !s_busy.exchange(true);
}

CDlgFile::AnswerLater::AnswerLater(const void* owner, std::function<void()> action)
{
    if (s_scopeOwner != nullptr || owner == nullptr)
        return;
    mOuter = true;
    s_scopeOwner = owner;
    s_scopeAction = std::move(action);
}

CDlgFile::AnswerLater::~AnswerLater()
{
    if (!mOuter)
        return;
    s_scopeOwner = nullptr;
    s_scopeAction = nullptr;
}

bool CDlgFile::HasPending(const void* owner)
{
    return s_pending != nullptr && s_pendingOwner == owner;
}

bool CDlgFile::ServePending(const void* owner)
{
    if (!HasPending(owner))
        return false;
    std::string path;
    const platform::IPendingFileDialog::State state = s_pending->Poll(path);
    if (state == platform::IPendingFileDialog::State::Waiting)
        return false;
    s_pending.reset();
    s_pendingOwner = nullptr;
    std::function<void()> action = std::move(s_pendingAction);
    s_pendingAction = nullptr;
    if (state == platform::IPendingFileDialog::State::Chosen && action) {
        s_answerKind = s_pendingKind;
        s_answer = std::move(path);
        action();
        // An action that no longer opens that dialog leaves the answer unused.
        s_answerKind = KindCount;
        s_answer.clear();
    }
    s_pendingKind = KindCount;
    return true;
}

void CDlgFile::CancelPending(const void* owner)
{
    if (!HasPending(owner))
        return;
    s_pending.reset();
    s_pendingOwner = nullptr;
    s_pendingAction = nullptr;
    s_pendingKind = KindCount;
}

bool CDlgFile::OpenSpectrum(std::string& title)
{
    std::string path;
    return OpenSpectrum(title, path);
}

bool CDlgFile::OpenSpectrum(std::string& title, std::string& chosenPath)
{
    if (!Enter())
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
    if (!Enter())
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
    if (!Enter())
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
    if (!Enter())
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

bool CDlgFile::OpenWave(std::string& path, WaveReader reader)
{
    if (!Enter())
        return false;
    BusyScope busy(s_busy);
    // The formats the reader takes, each kind of them, then anything.
    std::vector<platform::FileFilter> filters;
    if (reader == WaveReader::SoundFiles) {
        filters = {{"Sound files (*.wav; *.aif; *.flac; ...)",
                    "*.wav;*.aif;*.aiff;*.aifc;*.snd;*.au;*.flac;*.ogg;*.oga;*.caf;*.w64;*.rf64"},
                   {"Windows PCM (*.wav)", "*.wav"},
                   {"Apple AIFF (*.aif; *.snd)", "*.aif;*.aiff;*.snd"},
                   {"FLAC (*.flac)", "*.flac"},
                   {"All files (*)", "*"}};
    } else {
        filters = {{"Windows PCM (*.wav)", "*.wav"}, {"All files (*)", "*"}};
    }
    const Request r{FileDialogKind::Open,
                    "Import wave file...",
                    std::move(filters),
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
    if (!Enter())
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
