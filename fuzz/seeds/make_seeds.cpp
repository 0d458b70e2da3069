// Writes the fuzz targets' seed inputs from the project's own data and writers:
//   fuzz_make_seeds DATA_FOLDER OUT_FOLDER
// DATA_FOLDER is the built data folder (Data/**/*.ord, FactoryBank.fxb, Presets/**/*.fxp);
// OUT_FOLDER gets one sub-folder per target. Spectra are cut down to a few frames and partials
// (and written again in the two older layouts) so that each seed stays small; chunks are taken
// out of the program and bank files; the learn map, the settings and the wave files come from
// the plug-in's own writers, the bitmaps from the editor's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/MIDILearnMap.h"
#include "engine/Resynator.h"
#include "common/gfx/GLBitmap.h"
#include "platform/Endian.h"
#include "common/sys/GlobalData.h"
#include "common/sys/OSFile.h"
#include "plugin/VSTProgram.h"
#include "common/sys/WaveFile.h"
#include "editor/EditorObjectClasses.h"
#include "gui/GUIHead.h"
#include "gui/GUIResource.h"
#include "gui/UnifiedDC.h"
#include "tables/ParameterTable.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

int32_t I32At(const Bytes& b, size_t at)
{
    int32_t v = 0;
    platform::LoadLE(std::span<const uint8_t>(b), at, v);
    return v;
}

void PutI32(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

void Append(Bytes& out, const Bytes& in, size_t at, size_t count)
{
    out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(at),
               in.begin() + static_cast<std::ptrdiff_t>(at + count));
}

// A current-version spectrum cut to `frames` frames and `partials` slots, and the same data in
// the version-200 and version-100 layouts. Nothing when the file is not a current-version one.
void CutSpectrum(const Bytes& file, const fs::path& out, const std::string& stem)
{
    constexpr size_t kHeader = CResynator::kHeaderSize;
    constexpr size_t kFixed = CResynator::kFixedBodySize;
    if (file.size() < kHeader + kFixed ||
        !CResynator::AcceptHeader(std::span<const uint8_t>(file).first(kHeader)))
        return;
    const int32_t frames = I32At(file, kHeader + 4);
    const int32_t partials = I32At(file, kHeader + 8);
    const int32_t fftSize = I32At(file, kHeader + 12);
    const size_t half = static_cast<size_t>(fftSize / 2);
    const size_t cellsAt = kHeader + kFixed;
    const size_t levelsAt = cellsAt + static_cast<size_t>(frames) * (partials - 1) * 4;
    const size_t residualAt = levelsAt + static_cast<size_t>(frames);
    if (frames < 1 || partials < 2 ||
        residualAt + static_cast<size_t>(frames) * half * 4 > file.size())
        return;
    const int32_t f2 = std::min<int32_t>(frames, 4);
    const int32_t p2 = std::min<int32_t>(partials, 17);
    auto cell = [&](int32_t f, int32_t s) {
        return cellsAt + (static_cast<size_t>(f) * (partials - 1) + (s - 1)) * 4;
    };
    // The kept frames' residual spectra, frame by frame.
    auto appendResiduals = [&](Bytes& to) {
        for (int32_t f = 0; f < f2; ++f)
            Append(to, file, residualAt + static_cast<size_t>(f) * half * 4, half * 4);
    };
    // An older layout's version number, in header bytes 13 to 15.
    auto setVersion = [](Bytes& b, uint8_t version) {
        b[13] = 0;
        b[14] = 0;
        b[15] = version;
    };

    // Current version.
    Bytes cur(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cellsAt));
    PutI32(cur, kHeader + 4, f2);
    PutI32(cur, kHeader + 8, p2);
    for (int32_t f = 0; f < f2; ++f)
        for (int32_t s = 1; s < p2; ++s)
            Append(cur, file, cell(f, s), 4);
    Append(cur, file, levelsAt, static_cast<size_t>(f2));
    appendResiduals(cur);
    WriteAll(out / (stem + ".ord"), cur);

    // Version 200: the same fields, cells slot by slot, no frame levels.
    Bytes v200(cur.begin(), cur.begin() + static_cast<std::ptrdiff_t>(cellsAt));
    setVersion(v200, 2);
    for (int32_t s = 1; s < p2; ++s)
        for (int32_t f = 0; f < f2; ++f)
            Append(v200, file, cell(f, s), 4);
    appendResiduals(v200);
    WriteAll(out / (stem + "-v200.ord"), v200);

    // Version 100: counts in the header, four scalars, the slot tables, quads slot by slot.
    Bytes v100(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(kHeader));
    setVersion(v100, 1);
    v100[154] = static_cast<uint8_t>(p2);
    v100[155] = 0;
    PutI32(v100, 156, 1);                // one quad: four frames
    Append(v100, file, kHeader + 16, 4); // fundamental
    Append(v100, file, kHeader + 20, 4); // frame duration
    Append(v100, file, kHeader + 24, 4); // reference
    Append(v100, file, kHeader + 32, 4); // harmonic
    Append(v100, file, kHeader + 100, CResynator::kSlotTableFloats * 4);
    for (int32_t s = 1; s < p2; ++s)
        Append(v100, file, cell(0, s), 4);
    WriteAll(out / (stem + "-v100.ord"), v100);
}

Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

