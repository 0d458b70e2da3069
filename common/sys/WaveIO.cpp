// The wave recorder and the wave import.
#include "common/sys/WaveIO.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/sys/DlgFile.h"
#include "common/sys/GlobalData.h"
#include "common/sys/OSystem.h"
#include "platform/MessageSink.h"

namespace {

constexpr uint32_t kRingMask = CWaveIO::kRingSamples - 1;
static_assert((CWaveIO::kRingSamples & kRingMask) == 0, "the ring is addressed by masking");

// value x 32,767 truncated towards zero, held inside the 16-bit range instead of wrapping into
// a sign-flipped click.
inline int16_t ToSample(float value) noexcept
{
    const float scaled = value * 32767.0f;
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32767.0f)
        return -32767;
    return static_cast<int16_t>(scaled);
}

// Copies at most size - 1 characters and always ends the text.
void CopyText(char* target, size_t size, const char* source)
{
    size_t n = std::strlen(source);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(target, source, n);
    target[n] = '\0';
}

} // namespace

CWaveIO::CWaveIO()
{
    COSystem os;
    SetPath(os.MakePath(kDefaultRecordName), kTitleSize);
}

CWaveIO::~CWaveIO()
{
    // A recorder destroyed while a file is open still leaves a complete file behind.
    FinishOpenFile();
}

void CWaveIO::SetPath(const char* path, int titleLimit)
{
    CopyText(mPath, sizeof mPath, path);
    const char* slash = std::strrchr(mPath, '/');
    // Without a data folder the default path is empty (nothing can be recorded there); the
    // title still names the file that start would make.
    const char* title = mPath[0] ? (slash ? slash + 1 : mPath) : kDefaultRecordName;
    CopyText(mTitle, static_cast<size_t>(titleLimit), title);
}

// --- Recorder ----------------------------------------------------------------------------------

bool CWaveIO::FinishOpenFile()
{
    if (!mOpen)
        return false;
    // Recording ends first so that the flush below takes everything the audio thread gave,
    // also what it gathered before a pause.
    mRecording.store(false, std::memory_order_release);
    Flush();
    mOpen = false;
    mPaused = false;
    if (CloseWrite())
        return true;
    // A recording streams into its file for minutes: what reached the file before a write
    // failed (a full disk, a file-size limit) stays a valid file, and the user learns that the
    // rest is missing.
    SayRecorderFailure("The recording could not be written whole to \"%s\": the file keeps "
                       "what was written before the failure.");
    return false;
}

void CWaveIO::SayRecorderFailure(const char* format) const
{
    char text[kPathSize + 160];
    std::snprintf(text, sizeof text, format, mPath);
    platform::ShowMessage(text, kRecordCaption, platform::MessageIcon::Error);
}

bool CWaveIO::OpenRecordFile(const char* path, int sampleRate)
{
    if (!path || std::strlen(path) >= static_cast<size_t>(kPathSize))
        return false;
    // The old file gets its final counts and is closed before the new one is made; opening the
    // same path again must not leave two handles on it either.
    FinishOpenFile();
    SetPath(path, kTitleSize);
    if (!Create(mPath, sampleRate, 16, 2)) {
        SayRecorderFailure("The recording file \"%s\" could not be created.");
        return false;
    }
    // Whatever a late block left in the ring belongs to no file: start the new file after it.
    mFlushIndex.store(mWriteIndex.load(std::memory_order_acquire), std::memory_order_release);
    mOfferedAtOpen = mFramesOffered.load(std::memory_order_acquire);
    mDroppedAtOpen = mFramesDropped.load(std::memory_order_acquire);
    mOpen = true;
    mPaused = false;
    return true;
}

bool CWaveIO::ChooseRecordFile()
{
    std::string path;
    if (!SharedDlgFile().ChooseRecordFile(path))
        return false;
    return OpenRecordFile(path.c_str(), GlobalData().GetSampleRate());
}

bool CWaveIO::StartRecording()
{
    if (!mOpen) {
        char path[kPathSize];
        CopyText(path, sizeof path, mPath);
        if (!OpenRecordFile(path, GlobalData().GetSampleRate()))
            return false;
    }
    // Start from a pause resumes it: the pause display must not stay lit while recording.
    mPaused = false;
    mRecording.store(true, std::memory_order_release);
    return true;
}

void CWaveIO::TogglePause()
{
    if (!mOpen)
        return;
    if (mPaused) {
        mPaused = false;
        mRecording.store(true, std::memory_order_release);
    } else {
        mPaused = true;
        mRecording.store(false, std::memory_order_release);
    }
}

bool CWaveIO::StopRecording()
{
    return FinishOpenFile();
}

