// The vsthost session: option parsing, the info report, event scheduling, rendering and files.
#include "host/HostCommand.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <ostream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "host/DataFolderCheck.h"
#include "host/HostEditor.h"
#include "host/MidiFile.h"
#include "host/VstHost.h"
#include "host/WavFile.h"
#include "platform/ReplacingFile.h"

namespace {

// Splits on every separator and keeps empty pieces. For example, "a,,b" gives "a", "", "b". Empty
// text gives no pieces at all, so an empty --notes adds no notes and an empty --blocks is
// rejected.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    // std::getline drops a final empty piece, so "a,b," would yield only two parts; this restores
    // the third, empty one so that the caller rejects it as a bad field.
    if (!text.empty() && text.back() == separator) {
        parts.push_back("");
    }
    return parts;
}

// A render of notes whose peak stays below -100 dBFS is reported as silent.
constexpr float kSilentPeak = 1e-5f;

// Parses a whole base-10 integer within low..high into value, and leaves value untouched on
// failure. Trailing characters such as "12abc", an out-of-range strtol result (errno) and values
// outside the bounds all fail.
bool ToInt(const std::string& text, long low, long high, int& value)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtol reports overflow only through errno, so errno is cleared first; otherwise an earlier
    // error would make a good number fail.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != 0 || errno != 0 || v < low || v > high) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

// Parses a whole floating-point number within low..high into value. std::isfinite rejects "inf"
// and "nan", which strtod accepts.
bool ToDouble(const std::string& text, double low, double high, double& value)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != 0 || !std::isfinite(v) || v < low || v > high) {
        return false;
    }
    value = v;
    return true;
}

// Options that only switch something on.
struct FlagOption
{
    const char* name;
    // Pointer to the bool member of HostOptions that the parser sets to true through o.*field.
    bool HostOptions::*field;
};

// Looked up before kTextOptions and kNumberOptions; a flag ignores any "=value" written inline
// after it.
constexpr FlagOption kFlagOptions[] = {
    {"--help", &HostOptions::help},
    {"-h", &HostOptions::help},
    {"--info", &HostOptions::info},
    {"--playing", &HostOptions::playing},
    {"--no-time", &HostOptions::noTime},
    {"--print-params", &HostOptions::printParams},
    {"--print-calls", &HostOptions::printCalls},
    {"--pcm16", &HostOptions::pcm16},
    {"--no-idle", &HostOptions::noIdle},
    {"--realtime", &HostOptions::realTime},
    {"--editor", &HostOptions::editor},
};

// Options that take a file name or a text; `given`, where there is one, records that the option
// was given.
struct TextOption
{
    const char* name;
    std::string HostOptions::*field;
    // Null for options whose empty text already means "not given"; --vendor and --product need it
    // because an empty text is a valid value for them.
    bool HostOptions::*given;
};

constexpr TextOption kTextOptions[] = {
    {"--out", &HostOptions::out, nullptr},
    {"--midi", &HostOptions::midi, nullptr},
    {"--vendor", &HostOptions::vendor, &HostOptions::vendorSet},
    {"--product", &HostOptions::product, &HostOptions::productSet},
    {"--save-chunk", &HostOptions::saveChunk, nullptr},
    {"--load-chunk", &HostOptions::loadChunk, nullptr},
    {"--save-program-chunk", &HostOptions::saveProgramChunk, nullptr},
    {"--load-program-chunk", &HostOptions::loadProgramChunk, nullptr},
    {"--editor-snapshot", &HostOptions::editorSnapshot, nullptr},
    {"--editor-events", &HostOptions::editorEvents, nullptr},
};

// Options that take one number within low..high, into `real` or, where that is null, `whole`.
// The hint follows the value in the message of a bad one; `alsoSets`, where there is one, is
// switched on too.
struct NumberOption
{
    const char* name;
    // Exactly one of real and whole is non-null in each row; the parser tests real first.
    double HostOptions::*real;
    int HostOptions::*whole;
    double low;
    double high;
    const char* hint;
    bool HostOptions::*alsoSets;
};

// The bounds are doubles even for integer options: 1 << 20 and 1 << 30 are converted to long again
// before ToInt. --stop-at also switches --playing on through alsoSets.
constexpr NumberOption kNumberOptions[] = {
    {"--rate", &HostOptions::rate, nullptr, 1000.0, 768000.0, " (1000..768000)", nullptr},
    {"--length", &HostOptions::length, nullptr, 0.0, 36000.0, " (seconds, 0..36000)", nullptr},
    {"--program", nullptr, &HostOptions::program, 0.0, 1 << 20, "", nullptr},
    {"--vst-version", nullptr, &HostOptions::vstVersion, 0.0, 1 << 30, "", nullptr},
    {"--tempo", &HostOptions::tempo, nullptr, -1e6, 1e6, "", nullptr},
    {"--stop-at", &HostOptions::stopAt, nullptr, 0.0, 1e6, " (seconds)", &HostOptions::playing},
    {"--editor-seconds", &HostOptions::editorSeconds, nullptr, 0.0, 3600.0, " (0..3600)", nullptr},
    {"--editor-cycles", nullptr, &HostOptions::editorCycles, 0.0, 1000.0, " (0..1000)", nullptr},
};

