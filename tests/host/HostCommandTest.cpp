// The vsthost command line: good and bad options, clear errors with a non-zero exit, and the
// WAV formats it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AudioMeasure.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/HostRun.h"
#include "support/SpecialFiles.h"
#include "host/HostCommand.h"

namespace {

bool Parse(std::vector<std::string> args, HostOptions& options, std::string& error)
{
    std::vector<const char*> argv{"vsthost"};
    for (const auto& a : args) {
        argv.push_back(a.c_str());
    }
    return ParseHostCommandLine(int(argv.size()), argv.data(), options, error);
}

} // namespace

TEST(HostCommandLine, ParsesEveryOption)
{
    // One command line with every option fills every field.
    HostOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"p.so",
                       "--out",
                       "o.wav",
                       "--rate",
                       "48000",
                       "--blocks",
                       "1,7,128",
                       "--length",
                       "3.5",
                       "--notes",
                       "60:0:1,64:0.5:0.25:90:2",
                       "--midi",
                       "m.mid",
                       "--cc",
                       "1:74:100:0.5",
                       "--bend=-8192:1.0",
                       "--program",
                       "3",
                       "--param",
                       "5=0.25",
                       "--param",
                       "6=1",
                       "--vendor",
                       "Emagic",
                       "--product",
                       "Logic",
                       "--vst-version",
                       "0",
                       "--tempo",
                       "90",
                       "--playing",
                       "--stop-at",
                       "2.5",
                       "--no-time",
                       "--save-chunk",
                       "s",
                       "--load-chunk",
                       "l",
                       "--save-program-chunk",
                       "sp",
                       "--load-program-chunk",
                       "lp",
                       "--print-params",
                       "--print-calls",
                       "--pcm16",
                       "--no-idle",
                       "--realtime"},
                      o, error))
        << error;
    EXPECT_EQ(o.plugin, "p.so");
    EXPECT_EQ(o.out, "o.wav");
    EXPECT_EQ(o.rate, 48000.0);
    EXPECT_EQ(o.blocks, (std::vector<int>{1, 7, 128}));
    EXPECT_EQ(o.length, 3.5);
    ASSERT_EQ(o.notes.size(), 2u);
    EXPECT_EQ(o.notes[1].key, 64);
    EXPECT_EQ(o.notes[1].velocity, 90);
    EXPECT_EQ(o.notes[1].channel, 2);
    EXPECT_EQ(o.notes[0].velocity, 100);
    EXPECT_EQ(o.midi, "m.mid");
    ASSERT_EQ(o.controls.size(), 1u);
    EXPECT_EQ(o.controls[0].controller, 74);
    ASSERT_EQ(o.bends.size(), 1u);
    EXPECT_EQ(o.bends[0].value, -8192);
    EXPECT_EQ(o.program, 3);
    ASSERT_EQ(o.params.size(), 2u);
    EXPECT_EQ(o.params[1].index, 6);
    EXPECT_EQ(o.params[1].value, 1.0f);
    EXPECT_EQ(o.vendor, "Emagic");
    EXPECT_EQ(o.product, "Logic");
    EXPECT_EQ(o.vstVersion, 0);
    EXPECT_EQ(o.tempo, 90.0);
    EXPECT_EQ(o.stopAt, 2.5);
    EXPECT_TRUE(o.playing && o.noTime && o.printParams && o.printCalls && o.pcm16 && o.noIdle &&
                o.realTime);
    EXPECT_EQ(o.loadProgramChunk, "lp");
}

