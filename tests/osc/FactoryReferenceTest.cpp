// Every factory program plays a fixed note table with the part's signal (oscillators and noise,
// before the equaliser and the effects) within a small bound of a committed reference rendered
// before the voice, partial and oscillator stages were rewritten for speed.
//
// The reference holds, per program, the part's stereo signal of a few blocks as 16-bit values
// scaled to the program's peak. Rewrite it (only when a change of sound is intended) with
// TESSARAN_WRITE_GOLDEN=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/BuiltDataTest.h"
#include "support/TestSynth.h"

namespace {
constexpr int kPrograms = 128;
// The table plays 64 blocks (about 0.19 s); the reference keeps the blocks listed here: the
// starts, the held notes, the release and its tail.
constexpr int kBlocks = 64;
constexpr int kKeptBlocks[] = {0, 1, 2, 3, 7, 15, 23, 31, 39, 41, 47, 63};
constexpr int kKept = static_cast<int>(sizeof(kKeptBlocks) / sizeof(kKeptBlocks[0]));
constexpr int kFrames = kKept * kEngineBlockSize;
// What the vector paths may differ from the plain reference kernel by (full scale 1).
constexpr double kBound = 2e-4;
constexpr char kMagic[4] = {'T', 'S', 'R', 'F'};
constexpr const char* kReferencePath = "tests/osc/data/factory-reference.bin";

// The note table: key, velocity, the block it starts in and the block it ends in (never when
// beyond the table).
struct Note
{
    int key, velocity, on, off;
};
constexpr Note kNotes[] = {
    {36, 100, 0, 40}, {60, 90, 0, 99}, {64, 70, 0, 20}, {79, 120, 0, 40}, {67, 50, 2, 99},
};

// One program's reference: the peak and the signal as 16-bit values of the peak.
struct ProgramSignal
{
    float peak = 0.0f;
    std::vector<float> samples = std::vector<float>(2 * kFrames); // interleaved left, right
};

std::string ReferenceFile()
{
    return std::string(TESSARAN_SOURCE_DIR) + "/" + kReferencePath;
}

bool WriteReference(const std::vector<ProgramSignal>& signals)
{
    std::ofstream out(ReferenceFile(), std::ios::binary | std::ios::trunc);
    out.write(kMagic, 4);
    const int32_t header[2] = {kPrograms, kFrames};
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    std::vector<int16_t> q(2 * kFrames);
    for (const ProgramSignal& s : signals) {
        out.write(reinterpret_cast<const char*>(&s.peak), sizeof(s.peak));
        for (int i = 0; i < 2 * kFrames; ++i)
            q[i] = s.peak > 0.0f
                       ? static_cast<int16_t>(std::lround(s.samples[i] / s.peak * 32767.0f))
                       : int16_t{0};
        out.write(reinterpret_cast<const char*>(q.data()),
                  static_cast<std::streamsize>(q.size() * sizeof(int16_t)));
    }
    return static_cast<bool>(out);
}

bool ReadReference(std::vector<ProgramSignal>& signals)
{
    std::ifstream in(ReferenceFile(), std::ios::binary);
    char magic[4] = {};
    int32_t header[2] = {};
    in.read(magic, 4);
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    if (!in || std::memcmp(magic, kMagic, 4) != 0 || header[0] != kPrograms || header[1] != kFrames)
        return false;
    signals.assign(kPrograms, ProgramSignal{});
    std::vector<int16_t> q(2 * kFrames);
    for (ProgramSignal& s : signals) {
        in.read(reinterpret_cast<char*>(&s.peak), sizeof(s.peak));
        in.read(reinterpret_cast<char*>(q.data()),
                static_cast<std::streamsize>(q.size() * sizeof(int16_t)));
        for (int i = 0; i < 2 * kFrames; ++i)
            s.samples[i] = static_cast<float>(q[i]) / 32767.0f * s.peak;
    }
    return static_cast<bool>(in);
}

class FactoryReference : public BuiltDataTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BuiltDataTest::SetUp());
        mFolder.Reload();
        ASSERT_TRUE(mSynth.Open(44100.0f, kEngineBlockSize));
    }

    void Send(unsigned char status, int key, int velocity)
    {
        mSynth.SendMidi({{status, key, velocity}});
    }

    // Selects the program and plays the note table from a known start: the generators of partial
    // LFOs and noise seeded, every voice reset (the reset seeds the generator of the phases it
    // draws), the block counter at 0. The part's signal
    // of every block is what the render summed before its equaliser: the oscillator lanes and the
    // noise mix.
    ProgramSignal Play(int program)
    {
        mSynth.SetProgram(program);
        mSynth.RenderBlock(kEngineBlockSize); // whatever the program change leaves for the render
        CEngine& e = mSynth.Engine();
        for (int v = 0; v < kEngineVoices; ++v)
            e.PartialLfos[v].Seed(static_cast<unsigned>(v) + 1u);
        e.NoiseGenerator[0] = 37913u;
        e.Reset(-1);
        e.Data.BlockCounter = 0;

        ProgramSignal s;
        int kept = 0;
        for (int b = 0; b < kBlocks; ++b) {
            for (const Note& n : kNotes) {
                if (n.on == b)
                    Send(0x90, n.key, n.velocity);
                if (n.off == b)
                    Send(0x80, n.key, 0);
            }
            mSynth.RenderBlock(kEngineBlockSize);
            if (kept == kKept || kKeptBlocks[kept] != b)
                continue;
            for (int f = 0; f < kEngineBlockSize; ++f) {
                const float* lanes = e.PartAccumulator[0][f];
                const float left = e.PartMix[0][2 * f] + lanes[0] + lanes[1] + lanes[2] + lanes[3];
                const float right =
                    e.PartMix[0][2 * f + 1] + lanes[4] + lanes[5] + lanes[6] + lanes[7];
                float* out = s.samples.data() + 2 * (kept * kEngineBlockSize + f);
                out[0] = left;
                out[1] = right;
                s.peak = std::max({s.peak, std::fabs(left), std::fabs(right)});
            }
            ++kept;
        }
        for (const Note& n : kNotes)
            Send(0x80, n.key, 0);
        return s;
    }

    TestSynth mSynth;
};
} // namespace