// The row of the table named `name`; null when none is.
template <class Option, size_t N>
const Option* FindOption(const Option (&options)[N], const std::string& name)
{
    // Linear search by exact name; the first matching row wins.
    for (const Option& option : options)
        if (name == option.name)
            return &option;
    return nullptr;
}

// Appends to notes, so several --notes options add up. For example, "60:0:1.5:100" gives key 60,
// start 0 s, duration 1.5 s and velocity 100, with the channel left at HostNote's default. A
// missing VEL or CH also keeps its default.
bool ParseNotes(const std::string& text, std::vector<HostNote>& notes, std::string& error)
{
    for (const std::string& item : Split(text, ',')) {
        const auto f = Split(item, ':');
        HostNote note;
        // Three to five fields. The optional ones are validated only when present, and
        // short-circuiting stops at the first bad field.
        if (f.size() < 3 || f.size() > 5 || !ToInt(f[0], 0, 127, note.key) ||
            !ToDouble(f[1], 0.0, 1e6, note.start) || !ToDouble(f[2], 0.0, 1e6, note.duration) ||
            (f.size() > 3 && !ToInt(f[3], 1, 127, note.velocity)) ||
            (f.size() > 4 && !ToInt(f[4], 1, 16, note.channel))) {
            // Notes parsed before the bad item stay in notes; the caller treats the false return
            // as a failure of the whole command line.
            error = "bad note '" + item +
                    "' (expected NOTE:START:DUR[:VEL[:CH]], NOTE 0..127, VEL 1..127, CH 1..16)";
            return false;
        }
        notes.push_back(note);
    }
    return true;
}

// Builds a space-separated list of the names of the set bits into names and returns its c_str().
// The pointer stays valid only while names is alive and unchanged, so the caller must keep that
// string in scope.
const char* FlagNames(int flags, std::string& names)
{
    struct Flag
    {
        int bit;
        const char* name;
    } table[] = {
        {effFlagsHasEditor, "HasEditor"},
        {effFlagsHasClip, "HasClip"},
        {effFlagsHasVu, "HasVu"},
        {effFlagsCanMono, "CanMono"},
        {effFlagsCanReplacing, "CanReplacing"},
        {effFlagsProgramChunks, "ProgramChunks"},
        {effFlagsIsSynth, "IsSynth"},
        {effFlagsNoSoundInStop, "NoSoundInStop"},
        {effFlagsExtIsAsync, "ExtIsAsync"},
        {effFlagsExtHasBuffer, "ExtHasBuffer"},
        {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
    };
    names.clear();
    for (const auto& f : table) {
        if (flags & f.bit) {
            // A separator goes before every name except the first.
            names += names.empty() ? "" : " ";
            names += f.name;
        }
    }
    return names.c_str();
}

// Renders the id most significant byte first. Any byte outside printable ASCII 32..126 becomes
// '?', so the result always has four characters.
std::string FourChars(int32_t id)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open '" + path + "'";
        return false;
    }
    // Reads the whole file. An empty file gives an empty vector, which RunHost treats the same as
    // no chunk given.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    // A file over an earlier one replaces it only once it is written whole.
    platform::CReplacingFile out;
    if (out.Open(path) && out.Write(bytes) && out.Commit())
        return true;
    // The same error text is used whichever of Open, Write or Commit failed; Reason supplies the
    // detail.
    error = "cannot write '" + path + "': " + out.Reason();
    return false;
}

void PrintParameters(CVstHost& host, std::ostream& out)
{
    for (int i = 0; i < host.NumParams(); ++i) {
        // std::fixed with 6 digits is reset with std::defaultfloat on each line, so later numbers
        // on the stream print as usual.
        out << "Parameter " << i << ": name=\"" << host.ParameterName(i) << "\" label=\""
            << host.ParameterLabel(i) << "\" display=\"" << host.ParameterDisplay(i)
            << "\" value=" << std::fixed << std::setprecision(6) << host.GetParameter(i)
            << std::defaultfloat << "\n";
    }
}