// A small picture with a colour ramp (and, at 8 bits, a grey colour table), written by the
// editor's bitmap writer.
void BitmapSeed(const fs::path& path, int width, int height, int bits)
{
    CGLBitmap bitmap;
    if (!bitmap.Create(width, height, bits)) {
        std::fprintf(stderr, "fuzz_make_seeds: cannot make a %d-bit picture\n", bits);
        std::exit(1);
    }
    std::span<uint8_t> table = bitmap.GetColorTable();
    for (size_t i = 0; i + 3 < table.size(); i += 4)
        table[i] = table[i + 1] = table[i + 2] = static_cast<uint8_t>(i / 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.PixelAddress(x, y);
            for (int c = 0; c < bitmap.GetBytesPerPixel(); ++c)
                p[c] = static_cast<uint8_t>((x * 255 / std::max(1, width - 1) + y * 40 + c * 60) &
                                            0xFF);
        }
    fs::create_directories(path.parent_path());
    OSFile file;
    if (!file.Open(path.string(), "wb") || !bitmap.WriteBMP(file)) {
        std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void WaveSeed(const fs::path& path, int bits, int channels, int frames)
{
    CWaveFile wave;
    fs::create_directories(path.parent_path());
    if (!wave.Create(path.c_str(), 22050, bits, channels)) {
        std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    Bytes samples;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double v = std::sin(i * 0.2 + c) * 0.8;
            if (bits == 8) {
                samples.push_back(static_cast<uint8_t>(128 + static_cast<int>(v * 127)));
            } else {
                const int16_t s = static_cast<int16_t>(v * 32767);
                samples.push_back(static_cast<uint8_t>(s & 0xFF));
                samples.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
            }
        }
    wave.Write(samples.data(), static_cast<uint32_t>(samples.size()));
    wave.CloseWrite();
}

} // namespace

// A layout seed: the built layout's first objects behind one small picture, written by the
// layout file's own writer (the built file's pictures would make every input megabytes long).
void LayoutSeed(const fs::path& built, const fs::path& path, size_t objects)
{
    BuildParameterTable();
    RegisterEditorObjectClasses();
    CUnifiedDC renderer;
    renderer.CreateOffscreen(960, 650, 24);
    GUIHead head(&renderer, nullptr);
    head.SetLayoutEditMode(true);
    head.LoadLayoutFrom(built.string());
    CGLBitmap bitmap;
    if (!bitmap.Create(6, 4, 24)) {
        std::fprintf(stderr, "fuzz_make_seeds: cannot make the layout picture\n");
        std::exit(1);
    }
    fs::create_directories(path.parent_path());
    GUIResource file;
    if (!file.OpenForWriting(path.string())) {
        std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    file.WriteHeader();
    file.WriteBitmap(GUIResource::kFirstSlot, "seed", bitmap);
    file.WriteEnd();
    for (size_t i = 0; i < head.GetObjects().size() && i < objects; ++i)
        file.WriteObject(*head.GetObjects()[i]);
    if (!file.Commit()) {
        std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_make_seeds DATA_FOLDER OUT_FOLDER\n");
        return 2;
    }
    const fs::path data(argv[1]);
    const fs::path out(argv[2]);

    // Spectra.
    int spectra = 0;
    if (fs::is_directory(data / "Data"))
        for (const auto& e : fs::recursive_directory_iterator(data / "Data"))
            if (e.is_regular_file() && e.path().extension() == ".ord") {
                CutSpectrum(ReadAll(e.path()), out / "spectrum_file", e.path().stem().string());
                ++spectra;
            }

    // Program and bank files, and the chunks inside them.
    Bytes bank;
    if (fs::exists(data / "FactoryBank.fxb")) {
        bank = ReadAll(data / "FactoryBank.fxb");
        WriteAll(out / "chunk_file" / "FactoryBank.fxb", bank);
        if (bank.size() > CVSTProgram::kBankFileHeaderSize) {
            const Bytes chunk(bank.begin() + CVSTProgram::kBankFileHeaderSize, bank.end());
            WriteAll(out / "program_chunk" / "FactoryBank.chunk", chunk);
            Bytes fed{0};
            fed.insert(fed.end(), chunk.begin(), chunk.end());
            WriteAll(out / "plugin_chunk" / "FactoryBank.chunk", fed);
        }
    }
    int presets = 0;
    if (fs::is_directory(data / "Presets"))
        for (const auto& e : fs::recursive_directory_iterator(data / "Presets"))
            if (e.is_regular_file() && e.path().extension() == ".fxp") {
                const Bytes file = ReadAll(e.path());
                std::string stem = e.path().stem().string();
                std::replace(stem.begin(), stem.end(), ' ', '_');
                WriteAll(out / "chunk_file" / (stem + ".fxp"), file);
                if (file.size() > CVSTProgram::kProgramFileHeaderSize) {
                    const Bytes chunk(file.begin() + CVSTProgram::kProgramFileHeaderSize,
                                      file.end());
                    WriteAll(out / "program_chunk" / (stem + ".chunk"), chunk);
                    Bytes fed{1};
                    fed.insert(fed.end(), chunk.begin(), chunk.end());
                    WriteAll(out / "plugin_chunk" / (stem + ".chunk"), fed);
                }
                ++presets;
            }
    // The built-in default program: a chunk of the oldest version.
    const uint8_t* init = CVSTProgram::DefaultChunk();
    const Bytes initChunk(init, init + CVSTProgram::kOldProgramChunkSize);
    WriteAll(out / "program_chunk" / "init-v1.chunk", initChunk);
    Bytes fedInit{1};
    fedInit.insert(fedInit.end(), initChunk.begin(), initChunk.end());
    WriteAll(out / "plugin_chunk" / "init-v1.chunk", fedInit);

    // The built-in learn map as stored.
    const auto map = CMIDILearnMap().ToBytes();
    WriteAll(out / "learn_map" / "OBMIDI.obm", Bytes(map.begin(), map.end()));

    // The settings as the plug-in writes them, into a private config folder.
    char tmp[] = "/tmp/tessaran-seeds-XXXXXX";
    if (::mkdtemp(tmp) != nullptr) {
        ::setenv("XDG_CONFIG_HOME", tmp, 1);
        ::setenv("XDG_DATA_HOME", tmp, 1);
        GlobalData().ReloadFromEnvironment(false);
        GlobalData().SaveSettings();
        for (const auto& e : fs::recursive_directory_iterator(tmp))
            if (e.is_regular_file() && e.path().extension() == ".reg")
                WriteAll(out / "settings" / "Settings.reg", ReadAll(e.path()));
        fs::remove_all(tmp);
    }

    // Tuning files of both kinds.
    WriteAll(out / "tuning_file" / "just.scl",
             Text("! just.scl\n!\nFive-limit just intonation\n 12\n!\n 16/15\n 9/8\n 6/5\n 5/4\n "
                  "4/3\n 45/32\n"
                  " 3/2\n 8/5\n 5/3\n 9/5\n 15/8\n 2/1\n"));
    WriteAll(out / "tuning_file" / "quarter.scl",
             Text("! quarter.scl\nQuarter tones\n 2\n 50.0\n 2\n"));
    WriteAll(out / "tuning_file" / "stretched.tun",
             Text(";stretched\r\nnote 0=0.0\r\nnote 60=6000.5\r\nnote 69=6900.0\r\nnote "
                  "127=12710.25\r\n"));

    // Wave files from the recorder's writer, and bitmaps.
    WaveSeed(out / "wave_import" / "stereo16.wav", 16, 2, 200);
    WaveSeed(out / "wave_import" / "mono8.wav", 8, 1, 150);
    WaveSeed(out / "sound_file" / "stereo16.wav", 16, 2, 900);
    WaveSeed(out / "sound_file" / "mono8.wav", 8, 1, 600);
    BitmapSeed(out / "bitmap" / "ramp24.bmp", 7, 5, 24);
    BitmapSeed(out / "bitmap" / "ramp32.bmp", 4, 6, 32);
    BitmapSeed(out / "bitmap" / "grey8.bmp", 9, 3, 8);

    // Editor layouts: a few objects and many.
    if (fs::exists(data / GUIResource::kFileName)) {
        LayoutSeed(data / GUIResource::kFileName, out / "layout" / "few.gui", 8);
        LayoutSeed(data / GUIResource::kFileName, out / "layout" / "many.gui", 400);
    }

    std::printf("fuzz_make_seeds: %d spectra, %d presets\n", spectra, presets);
    return spectra > 0 && presets > 0 && !bank.empty() ? 0 : 1;
}