TEST_F(FactoryReference, EveryProgramPlaysAsTheReferenceWithinTheKernelBound)
{
    std::vector<ProgramSignal> now;
    for (int p = 0; p < kPrograms; ++p)
        now.push_back(Play(p));

    if (const char* write = std::getenv("TESSARAN_WRITE_GOLDEN"); write != nullptr && *write) {
        ASSERT_TRUE(WriteReference(now)) << ReferenceFile();
        GTEST_SKIP() << "reference written to " << ReferenceFile();
    }
    std::vector<ProgramSignal> reference;
    ASSERT_TRUE(ReadReference(reference))
        << ReferenceFile() << " unreadable (write it with TESSARAN_WRITE_GOLDEN=1)";

    int silent = 0;
    for (int p = 0; p < kPrograms; ++p) {
        const ProgramSignal& r = reference[p];
        // The reference's own rounding: half a step of its 16-bit scale.
        const double bound = kBound + 0.5 * r.peak / 32767.0;
        double worst = 0.0;
        int at = 0;
        for (int i = 0; i < 2 * kFrames; ++i) {
            const double d = std::fabs(static_cast<double>(now[p].samples[i]) - r.samples[i]);
            if (!(d <= worst)) {
                worst = d;
                at = i;
            }
        }
        EXPECT_LE(worst, bound) << "program " << p << ": kept frame " << at / 2
                                << (at % 2 == 0 ? " left" : " right") << ", reference "
                                << r.samples[at] << ", now " << now[p].samples[at];
        if (r.peak < 1e-3f)
            ++silent;
    }
    // The table must actually sound: a reference of silence would prove nothing.
    EXPECT_LT(silent, kPrograms / 8);
}
