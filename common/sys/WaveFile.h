// Wave files: the 16-bit PCM record file written through a buffered C file, and PCM wave files
// read in overlapping windows (8 or 16 bits, mono or stereo).
//
// Everything here runs on the user-interface thread; it does file I/O and allocates the window
// buffer and the format record when a file is opened for reading.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "common/sys/WaveBase.h"

class CWaveFile : public CWaveBase
{
public:
    // Result codes of OpenRiff and Open (0 = success).
    static constexpr int kWaveOk = 0;
    static constexpr int kWaveRefused = 1;         // not a wave file Open can read
    static constexpr int kWaveNoMemory = 0xE000;   // the format record or window buffer failed
    static constexpr int kWaveCannotOpen = 0xE100; // the file does not open
    static constexpr int kWaveNotWave = 0xE101;    // not RIFF/WAVE, or a bad "fmt " chunk
    static constexpr int kWaveBadFormat = 0xE102;  // the format bytes cannot be read
    static constexpr int kWaveReadFailed = 0xE103; // sample data could not be read
    static constexpr int kWaveTruncated = 0xE104;  // the "data" chunk is longer than the file

    static constexpr int kHeaderBytes = 44;
    // The largest data size whose RIFF size (data + 36) still fits 32 bits, whole 4-byte frames.
    static constexpr uint32_t kMaxDataBytes = 0xFFFFFFD8u;
    // The data size a writer of a stream leaves in the header: the data runs to the end of the
    // file.
    static constexpr uint32_t kOpenDataBytes = 0xFFFFFFFFu;

    CWaveFile() = default;
    virtual ~CWaveFile();
    CWaveFile(const CWaveFile&) = delete;
    CWaveFile& operator=(const CWaveFile&) = delete;

    // --- Record file ---
    // Creates (or empties) the file and writes a header with 0 data bytes. False when the file
    // cannot be created or the header not written; then no file is open.
    bool Create(const char* path, int sampleRate, int bits, int channels);
    // Appends count bytes of sample data. False when no file is open, the write fails, or the
    // data would pass what a wave header can count (nothing is written then); any failure is
    // remembered until the next Create.
    bool Write(const void* bytes, uint32_t count);
    // Writes the 44-byte header with the current counts at offset 0 and returns to the end.
    bool WriteHeader();
    // Rewrites the header with the final counts and closes the file. False when no file was
    // open or any write since Create failed.
    bool CloseWrite();
    bool IsWriteOpen() const { return mRecordFile != nullptr; }
    bool WriteFailed() const { return mWriteFailed; }
    uint32_t DataBytes() const { return mDataBytes; }
    int RecordSampleRate() const { return mRecordRate; }

    // --- Reading in windows ---
    // Opens the file and reads its format: the RIFF/WAVE header, the "fmt " chunk (at least 16
    // bytes; a non-PCM format with its extra bytes). Leaves the reader positioned after "fmt ".
    // Returns 0 or one of the codes above; on failure everything is released.
    int OpenRiff(const char* path);
    // Opens a PCM wave file with 1 or 2 channels of 8 or 16 bits for reading in windows of
    // windowFrames frames that advance by hopFrames (1 <= hop <= window). left and right must
    // hold at least one window each; ReadBlock fills them. A "data" chunk of kOpenDataBytes is
    // read to the end of the file. Returns 0, kWaveRefused for anything that is not such a file
    // (including a "data" chunk longer than the file, for which LastResult is kWaveTruncated), or
    // kWaveNoMemory when the window (or the arguments that size it) cannot be made.
    int Open(const char* path, int windowFrames, int hopFrames, std::span<double> left,
             std::span<double> right, bool& stereo, int& sampleRate);
    // Delivers the next window, oldest frame first, into the arrays given to Open. The first
    // window is all zeros; after the data ends, window / hop further windows run out into zeros.
    // False when no window remains or the data cannot be read.
    bool ReadBlock();
    // Frees the window buffer and the format record and closes the file.
    void Close();

    // The code of the last failure of OpenRiff, Open or ReadBlock (0 after a success).
    int LastResult() const { return mLastResult; }
    const WaveFormat& Format() const { return mFormat; }

private:
    int FailRiff(int code);
    void ConvertWindow();
    // The ring's frames from `first` on (count of them, within the ring) into the sample rings.
    void ConvertFrames(size_t first, size_t count);
    uint8_t SilenceByte() const;

    FILE* mRecordFile = nullptr;
    int mRecordRate = 0;
    int mRecordChannels = 0;
    int mRecordBits = 0;
    uint32_t mDataBytes = 0;
    bool mWriteFailed = false;
    int mLastResult = 0;
};
