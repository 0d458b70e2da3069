// The six file dialogs: their descriptions, their results, cancelling, a dialog that cannot be
// shown and the busy flag.
#include "common/sys/DlgFile.h"

#include "common/sys/GlobalData.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::FileDialogKind;
using platform::FileDialogRequest;

namespace {

// One row per dialog case: how to open it on a given CDlgFile, and every field the request it
// sends must carry. DialogDescriptions compares these fields one by one against the provider's
// last recorded request.
struct DialogCase
{
    const char* name;
    // Calls one CDlgFile method with local output strings that are thrown away, and returns only
    // the method's true or false answer.
    std::function<bool(CDlgFile&)> open;
    FileDialogKind kind;
    const char* title;
    std::vector<std::pair<std::string, std::string>> filters;
    // A function rather than a string, so the expected folder is read from GlobalData at
    // comparison time, after the test's TempDataFolder has set the data folder.
    std::function<std::string()> startFolder;
    const char* extension;
    // Expected explorerStyle flag; among the nine cases only the bitmap dialog sets it.
    bool explorer;
};

// Builds nine cases covering the six dialog methods: bank and preset each appear once for saving
// and once for loading, and the wave dialog appears once more with the PCM reader.
std::vector<DialogCase> AllDialogs()
{
    // Both lambdas capture nothing and read GlobalData when called, so they follow whatever data
    // folder is current at that moment.
    auto data = [] { return std::string(GlobalData().GetDataFolder()); };
    auto wave = [] { return std::string(GlobalData().GetWavefilePath()); };
    return {
        {"spectrum",
         [](CDlgFile& d) {
             std::string t;
             return d.OpenSpectrum(t);
         },
         FileDialogKind::Open,
         "Open analyzed spectrum from file...",
         {{"Analyzed spectrum files (*.ord)", "*.ord"}},
         [] { return std::string(GlobalData().GetDataFolder()) + "Data"; },
         "ord",
         false},
        {"bank save",
         [](CDlgFile& d) {
             std::string x;
             // The true argument selects saving, which the expected request reflects with
             // FileDialogKind::Save.
             return d.ChooseBank(true, x);
         },
         FileDialogKind::Save,
         "Save bank to file...",
         {{"sound bank (*.fxb)", "*.fxb"}},
         data,
         "fxb",
         false},
        {"bank load",
         [](CDlgFile& d) {
             std::string x;
             return d.ChooseBank(false, x);
         },
         FileDialogKind::Open,
         "Load bank from file...",
         {{"sound bank (*.fxb)", "*.fxb"}},
         data,
         "fxb",
         false},
        {"preset save",
         [](CDlgFile& d) {
             std::string x;
             return d.ChoosePreset(true, x);
         },
         FileDialogKind::Save,
         "Save preset to file...",
         {{"sound preset (*.fxp)", "*.fxp"}},
         data,
         "fxp",
         false},
        {"preset load",
         [](CDlgFile& d) {
             std::string x;
             return d.ChoosePreset(false, x);
         },
         FileDialogKind::Open,
         "Load preset from file...",
         {{"sound preset (*.fxp)", "*.fxp"}},
         data,
         "fxp",
         false},
        {"bitmap",
         [](CDlgFile& d) {
             std::string t, x;
             return d.OpenBitmap(t, x);
         },
         FileDialogKind::Open,
         "Open bitmap...",
         {{"Bitmap files (*.bmp)", "*.bmp"}},
         data,
         "bmp",
         true},
        {"wave",
         [](CDlgFile& d) {
             std::string x;
             return d.OpenWave(x);
         },
         FileDialogKind::Open,
         "Import wave file...",
         {{"Sound files (*.wav; *.aif; *.flac; ...)",
           "*.wav;*.aif;*.aiff;*.aifc;*.snd;*.au;*.flac;*.ogg;*.oga;*.caf;*.w64;*.rf64"},
          {"Windows PCM (*.wav)", "*.wav"},
          {"Apple AIFF (*.aif; *.snd)", "*.aif;*.aiff;*.snd"},
          {"FLAC (*.flac)", "*.flac"},
          {"All files (*)", "*"}},
         wave,
         "wav",
         false},
        {"wave for the PCM reader",
         [](CDlgFile& d) {
             std::string x;
             // With the PcmWave reader the filter list drops to two entries, WAV and all files,
             // while the title, folder and extension stay the same as for a plain OpenWave.
             return d.OpenWave(x, CDlgFile::WaveReader::PcmWave);
         },
         FileDialogKind::Open,
         "Import wave file...",
         {{"Windows PCM (*.wav)", "*.wav"}, {"All files (*)", "*"}},
         wave,
         "wav",
         false},
        {"record",
         [](CDlgFile& d) {
             std::string x;
             return d.ChooseRecordFile(x);
         },
         FileDialogKind::Save,
         "Record to file...",
         {{"Wave files (*.wav)", "*.wav"}},
         wave,
         "wav",
         false},
    };
}

} // namespace

