// One open sound-file handle.
#include "odsp/SoundFileIO.h"

#include "odsp/SoundFileExtent.h"

#include <limits>

namespace ODSP {

// Any open handle is closed and the counters are reset first, so a failed open leaves the object
// closed with no frames.
bool SoundFileIO::Open(const std::string& path, int mode)
{
    Close();
    mFrames = 0;
    mPosition = 0;
    mTruncated = false;
    mMode = mode;
    int libraryMode = 0;
    switch (mode) {
    case kRead: libraryMode = SFM_READ; break;
    case kWrite: libraryMode = SFM_WRITE; break;
    case kReadWrite: libraryMode = SFM_RDWR; break;
    default: return false;
    }
    mInfo = SF_INFO{};
    // With format 0, libsndfile reads the format from the file's header.
    mInfo.format = 0;
    mHandle = sf_open(path.c_str(), libraryMode, &mInfo);
    if (!mHandle)
        return false;
    mBytesPerSample = 0;
    mBitsPerSample = 0;
    mSampleRate = mInfo.samplerate;
    mChannels = mInfo.channels;
    // Frame counts are held in 32 bits; longer files are clipped to what fits.
    mFrames =
        static_cast<TSize>(std::min<sf_count_t>(mInfo.frames, std::numeric_limits<TSize>::max()));
    mPosition = 0;
    if (mFrames >= 0)
        sf_seek(mHandle, 0, SEEK_SET);
    if (mode == kRead)
        mTruncated = SoundFileExtent::EndsBeforeItsSamples(path);
    return true;
}

TSize SoundFileIO::Read(TData* buffer, TSize& count)
{
    if (!mHandle || count <= 0) {
        count = 0;
        return 0;
    }
    // Counts are samples, not frames: 1024 samples read from a stereo file move Tell() on by 512
    // frames.
    const TSize got = static_cast<TSize>(sf_read_float(mHandle, buffer, count));
    mPosition += got;
    if (got < count)
        count = got;
    return got;
}

void SoundFileIO::Seek(TSize frame)
{
    const long long samples = static_cast<long long>(frame) * mChannels;
    mPosition = static_cast<TSize>(samples);
    // The library moves only for a frame from 0 to the frame count inclusive; mPosition, in
    // samples (frame 100 of a stereo file is 200), follows regardless.
    if (samples >= 0 && samples <= static_cast<long long>(mFrames) * mChannels && mHandle)
        sf_seek(mHandle, frame, SEEK_SET);
}

void SoundFileIO::Close()
{
    if (mHandle)
        sf_close(mHandle);
    mHandle = nullptr;
}

} // namespace ODSP
