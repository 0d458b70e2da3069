// Reading a sound file's first channel for analysis.
#include "odsp/AudioFileIn.h"

#include "odsp/Err.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ODSP {

namespace {
// Frames per library call; the work buffer holds a stereo block of them (fewer frames of a file
// of more channels, at least one frame of all its channels).
constexpr TSize kBlockFrames = 256;
constexpr TSize kWorkSamples = 512;
// Larger than any sample a sound file means (80 dB over full scale): such a value is damage, as
// a non-finite one is, and would overflow the analysis's spectra.
constexpr TData kLargestReadable = 1.0e4f;

// A damaged sample reads as silence, so a sound with a few of them keeps the rest.
TData Readable(TData x)
{
    return x >= -kLargestReadable && x <= kLargestReadable ? x : 0.0f;
}
} // namespace

void AudioFileConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetFilename("");
    GetFiletype().SetValue(EAudioFileType::eRaw);
    SetSampleRate(44100);
    SetChannels(0);
    SetKeepFrameSizes(false);
    SetFrameSize(512);
    SetStartFrame(0);
}

AudioFileIn::AudioFileIn()
{
    Configure(AudioFileConfig());
}

AudioFileIn::~AudioFileIn()
{
    mFile.reset();
}

bool AudioFileIn::ConcreteConfigure(const ProcessingConfig& config)
{
    if (!CopyConfigAs(config, mConfig)) {
        AppendStatus("AudioFileIn: the configuration is not an AudioFileConfig");
        return false;
    }
    if (!mConfig.HasFilename()) {
        AppendStatus("No filename specified in config");
        return false;
    }
    if (mConfig.GetFilename().empty()) {
        AppendStatus("Empty filename specified in config");
        return false;
    }
    mFile = std::make_unique<SoundFileIO>();
    try {
        if (!Check()) {
            mFile.reset();
            return false;
        }
    } catch (...) {
        mFile.reset();
        throw;
    }
    mKeepFrameSizes = mConfig.HasKeepFrameSizes() && mConfig.GetKeepFrameSizes();
    const TSize frameSize = mConfig.HasFrameSize() ? mConfig.GetFrameSize() : 512;
    mOutput.SetSize(frameSize);
    mOutput.SetHop(frameSize);
    if (!mConfig.HasSampleRate() || !mConfig.HasChannels()) {
        mConfig.AddSampleRate();
        mConfig.AddChannels();
        mConfig.UpdateLayout();
    }
    mConfig.SetSampleRate(static_cast<TData>(mFile->GetSampleRate()));
    mConfig.SetChannels(static_cast<short>(mFile->GetChannels()));
    return true;
}

bool AudioFileIn::Check()
{
    try {
        // A file that does not open fails here: configuring it as an empty mono file would let
        // an analysis run on nothing.
        if (!mFile->Open(mConfig.GetFilename(), SoundFileIO::kRead))
            throw UnavailableSoundFile(
                ("Could not open the sound file " + mConfig.GetFilename()).c_str(), this);
    } catch (const UnavailableSoundFile&) {
        AppendStatus("An UnavailableSoundFile exception was thrown");
        throw;
    } catch (const UnsupportedSoundFileSampleEncoding&) {
        AppendStatus("An UnsupportedSoundFileSampleEncoding exception was thrown");
        throw;
    } catch (const UnsupportedSoundFileFormat&) {
        AppendStatus("An UnsupportedSoundFileFormat exception was thrown");
        throw;
    } catch (const ErrSoundFileIO& e) {
        AppendStatus("Unknown file error exception was thrown\n");
        AppendStatus(e.what());
        throw;
    }
    const short channels = mConfig.HasChannels() ? mConfig.GetChannels() : 0;
    if (channels != 0 && channels != mFile->GetChannels()) {
        AppendStatus("AudioFileIn: File does not have the requested number of channels");
        return false;
    }
    try {
        mFile->Seek(mConfig.HasStartFrame() ? mConfig.GetStartFrame() : 0);
    } catch (const ErrSoundFileIO&) {
        AppendStatus("Error seeking frame");
        throw;
    }
    mFile->Close();
    return true;
}

bool AudioFileIn::ConcreteStart()
{
    if (mFile)
        mFile->Open(mConfig.GetFilename(), SoundFileIO::kRead);
    return true;
}

bool AudioFileIn::ConcreteStop()
{
    if (!mFile)
        return false;
    mFile->Close();
    return true;
}

TData AudioFileIn::GetSampleRate() const
{
    return mFile ? static_cast<TData>(mFile->GetSampleRate()) : 44100.0f;
}

TSize AudioFileIn::GetFrames() const
{
    return mFile ? mFile->GetFrames() : 0;
}

bool AudioFileIn::IsTruncated() const
{
    return mFile && mFile->IsTruncated();
}

bool AudioFileIn::Do(Audio& target)
{
    if (!mFile)
        return false;
    // Any number of channels: the first is read, the others are skipped.
    const TSize c = mFile->GetChannels();
    if (c < 1)
        return false;
    const TSize framesPerBlock = std::max<TSize>(1, std::min(kBlockFrames, kWorkSamples / c));
    std::vector<TData> work(static_cast<std::size_t>(framesPerBlock * c));
    const TSize n =
        std::max<TSize>(0, std::min(mFile->GetFrames() - mFile->Tell(), target.GetSize()));
    DataArray& out = target.GetBuffer();
    TSize copied = 0;
    while (copied < n) {
        const TSize block = std::min(n - copied, framesPerBlock);
        TSize count = c * block;
        if (mFile->Read(work.data(), count) == 0)
            return false;
        const TSize frames = count / c;
        for (TSize f = 0; f < frames; ++f)
            out[copied + f] = Readable(work[f * c]);
        copied += frames;
    }
    target.SetSampleRate(mConfig.GetSampleRate());
    if (mKeepFrameSizes) {
        for (TSize i = n; i < target.GetSize(); ++i)
            out[i] = 0;
    } else {
        target.SetSize(n);
    }
    return n > 0;
}

bool AudioFileIn::Do()
{
    const bool result = Do(mOutput.GetAudio());
    mOutput.Produce();
    return result;
}

} // namespace ODSP
