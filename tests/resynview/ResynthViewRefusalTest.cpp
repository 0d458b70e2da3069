// What the resynthesis view says when a sound cannot be analysed: "Analyze sample..." chosen
// through the editor's window on a file the analyser refuses, or whose analysis it stops, shows
// the reason in the editor's message box until the next click, and the part keeps its sound.
#include "ResynthViewFixture.h"

#include <filesystem>
#include <string>

#include "analysis/SMSAnalyzer.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowInput.h"
#include "plugin/VSTProgram.h"
#include "pen/BmpBytes.h"
#include "support/FileSizeLimit.h"
#include "support/RefusedSounds.h"
#include "support/ScriptedDialogs.h"

using namespace resynview;

namespace {

class ResynthViewRefusal : public ResynthViewRig
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ResynthViewRig::SetUp());
        mInput = mSynth->GetEditorHost()->GetWindowInput();
        ASSERT_NE(mInput, nullptr);
        mSounds = mFolder.Root() + "/sounds";
        std::filesystem::create_directories(mSounds);
    }

    // "Analyze sample..." as the user chooses it: a right click on the view opens its menu on
    // "Zoom out", six steps down (separators are skipped) and Return ("Analyze image..." is one
    // step further). The dialog answers with the file; then idle ticks until the analysis has
    // ended.
    void AnalyzeThroughTheWindow(const std::string& sound, int steps = 6)
    {
        ScriptedFileDialogs dialogs;
        dialogs.QueueChoice(sound);
        mInput->OnContextMenu(At(300, 100));
        Idle();
        for (int i = 0; i < steps; ++i)
            mInput->OnKeyDown(kVKDown, 0, 0);
        mInput->OnKeyDown(kVKReturn, 0, 0);
        for (int ticks = 0; ticks < 5000 && mView->IsAnalysisRunning(); ++ticks)
            Idle();
        Idle();
        EXPECT_FALSE(mView->IsAnalysisRunning());
        EXPECT_EQ(dialogs.Pending(), 0u) << "the dialog was asked";
    }

    std::string SourceName() const
    {
        char text[CVSTProgram::kSourceSize] = {};
        mSynth->GetProgramBank().GetSourceName(0, text);
        return text;
    }

    CWindowInput* mInput = nullptr;
    std::string mSounds;
};

} // namespace

TEST_F(ResynthViewRefusal, EachRefusedOrStoppedSoundSaysWhyAndThePartKeepsItsSound)
{
    // A tone analysed first is the part's sound. Then each file the analyser refuses (not a
    // sound file, missing, empty, silent, not a number throughout, truncated, too long for the
    // memory budget) or stops on (past the budget) shows, over the window, a box whose text
    // names the file and says why; the part's data set and the program's source name are those
    // of the tone; the next click closes the box and the window shows the view again.
    const std::string tone = mSounds + "/tone220.wav";
    ASSERT_TRUE(WriteWav(tone, HarmonicTone(220.0, 0.3)));
    mView->GetAnalyzer().SetSoundType(CSMSAnalyzer::kHarmonicI);
    AnalyzeThroughTheWindow(tone);
    ASSERT_TRUE(DataSet().HasData());
    const int frames = DataSet().GetFrameCount();
    const std::string dataSet = DataSet().GetName();
    const std::string source = SourceName();
    ASSERT_NE(source.find("tone220.wav"), std::string::npos) << source;
    GUIMessageBox& box = mHead->GetMessageBox();
    ASSERT_FALSE(box.IsShown());

    // The sound type of the menu's default, with its two passes.
    mView->GetAnalyzer().SetSoundType(CSMSAnalyzer::kHarmonicII);
    for (const RefusedSound& sound : WriteRefusedSounds(mSounds)) {
        SCOPED_TRACE(sound.kind);
        mHead->Redraw();
        const Picture before = CaptureWindow(mSynth->GetEditorHost()->GetWindow());
        AnalyzeThroughTheWindow(sound.path);
        ASSERT_TRUE(box.IsShown());
        EXPECT_EQ(box.GetCaption(), "Analyze sample");
        EXPECT_NE(box.GetText().find(sound.name), std::string::npos) << box.GetText();
        EXPECT_NE(box.GetText().find(sound.says), std::string::npos) << box.GetText();
        // Where the box lies over the view (the rig's window has no page background that
        // would repaint the rest).
        GUIRect at;
        ASSERT_TRUE(IntersectGUIRect(box.GetRect(), mView->GetRect(), at));
        EXPECT_FALSE(PicturesMatch(CaptureWindow(mSynth->GetEditorHost()->GetWindow()).Crop(at),
                                   before.Crop(at)))
            << "the window shows the box";

        EXPECT_TRUE(DataSet().HasData());
        EXPECT_EQ(DataSet().GetFrameCount(), frames);
        EXPECT_EQ(DataSet().GetName(), dataSet);
        EXPECT_EQ(SourceName(), source);

        mInput->OnMouseDown(GUIObject::kMouseLeft, At(300, 100));
        mInput->OnMouseUp(0, At(300, 100));
        Idle();
        EXPECT_FALSE(box.IsShown());
        // A stopped analysis leaves the view on the axes its progress display drew with.
        if (std::string(sound.kind) != "stopped") {
            EXPECT_TRUE(PicturesMatch(CaptureWindow(mSynth->GetEditorHost()->GetWindow()).Crop(at),
                                      before.Crop(at), {8, 0.001}))
                << "the view is back";
        }
    }
}

