// Analyses a sound file into part 0's data set without the editor, the way the resynthesis view
// does it: the sample analyser's dialog answered with the file, the analysis run in slices of
// ten hops (a second pass for sound types 5 and 6), and the import, which writes the
// analysed-spectrum file "Data/User/<file name>.ord" in the program's data folder (the own
// partial tracker, type 4, writes "Data/<file name>.ord").
//
// Usage: tool_analyse_sample [--type N] [--window N] SOUND_FILE [OUTPUT.ord]
//   --type    sound type of menu 315 (1 Harmonic I, 2 Complex, 3, 5 Harmonic II, 6 Wavetable;
//             default 5)
//   --window  window-size type of menu 314 (1..6; default 5, 4096 samples)
// With OUTPUT.ord the written file is also copied there. Prints the written file's path, its
// frames and partials, and the root key and fine tune the part took. A file that cannot be
// analysed prints why (as the editor's view says it: empty, silent, truncated, not a sound file,
// too long for the memory budget) to standard error, and so does a spectrum file or a copy that
// cannot be written whole (a full disk, a file-size limit, a folder that may not be written); a
// file of that name is then left as it was. Exit code 0 on success, 1 when the file could not be
// analysed or its result not written, 2 on a usage error.
#include "analysis/SMSAnalyzer.h"
#include "engine/Engine.h"
#include "engine/PIBase.h"
#include "engine/Resynator.h"
#include "platform/Dialogs.h"
#include "platform/MessageSink.h"
#include "common/sys/GlobalData.h"
#include "engine/SpectrumFile.h"
#include "plugin/VSTProgram.h"
#include "platform/ReplacingFile.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {
// Answers the analyser's file dialog with the given file, once.
class OneFileDialog final : public platform::IFileDialogProvider
{
public:
    explicit OneFileDialog(std::string path) : mPath(std::move(path)) { }
    bool Show(const platform::FileDialogRequest&, std::string& chosenPath) override
    {
        if (mUsed)
            return false;
        mUsed = true;
        chosenPath = mPath;
        return true;
    }

private:
    std::string mPath;
    bool mUsed = false;
};

// The analyser says why it refuses a file through the message sink, and keeps the reason: the
// tool prints it once, from the analyser.
class QuietMessages final : public platform::IMessageSink
{
public:
    int Show(std::string_view, std::string_view, platform::MessageIcon) override
    {
        return platform::kMessageAnswerOk;
    }
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: tool_analyse_sample [--type N] [--window N] SOUND_FILE [OUTPUT.ord]\n");
    return 2;
}

// Copies the file over `to` through a replacement: false, with the reason, when it was not
// copied whole (the file at `to` then as it was).
bool CopyFile(const std::string& from, const std::string& to, std::string& failure)
{
    std::FILE* in = std::fopen(from.c_str(), "rbe");
    if (in == nullptr) {
        failure = "Could not read " + from;
        return false;
    }
    platform::CReplacingFile out;
    bool ok = out.Open(to);
    char buffer[1 << 16];
    while (ok) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n > 0)
            ok = out.Write(buffer, n);
        if (n < sizeof buffer)
            break;
    }
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readFailed) {
        failure = "Could not read " + from;
        return false;
    }
    ok = ok && out.Commit();
    if (!ok)
        failure = out.Failure();
    return ok;
}

bool ParseInt(const char* text, int low, int high, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit (ulimit -f) the system would end the tool at the write; ignored,
    // the write fails instead and the tool says which file could not be written, and exits 1.
    std::signal(SIGXFSZ, SIG_IGN);
    int soundType = CSMSAnalyzer::kHarmonicII;
    int windowType = 5;
    std::string input;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--type" && i + 1 < argc) {
            if (!ParseInt(argv[++i], 1, 6, soundType))
                return Usage();
        } else if (arg == "--window" && i + 1 < argc) {
            if (!ParseInt(argv[++i], 1, 6, windowType))
                return Usage();
        } else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else if (input.empty())
            input = arg;
        else if (output.empty())
            output = arg;
        else
            return Usage();
    }
    if (input.empty())
        return Usage();
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(input, ec).string();

    GlobalData().SetSampleRate(44100);
    auto engine = std::make_unique<CEngine>();
    engine->Init();
    engine->Reset(-1);
    auto bank = std::make_unique<CVSTProgram>();
    auto pi = std::make_unique<CPIBase>();
    pi->SetEngine(engine.get());
    pi->SetProgramBank(bank.get());

    OneFileDialog dialog(ec ? input : absolute);
    platform::IFileDialogProvider* previous = platform::SetFileDialogProvider(&dialog);
    QuietMessages quiet;
    platform::IMessageSink* previousSink = platform::SetMessageSink(&quiet);
    auto analyzer = std::make_unique<CSMSAnalyzer>();
    analyzer->SetSoundType(soundType);
    analyzer->SetWindowSize(windowType);
    constexpr int kFramesPerSlice = 10;
    bool ok = analyzer->Start(kFramesPerSlice);
    if (ok) {
        while (analyzer->ProcessSlice()) { }
        if (analyzer->StartSecondPass(kFramesPerSlice))
            while (analyzer->ProcessSlice()) { }
        analyzer->ImportResult(*pi, 0);
        ok = analyzer->IsFinished();
    }
    platform::SetFileDialogProvider(previous);
    platform::SetMessageSink(previousSink);
    if (!ok) {
        const std::string& why = analyzer->GetRefusal();
        if (why.empty())
            std::fprintf(stderr, "tool_analyse_sample: %s could not be analysed\n", input.c_str());
        else
            std::fprintf(stderr, "tool_analyse_sample: %s\n", why.c_str());
        return 1;
    }

    const CResynator& part = engine->DataSets[0];
    const std::string written = SpectrumFilePath(part.GetName());
    if (written.empty() || !std::filesystem::exists(written)) {
        std::fprintf(stderr, "tool_analyse_sample: nothing written for %s\n", input.c_str());
        return 1;
    }
    if (!output.empty()) {
        std::string failure;
        if (!CopyFile(written, output, failure)) {
            std::fprintf(stderr, "tool_analyse_sample: %s\n", failure.c_str());
            return 1;
        }
    }
    std::printf("%s\nframes %d partials %d root key %d fine tune %d\n", written.c_str(),
                part.GetFrameCount(), part.GetPartialCount(), part.GetRootKey(),
                part.GetFineTune());
    return 0;
}
