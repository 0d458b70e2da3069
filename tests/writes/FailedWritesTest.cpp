// Every writer of the plug-in and its tools that replaces an older file, made to fail the two ways
// a user's system makes a write fail: a file-size limit (the new file cannot be written whole)
// and a folder made read-only (no file can be made beside the old one). Each leaves the old file
// byte for byte as it was and no temporary file in its folder, and says why where the user looks:
// the message sink (the editor's message box) in the plug-in, standard error and exit status 1 in
// the tools.
//
// The size limit is set in this process (SIGXFSZ ignored, so that the write fails with EFBIG
// instead of ending the process) around the write only, and for the tools in the child alone,
// where the signal keeps its default action: the tools must ignore it themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/SMSAnalyzer.h"
#include "common/sys/GlobalData.h"
#include "editor/EditorObjectClasses.h"
#include "engine/Engine.h"
#include "engine/MIDI.h"
#include "engine/PIBase.h"
#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"
#include "host/VstHost.h"
#include "pen/BmpBytes.h"
#include "platform/Paths.h"
#include "plugin/PresetPool.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTProgram.h"
#include "plugin/VSTSynth.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/HarmonicTone.h"
#include "support/HostRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"
#include "support/WavWriter.h"
#include "tables/ParameterTable.h"

namespace fs = std::filesystem;

namespace {

// Below every file the writers make (the smallest, the learn map, has 512 bytes), above nothing a
// test writes meanwhile.
constexpr uint64_t kInProcessLimit = 256;
// The tools' files are larger (a spectrum file has at least 12 kB, the host's render 35 kB).
constexpr uint64_t kToolLimit = 4096;

enum class EFailure
{
    kSizeLimit,
    kReadOnlyFolder
};

// What a case may build before the write and use in it.
struct WriteRig
{
    EFailure failure = EFailure::kSizeLimit;
    TempDataFolder folder;
    RecordingMessageSink messages;
    ScriptedFileDialogs dialogs;
    // A plug-in instance in our host.
    std::unique_ptr<CVstHost> host;
    // The analysis and image imports' part, as the tool has it.
    std::unique_ptr<CEngine> engine;
    std::unique_ptr<CVSTProgram> bank;
    std::unique_ptr<CPIBase> pi;
    // The view manager of the layout.
    std::unique_ptr<CUnifiedDC> renderer;
    std::unique_ptr<GUIHead> head;
    std::unique_ptr<CResynator> dataSet;
    // The tools' own data folder and files.
    std::unique_ptr<ScratchFolder> scratch;

    std::string Data(const std::string& name) const { return folder.DataFolder() + name; }
    CVSTSynth& Synth() const { return TestSynth::SynthOf(host->Effect()); }
    void Command(int command) const
    {
        Synth().GetEditorHost()->setValue(kParamTypeSystem, command, 0.0f);
    }

    bool OpenInstance()
    {
        host = std::make_unique<CVstHost>();
        host->SetSampleRate(44100.0);
        host->SetBlockSize(512);
        std::string error;
        return TestSynth::OpenIn(*host, error);
    }
    void CloseInstance()
    {
        if (host && host->IsLoaded())
            host->Close();
        host.reset();
    }
    void BuildPart()
    {
        GlobalData().SetSampleRate(44100);
        engine = std::make_unique<CEngine>();
        engine->Init();
        engine->Reset(-1);
        bank = std::make_unique<CVSTProgram>();
        pi = std::make_unique<CPIBase>();
        pi->SetEngine(engine.get());
        pi->SetProgramBank(bank.get());
    }
    std::string Tone() const
    {
        const std::string path = folder.Root() + "/tone220.wav";
        if (!fs::exists(path))
            WritePcm16WavFile(path, HarmonicTone(220.0, 8, 0.3, 0.4, 44100), 44100);
        return path;
    }
    // The whole analysis of the tone with the sound type, imported into the part.
    bool Analyse(int soundType)
    {
        CSMSAnalyzer analyzer;
        analyzer.SetSoundType(soundType);
        dialogs.QueueChoice(Tone());
        if (!analyzer.Start(10))
            return false;
        while (analyzer.ProcessSlice()) { }
        if (analyzer.StartSecondPass(10))
            while (analyzer.ProcessSlice()) { }
        analyzer.ImportResult(*pi, 0);
        return analyzer.IsFinished();
    }
    // A tool of this build run in the scratch folder's environment, with the failure's size
    // limit when that is the failure.
    HostRunResult RunTool(const std::vector<std::string>& argv) const
    {
        const auto env = scratch->IsolatedEnvironment();
        return failure == EFailure::kSizeLimit ? RunProgramWithFileSizeLimit(argv, kToolLimit, env)
                                               : RunProgram(argv, env);
    }

