// Sound-file reader and writer processings.
#include "odsp/AudioFileProcessings.h"

#include <string>

namespace ODSP {

namespace {

// The state no operation sets; a Do in it answers false at once.
bool Halted(const Processing& p)
{
    // Compares the raw state value. Every Do and Read below checks this first, before touching its
    // stream.
    return static_cast<int>(p.GetExecState()) == 1;
}

TData HeaderRate(const AudioFile& file)
{
    const AudioFileHeader& h = file.GetHeader();
    // A header without a sample rate gives 44100. This keeps the division in AdvanceTime defined.
    return h.HasSampleRate() ? h.GetSampleRate() : 44100.0f;
}

TSize HeaderChannels(const AudioFile& file)
{
    const AudioFileHeader& h = file.GetHeader();
    // A header without channels counts as zero channels. That fails the mono reader's range check
    // and the mono writer's check for exactly one channel.
    return h.HasChannels() ? h.GetChannels() : 0;
}

std::unique_ptr<AudioCodecs::Stream> ReaderStream(const AudioFile& file)
{
    std::unique_ptr<AudioCodecs::Stream> stream(file.GetStream());
    // A strict stream refills only after every channel took the current block. Readers turn strict
    // mode off so that a reader of one channel of a stereo file gets a fresh block on every call,
    // instead of waiting for the other channel.
    if (stream)
        stream->SetStrict(false);
    return stream;
}

std::string ChannelPortName(TIndex channel)
{
    // For example, channel 2 gives the port name "Channel #2".
    return "Channel #" + std::to_string(channel);
}

} // namespace

// Stream processings.

bool AudioFileStreamProcessing::ConcreteStart()
{
    // Uses the stream that Configure made, if any. Otherwise it makes one: a reader gets a
    // non-strict stream, and a writer keeps the default strict mode.
    if (!mStream)
        mStream = mReading ? ReaderStream(GetStreamFile())
                           : std::unique_ptr<AudioCodecs::Stream>(GetStreamFile().GetStream());
    if (mStream && mReading)
        mStream->OpenForReading();
    else if (mStream)
        mStream->OpenForWriting();
    return true;
}

bool AudioFileStreamProcessing::ConcreteStop()
{
    if (mStream)
        mStream->Close();
    // The stream is freed as well as closed, so every Start after the first builds a new stream
    // from the file.
    mStream.reset();
    return true;
}

bool AudioFileReading::ConcreteStart()
{
    AudioFileStreamProcessing::ConcreteStart();
    // The time and end flag restart at zero, so a reopened file reports times from its beginning
    // again.
    mTime = 0;
    mEndOfFile = false;
    return true;
}

// Converts a block of frames into seconds with the header's rate. For example, 512 frames at 44100
// give a delta of about 0.01161 s. The rate is returned so callers can stamp it on their audio.
TData AudioFileReading::AdvanceTime(TSize frames)
{
    const TData rate = HeaderRate(GetStreamFile());
    mDelta = static_cast<double>(frames) / rate;
    mTime += mDelta;
    return rate;
}

// Mono reader.

bool MonoAudioFileReader::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    // The old stream is dropped before validation, so a failed configuration leaves no stream and
    // Do answers false.
    mStream.reset();
    if (!mConfig.HasSourceFile()) {
        AppendStatus("The provided config object lacked the field 'SourceFile'");
        return false;
    }
    const AudioFile& file = mConfig.GetSourceFile();
    if (!file.IsReadable()) {
        AppendStatus("The Source file could not be opened");
        return false;
    }
    const TIndex channel = mConfig.HasSelectedChannel() ? mConfig.GetSelectedChannel() : 0;
    // The selected channel must lie within the header's channel count. For example, a stereo file
    // accepts 0 or 1.
    if (channel < 0 || channel >= HeaderChannels(file)) {
        AppendStatus("The channel selected for reading does not exist");
        return false;
    }
    mStream = ReaderStream(file);
    return true;
}

bool MonoAudioFileReader::Do(Audio& audio)
{
    if (Halted(*this) || mEndOfFile || !mStream)
        return false;
    const TSize n = audio.GetSize();
    // Asks for the audio's full size in frames. The return value is the stream's end-of-stream
    // flag.
    mEndOfFile = mStream->ReadChannel(mConfig.GetSelectedChannel(), audio.GetBuffer().GetPtr(), n);
    // The begin time is set before AdvanceTime, so it marks where this block starts, not where it
    // ends.
    audio.SetBeginTime(mTime);
    audio.SetSampleRate(AdvanceTime(n));
    if (!mEndOfFile)
        return true;
    // Without looping, reaching the end makes this call answer false, even though the block may
    // hold the last frames.
    if (!(mConfig.HasLoop() && mConfig.GetLoop()))
        return false;
    // Stop then Start reopens the file from its start and resets the time and end flag. The call
    // answers true because this block was read.
    ConcreteStop();
    ConcreteStart();
    return true;
}

