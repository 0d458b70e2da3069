// The desktop file-dialog provider runs a fake chooser from PATH with an argument vector and
// returns its answer; without a chooser or a display it cancels with one log line, and tells
// such a dialog from the user's cancel with a reason.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DesktopDialogs.h"
#include "common/sys/DlgFile.h"
#include "common/sys/GlobalData.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"

namespace {

using platform::DesktopFileDialogs;
using platform::FileDialogKind;
using platform::FileDialogRequest;

// A folder on PATH with fake choosers that write their arguments (one a line) to a file and
// print an answer.
class FakeChoosers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBin = mTemp.Root() + "/bin";
        ASSERT_EQ(mkdir(mBin.c_str(), 0755), 0);
        mArgsFile = mTemp.Root() + "/args.txt";
    }

    void AddChooser(const std::string& name, const std::string& answer, int status = 0)
    {
        const std::string path = mBin + "/" + name;
        std::ofstream script(path);
        script << "#!/bin/sh\n"
               << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << mArgsFile << "'\n"
               << "printf '%s\\n' '" << answer << "'\n"
               << "exit " << status << "\n";
        script.close();
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }

    std::vector<std::string> Arguments() const
    {
        std::ifstream in(mArgsFile);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TempDataFolder mTemp;
    std::string mBin;
    std::string mArgsFile;
};

FileDialogRequest WaveRequest()
{
    FileDialogRequest r;
    r.title = "Import wave file...";
    r.filters = {{"Windows PCM (*.wav)", "*.wav"},
                 {"Apple AIFF (*.aif; *.snd)", "*.aif;*.aiff;*.snd"}};
    r.startFolder = "/music/waves";
    return r;
}

TEST_F(FakeChoosers, ZenityGetsTitleFiltersAndFolderAndItsAnswerIsTheChoice)
{
    // The wave import dialog reaches zenity as an argument vector; its printed path is chosen.
    AddChooser("zenity", "/music/waves/voice.wav");
    ScopedEnv path("PATH", mBin.c_str());
    ScopedEnv display("DISPLAY", ":77");
    CDlgFile dialogs;
    GlobalData().SetWavefilePath("/music/waves");
    DesktopFileDialogsInUse desktop;
    std::string chosen;
    ASSERT_TRUE(dialogs.OpenWave(chosen));
    EXPECT_EQ(chosen, "/music/waves/voice.wav");
    const std::vector<std::string> args = Arguments();
    const std::vector<std::string> want = {
        "--file-selection",
        "--title=Import wave file...",
        "--filename=/music/waves/",
        "--file-filter=Sound files (*.wav; *.aif; *.flac; ...) | *.wav *.aif *.aiff *.aifc *.snd "
        "*.au *.flac *.ogg *.oga *.caf *.w64 *.rf64",
        "--file-filter=Windows PCM (*.wav) | *.wav",
        "--file-filter=Apple AIFF (*.aif; *.snd) | *.aif *.aiff *.snd",
        "--file-filter=FLAC (*.flac) | *.flac",
        "--file-filter=All files (*) | *",
    };
    EXPECT_EQ(args, want);
}

TEST_F(FakeChoosers, TheWaveDialogOffersWhatItsReaderReadsAndAllFiles)
{
    // The plain PCM reader (the partial tracker's) takes WAV files only; its dialog offers
    // those and all files.
    AddChooser("zenity", "/music/waves/voice.wav");
    ScopedEnv path("PATH", mBin.c_str());
    ScopedEnv display("DISPLAY", ":77");
    DesktopFileDialogsInUse desktop;
    std::string chosen;
    ASSERT_TRUE(CDlgFile().OpenWave(chosen, CDlgFile::WaveReader::PcmWave));
    std::vector<std::string> filters;
    for (const std::string& a : Arguments())
        if (a.rfind("--file-filter=", 0) == 0)
            filters.push_back(a);
    const std::vector<std::string> want = {"--file-filter=Windows PCM (*.wav) | *.wav",
                                           "--file-filter=All files (*) | *"};
    EXPECT_EQ(filters, want);
}