// Each dialog shows its own title, filters, start folder and default extension with the fixed
// flags; a cancelled one answers false and leaves the busy flag clear.
TEST(DlgFile, DialogDescriptions)
{
    // The temporary data folder is created first, so the start folders the dialogs compute come
    // from it.
    TempDataFolder temp;
    ScriptedFileDialogs dialogs;
    CDlgFile dlg;
    for (const DialogCase& c : AllDialogs()) {
        // Every case is cancelled, so each call must answer false, and the recorded request can
        // still be inspected.
        dialogs.QueueCancel();
        EXPECT_FALSE(c.open(dlg)) << c.name;
        // ASSERT rather than EXPECT, because back() on an empty request list would be undefined.
        ASSERT_FALSE(dialogs.Requests().empty());
        const FileDialogRequest& r = dialogs.Requests().back();
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.title, c.title) << c.name;
        ASSERT_EQ(r.filters.size(), c.filters.size()) << c.name;
        for (size_t i = 0; i < c.filters.size(); ++i) {
            EXPECT_EQ(r.filters[i].description, c.filters[i].first) << c.name;
            EXPECT_EQ(r.filters[i].pattern, c.filters[i].second) << c.name;
        }
        // The expected folder is computed only now, from the same GlobalData the dialog just read.
        EXPECT_EQ(r.startFolder, c.startFolder()) << c.name;
        EXPECT_EQ(r.defaultExtension, c.extension) << c.name;
        EXPECT_EQ(r.explorerStyle, c.explorer) << c.name;
        // These three flags are set in every request, whatever the dialog.
        EXPECT_TRUE(r.hideReadOnly && r.overwritePrompt && r.keepWorkingFolder) << c.name;
        // The file buffer is 512 bytes; CancelChangesNothing shows that a longer path fails.
        EXPECT_EQ(r.fileBufferSize, 512u) << c.name;
        EXPECT_EQ(r.initialFile, "") << c.name;
        // IsBusy is static, so it must be clear again after each cancelled dialog.
        EXPECT_FALSE(CDlgFile::IsBusy());
    }
    // Exactly one request per case, so no call showed a dialog twice or skipped it.
    EXPECT_EQ(dialogs.Requests().size(), AllDialogs().size());
}