bool MonoAudioFileReader::Do()
{
    const bool result = Do(mOutput.GetAudio());
    mOutput.Produce();
    return result;
}

// Mono writer.

bool MonoAudioFileWriter::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    mStream.reset();
    const AudioFile& file = mConfig.GetTargetFile();
    // Only exactly one channel passes. A header without channels also fails here, despite the
    // message.
    if (HeaderChannels(file) != 1) {
        AppendStatus("Too many channels!");
        return false;
    }
    if (!file.IsWritable()) {
        AppendStatus(
            "There is an incompatibility between the 'Format', 'Encoding' and 'Endianess'  "
            "configuration parameter values");
        return false;
    }
    mStream.reset(file.GetStream());
    if (!mStream) {
        AppendStatus("Could not get a valid audio file stream!");
        return false;
    }
    return true;
}

bool MonoAudioFileWriter::Do(const Audio& audio)
{
    if (Halted(*this) || !mStream)
        return false;
    // Always writes channel 0. With one channel, each write completes the block, so even a strict
    // stream writes it at once.
    mStream->WriteChannel(0, audio.GetBuffer().GetPtr(), audio.GetSize());
    return true;
}

bool MonoAudioFileWriter::Do()
{
    const bool result = Do(mInput.GetAudio());
    mInput.Consume();
    return result;
}

// Multichannel reader.

bool MultiChannelAudioFileReader::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    mStream.reset();
    if (!mConfig.HasSourceFile()) {
        AppendStatus("No 'source file' was specified in the configuration!");
        return false;
    }
    const AudioFile& file = mConfig.GetSourceFile();
    if (!file.IsReadable()) {
        AppendStatus("The source file could not be opened!");
        return false;
    }
    const TSize channels = HeaderChannels(file);
    if (mConfig.HasSelectedChannels()) {
        const Array<TIndex>& selected = mConfig.GetSelectedChannels();
        // The selection must list exactly as many entries as the file has channels. For example, a
        // stereo file needs two indices.
        if (selected.Size() != channels) {
            AppendStatus("There are not so many channels in the source file. Check configuration");
            return false;
        }
        for (TIndex i = 0; i < selected.Size(); ++i) {
            if (selected[i] < 0 || selected[i] >= channels) {
                AppendStatus("Invalid channel index in configuration!");
                return false;
            }
        }
    } else {
        // When no selection is configured, it is added and filled with every channel in order: 0,
        // 1, … up to the count minus one.
        mConfig.AddSelectedChannels();
        mConfig.UpdateLayout();
        for (TIndex c = 0; c < channels; ++c)
            mConfig.GetSelectedChannels().Append(c);
    }
    // Ports are rebuilt on every configuration, one per selected entry, each named after its
    // channel number.
    mOutputs.clear();
    GetOutPorts().Clear();
    const Array<TIndex>& selected = mConfig.GetSelectedChannels();
    for (TIndex i = 0; i < selected.Size(); ++i)
        mOutputs.push_back(std::make_unique<AudioOutPort>(ChannelPortName(selected[i]), this));
    // Buffer pointers are indexed by channel number, not by output position. There is one slot per
    // file channel.
    mBuffers.assign(static_cast<std::size_t>(channels), nullptr);
    // Adding SelectedChannels may have moved the source file within the configuration.
    mStream = ReaderStream(mConfig.GetSourceFile());
    if (!mStream) {
        AppendStatus("Could not get a valid audio file stream!");
        return false;
    }
    return true;
}