TEST_F(FakeChoosers, EachKindOfDialogOpensWhereItsLastFileWasChosen)
{
    // The last file chosen in a kind of dialog is where the next one of that kind opens, in any
    // dialog object of the process; another kind keeps its own.
    AddChooser("zenity", "/elsewhere/with space/voice.wav");
    ScopedEnv path("PATH", mBin.c_str());
    ScopedEnv display("DISPLAY", ":77");
    DesktopFileDialogsInUse desktop;
    std::string chosen;
    EXPECT_TRUE(CDlgFile().OpenWave(chosen));
    EXPECT_TRUE(CDlgFile().OpenWave(chosen));
    const std::vector<std::string> wave = Arguments();
    std::string title;
    CDlgFile().OpenBitmap(title, chosen);
    const std::vector<std::string> bitmap = Arguments();
    ASSERT_GE(wave.size(), 3u);
    EXPECT_EQ(wave[2], "--filename=/elsewhere/with space/voice.wav");
    ASSERT_GE(bitmap.size(), 3u);
    std::string folder = GlobalData().GetDataFolder();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    EXPECT_EQ(bitmap[2], "--filename=" + folder);
}

TEST_F(FakeChoosers, AnOpenDialogIsPolledWithoutWaitingAndEndedWhenDropped)
{
    // Begin returns while the chooser runs; polls answer "waiting" until it has printed and
    // left, then its choice. A dialog dropped while open has its process ended and reaped.
    const std::string release = mTemp.Root() + "/release";
    {
        const std::string chooser = mBin + "/zenity";
        std::ofstream script(chooser);
        script << "#!/bin/sh\nwhile [ ! -e '" << release << "' ]; do sleep 0.01; done\n"
               << "printf '%s\\n' '/music/x y.wav'\n";
        script.close();
        ASSERT_EQ(chmod(chooser.c_str(), 0755), 0);
    }
    ScopedEnv path("PATH", (mBin + ":/usr/bin:/bin").c_str());
    ScopedEnv display("DISPLAY", ":77");
    using State = platform::IPendingFileDialog::State;
    std::unique_ptr<platform::IPendingFileDialog> dialog =
        platform::DesktopDialogs().Begin(WaveRequest());
    std::string chosen = "stale";
    EXPECT_EQ(dialog->Poll(chosen), State::Waiting);
    EXPECT_EQ(chosen, "");
    std::ofstream(release) << "go\n";
    EXPECT_EQ(dialog->Wait(chosen), State::Chosen);
    EXPECT_EQ(chosen, "/music/x y.wav");
    EXPECT_EQ(dialog->Poll(chosen), State::Chosen);

    std::remove(release.c_str());
    const std::string pidFile = mTemp.Root() + "/pid";
    {
        std::ofstream script(mBin + "/zenity");
        script << "#!/bin/sh\necho $$ > '" << pidFile << "'\nexec sleep 30\n";
    }
    dialog = platform::DesktopDialogs().Begin(WaveRequest());
    long pid = 0;
    for (int i = 0; i < 500 && pid == 0; ++i) {
        EXPECT_EQ(dialog->Poll(chosen), State::Waiting);
        std::ifstream in(pidFile);
        if (!(in >> pid))
            pid = 0;
        usleep(10000);
    }
    ASSERT_GT(pid, 0);
    dialog.reset();
    EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0) << "ended and reaped";
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(FakeChoosers, SaveDialogAsksToConfirmAndAddsTheDefaultExtension)
{
    // A save request adds --save and the overwrite prompt; a typed name without an extension
    // gets the default one.
    AddChooser("zenity", "/banks/mine");
    ScopedEnv path("PATH", mBin.c_str());
    ScopedEnv display("DISPLAY", ":77");
    FileDialogRequest r;
    r.kind = FileDialogKind::Save;
    r.title = "Save bank";
    r.startFolder = "/banks";
    r.initialFile = "old.fxb";
    r.defaultExtension = "fxb";
    std::string chosen;
    ASSERT_TRUE(platform::DesktopDialogs().Show(r, chosen));
    EXPECT_EQ(chosen, "/banks/mine.fxb");
    const std::vector<std::string> want = {"--file-selection", "--title=Save bank", "--save",
                                           "--confirm-overwrite", "--filename=/banks/old.fxb"};
    EXPECT_EQ(Arguments(), want);
}

