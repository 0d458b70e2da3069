// Open and save dialogs: their descriptions and the results they produce.
#include "common/sys/DlgFile.h"

#include "common/sys/GlobalData.h"
#include "platform/Dialogs.h"
#include "platform/MessageSink.h"
#include "platform/Paths.h"

#include <memory>
#include <span>
#include <utility>
#include <vector>

// A dialog's description: the kind whose last choice it shares, open or save, the title, the
// filters, the folder it starts in, the default extension and whether it asks for the explorer
// style. One constant a dialog, below.
struct CDlgFile::Request
{
    using enum platform::FileDialogKind;

    struct Filter
    {
        const char* description;
        const char* pattern;
    };
    enum Folder
    {
        AnalysisData,
        Data,
        Wavefile
    };
    enum Dialog
    {
        SpectrumOpen,
        BankOpen,
        BankSave,
        PresetOpen,
        PresetSave,
        BitmapOpen,
        SoundFileOpen,
        PcmWaveOpen,
        RecordSave,
        DialogCount
    };

    Kind kind;
    platform::FileDialogKind mode;
    const char* title;
    std::span<const Filter> filters;
    Folder startFolder;
    const char* defaultExtension;
    bool explorerStyle = false;

    // The folder the dialog starts in, read from the settings when it opens.
    std::string StartPath() const;

    static const Request kDialogs[DialogCount];

private:
    // The wave dialogs offer the formats their reader takes, each kind of them, then anything.
    static constexpr Filter kSoundFileFilters[] = {
        {"Sound files (*.wav; *.aif; *.flac; ...)",
         "*.wav;*.aif;*.aiff;*.aifc;*.snd;*.au;*.flac;*.ogg;*.oga;*.caf;*.w64;*.rf64"},
        {"Windows PCM (*.wav)", "*.wav"},
        {"Apple AIFF (*.aif; *.snd)", "*.aif;*.aiff;*.snd"},
        {"FLAC (*.flac)", "*.flac"},
        {"All files (*)", "*"}};
    static constexpr Filter kPcmWaveFilters[] = {{"Windows PCM (*.wav)", "*.wav"},
                                                 {"All files (*)", "*"}};
    static constexpr Filter kSpectrumFilters[] = {{"Analyzed spectrum files (*.ord)", "*.ord"}};
    static constexpr Filter kBankFilters[] = {{"sound bank (*.fxb)", "*.fxb"}};
    static constexpr Filter kPresetFilters[] = {{"sound preset (*.fxp)", "*.fxp"}};
    static constexpr Filter kBitmapFilters[] = {{"Bitmap files (*.bmp)", "*.bmp"}};
    static constexpr Filter kRecordFilters[] = {{"Wave files (*.wav)", "*.wav"}};
};

namespace {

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

std::string CDlgFile::Request::StartPath() const
{
    switch (startFolder) {
    case AnalysisData: return GlobalData().GetDataPath();
    case Data: return GlobalData().GetDataFolder();
    case Wavefile: return GlobalData().GetWavefilePath();
    }
    return std::string();
}

std::string CDlgFile::TitleWithoutExtension(std::string_view title)
{
    if (title.size() < 4)
        return std::string(title);
    return std::string(title.substr(0, title.size() - 4));
}

CDlgFile::Answer CDlgFile::Show(const Request& r, std::string& chosen)
{
    if (!Enter())
        return Answer::Busy;
    BusyScope busy(s_busy);
    const Kind kind = r.kind;
    chosen.clear();
    std::string path;
    if (s_answerKind == kind) {
        // The action runs again for the file chosen in the dialog it opened.
        path = std::move(s_answer);
        s_answer.clear();
        s_answerKind = KindCount;
    } else {
        platform::FileDialogRequest request;
        request.kind = r.mode;
        request.title = r.title;
        for (const Request::Filter& filter : r.filters)
            request.filters.push_back({filter.description, filter.pattern});
        request.startFolder = r.StartPath();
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
                s_pendingKind = kind;
                s_pendingTitle = r.title;
                s_pendingAction = s_scopeAction;
                s_pendingOwner.store(s_scopeOwner);
                return Answer::Cancelled;
            }
            state = dialog->Wait(path);
        }
        if (state == platform::IPendingFileDialog::State::Unavailable) {
            // Not the user's cancel: without a word the command would seem to do nothing.
            platform::ShowMessage(dialog->Reason(), r.title, platform::MessageIcon::Warning);
            return Answer::Cancelled;
        }
        if (state != platform::IPendingFileDialog::State::Chosen)
            return Answer::Cancelled;
    }
    // A path that does not fit the 512-byte file field is a failed dialog, as it would be
    // with a buffer of that size.
    if (path.empty() || path.size() >= kPathSize)
        return Answer::Cancelled;
    s_lastChoice[kind] = path;
    // The next wave or record dialog starts where this one ended.
    if (r.startFolder == Request::Wavefile)
        GlobalData().SetWavefilePath(platform::FolderPart(path));
    chosen = std::move(path);
    return Answer::Chosen;
}

