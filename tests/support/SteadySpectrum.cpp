// Test spectra: a steady harmonic tone as a data set and as .ord bytes.
#include "SteadySpectrum.h"

#include <filesystem>
#include <fstream>

#include "engine/Resynator.h"

std::unique_ptr<CResynator> MakeSteadySpectrum(const char* name, float referenceHz, int frames)
{
    // Slot 0 gets no partial, so harmonic k lives in slot k for k = 1 to 8.
    constexpr int kSlots = 9; // slot 0 unused, 8 harmonics
    auto r = std::make_unique<CResynator>();
    r->SetSampleRate(44100.0f);
    // 0.01 is the frame duration, matching the header's 10 ms frames.
    r->Allocate(frames, kSlots, referenceHz, 0.01f, name);
    for (int k = 1; k < kSlots; ++k)
        r->InitPartial(k);
    // Every frame gets the same points, which keeps the tone steady. For referenceHz 440, slot 3
    // is 1320 Hz at -6 - 12 = -18 dB and slot 1 is 440 Hz at -10 dB.
    for (int f = 0; f < frames; ++f) {
        for (int k = 1; k < kSlots; ++k)
            r->SetPartialPoint(referenceHz * static_cast<float>(k),
                               -6.0f - 4.0f * static_cast<float>(k), 0.0f, k, f);
        r->SetFrameLevel(0.5f, f);
    }
    // Partials are closed only after the last frame is written, then given their base frequency k
    // × referenceHz.
    for (int k = 1; k < kSlots; ++k) {
        r->ClosePartial(k);
        r->SetPartialBase(k, referenceHz * static_cast<float>(k), 0.0f);
    }
    // Weights and normalisation come after all points and bases exist; the flags are set last.
    r->ComputeWeights();
    r->Normalize();
    r->SetHarmonic(true);
    r->SetHasData(true);
    return r;
}

std::vector<uint8_t> SteadySpectrumFile(const char* name, float referenceHz, int frames)
{
    const auto r = MakeSteadySpectrum(name, referenceHz, frames);
    std::vector<uint8_t> bytes;
    // The static header goes first and the instance's body follows, so the bytes form a whole
    // file.
    CResynator::WriteHeader(bytes);
    r->WriteBody(bytes);
    return bytes;
}

bool WriteSteadySpectrumFile(const std::string& path, const char* name, float referenceHz,
                             int frames)
{
    const std::vector<uint8_t> bytes = SteadySpectrumFile(name, referenceHz, frames);
    // A failure to create the folders is ignored here; it surfaces when the stream cannot open,
    // and the result is then false.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(out);
}
