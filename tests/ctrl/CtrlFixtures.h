// Helpers of the resynthesis-control tests: small spectra written into the data folder, the
// plug-in opened in-process through our host, and the stored values of its program chunk.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"
#include "host/VstHost.h"
#include "plugin/VSTSynth.h"
#include "support/FileBytes.h"
#include "support/SteadySpectrum.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"

namespace ctrltest {
// The reference frequency of a root key (semitones from A4) and fine tune (cents).
inline float ReferenceHz(int rootKey, int cents)
{
    return static_cast<float>(440.0 * std::exp2((rootKey + cents / 100.0) / 12.0));
}

// Writes a steady harmonic spectrum of `frames` frames at the reference frequency under the
// stored name (below the current data folder's "Data"), through the data set's file writer.
inline void WriteSpectrum(const char* name, float referenceHz, int frames)
{
    const auto r = MakeSteadySpectrum(name, referenceHz, frames);
    WriteSpectrumFile(*r, false);
}

// The native path of a stored spectrum name.
inline std::string SpectrumPath(const char* name)
{
    return SpectrumFilePath(name);
}

// Offsets in a version-3 program chunk: 4-byte header, 32-byte name, 264 floats, source name.
constexpr size_t kChunkParams = 4 + 32;
constexpr size_t kChunkSource = kChunkParams + 264 * 4;
constexpr size_t kChunkSourceField = 96;

inline float ChunkParam(const std::vector<uint8_t>& chunk, int index)
{
    float v = 0.0f;
    std::memcpy(&v, &chunk.at(kChunkParams + 4 * static_cast<size_t>(index)), 4);
    return v;
}

inline void SetChunkParam(std::vector<uint8_t>& chunk, int index, float v)
{
    std::memcpy(&chunk.at(kChunkParams + 4 * static_cast<size_t>(index)), &v, 4);
}

inline std::string ChunkSource(const std::vector<uint8_t>& chunk)
{
    const char* p = reinterpret_cast<const char*>(&chunk.at(kChunkSource));
    return std::string(p, strnlen(p, kChunkSourceField));
}

inline void SetChunkSource(std::vector<uint8_t>& chunk, const std::string& source)
{
    std::memset(&chunk.at(kChunkSource), 0, kChunkSourceField);
    std::memcpy(&chunk.at(kChunkSource), source.data(),
                std::min(source.size(), kChunkSourceField - 1));
}

// The plug-in opened and switched on through our host in a fresh data folder.
class PluginInDataFolder : public ::testing::Test
{
protected:
    void SetUp() override { Open(); }
    void TearDown() override
    {
        if (mHost.IsLoaded())
            mHost.Close();
    }

    void Open()
    {
        std::string error;
        ASSERT_TRUE(TestSynth::OpenIn(mHost, error)) << error;
    }

    CVSTSynth& Synth() { return TestSynth::SynthOf(mHost.Effect()); }
    CResynator& DataSet() { return Synth().GetEngine().DataSets[0]; }

    // Hands the current program chunk back to the plug-in with its source name and parameters
    // 52 and 53 replaced (a host restoring a preset).
    void ApplyProgram(const std::string& source, float key, float fine)
    {
        std::vector<uint8_t> chunk = mHost.GetChunk(true);
        ASSERT_GE(chunk.size(), kChunkSource + kChunkSourceField);
        SetChunkSource(chunk, source);
        SetChunkParam(chunk, kParamSampleKey, key);
        SetChunkParam(chunk, kParamSampleFine, fine);
        mHost.SetChunk(chunk, true);
    }

    TempDataFolder mFolder;
    CVstHost mHost;
};
} // namespace ctrltest