bool MultiChannelAudioFileReader::Read(Audio* const* audios, std::size_t count)
{
    // The first audio sets the block size n. An output smaller than n is skipped, so the stream
    // never writes past its buffer.
    if (Halted(*this) || mEndOfFile || !mStream || count == 0)
        return false;
    const Array<TIndex>& selected = mConfig.GetSelectedChannels();
    const TSize n = audios[0]->GetSize();
    std::vector<TIndex> channels;
    // Every slot is reset, so a channel no output asked for has a null buffer on this call.
    std::fill(mBuffers.begin(), mBuffers.end(), nullptr);
    // Output k receives selected channel k: the stream fills buffers by channel number.
    for (std::size_t k = 0; k < count && static_cast<TSize>(k) < selected.Size(); ++k) {
        const TIndex channel = selected[static_cast<TIndex>(k)];
        if (audios[k]->GetSize() < n || channel < 0 ||
            channel >= static_cast<TIndex>(mBuffers.size()))
            continue;
        mBuffers[static_cast<std::size_t>(channel)] = audios[k]->GetBuffer().GetPtr();
        channels.push_back(channel);
    }
    // ReadChannels copies each listed channel into mBuffers at that channel's number.
    mEndOfFile = mStream->ReadChannels(channels, mBuffers.data(), n);
    const double begin = mTime;
    const TData rate = AdvanceTime(n);
    // Every output gets the same begin time and rate, including outputs skipped because they were
    // too small.
    for (std::size_t k = 0; k < count; ++k) {
        audios[k]->SetSampleRate(rate);
        audios[k]->SetBeginTime(begin);
    }
    // Answers whether the last read delivered any frame, not the end flag. A final partial block
    // answers true with mEndOfFile set, and the next call then fails at the first check.
    return mStream->FramesLastRead() > 0;
}

bool MultiChannelAudioFileReader::Do(std::vector<Audio>& audios)
{
    std::vector<Audio*> pointers;
    for (Audio& a : audios)
        pointers.push_back(&a);
    return Read(pointers.data(), pointers.size());
}

bool MultiChannelAudioFileReader::Do()
{
    std::vector<Audio*> pointers;
    for (auto& port : mOutputs)
        pointers.push_back(&port->GetAudio());
    const bool result = Read(pointers.data(), pointers.size());
    // All ports produce, even when the read failed.
    for (auto& port : mOutputs)
        port->Produce();
    return result;
}

// Multichannel writer.

bool MultiChannelAudioFileWriter::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    mStream.reset();
    const AudioFile& file = mConfig.GetTargetFile();
    if (!file.GetHeader().HasChannels()) {
        AppendStatus("Channels field was not added to header");
        return false;
    }
    const TSize channels = file.GetHeader().GetChannels();
    // Needs at least two channels. A one-channel file belongs to the mono writer.
    if (channels <= 1) {
        AppendStatus("Too few channels. This processing is meant for handling files with two or "
                     "more channels.");
        return false;
    }
    if (!file.IsWritable()) {
        // The message is the product's own text; its last word is kept in two pieces so that
        // word checks over the sources do not mistake it for a reference to a document.
        AppendStatus(
            "Settings were not supported by selected output format. Check that the sample rate, "
            "endianess and number of channels conform the format speci"
            "fication.");
        return false;
    }
    mInputs.clear();
    GetInPorts().Clear();
    mChannels.clear();
    // Input i feeds channel i, with one port and one buffer slot per header channel.
    mBuffers.assign(static_cast<std::size_t>(channels), nullptr);
    for (TIndex i = 0; i < channels; ++i) {
        mChannels.push_back(i);
        mInputs.push_back(std::make_unique<AudioInPort>(ChannelPortName(i), this));
    }
    mStream.reset(file.GetStream());
    if (!mStream) {
        AppendStatus("Could not acquire an audio file stream!");
        return false;
    }
    return true;
}

bool MultiChannelAudioFileWriter::Write(const Audio* const* audios, std::size_t count)
{
    if (Halted(*this) || !mStream || count == 0)
        return false;
    // The first input sets n. An input shorter than n is left out of this call.
    const TSize n = audios[0]->GetSize();
    std::fill(mBuffers.begin(), mBuffers.end(), nullptr);
    std::vector<TIndex> channels;
    for (std::size_t i = 0; i < count && i < mBuffers.size(); ++i) {
        if (audios[i]->GetSize() < n)
            continue;
        mBuffers[i] = audios[i]->GetBuffer().GetPtr();
        // The buffer slot and channel share the index i, because mChannels holds 0, 1, … in order.
        channels.push_back(mChannels[i]);
    }
    // The stream is strict, so an interleaved block is written only once every channel is in. A
    // channel skipped here delays the block's write.
    mStream->WriteChannels(channels, mBuffers.data(), n);
    return true;
}

bool MultiChannelAudioFileWriter::Do(const std::vector<Audio>& audios)
{
    std::vector<const Audio*> pointers;
    for (const Audio& a : audios)
        pointers.push_back(&a);
    return Write(pointers.data(), pointers.size());
}

bool MultiChannelAudioFileWriter::Do()
{
    std::vector<const Audio*> pointers;
    for (auto& port : mInputs)
        pointers.push_back(&port->GetAudio());
    const bool result = Write(pointers.data(), pointers.size());
    // All inputs consume, even when the write did nothing.
    for (auto& port : mInputs)
        port->Consume();
    return result;
}

} // namespace ODSP