TEST(HostCommandLine, RefusesBadOptions)
{
    // Each malformed command line is refused with a message that names the problem.
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no plug-in"},
        {{"p.so"}, "--out"},
        {{"p.so", "--out"}, "needs a value"},
        {{"p.so", "--out", "o.wav", "--bogus"}, "unknown option"},
        {{"p.so", "--out", "o.wav", "--block", "0"}, "block size"},
        {{"p.so", "--out", "o.wav", "--block", "64,128"}, "--block"},
        {{"p.so", "--out", "o.wav", "--blocks", "64,x"}, "block size"},
        {{"p.so", "--out", "o.wav", "--notes", "128:0:1"}, "bad note"},
        {{"p.so", "--out", "o.wav", "--notes", "60:0"}, "bad note"},
        {{"p.so", "--out", "o.wav", "--notes", "60:0:1:0"}, "bad note"},
        {{"p.so", "--out", "o.wav", "--param", "3=1.5"}, "--param"},
        {{"p.so", "--out", "o.wav", "--param", "x"}, "--param"},
        {{"p.so", "--out", "o.wav", "--rate", "0"}, "--rate"},
        {{"p.so", "--out", "o.wav", "--cc", "17:1:1:0"}, "--cc"},
        {{"p.so", "--out", "o.wav", "--bend", "9000:0"}, "--bend"},
        {{"p.so", "--out", "o.wav", "--length", "-1"}, "--length"},
        {{"p.so", "--out", "o.wav", "--stop-at", "soon"}, "--stop-at"},
        {{"p.so", "q.so", "--info"}, "unexpected argument"},
    };
    for (const auto& c : cases) {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(HostProgram, ErrorsGiveAMessageAndNonZeroExit)
{
    // The program reports bad options (exit 2) and failures to load (exit 1) on its error output.
    ScratchFolder folder;
    const auto env = folder.IsolatedEnvironment();
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--bogus"}, 2, "unknown option"},
        {{folder.File("missing.so"), "--info"}, 1, "cannot load plug-in"},
        {{"libm.so.6", "--info"}, 1, "no VST entry point"},
        {{TESSARAN_PLUGIN_PATH, "--info", "--vst-version", "0"}, 1, "version query"},
        {{TESSARAN_PLUGIN_PATH, "--out", folder.File("x.wav"), "--midi", folder.File("none.mid")},
         1,
         "cannot open MIDI file"},
        {{TESSARAN_PLUGIN_PATH, "--out", folder.File("x.wav"), "--load-chunk", folder.File("none")},
         1,
         "cannot open"},
        {{TESSARAN_PLUGIN_PATH, "--out", folder.File("no-folder/x.wav"), "--length", "0.1"},
         1,
         "cannot write"},
    };
    for (const auto& c : cases) {
        const auto run = RunVstHost(c.args, env);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    const auto help = RunVstHost({"--help"}, env);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: vsthost"), std::string::npos);
}

TEST(HostProgram, WritesFloatOrSixteenBitWav)
{
    // The default output is 32-bit float WAV; --pcm16 gives 16-bit; both at the chosen rate
    // and length, stereo.
    ScratchFolder folder;
    const auto env = folder.IsolatedEnvironment();
    for (bool pcm16 : {false, true}) {
        const std::string wav = folder.File(pcm16 ? "a16.wav" : "af.wav");
        std::vector<std::string> args{TESSARAN_PLUGIN_PATH, "--out", wav, "--rate", "48000",
                                      "--length",           "0.5"};
        if (pcm16) {
            args.push_back("--pcm16");
        }
        const auto run = RunVstHost(args, env);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        StereoAudio audio;
        std::string error;
        ASSERT_TRUE(ReadWavFile(wav, audio, error)) << error;
        EXPECT_EQ(audio.sampleRate, 48000);
        EXPECT_EQ(audio.channels, 2);
        EXPECT_EQ(audio.Frames(), 24000u);
        const auto magicRun = RunProgram({"head", "-c", "40", wav});
        // The format tag sits at byte 20 of the header: 3 = IEEE float, 1 = PCM.
        ASSERT_GE(magicRun.out.size(), 22u);
        EXPECT_EQ(static_cast<int>(magicRun.out[20]), pcm16 ? 1 : 3);
    }
}

TEST(HostProgram, RendersIntoAFifoWhoseReaderGetsEveryByte)
{
    // --out naming a FIFO (as a shell's >(command) does) writes the WAV file into it: in either
    // format its reader gets the very bytes a render into a regular file holds, and the FIFO
    // stays a FIFO.
    ScratchFolder folder;
    const auto env = folder.IsolatedEnvironment();
    for (bool pcm16 : {false, true}) {
        SCOPED_TRACE(pcm16 ? "16-bit" : "float");
        std::vector<std::string> args{TESSARAN_PLUGIN_PATH, "--length", "0.5", "--notes",
                                      "60:0:0.4"};
        if (pcm16)
            args.push_back("--pcm16");
        const std::string fifo = folder.File(pcm16 ? "pipe16" : "pipe");
        const std::string file = folder.File(pcm16 ? "file16.wav" : "file.wav");
        FifoReader reader(fifo);
        ASSERT_TRUE(reader.Ready()) << reader.Failure();
        args.insert(args.end(), {"--out", fifo});
        const auto piped = RunVstHost(args, env);
        const std::vector<uint8_t> bytes = reader.Finish();
        EXPECT_EQ(piped.exitCode, 0) << piped.err;
        EXPECT_TRUE(IsFifo(fifo));
        args.back() = file;
        const auto written = RunVstHost(args, env);
        ASSERT_EQ(written.exitCode, 0) << written.err;
        EXPECT_GT(bytes.size(), 44u);
        EXPECT_EQ(bytes, ReadFileBytes(file));
    }
}

TEST(HostProgram, RendersIntoProcessSubstitutionsPipesAndStandardOutput)
{
    // --out and --save-chunk naming what a shell's >(command) passes (/dev/fd/63, a link to a
    // pipe), the /dev/fd/N of a pipe the caller holds, or /dev/stdout with standard output a
    // pipe, write into it with exit status 0: its reader gets the very bytes, as many of them,
    // that the same render writes into regular files.
    ScratchFolder folder;
    const auto env = folder.IsolatedEnvironment();
    const std::vector<std::string> render{TESSARAN_PLUGIN_PATH, "--length", "0.5", "--notes",
                                          "60:0:0.4"};
    const auto with = [&render](std::vector<std::string> more) {
        more.insert(more.begin(), render.begin(), render.end());
        return more;
    };
    const auto ref = RunVstHost(
        with({"--out", folder.File("ref.wav"), "--save-chunk", folder.File("ref.fxb")}), env);
    ASSERT_EQ(ref.exitCode, 0) << ref.err;
    const std::vector<uint8_t> wav = ReadFileBytes(folder.File("ref.wav"));
    const std::vector<uint8_t> chunk = ReadFileBytes(folder.File("ref.fxb"));
    ASSERT_GT(wav.size(), 44u);
    ASSERT_FALSE(chunk.empty());

    // bash runs `vsthost ... FLAG >(cat > FILE)` and waits for the substituted command too.
    const char* const substituting =
        R"(flag=$1 file=$2; shift 2; "$@" "$flag" >(cat > "$file"); s=$?; wait $!; exit $s)";
    struct Case
    {
        const char* flag;
        const char* other; // the other output, into a regular file
        const std::vector<uint8_t>* want;
    };
    for (const Case& c :
         {Case{"--out", "--save-chunk", &wav}, Case{"--save-chunk", "--out", &chunk}}) {
        SCOPED_TRACE(std::string(c.flag) + " >(command)");
        const std::string file = folder.File("substituted");
        std::vector<std::string> argv{"bash", "-c", substituting,         "bash",
                                      c.flag, file, TESSARAN_VSTHOST_PATH};
        for (const std::string& a : with({c.other, folder.File("other")}))
            argv.push_back(a);
        const auto run = RunProgram(argv, env);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<uint8_t> got = ReadFileBytes(file);
        EXPECT_EQ(got.size(), c.want->size());
        EXPECT_EQ(got, *c.want);
    }

    {
        SCOPED_TRACE("/dev/fd/N of held pipes");
        PipeReader wavPipe, chunkPipe;
        ASSERT_TRUE(wavPipe.Ready() && chunkPipe.Ready())
            << wavPipe.Failure() << chunkPipe.Failure();
        const auto run =
            RunVstHost(with({"--out", "/dev/fd/" + std::to_string(wavPipe.WriteFd()),
                             "--save-chunk", "/dev/fd/" + std::to_string(chunkPipe.WriteFd())}),
                       env);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<uint8_t> gotWav = wavPipe.Finish();
        const std::vector<uint8_t> gotChunk = chunkPipe.Finish();
        EXPECT_EQ(gotWav.size(), wav.size());
        EXPECT_EQ(gotWav, wav);
        EXPECT_EQ(gotChunk.size(), chunk.size());
        EXPECT_EQ(gotChunk, chunk);
    }

    {
        // Standard output carries the WAV file alone; the summary goes to the error stream.
        SCOPED_TRACE("--out /dev/stdout");
        const auto run = RunVstHost(with({"--out", "/dev/stdout"}), env);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.size(), wav.size());
        EXPECT_EQ(std::vector<uint8_t>(run.out.begin(), run.out.end()), wav);
        EXPECT_NE(run.err.find("Rendered "), std::string::npos) << run.err;
    }
}