TEST_F(ResynthViewRefusal, ASoundOrPictureWhoseFileCannotBeSavedSaysSoInTheBox)
{
    // "Analyze sample..." and "Analyze image..." through the window while files may not grow
    // past 4 kB (SIGXFSZ ignored, so the write fails with EFBIG): the part takes the new sound,
    // the program's source name stays, and the box names the spectrum file that was not saved
    // and the system's reason.
    const std::string tone = mSounds + "/tone220.wav";
    ASSERT_TRUE(WriteWav(tone, HarmonicTone(220.0, 0.3)));
    const std::string sky = mSounds + "/sky.bmp";
    WriteFile(sky, MakeBmp(64, 32, 24, [](int x, int) { return Grey(x < 32 ? 240 : 30); }));
    const std::string source = SourceName();
    GUIMessageBox& box = mHead->GetMessageBox();
    const struct
    {
        const char* caption;
        std::string path;
        int steps;
        const char* file;
        const char* dataSet;
    } cases[] = {
        {"Analyze sample", tone, 6, "tone220.wav.ord", "User\\tone220.wav.ord"},
        {"Analyze image", sky, 7, "sky.ord", "User\\sky.ord"},
    };
    mView->GetAnalyzer().SetSoundType(CSMSAnalyzer::kHarmonicI);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        {
            const ScopedFileSizeLimit limit(4096);
            ASSERT_TRUE(limit.Applied());
            AnalyzeThroughTheWindow(c.path, c.steps);
        }
        ASSERT_TRUE(box.IsShown());
        EXPECT_EQ(box.GetCaption(), c.caption);
        EXPECT_NE(box.GetText().find(c.file), std::string::npos) << box.GetText();
        EXPECT_NE(box.GetText().find("File too large"), std::string::npos) << box.GetText();
        EXPECT_FALSE(std::filesystem::exists(mFolder.DataFolder() + "Data/User/" + c.file));
        EXPECT_TRUE(DataSet().HasData());
        EXPECT_EQ(DataSet().GetName(), std::string(c.dataSet));
        EXPECT_EQ(SourceName(), source);
        mInput->OnMouseDown(GUIObject::kMouseLeft, At(300, 100));
        mInput->OnMouseUp(0, At(300, 100));
        Idle();
        EXPECT_FALSE(box.IsShown());
    }
}
