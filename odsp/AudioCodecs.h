// Codecs and streams of sound files; the PCM codec works through the sound-file library.
#pragma once

#include "odsp/AudioFile.h"

#include <string>
#include <vector>

struct sf_private_tag;

namespace ODSP {
namespace AudioCodecs {

class Stream;

class Codec
{
public:
    virtual ~Codec() = default;
    virtual bool IsReadable(const std::string& path) = 0;
    virtual bool IsWritable(const std::string& path, const AudioFileHeader& header) = 0;
    virtual Stream* GetStreamFor(const AudioFile& file) = 0;
    virtual void RetrieveHeaderData(const std::string& path, AudioFileHeader& header) = 0;
    virtual void RetrieveTextDescriptors(const std::string&, AudioTextDescriptors&) { }
};

// The one codec: every format the sound-file library reads and writes.
class PCMCodec : public Codec
{
public:
    static PCMCodec& Instance();
    bool IsReadable(const std::string& path) override;
    // Needs SampleRate, Channels, Format, Encoding and Endianess in the header.
    bool IsWritable(const std::string& path, const AudioFileHeader& header) override;
    Stream* GetStreamFor(const AudioFile& file) override;
    // Fills all seven header attributes from a file that opens; leaves the header otherwise.
    void RetrieveHeaderData(const std::string& path, AudioFileHeader& header) override;
};

// Interleaved blocks handed out channel by channel. In strict mode a block is refilled only
// after every channel took the previous one.
class Stream
{
public:
    virtual ~Stream() = default;
    virtual void SetFile(const AudioFile& file) = 0;
    virtual void OpenForReading() = 0;
    virtual void OpenForWriting() = 0;
    virtual void OpenForReadWrite() = 0;
    virtual void Close() = 0;

    // Copies channel c of a block of n frames into out; answers the end-of-stream flag.
    bool ReadChannel(TIndex channel, TData* out, TSize n);
    // One block for all listed channels, copied into outs[channel].
    bool ReadChannels(const std::vector<TIndex>& channels, TData* const* outs, TSize n);
    // Interleaves n samples of channel c; the block is written once every channel is in.
    void WriteChannel(TIndex channel, const TData* in, TSize n);
    void WriteChannels(const std::vector<TIndex>& channels, const TData* const* ins, TSize n);

    void SetStrict(bool strict) { mStrict = strict; }
    bool IsStrict() const { return mStrict; }
    TSize GetChannels() const { return mChannels; }
    TSize FramesLastRead() const { return mFramesLastRead; }
    bool AtEnd() const { return mEndOfStream; }
    const std::vector<TData>& Block() const { return mBlock; }

protected:
    virtual void ReadBlock() = 0;
    virtual void WriteBlock() = 0;
    void SetChannels(TSize channels);
    void SetAllReadMarks(bool value) { mReadMarks.assign(mReadMarks.size(), value); }
    void SetAllWriteMarks(bool value) { mWriteMarks.assign(mWriteMarks.size(), value); }

    TSize mChannels = 0;
    std::vector<bool> mReadMarks;
    std::vector<bool> mWriteMarks;
    bool mStrict = true;
    std::vector<TData> mBlock;
    TSize mFramesToRead = 0;
    TSize mFramesToWrite = 0;
    TSize mFramesLastRead = 0;
    bool mEndOfStream = false;

private:
    void PrepareRead(TSize n);
    void PrepareWrite(TSize n);
    void CopyChannel(TIndex channel, TData* out);
    void PutChannel(TIndex channel, const TData* in, TSize n);
    static bool All(const std::vector<bool>& marks);
};

class PCMAudioStream : public Stream
{
public:
    explicit PCMAudioStream(const AudioFile& file) { SetFile(file); }
    ~PCMAudioStream() override { Close(); }
    void SetFile(const AudioFile& file) override;
    void OpenForReading() override;
    void OpenForWriting() override;
    void OpenForReadWrite() override;
    void Close() override;

protected:
    void ReadBlock() override;
    // Writes the block's frames through the library.
    void WriteBlock() override;

private:
    void Open(int mode);
    sf_private_tag* mHandle = nullptr;
    int mSampleRate = 0;
    int mFormat = 0;
    std::string mPath;
};

} // namespace AudioCodecs
} // namespace ODSP
