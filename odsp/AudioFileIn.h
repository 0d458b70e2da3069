// Processing that reads the first channel of a sound file as float samples.
#pragma once

#include "odsp/AudioFileConfig.h"
#include "odsp/OutPort.h"
#include "odsp/Processing.h"
#include "odsp/SoundFileIO.h"

#include <memory>

namespace ODSP {

// Configuration opens the file to check it and writes its sample rate and channel count back
// into the configuration; a file that cannot be opened fails the configuration. Each Do
// continues where the previous one stopped.
class AudioFileIn : public Processing
{
public:
    AudioFileIn();
    ~AudioFileIn() override;
    const char* GetClassName() const override { return "AudioFileIn"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // One block into the out port "Output".
    bool Do() override;
    // Up to the target's size in frames of the first channel; true when a frame was read.
    bool Do(Audio& target);
    TData GetSampleRate() const;
    TSize GetFrames() const;
    // The configured file ends before the sample data its header announces: its frames are
    // those it still holds (SoundFileIO::IsTruncated).
    bool IsTruncated() const;
    AudioOutPort& GetOutput() { return mOutput; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;
    bool ConcreteStart() override;
    bool ConcreteStop() override;

private:
    bool Check();

    AudioFileConfig mConfig;
    std::unique_ptr<SoundFileIO> mFile;
    bool mKeepFrameSizes = false;
    AudioOutPort mOutput{"Output", this};
};

} // namespace ODSP