    ~WriteRig() { CloseInstance(); }
};

// What the write said and answered.
struct Outcome
{
    bool succeeded = true;
    std::string said;
    int exitCode = -1; // a tool's exit status; -1 for the plug-in's writers
};

std::string Said(const RecordingMessageSink& sink)
{
    std::string all;
    for (const auto& m : sink.messages)
        all += m.caption + ": " + m.text + "\n";
    return all;
}

std::string AnalysisTarget(WriteRig& rig)
{
    rig.BuildPart();
    const std::string path = rig.Data("Data/User/tone220.wav.ord");
    WriteFileBytes(path, std::vector<uint8_t>(3000, 'A'));
    return path;
}

Outcome AnalyseWith(WriteRig& rig, int soundType)
{
    const bool finished = rig.Analyse(soundType);
    return {finished, Said(rig.messages)};
}

struct WriterCase
{
    const char* name;
    bool tool; // run as a child process: the size limit is the child's
    // Makes the writer's earlier file and answers its path.
    std::string (*prepare)(WriteRig&);
    // Writes over it as the user or the tool does.
    Outcome (*write)(WriteRig&);
    // The file a size limit stops first when that is another one, written before (the name said).
    const char* earlierFile = nullptr;
};

const WriterCase kWriters[] = {
    {"AnalysisImportHarmonic", false, AnalysisTarget,
     [](WriteRig& rig) { return AnalyseWith(rig, CSMSAnalyzer::kHarmonicI); }},
    {"AnalysisImportRebuiltAndReadBack", false, AnalysisTarget,
     [](WriteRig& rig) { return AnalyseWith(rig, CSMSAnalyzer::kHarmonicII); }},
    {"AnalysisImportComplex", false, AnalysisTarget,
     [](WriteRig& rig) { return AnalyseWith(rig, CSMSAnalyzer::kComplex); }},
    {"ImageImport", false,
     [](WriteRig& rig) {
         rig.BuildPart();
         WriteFile(rig.folder.Root() + "/Sky.bmp",
                   MakeBmp(6, 20, 24, [](int x, int) { return Grey(x < 3 ? 255 : 60); }));
         const std::string path = rig.Data("Data/User/Sky.ord");
         WriteFileBytes(path, std::vector<uint8_t>(3000, 'I'));
         return path;
     },
     [](WriteRig& rig) {
         rig.dialogs.QueueChoice(rig.folder.Root() + "/Sky.bmp");
         std::string failure;
         rig.pi->ImportImage(&failure);
         return Outcome{failure.empty(), failure};
     }},
    {"ProgramFile", false,
     [](WriteRig& rig) {
         EXPECT_TRUE(rig.OpenInstance());
         fs::create_directories(rig.Data("Saves"));
         rig.dialogs.QueueChoice(rig.Data("Saves/Sound.fxp"));
         rig.Command(kCommandSavePreset);
         rig.host->SetParameter(kParamVolume, 0.25f);
         return rig.Data("Saves/Sound.fxp");
     },
     [](WriteRig& rig) {
         rig.dialogs.QueueChoice(rig.Data("Saves/Sound.fxp"));
         return Outcome{rig.Synth().savePresetFile(), Said(rig.messages)};
     }},
    {"BankFile", false,
     [](WriteRig& rig) {
         EXPECT_TRUE(rig.OpenInstance());
         fs::create_directories(rig.Data("Saves"));
         rig.dialogs.QueueChoice(rig.Data("Saves/Bank.fxb"));
         rig.Command(kCommandSaveBank);
         rig.host->SetParameter(kParamVolume, 0.25f);
         return rig.Data("Saves/Bank.fxb");
     },
     [](WriteRig& rig) {
         rig.dialogs.QueueChoice(rig.Data("Saves/Bank.fxb"));
         return Outcome{rig.Synth().saveBankFile(), Said(rig.messages)};
     }},
    {"UserPresetStoredOverItself", false,
     [](WriteRig& rig) {
         // The pool is the process's: it is to hold this test's presets only.
         PresetPool().Rescan();
         EXPECT_TRUE(rig.OpenInstance());
         rig.Synth().GetEditorHost()->setValueText(kParamTypeSystem, kCommandProgram, "Keep Me");
         rig.Command(kCommandStoreSound);
         rig.host->SetParameter(kParamVolume, 0.25f);
         return std::string(GlobalData().GetPresetPath()) + "/User/Keep Me.fxp";
     },
     [](WriteRig& rig) {
         return Outcome{rig.Synth().storeCurrentSound(), Said(rig.messages)};
     }},
    {"Layout", false,
     [](WriteRig& rig) {
         const std::string path = rig.Data("TESSARAN.gui");
         fs::copy_file(std::string(TESSARAN_DATA_BUILD_DIR) + "/TESSARAN.gui", path);
         BuildParameterTable();
         RegisterEditorObjectClasses();
         rig.renderer = std::make_unique<CUnifiedDC>();
         rig.renderer->CreateOffscreen(960, 650, 24);
         rig.head = std::make_unique<GUIHead>(rig.renderer.get(), nullptr);
         rig.head->SetLayoutEditMode(true);
         rig.head->LoadLayout();
         return path;
     },
     [](WriteRig& rig) {
         return Outcome{rig.head->SaveLayout(), Said(rig.messages)};
     }},
    {"SettingsAtTheLastInstancesClose", false,
     [](WriteRig& rig) {
         EXPECT_TRUE(GlobalData().SaveSettings());
         GlobalData().SetColorEffect(5);
         return rig.folder.SettingsFile();
     },
     [](WriteRig& rig) {
         GlobalData().AttachInstance();
         GlobalData().DetachInstance();
         return Outcome{rig.messages.messages.empty(), Said(rig.messages)};
     }},
    {"LearnMapAtAnInstancesClose", false,
     [](WriteRig& rig) {
         const std::string path = rig.Data("OBMIDI.obm");
         WriteFileBytes(path, std::vector<uint8_t>(512, 0xFF)); // nothing mapped
         EXPECT_TRUE(rig.OpenInstance());
         rig.Synth().GetMIDI()->AssignController(0, 40, 7);
         return path;
     },
     [](WriteRig& rig) {
         rig.CloseInstance();
         return Outcome{rig.messages.messages.empty(), Said(rig.messages)};
     }},
    {"UndoSnapshot", false,
     [](WriteRig& rig) {
         rig.dataSet = std::make_unique<CResynator>();
         rig.dataSet->Allocate(40, 16, 220.0f, 0.01f, "User\\Pad.ord");
         EXPECT_TRUE(rig.dataSet->SaveUndo());
         rig.dataSet->ResetUndo();
         return rig.Data("Undo/User/Pad.ord00");
     },
     [](WriteRig& rig) {
         std::string failure;
         const bool written = rig.dataSet->SaveUndo(&failure);
         return Outcome{written, failure};
     }},
    {"AnalysisTool", true,
     [](WriteRig& rig) {
         rig.scratch = std::make_unique<ScratchFolder>();
         const std::string path = rig.scratch->IsolatedDataFolder() + "Data/User/tone220.wav.ord";
         fs::create_directories(fs::path(path).parent_path());
         WriteFileBytes(path, std::vector<uint8_t>(3000, 'T'));
         return path;
     },
     [](WriteRig& rig) {
         const HostRunResult run = rig.RunTool(
             {std::string(TESSARAN_BUILD_DIR) + "/tool_analyse_sample", "--type", "1", rig.Tone()});
         return Outcome{run.exitCode == 0, run.err, run.exitCode};
     }},
    {"AnalysisToolCopy", true,
     [](WriteRig& rig) {
         rig.scratch = std::make_unique<ScratchFolder>();
         fs::create_directories(rig.scratch->File("out"));
         const std::string path = rig.scratch->File("out/copy.ord");
         WriteFileBytes(path, std::vector<uint8_t>(3000, 'C'));
         return path;
     },
     [](WriteRig& rig) {
         const HostRunResult run =
             rig.RunTool({std::string(TESSARAN_BUILD_DIR) + "/tool_analyse_sample", "--type", "1",
                          rig.Tone(), rig.scratch->File("out/copy.ord")});
         return Outcome{run.exitCode == 0, run.err, run.exitCode};
     },
     "tone220.wav.ord"},
    {"HostRender", true,
     [](WriteRig& rig) {
         rig.scratch = std::make_unique<ScratchFolder>();
         fs::create_directories(rig.scratch->File("renders"));
         const std::string path = rig.scratch->File("renders/out.wav");
         WriteFileBytes(path, std::vector<uint8_t>(3000, 'W'));
         return path;
     },
     [](WriteRig& rig) {
         const HostRunResult run =
             rig.RunTool({TESSARAN_VSTHOST_PATH, TESSARAN_PLUGIN_PATH, "--out",
                          rig.scratch->File("renders/out.wav"), "--length", "0.1"});
         return Outcome{run.exitCode == 0, run.err, run.exitCode};
     }},
};

class FailedWrite : public ::testing::TestWithParam<std::tuple<WriterCase, EFailure>>
{ };

TEST_P(FailedWrite, LeavesTheOldFileWholeNoTemporaryFileAndSaysWhy)
{
    // The writer fails; the file it was to replace keeps every byte, its folder holds exactly the
    // names it held before, and what was said names the file and the system's reason.
    const auto& [writer, failure] = GetParam();
    if (failure == EFailure::kReadOnlyFolder && !ReadOnlyFoldersRefuseWrites())
        GTEST_SKIP() << "this process may write into read-only folders (root): the size-limit "
                        "variant covers the writer";
    WriteRig rig;
    rig.failure = failure;
    const std::string path = writer.prepare(rig);
    ASSERT_FALSE(HasFailure()) << "the earlier file could not be made";
    const std::vector<uint8_t> old = ReadFileBytes(path);
    ASSERT_FALSE(old.empty()) << path;
    const std::string folder = platform::FolderPart(path);
    const std::vector<std::string> names = FolderNames(folder);
    rig.messages.messages.clear();

    Outcome outcome;
    if (failure == EFailure::kReadOnlyFolder) {
        ScopedReadOnlyFolder readOnly(folder);
        ASSERT_TRUE(readOnly.Applied());
        outcome = writer.write(rig);
    } else if (writer.tool) {
        outcome = writer.write(rig);
    } else {
        ScopedFileSizeLimit limit(kInProcessLimit);
        ASSERT_TRUE(limit.Applied());
        outcome = writer.write(rig);
    }

    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(ReadFileBytes(path), old) << "the old file changed";
    EXPECT_EQ(FolderNames(folder), names) << "a file was left or removed in " << folder;
    const std::string named = failure == EFailure::kSizeLimit && writer.earlierFile != nullptr
                                  ? writer.earlierFile
                                  : platform::FileNamePart(path);
    EXPECT_NE(outcome.said.find(named), std::string::npos) << "the file is named: " << outcome.said;
    const char* reason = failure == EFailure::kSizeLimit ? "File too large" : "Permission denied";
    EXPECT_NE(outcome.said.find(reason), std::string::npos) << outcome.said;
    if (writer.tool) {
        EXPECT_EQ(outcome.exitCode, 1) << outcome.said;
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, FailedWrite,
                         ::testing::Combine(::testing::ValuesIn(kWriters),
                                            ::testing::Values(EFailure::kSizeLimit,
                                                              EFailure::kReadOnlyFolder)),
                         [](const ::testing::TestParamInfo<FailedWrite::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == EFailure::kSizeLimit
                                         ? "UnderASizeLimit"
                                         : "InAReadOnlyFolder");
                         });

} // namespace