// Titles lose their four-character extension; a title shorter than that is kept whole.
TEST(DlgFile, ResultsOfChosenFiles)
{
    TempDataFolder temp;
    ScriptedFileDialogs dialogs;
    CDlgFile dlg;
    const std::string d = temp.DataFolder();

    std::string title, path;
    dialogs.QueueChoice(d + "Data/Choir.ord");
    // OpenSpectrum returns only the title, here the file name with ".ord" dropped.
    ASSERT_TRUE(dlg.OpenSpectrum(title));
    EXPECT_EQ(title, "Choir");

    dialogs.QueueChoice("/music/Strings.fxb");
    ASSERT_TRUE(dlg.ChooseBank(false, path));
    EXPECT_EQ(path, "/music/Strings.fxb");
    // Loading a bank stores the title on the CDlgFile, read back with GetBankTitle.
    EXPECT_EQ(dlg.GetBankTitle(), "Strings");
    dialogs.QueueChoice("/music/Other.fxb");
    ASSERT_TRUE(dlg.ChooseBank(true, path));
    EXPECT_EQ(path, "/music/Other.fxb");
    EXPECT_EQ(dlg.GetBankTitle(), "Strings"); // only loading names the bank

    dialogs.QueueChoice("/img/Sky line.bmp");
    ASSERT_TRUE(dlg.OpenBitmap(title, path));
    EXPECT_EQ(title, "Sky line");
    EXPECT_EQ(path, "/img/Sky line.bmp");

    // Trimming drops the last four characters only when the name is longer than that. "x.ord"
    // loses ".ord" and gives "x", ".ord" becomes empty, and "ab" and "abc" are too short to trim.
    // A 150-character name comes back uncut.
    const std::pair<std::string, std::string> titles[] = {
        {"/a/ab", "ab"},
        {"/a/abc", "abc"},
        {"/a/.ord", ""},
        {"/a/x.ord", "x"},
        {"/a/" + std::string(150, 'L') + ".ord", std::string(150, 'L')},
    };
    for (const auto& [chosen, expected] : titles) {
        dialogs.QueueChoice(chosen);
        ASSERT_TRUE(dlg.OpenSpectrum(title)) << chosen;
        EXPECT_EQ(title, expected) << chosen;
    }

    dialogs.QueueChoice("/presets/Lead.fxp");
    ASSERT_TRUE(dlg.ChoosePreset(true, path));
    EXPECT_EQ(path, "/presets/Lead.fxp");
    // Every queued choice was consumed by exactly one dialog.
    EXPECT_EQ(dialogs.Pending(), 0u);
}

// The folder of a chosen wave file becomes the start folder of the next wave and record dialogs;
// each dialog kind offers its own last choice again.
TEST(DlgFile, WaveFolderIsRemembered)
{
    TempDataFolder temp;
    ScriptedFileDialogs dialogs;
    CDlgFile dlg;
    std::string path;
    // Before any choice, the wave folder is the data folder plus "Project".
    EXPECT_EQ(std::string(GlobalData().GetWavefilePath()), temp.DataFolder() + "Project");

    dialogs.QueueChoice("/samples/drums/kick.wav");
    ASSERT_TRUE(dlg.OpenWave(path));
    EXPECT_EQ(path, "/samples/drums/kick.wav");
    // The remembered folder keeps its trailing slash, so it can be joined directly with a file
    // name.
    EXPECT_STREQ(GlobalData().GetWavefilePath(), "/samples/drums/");

    dialogs.QueueChoice("/takes/take1.wav");
    ASSERT_TRUE(dlg.ChooseRecordFile(path));
    // The record dialog starts in the folder of the wave file opened just before, and offers that
    // file as its initial choice.
    EXPECT_EQ(dialogs.Requests().back().startFolder, "/samples/drums/");
    EXPECT_EQ(dialogs.Requests().back().initialFile, "/samples/drums/kick.wav");
    // Choosing a record file also moves the remembered wave folder.
    EXPECT_STREQ(GlobalData().GetWavefilePath(), "/takes/");

    // Even a cancelled open-wave dialog shows the folder and file of the last record choice.
    dialogs.QueueCancel();
    EXPECT_FALSE(dlg.OpenWave(path));
    EXPECT_EQ(dialogs.Requests().back().startFolder, "/takes/");
    EXPECT_EQ(dialogs.Requests().back().initialFile, "/takes/take1.wav");

    dialogs.QueueCancel();
    // No preset was chosen on this dialog object, so its initial file is empty.
    EXPECT_FALSE(dlg.ChoosePreset(false, path));
    EXPECT_EQ(dialogs.Requests().back().initialFile, "");
}

