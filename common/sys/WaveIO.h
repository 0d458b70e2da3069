// The wave recorder (the plug-in's output into a 16-bit stereo wave file) and the wave import
// that reads a chosen file in overlapping windows after a scan for its peak.
//
// Threads: WriteBlock runs on the audio thread and only converts into the preallocated ring (no
// allocation, lock, wait or I/O). Everything else runs on the user-interface thread: the
// commands, Flush (the editor's idle tick writes the ring to the file), the texts and the import.
// The ring is shared without a lock: the audio thread advances only the write index, the
// user-interface thread only the flush index; a full ring drops the newest frames and keeps the
// ones queued for the disk.
//
// States: closed (no file; the path names "record.wav" in the data folder), open (a file was
// chosen), recording, paused. Stop finishes the file and keeps the path, so the next start
// records over the same file.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "common/sys/WaveFile.h"

class CWaveIO : public CWaveFile
{
public:
    static constexpr int kRingSamples = 65536; // interleaved left/right 16-bit samples
    static constexpr int kPathSize = 512;
    static constexpr int kTitleSize = 64;
    static constexpr int kShownTitle = 32; // characters of the title shown by the editor
    static constexpr const char* kDefaultRecordName = "record.wav"; // in the data folder
    // The caption of the recorder's messages: the editor's command that chooses the file.
    static constexpr const char* kRecordCaption = "Record to file...";

    CWaveIO();
    ~CWaveIO() override;

    // --- Recorder (user-interface thread) ---
    // "Record to file...": a chosen file is opened at the engine's sample rate (the recorder is
    // then open but not recording). A file already open is finished first.
    bool ChooseRecordFile();
    // Creates the record file at path; the recorder is then open, not recording, with the
    // counts at 0. A file already open is finished first. False (recorder closed) when the
    // path is longer than 511 characters or the file cannot be created (the user is told).
    bool OpenRecordFile(const char* path, int sampleRate);
    // Open: records (a pause ends). Closed: opens the current path at the engine's sample rate
    // and records. False when no file could be opened.
    bool StartRecording();
    // Open only: paused <-> recording.
    void TogglePause();
    // Writes what the ring holds, then rewrites the header and closes the file; the path stays.
    // False when no file was open or a write to the file failed (WriteFailed() tells which; the
    // user is told of the failed write through the message sink).
    bool StopRecording();
    // Writes every sample the ring holds to the open file (recording or paused).
    void Flush();

    bool IsRecording() const { return mRecording.load(std::memory_order_relaxed); }
    bool IsPaused() const { return mPaused; }
    bool IsOpen() const { return mOpen; }
    // The first 32 characters of the file's title.
    const char* GetFileTitle();
    // "hh:mm:ss.mmm" of the frames recorded since the file was opened, while recording or
    // paused; "not recording" otherwise. Valid until the next call.
    const char* GetTimeText();
    const char* GetPath() const { return mPath; }
    // Frames offered to the recorder since the file was opened, and of those the ones a full
    // ring had to drop.
    int64_t RecordedFrames() const;
    int64_t DroppedFrames() const;

    // --- Recorder (audio thread) ---
    // Takes frames interleaved stereo frames while recording: each value x 32,767 truncated
    // towards zero and saturated to +-32,767 (NaN gives 0). Real-time safe.
    void WriteBlock(const float* interleaved, int frames) noexcept;

    // --- Import (user-interface thread) ---
    // "Import wave file...": on a choice, ImportWaveFile with it.
    bool ImportWave(int windowFrames, int hopFrames, std::span<double> left,
                    std::span<double> right, bool& stereo, int& sampleRate, int& windowCount,
                    double& peak);
    // Opens the file, counts its windows and finds its peak |sample|, then opens it again so that
    // ReadImportBlock starts from the beginning. False when either open fails.
    bool ImportWaveFile(const char* path, int windowFrames, int hopFrames, std::span<double> left,
                        std::span<double> right, bool& stereo, int& sampleRate, int& windowCount,
                        double& peak);
    bool ReadImportBlock() { return ReadBlock(); }
    void CloseImport() { Close(); }

private:
    void SetPath(const char* path, int titleLimit);
    // Closes an open record file with its final counts; false (and the user told) when a write
    // of the recording failed, and when none was open.
    bool FinishOpenFile();
    // Shows the failure through the message sink: format's "%s" is the record file's path.
    void SayRecorderFailure(const char* format) const;

    // User-interface thread state.
    bool mOpen = false;
    bool mPaused = false;
    char mPath[kPathSize] = {};
    char mTitle[kTitleSize] = {};
    char mShownTitle[kShownTitle + 1] = {};
    char mTimeText[48] = {};
    int64_t mOfferedAtOpen = 0;
    int64_t mDroppedAtOpen = 0;

    // Shared with the audio thread. The indexes run freely; a slot is index & (kRingSamples - 1).
    std::atomic<bool> mRecording{false};
    std::atomic<uint32_t> mWriteIndex{0};   // advanced by the audio thread only
    std::atomic<uint32_t> mFlushIndex{0};   // advanced by the user-interface thread only
    std::atomic<int64_t> mFramesOffered{0}; // written by the audio thread only
    std::atomic<int64_t> mFramesDropped{0}; // written by the audio thread only
    int16_t mRing[kRingSamples] = {};
};
