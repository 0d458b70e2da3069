// Processings that move samples between ports and sound files through the codec layer:
// mono and multichannel readers and writers.
#pragma once

#include "odsp/AudioCodecs.h"
#include "odsp/MonoAudioFileReaderConfig.h"
#include "odsp/MonoAudioFileWriterConfig.h"
#include "odsp/MultiChannelAudioFileReaderConfig.h"
#include "odsp/MultiChannelAudioFileWriterConfig.h"
#include "odsp/OutPort.h"
#include "odsp/Processing.h"

#include <memory>
#include <vector>

namespace ODSP {

// One channel of a file to the out port "Samples Read". BeginTime of each block is the running
// time in seconds; with Loop the file starts over after its end.
class MonoAudioFileReader : public Processing
{
public:
    MonoAudioFileReader() = default;
    const char* GetClassName() const override { return "MonoAudioFileReader"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }
    bool Do() override;
    bool Do(Audio& audio);
    AudioOutPort& GetOutput() { return mOutput; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;
    bool ConcreteStart() override;
    bool ConcreteStop() override;

private:
    MonoAudioFileReaderConfig mConfig;
    AudioOutPort mOutput{"Samples Read", this};
    std::unique_ptr<AudioCodecs::Stream> mStream;
    double mTime = 0;
    double mDelta = 0;
    bool mEndOfFile = false;
};

// The in port "Samples Write" to a one-channel file.
class MonoAudioFileWriter : public Processing
{
public:
    MonoAudioFileWriter() = default;
    const char* GetClassName() const override { return "MonoAudioFileWriter"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }
    bool Do() override;
    bool Do(const Audio& audio);
    AudioInPort& GetInput() { return mInput; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;
    bool ConcreteStart() override;
    bool ConcreteStop() override;

private:
    MonoAudioFileWriterConfig mConfig;
    AudioInPort mInput{"Samples Write", this};
    std::unique_ptr<AudioCodecs::Stream> mStream;
};

// Chosen channels of a file, one out port "Channel #<channel>" each, made at configuration.
class MultiChannelAudioFileReader : public Processing
{
public:
    MultiChannelAudioFileReader() = default;
    ~MultiChannelAudioFileReader() override;
    const char* GetClassName() const override { return "MultiChannelAudioFileReader"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }
    bool Do() override;
    // audios[k] receives selected channel k.
    bool Do(std::vector<Audio>& audios);
    const std::vector<std::unique_ptr<AudioOutPort>>& GetOutputs() const { return mOutputs; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;
    bool ConcreteStart() override;
    bool ConcreteStop() override;

private:
    bool Read(Audio* const* audios, std::size_t count);

    MultiChannelAudioFileReaderConfig mConfig;
    std::vector<std::unique_ptr<AudioOutPort>> mOutputs;
    std::vector<TData*> mBuffers;
    std::unique_ptr<AudioCodecs::Stream> mStream;
    double mTime = 0;
    double mDelta = 0;
    bool mEndOfFile = false;
};

// One in port "Channel #<i>" per file channel, made at configuration, to a file of two or more
// channels.
class MultiChannelAudioFileWriter : public Processing
{
public:
    MultiChannelAudioFileWriter() = default;
    ~MultiChannelAudioFileWriter() override;
    const char* GetClassName() const override { return "MultiChannelAudioFileWriter"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }
    bool Do() override;
    // audios[i] goes to channel i.
    bool Do(const std::vector<Audio>& audios);
    const std::vector<std::unique_ptr<AudioInPort>>& GetInputs() const { return mInputs; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;
    bool ConcreteStart() override;
    bool ConcreteStop() override;

private:
    bool Write(const Audio* const* audios, std::size_t count);

    MultiChannelAudioFileWriterConfig mConfig;
    std::vector<std::unique_ptr<AudioInPort>> mInputs;
    std::vector<TIndex> mChannels;
    std::vector<const TData*> mBuffers;
    std::unique_ptr<AudioCodecs::Stream> mStream;
};

} // namespace ODSP