// Cancelling empties the results and changes no remembered folder or bank name.
TEST(DlgFile, CancelChangesNothing)
{
    TempDataFolder temp;
    ScriptedFileDialogs dialogs;
    CDlgFile dlg;
    // Starting from "old" makes it visible when a cancel clears a result.
    std::string title = "old", path = "old";
    dialogs.QueueChoice("/music/Keep.fxb");
    ASSERT_TRUE(dlg.ChooseBank(false, path));
    // Snapshot of the wave folder, compared after the cancels and the failed wave choice.
    const std::string wave = GlobalData().GetWavefilePath();

    dialogs.QueueCancel();
    EXPECT_FALSE(dlg.OpenWave(path));
    EXPECT_EQ(path, "");
    path = "old";
    dialogs.QueueCancel();
    EXPECT_FALSE(dlg.ChooseRecordFile(path));
    EXPECT_EQ(path, "");
    EXPECT_EQ(GlobalData().GetWavefilePath(), wave);

    dialogs.QueueCancel();
    path = "old";
    EXPECT_FALSE(dlg.ChooseBank(false, path));
    EXPECT_EQ(path, "");
    EXPECT_EQ(dlg.GetBankTitle(), "Keep");
    // The cancelled bank dialog still opened with the earlier pick, and the cancel did not clear
    // it.
    EXPECT_EQ(dialogs.Requests().back().initialFile, "/music/Keep.fxb");

    title = path = "old";
    dialogs.QueueCancel();
    EXPECT_FALSE(dlg.OpenBitmap(title, path));
    EXPECT_EQ(title, "");
    EXPECT_EQ(path, "");

    // A chosen path that does not fit the 512-byte file field is a failed dialog.
    title = "old";
    // One slash, 520 characters and ".ord" make 525 characters, more than the 512-byte field.
    dialogs.QueueChoice("/" + std::string(520, 'x') + ".ord");
    EXPECT_FALSE(dlg.OpenSpectrum(title));
    EXPECT_EQ(title, "");
    dialogs.QueueChoice("/" + std::string(520, 'x') + ".wav");
    EXPECT_FALSE(dlg.OpenWave(path));
    // The over-long wave choice fails without moving the remembered folder.
    EXPECT_EQ(GlobalData().GetWavefilePath(), wave);
    // An empty answer counts as cancelled.
    dialogs.QueueChoice("");
    EXPECT_FALSE(dlg.ChoosePreset(false, path));
    // The busy flag is cleared on every failing path, not only on a plain cancel.
    EXPECT_FALSE(CDlgFile::IsBusy());
}

// While a dialog is open every other dialog, of any instance, answers false at once without
// showing anything or touching its result; the first one finishes normally.
TEST(DlgFile, SecondDialogWhileOneIsOpenAnswersFalse)
{
    TempDataFolder temp;
    ScriptedFileDialogs dialogs;
    // Two instances, plus SharedDlgFile below, show that the busy flag is shared rather than held
    // per object.
    CDlgFile first, second;
    std::vector<bool> nested;
    std::string nestedResult = "untouched";
    // The scripted provider calls this while the first dialog is open. Every nested call must fail
    // at once.
    dialogs.whileOpen = [&](const FileDialogRequest&) {
        EXPECT_TRUE(CDlgFile::IsBusy());
        nested.push_back(second.OpenSpectrum(nestedResult));
        nested.push_back(second.ChooseBank(false, nestedResult));
        nested.push_back(first.OpenWave(nestedResult));
        nested.push_back(SharedDlgFile().ChooseRecordFile(nestedResult));
    };
    dialogs.QueueChoice("/music/A.fxb");
    // A second queued choice: any nested call that reached the provider would consume it, so
    // Pending staying at 1 proves none did.
    dialogs.QueueChoice("/never/shown.ord");
    std::string path;
    ASSERT_TRUE(first.ChooseBank(false, path));
    EXPECT_EQ(path, "/music/A.fxb");
    EXPECT_EQ(nested, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(nestedResult, "untouched");
    // Only the outer dialog produced a request.
    EXPECT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Pending(), 1u);
    EXPECT_FALSE(CDlgFile::IsBusy());
    // SharedDlgFile returns the same object on every call.
    EXPECT_EQ(&SharedDlgFile(), &SharedDlgFile());
}