bool CDlgFile::Enter()
{
    // One dialog at a time, an open one included.
    if (s_pendingOwner.load() != nullptr)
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
    return owner != nullptr && s_pendingOwner.load() == owner;
}

bool CDlgFile::ServePending(const void* owner)
{
    if (!HasPending(owner))
        return false;
    std::string path;
    const platform::IPendingFileDialog::State state = s_pending->Poll(path);
    if (state == platform::IPendingFileDialog::State::Waiting)
        return false;
    const std::string reason = s_pending->Reason();
    s_pending.reset();
    std::function<void()> action = std::move(s_pendingAction);
    s_pendingAction = nullptr;
    const Kind kind = s_pendingKind;
    s_pendingKind = KindCount;
    const char* title = s_pendingTitle;
    s_pendingTitle = nullptr;
    s_pendingOwner.store(nullptr);
    if (state == platform::IPendingFileDialog::State::Unavailable) {
        // The chooser started but could not do its work: not the user's cancel.
        platform::ShowMessage(reason, title != nullptr ? title : "",
                              platform::MessageIcon::Warning);
        return true;
    }
    if (state == platform::IPendingFileDialog::State::Chosen && action) {
        s_answerKind = kind;
        s_answer = std::move(path);
        action();
        // An action that no longer opens that dialog leaves the answer unused.
        s_answerKind = KindCount;
        s_answer.clear();
    }
    return true;
}

void CDlgFile::CancelPending(const void* owner)
{
    if (!HasPending(owner))
        return;
    s_pending.reset();
    s_pendingAction = nullptr;
    s_pendingKind = KindCount;
    s_pendingTitle = nullptr;
    s_pendingOwner.store(nullptr);
}

const CDlgFile::Request CDlgFile::Request::kDialogs[DialogCount] = {
    {Spectrum, Open, "Open analyzed spectrum from file...", kSpectrumFilters, AnalysisData, "ord"},
    {Bank, Open, "Load bank from file...", kBankFilters, Data, "fxb"},
    {Bank, Save, "Save bank to file...", kBankFilters, Data, "fxb"},
    {Preset, Open, "Load preset from file...", kPresetFilters, Data, "fxp"},
    {Preset, Save, "Save preset to file...", kPresetFilters, Data, "fxp"},
    {Bitmap, Open, "Open bitmap...", kBitmapFilters, Data, "bmp", true},
    {Wave, Open, "Import wave file...", kSoundFileFilters, Wavefile, "wav"},
    {Wave, Open, "Import wave file...", kPcmWaveFilters, Wavefile, "wav"},
    {Wave, Save, "Record to file...", kRecordFilters, Wavefile, "wav"},
};

bool CDlgFile::OpenSpectrum(std::string& title)
{
    std::string path;
    return OpenSpectrum(title, path);
}

bool CDlgFile::OpenSpectrum(std::string& title, std::string& chosenPath)
{
    std::string path;
    const Answer answer = Show(Request::kDialogs[Request::SpectrumOpen], path);
    if (answer == Answer::Busy)
        return false;
    if (answer == Answer::Cancelled) {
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
    if (Show(Request::kDialogs[save ? Request::BankSave : Request::BankOpen], path) !=
        Answer::Chosen)
        return false;
    if (!save)
        mBankTitle = TitleWithoutExtension(platform::FileNamePart(path));
    return true;
}

bool CDlgFile::ChoosePreset(bool save, std::string& path)
{
    return Show(Request::kDialogs[save ? Request::PresetSave : Request::PresetOpen], path) ==
           Answer::Chosen;
}

bool CDlgFile::OpenBitmap(std::string& title, std::string& path)
{
    const Answer answer = Show(Request::kDialogs[Request::BitmapOpen], path);
    if (answer == Answer::Cancelled)
        title.clear();
    if (answer != Answer::Chosen)
        return false;
    title = TitleWithoutExtension(platform::FileNamePart(path));
    return true;
}

bool CDlgFile::OpenWave(std::string& path, WaveReader reader)
{
    const Request::Dialog dialog =
        reader == WaveReader::SoundFiles ? Request::SoundFileOpen : Request::PcmWaveOpen;
    return Show(Request::kDialogs[dialog], path) == Answer::Chosen;
}

bool CDlgFile::ChooseRecordFile(std::string& path)
{
    return Show(Request::kDialogs[Request::RecordSave], path) == Answer::Chosen;
}

CDlgFile& SharedDlgFile()
{
    static CDlgFile instance;
    return instance;
}