TEST(HostProgram, RendersIntoACharacterDeviceWhichStaysOne)
{
    // --out naming a character device (a null device made in the test's folder, standing for
    // /dev/null) writes into it with exit status 0, and the device stays the device; a device
    // that refuses the bytes (a full device) ends with exit status 1 and the system's reason.
    // Nothing appears beside them.
    ScratchFolder folder;
    const auto env = folder.IsolatedEnvironment();
    const std::string null = folder.File("null");
    const std::string full = folder.File("full");
    std::string whyNot;
    if (!MakeCharacterDevice(null, 1, 3, &whyNot) || !MakeCharacterDevice(full, 1, 7, &whyNot))
        GTEST_SKIP() << whyNot;
    const std::vector<std::string> names = FolderNames(folder.Path());

    const auto run = RunVstHost({TESSARAN_PLUGIN_PATH, "--out", null, "--length", "0.5"}, env);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(IsCharacterDevice(null, 1, 3));

    const auto refused = RunVstHost({TESSARAN_PLUGIN_PATH, "--out", full, "--length", "0.5"}, env);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("cannot write '" + full + "': No space left on device"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(IsCharacterDevice(full, 1, 7));
    EXPECT_EQ(FolderNames(folder.Path()), names);
}

TEST(HostProgram, DefaultLengthCoversTheLastNotePlusTwoSeconds)
{
    // Without --length the render covers the last event and two seconds more; without events,
    // two seconds.
    ScratchFolder folder;
    const auto env = folder.IsolatedEnvironment();
    struct Case
    {
        std::vector<std::string> extra;
        const char* frames;
    } cases[] = {
        {{}, "Rendered 88200 frames"},
        {{"--notes", "60:1:0.5,72:0.25:2"}, "Rendered 187425 frames"},
        {{"--cc", "1:7:100:3"}, "Rendered 220500 frames"},
        {{"--stop-at", "1", "--notes", "60:0:0.5"},
         "Rendered 132300 frames (3 s) at 44100 Hz, 50 events"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{TESSARAN_PLUGIN_PATH, "--out", folder.File("l.wav")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto run = RunVstHost(args, env);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(c.frames), std::string::npos) << run.out;
    }
}