void PrintInfo(CVstHost& host, const std::string& path, std::ostream& out)
{
    AEffect* e = host.Effect();
    std::string flagNames;
    out << "Plug-in: " << path << "\n";
    out << "Effect name: " << host.EffectName() << "\n";
    out << "Vendor: " << host.VendorString() << "\n";
    out << "Product: " << host.ProductString() << "\n";
    out << "Vendor version: " << host.VendorVersion() << "\n";
    out << "Unique ID: '" << FourChars(e->uniqueID) << "' (" << e->uniqueID << ")\n";
    out << "Version: " << e->version << "\n";
    // Dispatch returns the plug-in's answer to each query as a number.
    out << "VST version: " << host.Dispatch(effGetVstVersion) << "\n";
    out << "Category: " << host.Dispatch(effGetPlugCategory) << "\n";
    out << "Programs: " << e->numPrograms << "\n";
    out << "Parameters: " << e->numParams << "\n";
    out << "Inputs: " << e->numInputs << "\n";
    out << "Outputs: " << e->numOutputs << "\n";
    // The fill character is put back to a space after the hex field, so later setw output is not
    // padded with zeros.
    out << "Flags: 0x" << std::hex << std::setw(8) << std::setfill('0') << e->flags << std::dec
        << std::setfill(' ') << " (" << FlagNames(e->flags, flagNames) << ")\n";
    out << "Initial delay: " << e->initialDelay << "\n";
    out << "Tail size: " << host.Dispatch(effGetTailSize) << "\n";
    for (const char* can : {"receiveVstEvents", "receiveVstMidiEvent"}) {
        out << "canDo " << can << ": " << host.CanDo(can) << "\n";
    }
    // One index beyond the declared outputs shows how the plug-in refuses.
    for (int i = 0; i <= e->numOutputs; ++i) {
        VstPinProperties pin{};
        if (host.OutputProperties(i, pin)) {
            // The pin labels are fixed-size arrays that may fill up without a terminator; strnlen
            // keeps the copy within the array.
            std::string label(pin.label, strnlen(pin.label, sizeof(pin.label)));
            std::string shortLabel(pin.shortLabel, strnlen(pin.shortLabel, sizeof(pin.shortLabel)));
            out << "Output " << i << ": label=\"" << label << "\" short=\"" << shortLabel
                << "\" flags=" << pin.flags << "\n";
        } else {
            out << "Output " << i << ": refused\n";
        }
    }
    out << "Current program: " << host.GetProgram() << " \"" << host.ProgramName() << "\"\n";
    PrintParameters(host, out);
    // Program names without selecting them when the plug-in answers that; otherwise by selecting
    // each program in turn and restoring the current one afterwards.
    std::string name;
    // Probes the indexed query with program 0 only, and that answer decides the method for all
    // programs. With no programs, the selection path is named but never runs.
    const bool indexed = e->numPrograms > 0 && host.ProgramNameIndexed(0, name);
    out << "Program names: "
        << (indexed ? "by index" : "by selection (the indexed query was refused)") << "\n";
    // Read before the loop, so the selection path can return to it afterwards.
    const VstInt32 current = host.GetProgram();
    // Selecting programs replaces the current sound; the bank chunk brings it back afterwards.
    const std::vector<uint8_t> state = !indexed && (e->flags & effFlagsProgramChunks)
                                           ? host.GetChunk(false)
                                           : std::vector<uint8_t>();
    for (int p = 0; p < e->numPrograms; ++p) {
        if (indexed) {
            if (host.ProgramNameIndexed(p, name)) {
                out << "Program " << p << ": \"" << name << "\"\n";
            } else {
                out << "Program " << p << ": refused\n";
            }
        } else {
            host.SetProgram(p);
            out << "Program " << p << ": \"" << host.ProgramName() << "\"\n";
        }
    }
    // In indexed mode the programs were never selected, so nothing needs restoring.
    if (!indexed && e->numPrograms > 0) {
        host.SetProgram(current);
        if (!state.empty()) {
            // Applied after SetProgram, so that the bank contents taken before the loop replace
            // whatever selecting the programs left behind.
            host.SetChunk(state, false);
        }
    }
}

void PrintCalls(const CVstHost& host, std::ostream& out)
{
    for (const HostCallRecord& c : host.Calls()) {
        out << "Call opcode=" << c.opcode << " index=" << c.index << " value=" << c.value
            << " opt=" << c.opt;
        // text is shown only when its first character is non-zero.
        if (c.text[0]) {
            out << " text=\"" << c.text << "\"";
        }
        // Calls made during processing are marked; RunHost's editor report skips those same calls.
        out << (c.duringProcess ? " (process)" : "") << "\n";
    }
}

} // namespace

