// What the analysis suites share: a WAV writer for generated sounds and a fixture with a fresh data
// folder, scripted file dialogs and an engine whose part 0 takes the imports.
#pragma once

#include "common/sys/GlobalData.h"
#include "engine/Engine.h"
#include "engine/PIBase.h"
#include "engine/Resynator.h"
#include "plugin/VSTProgram.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace analysistest {

// Writes `interleaved` samples of `channels` channels as a WAV file of the sound-file sub-format
// (SF_FORMAT_PCM_16, SF_FORMAT_FLOAT, ...) at the rate; a float file keeps every value as given.
inline void WriteWav(const std::string& path, const std::vector<float>& interleaved, int channels,
                     int format, int rate = 44100)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!interleaved.empty())
        sf_writef_float(
            file, interleaved.data(),
            static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels)));
    sf_close(file);
}

// An engine at 44.1 kHz with a program bank and the parameter interface that imports analyses
// into part 0, in a fresh data folder with a folder for the tests' sound files beside it; file
// dialogs answer from a script.
class PartFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalData().SetSampleRate(44100);
        mEngine = std::make_unique<CEngine>();
        mEngine->Init();
        mEngine->Reset(-1);
        mBank = std::make_unique<CVSTProgram>();
        mPi = std::make_unique<CPIBase>();
        mPi->SetEngine(mEngine.get());
        mPi->SetProgramBank(mBank.get());
        mSounds = mFolder.Root() + "/sounds/";
        std::filesystem::create_directories(mSounds);
    }

    CResynator& Part() { return mEngine->DataSets[0]; }
    const CResynator& Part() const { return mEngine->DataSets[0]; }
    // The program's source name of part 0.
    std::string SourceName() const
    {
        char text[CVSTProgram::kSourceSize] = {};
        mBank->GetSourceName(0, text);
        return text;
    }

    TempDataFolder mFolder;
    ScriptedFileDialogs mDialogs;
    std::string mSounds; // with its closing slash
    std::unique_ptr<CEngine> mEngine;
    std::unique_ptr<CVSTProgram> mBank;
    std::unique_ptr<CPIBase> mPi;
};

} // namespace analysistest