TEST_F(FakeChoosers, CancelOrAnUnusableAnswerIsCancelled)
{
    // A chooser that exits non-zero, prints nothing usable or a path too long is a cancel.
    const struct
    {
        const char* answer;
        int status;
        size_t buffer;
    } cases[] = {
        {"/music/x.wav", 1, 512},
        {"", 0, 512},
        {"relative.wav", 0, 512},
        {"/music/a-rather-long-name.wav", 0, 10},
    };
    for (const auto& c : cases) {
        AddChooser("zenity", c.answer, c.status);
        ScopedEnv path("PATH", mBin.c_str());
        ScopedEnv display("DISPLAY", ":77");
        FileDialogRequest r = WaveRequest();
        r.fileBufferSize = c.buffer;
        std::string chosen = "stale";
        EXPECT_FALSE(DesktopFileDialogs().Show(r, chosen)) << c.answer;
        EXPECT_EQ(chosen, "") << c.answer;
    }
}

TEST_F(FakeChoosers, KdialogServesWhenZenityIsMissing)
{
    // Without zenity, kdialog gets the title, the start folder and its own filter lines.
    AddChooser("kdialog", "/music/waves/b.aif");
    ScopedEnv path("PATH", mBin.c_str());
    ScopedEnv display("WAYLAND_DISPLAY", "wayland-0");
    ScopedEnv noX("DISPLAY", nullptr);
    std::string chosen;
    ASSERT_TRUE(DesktopFileDialogs().Show(WaveRequest(), chosen));
    EXPECT_EQ(chosen, "/music/waves/b.aif");
    const std::vector<std::string> want = {"--title",
                                           "Import wave file...",
                                           "--getopenfilename",
                                           "/music/waves/",
                                           "*.wav|Windows PCM (*.wav)",
                                           "*.aif *.aiff *.snd|Apple AIFF (*.aif; *.snd)"};
    EXPECT_EQ(Arguments(), want);
}

TEST_F(FakeChoosers, ShellCharactersReachTheChooserUntouched)
{
    // The title goes to the chooser as one argument; no shell ever interprets it.
    AddChooser("zenity", "/x.wav");
    ScopedEnv path("PATH", mBin.c_str());
    ScopedEnv display("DISPLAY", ":77");
    FileDialogRequest r = WaveRequest();
    const std::string marker = mTemp.Root() + "/pwned";
    r.title = "a $(touch " + marker + ") `touch " + marker + "`; touch " + marker;
    r.filters.clear();
    std::string chosen;
    ASSERT_TRUE(DesktopFileDialogs().Show(r, chosen));
    const std::vector<std::string> args = Arguments();
    ASSERT_GE(args.size(), 2u);
    EXPECT_EQ(args[1], "--title=" + r.title);
    struct stat st;
    EXPECT_NE(stat(marker.c_str(), &st), 0) << "nothing was executed";
}

TEST_F(FakeChoosers, NoChooserOrNoDisplayCancelsWithOneLogLine)
{
    // Without a chooser on PATH, or without a display, the dialog cancels and says why once.
    {
        ScopedEnv path("PATH", mBin.c_str());
        ScopedEnv display("DISPLAY", ":77");
        std::string chosen;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(DesktopFileDialogs().Show(WaveRequest(), chosen));
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, "TESSARAN: no file chooser (zenity or kdialog) on PATH; the dialog counts "
                       "as cancelled\n");
    }
    {
        AddChooser("zenity", "/x.wav");
        ScopedEnv path("PATH", mBin.c_str());
        ScopedEnv display("DISPLAY", nullptr);
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        std::string chosen;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(DesktopFileDialogs().Show(WaveRequest(), chosen));
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, "TESSARAN: no display for a file dialog; the dialog counts as cancelled\n");
        EXPECT_TRUE(Arguments().empty()) << "the chooser never ran";
    }
}

