// Process-wide settings: sample rate and engine block size, the data folder and its sub-folders,
// and the user settings kept in the per-user registry store.
//
// The one instance is built on first use of GlobalData() (call it early from the plug-in's
// entry so the order never depends on other static objects). Construction reads the data folder
// from the environment, creates the missing sub-folders and reads the stored settings; a
// missing, corrupt or unreadable store leaves the defaults. The settings are written by
// SaveSettings(), which the plug-in reaches through DetachInstance() when its last instance
// closes; nothing is written at process exit.
//
// Threads: the audio thread reads the sample rate, block size and block duration (atomics).
// Instances may be built and destroyed on several threads at once: the instance count and the
// save at the last detach happen under one lock, and the settings an editor changes while
// another thread saves are atomics, or (the wave-file folder) written under that lock. The
// strings read at load are not changed afterwards. ReloadFromEnvironment is for tests, with no
// instance alive.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

class CGlobalData
{
public:
    static constexpr int32_t kDefaultSampleRate = 44100;
    static constexpr int32_t EngineBlockSize = 128; // frames per engine block
    static constexpr float ReciprocalBlockSize = 1.0f / EngineBlockSize;
    static constexpr size_t kPathSize = 512;
    static constexpr size_t kDeviceNameSize = 64;
    static constexpr const char* kRegistryKeyPath =
        "SOFTWARE\\Ombrel Software Synthesizer\\TESSARAN\\Settings";

    CGlobalData();
    CGlobalData(const CGlobalData&) = delete;
    CGlobalData& operator=(const CGlobalData&) = delete;

    // Audio thread and user-interface thread.
    int32_t GetSampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }
    float GetMsPerBlock() const { return mMsPerBlock.load(std::memory_order_relaxed); }

    // Stores the host's rate and recomputes the block duration; a rate <= 0 is ignored.
    void SetSampleRate(int32_t rate);

    // The data folder with its trailing '/', or "" when no usable folder could be determined
    // (then every path below it is "" too and nothing is read or written).
    const char* GetDataFolder() const { return mDataFolder; }
    const char* GetProjectPath() const { return mProjectPath; }   // data folder + "Project"
    const char* GetWavefilePath() const { return mWavefilePath; } // last wave/record folder
    const char* GetPresetPath() const { return mPresetPath; }     // data folder + "Presets"
    const char* GetDataPath() const { return mDataPath; }         // data folder + "Data"

    // The folder of the last chosen wave or record file (with its trailing '/'). A folder that
    // does not fit the 512-byte field leaves the old one and answers false. Called while the
    // process's one file dialog is shown, which orders it with the dialogs that read the folder.
    bool SetWavefilePath(std::string_view folder);

    const char* GetMidiDeviceIn() const { return mMidiDeviceIn; }
    const char* GetMidiDeviceOut() const { return mMidiDeviceOut; }
    const char* GetSoundDeviceOut() const { return mSoundDeviceOut; }
    int32_t GetDirectXDelay() const { return mDirectXDelay.load(std::memory_order_relaxed); }

    int32_t GetColorEffect() const { return mColorEffect.load(std::memory_order_relaxed); }
    void SetColorEffect(int32_t value) { mColorEffect.store(value, std::memory_order_relaxed); }
    int32_t GetBackground() const { return mBackground.load(std::memory_order_relaxed); }
    void SetBackground(int32_t value) { mBackground.store(value, std::memory_order_relaxed); }
    bool GetKnobAnimation() const { return mKnobAnimation.load(std::memory_order_relaxed) != 0; }
    void SetKnobAnimation(bool on) { mKnobAnimation.store(on ? 1 : 0, std::memory_order_relaxed); }
    bool GetParameterLabel() const { return mParameterLabel.load(std::memory_order_relaxed) != 0; }
    void SetParameterLabel(bool on)
    {
        mParameterLabel.store(on ? 1 : 0, std::memory_order_relaxed);
    }

    // Not stored: cleared at start and whenever the editor opens.
    bool GetShowMidiController() const
    {
        return mShowMidiController.load(std::memory_order_relaxed) != 0;
    }
    void SetShowMidiController(bool on)
    {
        mShowMidiController.store(on ? 1 : 0, std::memory_order_relaxed);
    }

    // Writes every stored setting now (whole file, atomically). False when nothing could be
    // written; the old store is then left as it was and *failure (when given) says why. Saves
    // from several threads take turns.
    bool SaveSettings(std::string* failure = nullptr) const;

    // Every plug-in instance attaches when built and detaches when destroyed; the detach of the
    // last one saves the settings, and says so through the message sink when they could not be
    // written (no editor is open then: the default sink writes to standard error). Safe to call
    // from any thread: a count and its save are one step, so an instance built while the last one
    // goes waits until the settings are written, and two saves never run at once.
    void AttachInstance();
    void DetachInstance();
    int InstanceCount() const { return mInstances.load(); }

    // Back to the defaults, then the data folder and the stored settings from the current
    // environment, as at load. For tests that point XDG_DATA_HOME / XDG_CONFIG_HOME elsewhere.
    // With createFolders false the missing sub-folders are not created.
    void ReloadFromEnvironment(bool createFolders = true);

private:
    void ResetToDefaults();
    void ReadSettings();
    bool SaveSettingsLocked(std::string* failure) const;

    // The instance count with its save, the saves, and the wave-file folder's writes.
    mutable std::mutex mSettingsMutex;
    std::atomic<int32_t> mSampleRate{kDefaultSampleRate};
    std::atomic<float> mMsPerBlock{EngineBlockSize * 1000.0f / kDefaultSampleRate};
    std::atomic<int> mInstances{0};
    char mDataFolder[kPathSize] = {};
    char mProjectPath[kPathSize] = {};
    char mWavefilePath[kPathSize] = {};
    char mPresetPath[kPathSize] = {};
    char mDataPath[kPathSize] = {};
    char mMidiDeviceIn[kDeviceNameSize] = {};
    char mMidiDeviceOut[kDeviceNameSize] = {};
    char mSoundDeviceOut[kDeviceNameSize] = {};
    std::atomic<int32_t> mDirectXDelay{0};
    std::atomic<int32_t> mColorEffect{0};
    std::atomic<int32_t> mBackground{0};
    std::atomic<uint8_t> mKnobAnimation{1};
    std::atomic<uint8_t> mParameterLabel{0};
    std::atomic<uint8_t> mShowMidiController{0};
};

// The process-wide settings object, built on first use.
CGlobalData& GlobalData();