void CWaveIO::Flush()
{
    if (!mOpen)
        return;
    const uint32_t write = mWriteIndex.load(std::memory_order_acquire);
    uint32_t flush = mFlushIndex.load(std::memory_order_relaxed);
    // Samples go to the file little-endian, through a small staging buffer.
    uint8_t bytes[4096];
    while (flush != write) {
        const uint32_t slot = flush & kRingMask;
        uint32_t count = write - flush;
        if (count > kRingSamples - slot)
            count = kRingSamples - slot; // up to the end of the ring; the rest from slot 0
        if (count > sizeof bytes / 2)
            count = sizeof bytes / 2;
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t v = static_cast<uint16_t>(mRing[slot + i]);
            bytes[2 * i] = static_cast<uint8_t>(v);
            bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        // A failed write is remembered by the file and reported by StopRecording; the ring is
        // still drained so that recording goes on without stalling.
        Write(bytes, count * 2);
        flush += count;
        mFlushIndex.store(flush, std::memory_order_release);
    }
}

void CWaveIO::WriteBlock(const float* interleaved, int frames) noexcept
{
    if (frames <= 0 || !interleaved || !mRecording.load(std::memory_order_acquire))
        return;
    const uint32_t write = mWriteIndex.load(std::memory_order_relaxed);
    const uint32_t flush = mFlushIndex.load(std::memory_order_acquire);
    const uint32_t freeFrames = (kRingSamples - (write - flush)) / 2;
    const uint32_t take =
        static_cast<uint32_t>(frames) < freeFrames ? static_cast<uint32_t>(frames) : freeFrames;
    uint32_t at = write;
    for (uint32_t i = 0; i < take; ++i) {
        mRing[at & kRingMask] = ToSample(interleaved[2 * i]);
        mRing[(at + 1) & kRingMask] = ToSample(interleaved[2 * i + 1]);
        at += 2;
    }
    mWriteIndex.store(at, std::memory_order_release);
    mFramesOffered.store(mFramesOffered.load(std::memory_order_relaxed) + frames,
                         std::memory_order_release);
    if (take < static_cast<uint32_t>(frames))
        mFramesDropped.store(mFramesDropped.load(std::memory_order_relaxed) + (frames - take),
                             std::memory_order_release);
}

int64_t CWaveIO::RecordedFrames() const
{
    return mFramesOffered.load(std::memory_order_acquire) - mOfferedAtOpen;
}

int64_t CWaveIO::DroppedFrames() const
{
    return mFramesDropped.load(std::memory_order_acquire) - mDroppedAtOpen;
}

const char* CWaveIO::GetFileTitle()
{
    CopyText(mShownTitle, sizeof mShownTitle, mTitle);
    return mShownTitle;
}

const char* CWaveIO::GetTimeText()
{
    const int rate = RecordSampleRate();
    if (!mOpen || (!IsRecording() && !mPaused) || rate <= 0) {
        CopyText(mTimeText, sizeof mTimeText, "not recording");
        return mTimeText;
    }
    // 64-bit throughout: frames x 1000 passes 32 bits after less than a minute.
    const int64_t ms = RecordedFrames() * 1000 / rate;
    const long long hours = ms / 3600000;
    const int minutes = static_cast<int>(ms / 60000 % 60);
    const int seconds = static_cast<int>(ms / 1000 % 60);
    const int millis = static_cast<int>(ms % 1000);
    std::snprintf(mTimeText, sizeof mTimeText, "%02lld:%02d:%02d.%03d", hours, minutes, seconds,
                  millis);
    return mTimeText;
}

// --- Import ------------------------------------------------------------------------------------

bool CWaveIO::ImportWave(int windowFrames, int hopFrames, std::span<double> left,
                         std::span<double> right, bool& stereo, int& sampleRate, int& windowCount,
                         double& peak)
{
    std::string path;
    if (!SharedDlgFile().OpenWave(path, CDlgFile::WaveReader::PcmWave))
        return false;
    return ImportWaveFile(path.c_str(), windowFrames, hopFrames, left, right, stereo, sampleRate,
                          windowCount, peak);
}

bool CWaveIO::ImportWaveFile(const char* path, int windowFrames, int hopFrames,
                             std::span<double> left, std::span<double> right, bool& stereo,
                             int& sampleRate, int& windowCount, double& peak)
{
    windowCount = 0;
    peak = 0.0;
    if (!path || std::strlen(path) >= static_cast<size_t>(kPathSize))
        return false;
    SetPath(path, kShownTitle + 1);
    if (Open(mPath, windowFrames, hopFrames, left, right, stereo, sampleRate) != kWaveOk)
        return false;
    // The frames about to leave each window are its first hop: over all windows every frame of
    // the file passes there exactly once.
    while (ReadBlock()) {
        ++windowCount;
        for (int i = 0; i < hopFrames; ++i) {
            peak = std::fmax(peak, std::fabs(left[static_cast<size_t>(i)]));
            if (stereo)
                peak = std::fmax(peak, std::fabs(right[static_cast<size_t>(i)]));
        }
    }
    Close();
    return Open(mPath, windowFrames, hopFrames, left, right, stereo, sampleRate) == kWaveOk;
}