std::string HostUsage()
{
    return "usage: vsthost --info PLUGIN.so [--program N] [--param INDEX=VALUE]... [--load-chunk "
           "FILE]\n"
           "                [--save-chunk FILE] [--vendor TEXT] [--product TEXT] [--vst-version "
           "N]\n"
           "       vsthost PLUGIN.so --out FILE.wav [--rate HZ] [--block N | --blocks N,N,...]\n"
           "                [--length SECONDS] [--notes NOTE:START:DUR[:VEL[:CH]],...] [--midi "
           "FILE.mid]\n"
           "                [--cc CH:CC:VAL:TIME]... [--bend VAL:TIME[:CH]]... [--program N]\n"
           "                [--param INDEX=VALUE]... [--vendor TEXT] [--product TEXT] "
           "[--vst-version N]\n"
           "                [--tempo BPM] [--playing] [--stop-at SECONDS] [--no-time]\n"
           "                [--save-chunk FILE] [--load-chunk FILE]\n"
           "                [--save-program-chunk FILE] [--load-program-chunk FILE] "
           "[--print-params]\n"
           "                [--print-calls] [--pcm16] [--no-idle] [--realtime]\n"
           "       vsthost PLUGIN.so --editor [--editor-seconds S] [--editor-snapshot FILE.bmp]\n"
           "                [--editor-events FILE] [--editor-cycles N] [--out FILE.wav ...]\n"
           "Output is a stereo WAV, 32-bit float unless --pcm16. Defaults: 44100 Hz, blocks of "
           "512,\n"
           "length = last event + 2 seconds. --bend VAL is -8192..8191 (0 = centre). --stop-at "
           "plays\n"
           "the transport until then, then stops it and sends sustain off, all notes off and "
           "reset\n"
           "controllers on all 16 channels.\n"
           "The host calls effIdle between blocks once the plug-in asks for idle calls; "
           "--no-idle\n"
           "never calls it, as Ardour does. --realtime starts each block no earlier than its "
           "time,\n"
           "as an audio interface paces a host, and says it renders in real time; otherwise\n"
           "blocks render as fast as they can and the host says it renders offline.\n"
           "A render of notes that stays below -100 dBFS is reported on standard error; for "
           "TESSARAN,\n"
           "so is a data folder without its factory bank or analysed spectra.\n"
           "--editor opens the plug-in's editor in a top-level X11 window (DISPLAY) and calls its "
           "idle\n"
           "about every 50 ms while rendering and for --editor-seconds; --editor-cycles closes "
           "and\n"
           "reopens it N times first. --editor-events plays a script, one event a line, an idle "
           "call\n"
           "after each: move X Y | press B | release B | click B [X Y] | wheel up|down [N] |\n"
           "key KEYSYM | keydown KEYSYM | keyup KEYSYM | hostkey CHAR | idle [N] | wait MS | close "
           "|\n"
           "open | waitfor X Y FILE.bmp MS ('#' starts a comment); pointer and keys go through "
           "XTest;\n"
           "waitfor idles until the window at X Y shows the 24-bit .bmp's picture (each channel "
           "within\n"
           "8) and fails the run when MS pass first. The automation, begin-edit\n"
           "and end-edit calls the editor makes are printed. --editor-snapshot writes what the "
           "window\n"
           "shows, read back from the X server, as a 24-bit .bmp.\n";
}