TEST_F(FakeChoosers, ADialogThatCannotBeShownIsUnavailableWithAReason)
{
    // Begin tells a dialog that cannot be shown from the user's cancel: no chooser on the PATH,
    // no display, a chooser that does not start (a script without its interpreter line), or one
    // that ends otherwise than with a choice (0) or the user's cancel (1): it cannot open the
    // display (255), takes an option wrongly (2), misses a program of its own (127) or crashes.
    // These answer "unavailable" with a reason that names what is missing or quotes what the
    // chooser said; a chooser that the user cancels answers "cancelled" with no reason, whatever
    // it wrote to its standard error.
    using State = platform::IPendingFileDialog::State;
    const struct
    {
        const char* what;
        const char* chooser; // the stand-in's whole text; null for none
        const char* display;
        State state;
        const char* reason;
    } cases[] = {
        {"no chooser", nullptr, ":77", State::Unavailable, "needs zenity or kdialog"},
        {"no display", "#!/bin/sh\necho /x.wav\n", nullptr, State::Unavailable,
         "neither DISPLAY nor WAYLAND_DISPLAY"},
        {"not startable", "echo /x.wav\n", ":77", State::Unavailable, "could not be started"},
        {"cancelled", "#!/bin/sh\nexit 1\n", ":77", State::Cancelled, ""},
        {"cancelled with a warning", "#!/bin/sh\necho 'Gtk-WARNING: no theme' >&2\nexit 1\n", ":77",
         State::Cancelled, ""},
        {"cannot open the display",
         "#!/bin/sh\necho '(zenity:77): Gtk-WARNING **: cannot open display: :77' >&2\nexit 255\n",
         ":77", State::Unavailable,
         "exit status 255: (zenity:77): Gtk-WARNING **: cannot open display: :77"},
        {"a wrong option", "#!/bin/sh\necho 'zenity: unknown option --file-filter' >&2\nexit 2\n",
         ":77", State::Unavailable, "exit status 2: zenity: unknown option --file-filter"},
        {"a missing helper", "#!/bin/sh\nexec /nonexistent/zenity-helper\n", ":77",
         State::Unavailable, "exit status 127: "},
        {"a crash", "#!/bin/sh\necho 'about to fall' >&2\nkill -SEGV $$\n", ":77",
         State::Unavailable, "ended by signal 11: about to fall"},
        {"a silent failure", "#!/bin/sh\nexit 3\n", ":77", State::Unavailable,
         "exit status 3 without a word."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string chooser = mBin + "/zenity";
        std::remove(chooser.c_str());
        if (c.chooser != nullptr) {
            std::ofstream(chooser) << c.chooser;
            ASSERT_EQ(chmod(chooser.c_str(), 0755), 0);
        }
        ScopedEnv path("PATH", mBin.c_str());
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        ::testing::internal::CaptureStderr();
        std::unique_ptr<platform::IPendingFileDialog> dialog =
            platform::DesktopDialogs().Begin(WaveRequest());
        std::string chosen = "stale";
        EXPECT_EQ(dialog->Wait(chosen), c.state);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(chosen, "");
        if (*c.reason == 0)
            EXPECT_EQ(dialog->Reason(), "");
        else
            EXPECT_NE(dialog->Reason().find(c.reason), std::string::npos) << dialog->Reason();
    }
}

TEST_F(FakeChoosers, AFailingChoosersWordsAreQuotedInPartAndTheLogSaysSo)
{
    // A chooser that fails with a long outpouring on its standard error is quoted from the start,
    // at most 300 bytes of it and "..." after, so the message stays readable; one log line says
    // the dialog counts as cancelled.
    const std::string chooser = mBin + "/zenity";
    std::ofstream(chooser) << "#!/bin/sh\necho 'first words' >&2\n"
                           << "i=0; while [ $i -lt 200 ]; do printf 'warning %d; ' $i >&2; "
                           << "i=$((i+1)); done\nexit 255\n";
    ASSERT_EQ(chmod(chooser.c_str(), 0755), 0);
    ScopedEnv path("PATH", mBin.c_str());
    ScopedEnv display("DISPLAY", ":77");
    ::testing::internal::CaptureStderr();
    std::unique_ptr<platform::IPendingFileDialog> dialog =
        platform::DesktopDialogs().Begin(WaveRequest());
    std::string chosen;
    EXPECT_EQ(dialog->Wait(chosen), platform::IPendingFileDialog::State::Unavailable);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "TESSARAN: the file chooser stopped with exit status 255; the dialog counts as "
                   "cancelled\n");
    const std::string reason = dialog->Reason();
    const std::string lead = "The file dialog " + chooser + " stopped with exit status 255: ";
    ASSERT_EQ(reason.rfind(lead, 0), 0u) << reason;
    const std::string quoted = reason.substr(lead.size());
    EXPECT_EQ(quoted.rfind("first words\nwarning 0; warning 1; ", 0), 0u) << quoted;
    EXPECT_EQ(quoted.size(), 303u);
    EXPECT_EQ(quoted.substr(300), "...");
}

} // namespace
