// One open sound-file handle of the sound-file library, read as float samples.
#pragma once

#include "odsp/Component.h"

#include <sndfile.h>

#include <string>

namespace ODSP {

class SoundFileIO
{
public:
    enum Mode
    {
        kClosed = 0,
        kRead = 1,
        kWrite = 2,
        kReadWrite = 3
    };

    SoundFileIO() = default;
    ~SoundFileIO() { Close(); }
    SoundFileIO(const SoundFileIO&) = delete;
    SoundFileIO& operator=(const SoundFileIO&) = delete;

    // Mode 1 reads, 2 writes, 3 does both; false for other modes or a file that does not open.
    bool Open(const std::string& path, int mode);
    // The file opened for reading ends before the sample data its header announces (the
    // library then counts only the frames it holds); false for other files.
    bool IsTruncated() const { return mTruncated; }
    // Reads up to count interleaved samples; count becomes the number read, which is answered.
    TSize Read(TData* buffer, TSize& count);
    // Moves to a frame within the file; the position follows even when the frame is outside.
    void Seek(TSize frame);
    // The current frame.
    TSize Tell() const { return mChannels > 0 ? mPosition / mChannels : 0; }
    void Close();

    bool IsOpen() const { return mHandle != nullptr; }
    int GetMode() const { return mMode; }
    int GetSampleRate() const { return mSampleRate; }
    int GetChannels() const { return mChannels; }
    TSize GetFrames() const { return mFrames; }

private:
    int mMode = kClosed;
    int mSampleRate = 44100;
    int mChannels = 1;
    int mBytesPerSample = 2;
    int mBitsPerSample = 16;
    SNDFILE* mHandle = nullptr;
    SF_INFO mInfo{};
    TSize mFrames = 0;
    TSize mPosition = 0;
    bool mTruncated = false;
};

} // namespace ODSP