bool ParseHostCommandLine(int argc, const char* const* argv, HostOptions& o, std::string& error)
{
    // argv[0] is skipped. Options and the plug-in path may come in any order.
    std::vector<std::string> args(argv + 1, argv + argc);
    bool blocksGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        // Only "--" options can carry "=value". For example, "--param=3=0.5" splits at the first
        // '=' into "--param" and "3=0.5". Short options such as -h never take an inline value.
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        // Takes the inline value when there is one. Otherwise it consumes the next argument by
        // advancing i, so the loop skips that argument.
        auto need = [&](std::string& v) {
            if (inlineValue) {
                v = value;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = "option " + arg + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (const FlagOption* flag = FindOption(kFlagOptions, arg)) {
            o.*(flag->field) = true;
        } else if (const TextOption* text = FindOption(kTextOptions, arg)) {
            // Text options store straight into their HostOptions field; a later repetition
            // overwrites an earlier one.
            if (!need(o.*(text->field)))
                return false;
            if (text->given != nullptr)
                o.*(text->given) = true;
        } else if (const NumberOption* number = FindOption(kNumberOptions, arg)) {
            if (!need(v))
                return false;
            const bool read =
                number->real != nullptr
                    ? ToDouble(v, number->low, number->high, o.*(number->real))
                    : ToInt(v, long(number->low), long(number->high), o.*(number->whole));
            if (!read) {
                error = "bad " + arg + " '" + v + "'" + number->hint;
                return false;
            }
            if (number->alsoSets != nullptr)
                o.*(number->alsoSets) = true;
        } else if (arg == "--block" || arg == "--blocks") {
            if (!need(v))
                return false;
            std::vector<int> sizes;
            // Each size must be 1..1048576. For example, "--blocks 128,512,64" stores three sizes
            // that Render takes in turn.
            for (const std::string& s : Split(v, ',')) {
                int n = 0;
                if (!ToInt(s, 1, 1 << 20, n)) {
                    error = "bad block size '" + s + "' in " + arg + " (1..1048576)";
                    return false;
                }
                sizes.push_back(n);
            }
            if (sizes.empty() || (arg == "--block" && sizes.size() != 1)) {
                error = "bad " + arg + " '" + v + "'";
                return false;
            }
            // Checked only after the list has parsed, so a bad size is reported before a
            // repetition.
            if (blocksGiven) {
                error = "--block and --blocks given more than once";
                return false;
            }
            blocksGiven = true;
            o.blocks = sizes;
        } else if (arg == "--notes") {
            if (!need(v) || !ParseNotes(v, o.notes, error))
                return false;
        } else if (arg == "--cc") {
            if (!need(v))
                return false;
            const auto f = Split(v, ':');
            HostControlChange cc;
            // Exactly four fields: channel 1..16, controller and value 0..127, and time in
            // seconds.
            if (f.size() != 4 || !ToInt(f[0], 1, 16, cc.channel) ||
                !ToInt(f[1], 0, 127, cc.controller) || !ToInt(f[2], 0, 127, cc.value) ||
                !ToDouble(f[3], 0.0, 1e6, cc.time)) {
                error =
                    "bad --cc '" + v + "' (expected CH:CC:VAL:TIME, CH 1..16, CC and VAL 0..127)";
                return false;
            }
            o.controls.push_back(cc);
        } else if (arg == "--bend") {
            if (!need(v))
                return false;
            const auto f = Split(v, ':');
            HostPitchBend bend;
            // VAL and TIME are required. CH is optional and otherwise keeps HostPitchBend's
            // default.
            if (f.size() < 2 || f.size() > 3 || !ToInt(f[0], -8192, 8191, bend.value) ||
                !ToDouble(f[1], 0.0, 1e6, bend.time) ||
                (f.size() == 3 && !ToInt(f[2], 1, 16, bend.channel))) {
                error = "bad --bend '" + v + "' (expected VAL:TIME[:CH], VAL -8192..8191)";
                return false;
            }
            o.bends.push_back(bend);
        } else if (arg == "--param") {
            if (!need(v))
                return false;
            const auto eq = v.find('=');
            HostParameterSetting p;
            double value01 = 0.0;
            // The index is only checked against 0..1048576 here; RunHost checks it against the
            // plug-in's parameter count once the plug-in is loaded.
            if (eq == std::string::npos || !ToInt(v.substr(0, eq), 0, 1 << 20, p.index) ||
                !ToDouble(v.substr(eq + 1), 0.0, 1.0, value01)) {
                error = "bad --param '" + v + "' (expected INDEX=VALUE, VALUE 0..1)";
                return false;
            }
            p.value = static_cast<float>(value01);
            o.params.push_back(p);
        } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
            error = "unknown option '" + arg + "'";
            return false;
        } else if (o.plugin.empty()) {
            o.plugin = arg;
        } else {
            error = "unexpected argument '" + arg + "' (the plug-in is already '" + o.plugin + "')";
            return false;
        }
    }
    // --help skips every check below, including the need for a plug-in.
    if (o.help) {
        return true;
    }
    if (o.plugin.empty()) {
        error = "no plug-in given";
        return false;
    }
    // An --editor-... option given without --editor would otherwise be ignored without a word, so
    // it is an error.
    if ((!o.editorSnapshot.empty() || !o.editorEvents.empty() || o.editorSeconds > 0.0 ||
         o.editorCycles > 0) &&
        !o.editor) {
        error = "the --editor-... options need --editor";
        return false;
    }
    // At least one of --info, --out or --editor must be given.
    if (!o.info && o.out.empty() && !o.editor) {
        error = "give --out FILE.wav to render, --info or --editor";
        return false;
    }
    return true;
}

// Whether the file a path names is this process's standard output (/dev/stdout, or a pipe or file
// named otherwise).
bool NamesStandardOutput(const std::string& path)
{
    struct stat named
    { };
    struct stat standard
    { };
    // Compares device and inode numbers, so any name for the same file or pipe matches. An empty
    // path, or one that stat cannot reach (such as a file not yet created), never matches.
    return !path.empty() && ::stat(path.c_str(), &named) == 0 &&
           ::fstat(STDOUT_FILENO, &standard) == 0 && named.st_dev == standard.st_dev &&
           named.st_ino == standard.st_ino;
}

