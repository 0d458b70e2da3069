// The PCM codec and its stream over the sound-file library.
#include "odsp/AudioCodecs.h"

#include <sndfile.h>

#include <algorithm>

namespace ODSP {
namespace AudioCodecs {

PCMCodec& PCMCodec::Instance()
{
    // One codec object, built on the first call and shared by every caller.
    static PCMCodec codec;
    return codec;
}

bool PCMCodec::IsReadable(const std::string& path)
{
    // A format of 0 lets the library find the file's format from its contents; the file counts as
    // readable when it opens.
    SF_INFO info{};
    info.format = 0;
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    if (!handle)
        return false;
    sf_close(handle);
    return true;
}

bool PCMCodec::IsWritable(const std::string&, const AudioFileHeader& header)
{
    // All five fields are required; they are joined into one format word that the library checks.
    if (!header.HasSampleRate() || !header.HasChannels() || !header.HasFormat() ||
        !header.HasEncoding() || !header.HasEndianess())
        return false;
    SF_INFO info{};
    info.samplerate = static_cast<int>(header.GetSampleRate());
    info.channels = header.GetChannels();
    info.format = header.GetFormat().GetValue() | header.GetEncoding().GetValue() |
                  header.GetEndianess().GetValue();
    return sf_format_check(&info) != 0;
}

Stream* PCMCodec::GetStreamFor(const AudioFile& file)
{
    // Each call returns a new stream allocated with new.
    return new PCMAudioStream(file);
}

void PCMCodec::RetrieveHeaderData(const std::string& path, AudioFileHeader& header)
{
    SF_INFO info{};
    info.format = 0;
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    // A file that does not open leaves the header untouched.
    if (!handle)
        return;
    header.AddAllAttributes();
    header.UpdateLayout();
    header.SetSampleRate(static_cast<TData>(info.samplerate));
    header.SetSamples(static_cast<TSize>(info.frames));
    header.SetChannels(info.channels);
    header.GetFormat().SetValue(info.format & SF_FORMAT_TYPEMASK);
    header.GetEncoding().SetValue(info.format & SF_FORMAT_SUBMASK);
    header.GetEndianess().SetValue(info.format & SF_FORMAT_ENDMASK);
    // The length is in milliseconds: 88200 frames at 44100 Hz give 2000 ms.
    header.SetLength(static_cast<TTime>(info.frames) / header.GetSampleRate() * 1000.0);
    sf_close(handle);
}

bool Stream::All(const std::vector<bool>& marks)
{
    // An empty list of marks counts as all set.
    return std::all_of(marks.begin(), marks.end(), [](bool m) { return m; });
}

void Stream::SetChannels(TSize channels)
{
    // Resets every read and write mark to unset; a negative count gives 0 channels.
    mChannels = std::max<TSize>(channels, 0);
    mReadMarks.assign(static_cast<std::size_t>(mChannels), false);
    mWriteMarks.assign(static_cast<std::size_t>(mChannels), false);
}

void Stream::PrepareRead(TSize n)
{
    // In strict mode no new block is read until every channel has been copied from the last one,
    // so an early call serves the old block again.
    if (mStrict && !All(mReadMarks))
        return;
    SetAllReadMarks(false);
    const std::size_t needed = static_cast<std::size_t>(std::max<TSize>(n, 0) * mChannels);
    // The block only grows; it holds n interleaved frames of every channel.
    if (mBlock.size() < needed)
        mBlock.resize(needed);
    mFramesToRead = std::max<TSize>(n, 0);
    ReadBlock();
}

void Stream::CopyChannel(TIndex channel, TData* out)
{
    // Samples are interleaved: with 2 channels, frame 3 of channel 1 is at 3 * 2 + 1 = 7.
    for (TSize f = 0; f < mFramesToRead; ++f)
        out[f] = mBlock[static_cast<std::size_t>(f * mChannels + channel)];
    mReadMarks[static_cast<std::size_t>(channel)] = true;
}

bool Stream::ReadChannel(TIndex channel, TData* out, TSize n)
{
    // An invalid channel reads nothing and only reports whether the stream has ended.
    if (channel < 0 || channel >= mChannels)
        return mEndOfStream;
    PrepareRead(n);
    if (mFramesLastRead > 0)
        CopyChannel(channel, out);
    return mEndOfStream;
}

bool Stream::ReadChannels(const std::vector<TIndex>& channels, TData* const* outs, TSize n)
{
    // One block serves every listed channel, in strict mode and out of it.
    PrepareRead(n);
    // Each output array is found by channel number, not by the channel's place in the list.
    if (mFramesLastRead > 0)
        for (TIndex channel : channels)
            if (channel >= 0 && channel < mChannels)
                CopyChannel(channel, outs[channel]);
    return mEndOfStream;
}

void Stream::PrepareWrite(TSize n)
{
    // A new block is started only once every channel has been put into the last one; until then
    // channels gather into the current block.
    if (!All(mWriteMarks))
        return;
    SetAllWriteMarks(false);
    mBlock.assign(static_cast<std::size_t>(std::max<TSize>(n, 0) * mChannels), 0.0f);
    mFramesToWrite = std::max<TSize>(n, 0);
}

void Stream::PutChannel(TIndex channel, const TData* in, TSize n)
{
    // Input beyond the block's frame count is ignored.
    const TSize frames = std::min(n, mFramesToWrite);
    for (TSize f = 0; f < frames; ++f)
        mBlock[static_cast<std::size_t>(f * mChannels + channel)] = in[f];
    mWriteMarks[static_cast<std::size_t>(channel)] = true;
}

void Stream::WriteChannel(TIndex channel, const TData* in, TSize n)
{
    if (channel < 0 || channel >= mChannels)
        return;
    PrepareWrite(n);
    PutChannel(channel, in, n);
    // The block goes to the file only when every channel has been put into it.
    if (All(mWriteMarks))
        WriteBlock();
}

void Stream::WriteChannels(const std::vector<TIndex>& channels, const TData* const* ins, TSize n)
{
    PrepareWrite(n);
    for (TIndex channel : channels)
        if (channel >= 0 && channel < mChannels)
            PutChannel(channel, ins[channel], n);
    if (All(mWriteMarks))
        WriteBlock();
}

void PCMAudioStream::SetFile(const AudioFile& file)
{
    Close();
    const AudioFileHeader& h = file.GetHeader();
    mPath = file.GetLocation();
    // Without these fields in the header the stream assumes one channel at 44100 Hz.
    SetChannels(h.HasChannels() ? h.GetChannels() : 1);
    mSampleRate = h.HasSampleRate() ? static_cast<int>(h.GetSampleRate()) : 44100;
    mFormat = (h.HasEncoding() ? h.GetEncoding().GetValue() : 0) |
              (h.HasEndianess() ? h.GetEndianess().GetValue() : 0) |
              (h.HasFormat() ? h.GetFormat().GetValue() : 0);
}

void PCMAudioStream::Open(int mode)
{
    Close();
    SF_INFO info{};
    info.samplerate = mSampleRate;
    info.channels = mChannels;
    // The library reads the description from the file itself except for raw data.
    info.format =
        (mode == SFM_READ && (mFormat & SF_FORMAT_TYPEMASK) != SF_FORMAT_RAW) ? 0 : mFormat;
    mHandle = sf_open(mPath.c_str(), mode, &info);
    // The library can report a channel count of its own, for example from the file read; the marks
    // are resized to match.
    if (mHandle && info.channels != mChannels)
        SetChannels(info.channels);
}

void PCMAudioStream::OpenForReading()
{
    Open(SFM_READ);
    // Setting every mark lets the first read start a block even in strict mode.
    SetAllReadMarks(true);
    mEndOfStream = false;
}

void PCMAudioStream::OpenForWriting()
{
    Open(SFM_WRITE);
    // Setting every write mark lets the first write start a new block.
    SetAllWriteMarks(true);
}

void PCMAudioStream::OpenForReadWrite()
{
    Open(SFM_RDWR);
    SetAllReadMarks(true);
    SetAllWriteMarks(true);
    mEndOfStream = false;
}

void PCMAudioStream::Close()
{
    if (mHandle)
        sf_close(mHandle);
    mHandle = nullptr;
}

void PCMAudioStream::ReadBlock()
{
    sf_count_t got = 0;
    if (mHandle && mFramesToRead > 0)
        got = sf_readf_float(mHandle, mBlock.data(), mFramesToRead);
    mFramesLastRead = static_cast<TSize>(got);
    // A short or empty read fills the rest of the block with zeros and ends the stream: asking for
    // 512 frames and getting 100 leaves frames 100 to 511 silent.
    if (mFramesLastRead < mFramesToRead || mFramesLastRead == 0) {
        std::fill(mBlock.begin() + static_cast<std::ptrdiff_t>(mFramesLastRead * mChannels),
                  mBlock.begin() + static_cast<std::ptrdiff_t>(mFramesToRead * mChannels), 0.0f);
        mEndOfStream = true;
    }
}

void PCMAudioStream::WriteBlock()
{
    if (mHandle && mFramesToWrite > 0)
        sf_writef_float(mHandle, mBlock.data(), mFramesToWrite);
}

} // namespace AudioCodecs
} // namespace ODSP
