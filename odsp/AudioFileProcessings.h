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

// Base of the sound-file readers and writers: the codec stream configuring makes, opened at
// start in the processing's direction (made then from the file when configuring made none) and
// closed, and gone until the next start, at stop.
class AudioFileStreamProcessing : public Processing
{
protected:
    explicit AudioFileStreamProcessing(bool reading) : mReading(reading) { }
    // The file a stream is made from at start when configuring made none.
    virtual const AudioFile& GetStreamFile() const = 0;
    bool ConcreteStart() override;
    bool ConcreteStop() override;

    std::unique_ptr<AudioCodecs::Stream> mStream;

private:
    bool mReading;
};

// Base of the readers: the running time of the blocks read and the end of the file, both
// reset at start.
class AudioFileReading : public AudioFileStreamProcessing
{
protected:
    AudioFileReading() : AudioFileStreamProcessing(true) { }
    bool ConcreteStart() override;
    // Advances the running time by a block of `frames` at the file's rate; returns that rate.
    TData AdvanceTime(TSize frames);

    double mTime = 0;
    double mDelta = 0;
    bool mEndOfFile = false;
};

// One channel of a file to the out port "Samples Read". BeginTime of each block is the running
// time in seconds; with Loop the file starts over after its end.
class MonoAudioFileReader : public AudioFileReading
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
    const AudioFile& GetStreamFile() const override { return mConfig.GetSourceFile(); }

private:
    MonoAudioFileReaderConfig mConfig;
    AudioOutPort mOutput{"Samples Read", this};
};

// The in port "Samples Write" to a one-channel file.
class MonoAudioFileWriter : public AudioFileStreamProcessing
{
public:
    MonoAudioFileWriter() : AudioFileStreamProcessing(false) { }
    const char* GetClassName() const override { return "MonoAudioFileWriter"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }
    bool Do() override;
    bool Do(const Audio& audio);
    AudioInPort& GetInput() { return mInput; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;
    const AudioFile& GetStreamFile() const override { return mConfig.GetTargetFile(); }

private:
    MonoAudioFileWriterConfig mConfig;
    AudioInPort mInput{"Samples Write", this};
};

// Chosen channels of a file, one out port "Channel #<channel>" each, made at configuration.
class MultiChannelAudioFileReader : public AudioFileReading
{
public:
    MultiChannelAudioFileReader() = default;
    const char* GetClassName() const override { return "MultiChannelAudioFileReader"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }
    bool Do() override;
    // audios[k] receives selected channel k.
    bool Do(std::vector<Audio>& audios);
    const std::vector<std::unique_ptr<AudioOutPort>>& GetOutputs() const { return mOutputs; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;
    const AudioFile& GetStreamFile() const override { return mConfig.GetSourceFile(); }

private:
    bool Read(Audio* const* audios, std::size_t count);

    MultiChannelAudioFileReaderConfig mConfig;
    std::vector<std::unique_ptr<AudioOutPort>> mOutputs;
    std::vector<TData*> mBuffers;
};

// One in port "Channel #<i>" per file channel, made at configuration, to a file of two or more
// channels.
class MultiChannelAudioFileWriter : public AudioFileStreamProcessing
{
public:
    MultiChannelAudioFileWriter() : AudioFileStreamProcessing(false) { }
    const char* GetClassName() const override { return "MultiChannelAudioFileWriter"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }
    bool Do() override;
    // audios[i] goes to channel i.
    bool Do(const std::vector<Audio>& audios);
    const std::vector<std::unique_ptr<AudioInPort>>& GetInputs() const { return mInputs; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;
    const AudioFile& GetStreamFile() const override { return mConfig.GetTargetFile(); }

private:
    bool Write(const Audio* const* audios, std::size_t count);

    MultiChannelAudioFileWriterConfig mConfig;
    std::vector<std::unique_ptr<AudioInPort>> mInputs;
    std::vector<TIndex> mChannels;
    std::vector<const TData*> mBuffers;
};

} // namespace ODSP