int RunHost(const HostOptions& o, std::ostream& standardOut, std::ostream& err)
{
    if (o.help) {
        standardOut << HostUsage();
        return 0;
    }
    // A file written into standard output (`--out /dev/stdout | command`) gets only its own bytes:
    // what the host reports then goes to the error stream.
    const bool outputIsStandard = NamesStandardOutput(o.out) || NamesStandardOutput(o.saveChunk) ||
                                  NamesStandardOutput(o.saveProgramChunk) ||
                                  NamesStandardOutput(o.editorSnapshot);
    std::ostream& out = outputIsStandard ? err : standardOut;
    CMidiFile midi;
    std::string error;
    // MIDI and chunk files are read before the plug-in is loaded, so a bad file ends the run with
    // status 1 without loading it.
    if (!o.midi.empty() && !midi.Read(o.midi, error)) {
        err << "vsthost: " << error << "\n";
        return 1;
    }
    std::vector<uint8_t> bankChunk, programChunk;
    if (!o.loadChunk.empty() && !ReadFile(o.loadChunk, bankChunk, error)) {
        err << "vsthost: " << error << "\n";
        return 1;
    }
    if (!o.loadProgramChunk.empty() && !ReadFile(o.loadProgramChunk, programChunk, error)) {
        err << "vsthost: " << error << "\n";
        return 1;
    }

    CVstHost host;
    if (o.vendorSet) {
        host.SetVendorString(o.vendor);
    }
    if (o.productSet) {
        host.SetProductString(o.product);
    }
    host.SetVstVersion(o.vstVersion);
    host.SetSampleRate(o.rate);
    // Uses the largest requested size so that every block in the list fits. For example, blocks
    // 128,512,64 set 512. This relies on o.blocks not being empty, and the parser never stores an
    // empty list.
    host.SetBlockSize(*std::max_element(o.blocks.begin(), o.blocks.end()));
    host.SetTempo(o.tempo);
    host.SetPlaying(o.playing);
    host.SetTimeInfoEnabled(!o.noTime);
    host.SetIdleWithheld(o.noIdle);
    host.SetRealTime(o.realTime);
    // All host settings above are made before Load.
    if (!host.Load(o.plugin, error)) {
        err << "vsthost: " << error << "\n";
        return 1;
    }
    host.Open();
    // Our plug-in without its data plays silence and names every program "Init sound": say why.
    // A listing says it after the programs, where it stays in view below the names it explains
    // (said before them, it scrolled away above hundreds of lines).
    const bool ourPlugin = CDataFolderCheck::IsOurPlugin(*host.Effect());
    // With --info the check is left until after the listing, in the o.info branch below.
    if (ourPlugin && !o.info) {
        CDataFolderCheck::Inspect().Report(err);
    }
    // Bank chunk first, then program chunk, then --program, then --param, so each later step
    // overrides what the earlier ones set.
    if (!bankChunk.empty()) {
        host.SetChunk(bankChunk, false);
    }
    if (!programChunk.empty()) {
        host.SetChunk(programChunk, true);
    }
    // A negative o.program means no --program was given; the parser accepts only 0 and up.
    if (o.program >= 0) {
        if (o.program >= host.NumPrograms()) {
            err << "vsthost: program " << o.program << " out of range (the plug-in has "
                << host.NumPrograms() << ")\n";
            return 1;
        }
        host.SetProgram(o.program);
    }
    for (const HostParameterSetting& p : o.params) {
        if (p.index >= host.NumParams()) {
            err << "vsthost: parameter " << p.index << " out of range (the plug-in has "
                << host.NumParams() << ")\n";
            return 1;
        }
        host.SetParameter(p.index, p.value);
    }

    CHostEditor editor(host);
    if (o.editor) {
        bool opened = editor.Open(error);
        // Each cycle idles once and then closes and reopens the editor. If a reopen fails, the
        // loop stops and error holds the reason.
        for (int i = 0; opened && i < o.editorCycles; ++i) {
            editor.Idle();
            editor.Close();
            opened = editor.Open(error);
        }
        if (!opened) {
            err << "vsthost: " << error << "\n";
            return 1;
        }
        // Clears the calls made while opening and cycling, so the edit report at the end lists
        // only what the event script, the idle time and the render caused.
        host.ClearCalls();
        if (!o.editorEvents.empty() && !editor.PlayEvents(o.editorEvents, error)) {
            err << "vsthost: " << error << "\n";
            return 1;
        }
        if (o.editorSeconds > 0.0) {
            editor.IdleFor(o.editorSeconds);
        }
        // While rendering, the editor gets idle calls from between blocks; the hook is removed
        // before the editor is closed.
        host.SetBlockHook([&editor] { editor.IdleIfDue(); });
    }

    int status = 0;
    if (o.info) {
        PrintInfo(host, o.plugin, out);
        if (ourPlugin) {
            // Flushed first so that the listing on out comes before the warnings on err when both
            // go to one terminal.
            out.flush();
            CDataFolderCheck::Inspect().Report(err);
        }
    }
    if (!o.out.empty()) {
        // Events at absolute frames; at one frame, controllers and bends go first, then note-offs,
        // then note-ons, so that a repeated key is released before it is struck again.
        struct Timed
        {
            int64_t frame;
            int rank;
            uint8_t status, data1, data2;
        };
        std::vector<Timed> timed;
        double last = 0.0;
        // Seconds become frames by rounding. For example, 0.5 s at 44100 Hz gives frame 22050.
        auto frameOf = [&](double seconds) {
            return static_cast<int64_t>(std::llround(seconds * o.rate));
        };
        for (const HostControlChange& c : o.controls) {
            // Controller changes take rank 0. The channel is 1-based in options and 0-based in the
            // status byte.
            timed.push_back({frameOf(c.time), 0, uint8_t(0xB0 | (c.channel - 1)),
                             uint8_t(c.controller), uint8_t(c.value)});
            last = std::max(last, c.time);
        }
        for (const HostPitchBend& b : o.bends) {
            // The bend is shifted to the unsigned range 0..16383 and split into two 7-bit bytes,
            // low byte first. For example, 0 becomes 8192, sent as 0 and 64; -8192 becomes 0 and
            // 0; 8191 becomes 127 and 127.
            const int v = b.value + 8192;
            timed.push_back({frameOf(b.time), 0, uint8_t(0xE0 | (b.channel - 1)), uint8_t(v & 0x7F),
                             uint8_t((v >> 7) & 0x7F)});
            last = std::max(last, b.time);
        }
        for (const HostNote& n : o.notes) {
            const uint8_t ch = uint8_t(n.channel - 1);
            timed.push_back(
                {frameOf(n.start), 2, uint8_t(0x90 | ch), uint8_t(n.key), uint8_t(n.velocity)});
            // A note-off with velocity 0 at start + duration, with rank 1 so that it sorts before
            // a note-on at the same frame.
            timed.push_back(
                {frameOf(n.start + n.duration), 1, uint8_t(0x80 | ch), uint8_t(n.key), 0});
            last = std::max(last, n.start + n.duration);
        }
        if (o.stopAt >= 0.0) {
            // What hosts were seen sending at a transport stop: sustain off, all notes off and
            // reset controllers on all 16 channels.
            for (int ch = 0; ch < 16; ++ch) {
                // Controllers 64, 123 and 121, each with value 0, at the stop frame on every
                // channel.
                for (uint8_t cc : {uint8_t(64), uint8_t(123), uint8_t(121)}) {
                    timed.push_back({frameOf(o.stopAt), 0, uint8_t(0xB0 | ch), cc, 0});
                }
            }
            last = std::max(last, o.stopAt);
            // The host stops the transport at this frame.
            host.SetStopFrame(frameOf(o.stopAt));
        }
        for (const MidiFileEvent& m : midi.Events()) {
            // MIDI-file events all take rank 0 whatever their type, so at one frame they keep the
            // file's order among themselves.
            timed.push_back({frameOf(m.seconds), 0, m.status, m.data1, m.data2});
        }
        if (!o.midi.empty()) {
            last = std::max(last, midi.LengthSeconds());
        }
        // stable_sort keeps insertion order among events with equal frame and rank.
        std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
            return a.frame != b.frame ? a.frame < b.frame : a.rank < b.rank;
        });
        for (const Timed& t : timed) {
            host.ScheduleMidi(t.frame, t.status, t.data1, t.data2);
        }
        // A negative o.length means none was given, so the render runs 2 s past the last event.
        // For example, a note ending at 3.0 s renders 5.0 s, which is 220500 frames at 44100 Hz.
        const double seconds = o.length >= 0.0 ? o.length : last + 2.0;
        const int64_t frames = frameOf(seconds);

        // The plug-in is resumed only here, after every event has been scheduled.
        host.Resume();
        std::vector<float> left, right;
        host.Render(frames, std::vector<VstInt32>(o.blocks.begin(), o.blocks.end()), left, right);

        float peak = 0.0f;
        double sum = 0.0;
        bool finite = true;
        // Peak and RMS cover both channels. left and right are taken to be the same length.
        for (size_t i = 0; i < left.size(); ++i) {
            for (float s : {left[i], right[i]}) {
                finite = finite && std::isfinite(s);
                peak = std::max(peak, std::fabs(s));
                sum += double(s) * double(s);
            }
        }
        // The sum of squares holds 2 samples per frame, so it is divided by 2 * frames. An empty
        // render gives RMS 0.
        const double rms = left.empty() ? 0.0 : std::sqrt(sum / double(2 * left.size()));
        // Counts scheduled note-ons with non-zero velocity, including those from the MIDI file. A
        // note-on with velocity 0 is not counted.
        const auto noteOns = std::count_if(timed.begin(), timed.end(), [](const Timed& t) {
            return (t.status & 0xF0) == 0x90 && t.data2 > 0;
        });
        if (noteOns > 0 && peak < kSilentPeak) {
            std::ostringstream level;
            // The log of an exact 0 is minus infinity, so that case is worded instead. For
            // example, a peak of 1e-6 prints -120.0 dBFS.
            if (peak > 0.0f) {
                level << std::fixed << std::setprecision(1) << 20.0 * std::log10(double(peak))
                      << " dBFS";
            } else {
                level << "exactly 0";
            }
            err << "vsthost: warning: the output is silent (peak " << level.str()
                << ", below -100 dBFS) although " << noteOns
                << (noteOns == 1 ? " note was" : " notes were") << " played\n";
        }
        // The WAV header needs a whole sample rate, so a fractional --rate is rounded.
        if (!WriteStereoWav(o.out, left, right, static_cast<int>(std::lround(o.rate)),
                            o.pcm16 ? WavSampleFormat::Pcm16 : WavSampleFormat::Float32, error)) {
            err << "vsthost: " << error << "\n";
            // A write failure sets status 1 but does not end the run, so the chunk files below are
            // still written.
            status = 1;
        } else {
            out << "Rendered " << frames << " frames (" << seconds << " s) at " << o.rate << " Hz, "
                << timed.size() << " events, to " << o.out << "\n";
            out << "Peak: " << peak << " RMS: " << rms << (peak == 0.0f ? " (exact silence)" : "")
                << (finite ? "" : " (not finite values!)") << "\n";
        }
        // Reported whether or not the WAV was written.
        if (host.DroppedEvents() > 0) {
            err << "vsthost: " << host.DroppedEvents() << " events dropped (more than "
                << CVstHost::kMaxEventsPerBlock << " in one block)\n";
        }
        if (o.printParams) {
            PrintParameters(host, out);
        }
    }
    if (o.editor) {
        host.SetBlockHook(nullptr);
        // A few idle calls, so that what the last event or block changed is painted.
        for (int i = 0; i < 3; ++i) {
            editor.Idle();
        }
        if (!o.editorSnapshot.empty()) {
            // A script with "close" may leave the editor shut, and then there is no window to read
            // back.
            if (!editor.IsOpen()) {
                err << "vsthost: the editor was closed by the event script; no snapshot\n";
                status = 1;
            } else if (!editor.Snapshot(o.editorSnapshot, error)) {
                err << "vsthost: " << error << "\n";
                status = 1;
            } else {
                out << "Editor snapshot " << editor.Width() << "x" << editor.Height() << " to "
                    << o.editorSnapshot << "\n";
            }
        }
        // Only edit calls made outside processing are listed; opt carries the automated value.
        for (const HostCallRecord& call : host.Calls()) {
            if (call.duringProcess) {
                continue;
            }
            if (call.opcode == audioMasterAutomate) {
                out << "editor: automate " << call.index << " " << call.opt << "\n";
            } else if (call.opcode == audioMasterBeginEdit) {
                out << "editor: begin-edit " << call.index << "\n";
            } else if (call.opcode == audioMasterEndEdit) {
                out << "editor: end-edit " << call.index << "\n";
            }
        }
        editor.Close();
    }
    // The chunks are saved after the render and the editor, so they hold the state those left
    // behind.
    if (!o.saveChunk.empty() && !WriteFile(o.saveChunk, host.GetChunk(false), error)) {
        err << "vsthost: " << error << "\n";
        status = 1;
    }
    if (!o.saveProgramChunk.empty() && !WriteFile(o.saveProgramChunk, host.GetChunk(true), error)) {
        err << "vsthost: " << error << "\n";
        status = 1;
    }
    host.Close();
    // The calls are printed after Close.
    if (o.printCalls) {
        PrintCalls(host, out);
    }
    return status;
}

// Exit status 2 means the command line was rejected, with the usage text shown after the error.
// Otherwise the status is RunHost's: 0, or 1 when any step failed.
int HostMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    HostOptions options;
    std::string error;
    if (!ParseHostCommandLine(argc, argv, options, error)) {
        err << "vsthost: " << error << "\n" << HostUsage();
        return 2;
    }
    return RunHost(options, out, err);
}