// Without an installed provider every dialog answers cancelled.
TEST(DlgFile, HeadlessDefaultCancels)
{
    // No ScriptedFileDialogs is installed here, so whatever provider is in place by default
    // answers every dialog.
    TempDataFolder temp;
    CDlgFile dlg;
    for (const DialogCase& c : AllDialogs())
        EXPECT_FALSE(c.open(dlg)) << c.name;
    EXPECT_FALSE(CDlgFile::IsBusy());
}

namespace {
// A provider whose every dialog cannot be shown, for the reason given.
class UnshowableDialogs final : public platform::IFileDialogProvider
{
public:
    // The constructor installs this object as the provider and keeps the one SetFileDialogProvider
    // returns. The destructor puts that one back.
    explicit UnshowableDialogs(std::string reason)
        : mReason(std::move(reason)), mPrevious(platform::SetFileDialogProvider(this))
    { }
    ~UnshowableDialogs() override { platform::SetFileDialogProvider(mPrevious); }
    // Copying is deleted so that only one object restores the previous provider.
    UnshowableDialogs(const UnshowableDialogs&) = delete;
    UnshowableDialogs& operator=(const UnshowableDialogs&) = delete;

    // The blocking path: clears the chosen path and reports no choice.
    bool Show(const FileDialogRequest&, std::string& chosenPath) override
    {
        chosenPath.clear();
        return false;
    }
    // Every begun dialog is answered at once as unshowable, carrying the reason. The test expects
    // that reason to reach the message sink.
    std::unique_ptr<platform::IPendingFileDialog> Begin(const FileDialogRequest&) override
    {
        return platform::AnsweredFileDialog::CannotShow(mReason);
    }

private:
    std::string mReason;
    platform::IFileDialogProvider* mPrevious;
};
} // namespace

// A dialog that cannot be shown answers as a cancelled one does, and says why once through the
// message sink under its own title; the user's cancel says nothing.
TEST(DlgFile, ADialogThatCannotBeShownSaysWhyACancelDoesNot)
{
    TempDataFolder temp;
    // Collects the messages a dialog sends, with their text, caption and icon.
    RecordingMessageSink sink;
    CDlgFile dlg;
    {
        // Scoped, so the previous provider is back in place before the scripted half below.
        UnshowableDialogs dialogs("A file dialog needs a chooser.");
        for (const DialogCase& c : AllDialogs()) {
            SCOPED_TRACE(c.name);
            // Cleared before each case, so the count of one refers to that dialog alone.
            sink.messages.clear();
            EXPECT_FALSE(c.open(dlg));
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].text, "A file dialog needs a chooser.");
            // The message caption is the dialog's own title from the table.
            EXPECT_EQ(sink.messages[0].caption, c.title);
            EXPECT_EQ(sink.messages[0].icon, platform::MessageIcon::Warning);
        }
    }
    // Ordinary cancels through the scripted provider must add nothing to the cleared sink.
    sink.messages.clear();
    ScriptedFileDialogs dialogs;
    for (const DialogCase& c : AllDialogs()) {
        dialogs.QueueCancel();
        EXPECT_FALSE(c.open(dlg)) << c.name;
    }
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_FALSE(CDlgFile::IsBusy());
}
