// Process-wide settings and their registry store.
#include "common/sys/GlobalData.h"

#include "platform/MessageSink.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Copies text into a fixed field, zero-filling the rest; false (field emptied) when it does not
// fit, so a cut-off path never names some other folder.
bool CopyField(char* field, size_t size, std::string_view text)
{
    std::memset(field, 0, size);
    if (text.size() >= size)
        return false;
    std::memcpy(field, text.data(), text.size());
    return true;
}

// The longest sub-folder name appended to the data folder, plus room for a file name.
constexpr size_t kRoomBelowDataFolder = 64;

} // namespace

CGlobalData::CGlobalData()
{
    ReloadFromEnvironment();
}

void CGlobalData::SetSampleRate(int32_t rate)
{
    if (rate <= 0)
        return;
    mSampleRate.store(rate, std::memory_order_relaxed);
    mMsPerBlock.store(static_cast<float>(EngineBlockSize * 1000.0 / rate),
                      std::memory_order_relaxed);
}

bool CGlobalData::SetWavefilePath(std::string_view folder)
{
    if (folder.size() >= kPathSize)
        return false;
    // A save on another thread (its last instance going) reads the field meanwhile.
    const std::lock_guard<std::mutex> lock(mSettingsMutex);
    CopyField(mWavefilePath, kPathSize, folder);
    return true;
}

void CGlobalData::ResetToDefaults()
{
    mSampleRate.store(kDefaultSampleRate);
    mMsPerBlock.store(EngineBlockSize * 1000.0f / kDefaultSampleRate);
    for (char* f : {mDataFolder, mProjectPath, mWavefilePath, mPresetPath, mDataPath})
        std::memset(f, 0, kPathSize);
    for (char* f : {mMidiDeviceIn, mMidiDeviceOut, mSoundDeviceOut})
        std::memset(f, 0, kDeviceNameSize);
    mDirectXDelay.store(0);
    mColorEffect.store(0);
    mBackground.store(0);
    mKnobAnimation.store(1);
    mParameterLabel.store(0);
    mShowMidiController.store(0);
}

void CGlobalData::ReloadFromEnvironment(bool createFolders)
{
    ResetToDefaults();

    const std::string folder = platform::DataFolderFromEnvironment();
    if (!folder.empty() && folder.size() + kRoomBelowDataFolder < kPathSize) {
        CopyField(mDataFolder, kPathSize, folder);
        CopyField(mProjectPath, kPathSize, folder + "Project");
        CopyField(mWavefilePath, kPathSize, folder + "Project");
        CopyField(mPresetPath, kPathSize, folder + "Presets");
        CopyField(mDataPath, kPathSize, folder + "Data");
        // The folders used to come from an installer; create what is missing, quietly.
        if (createFolders)
            platform::EnsureDataFolders(folder);
    }
    ReadSettings();
}

void CGlobalData::ReadSettings()
{
    const platform::RegistryKey key = platform::RegistryKey::Open(kRegistryKeyPath);
    // Strings are cut to their field with a terminator; a value of another type than the one
    // expected is ignored and the default stays.
    key.QueryString("MIDIDeviceIn", mMidiDeviceIn, kDeviceNameSize);
    key.QueryString("MIDIDeviceOut", mMidiDeviceOut, kDeviceNameSize);
    key.QueryString("SoundDeviceOut", mSoundDeviceOut, kDeviceNameSize);
    uint32_t v = 0;
    if (key.QueryNumber("DirectXDelay", v))
        mDirectXDelay.store(static_cast<int32_t>(v));
    if (key.QueryNumber("UIColorEffect", v))
        mColorEffect.store(static_cast<int32_t>(v));
    if (key.QueryNumber("UIBackground", v))
        mBackground.store(static_cast<int32_t>(v));
    if (key.QueryNumber("KnobAnimation", v))
        mKnobAnimation.store(v != 0 ? 1 : 0);
    if (key.QueryNumber("ParameterLabel", v))
        mParameterLabel.store(v != 0 ? 1 : 0);
}

bool CGlobalData::SaveSettings(std::string* failure) const
{
    const std::lock_guard<std::mutex> lock(mSettingsMutex);
    return SaveSettingsLocked(failure);
}

bool CGlobalData::SaveSettingsLocked(std::string* failure) const
{
    // Opening reads the existing store, so values written by others are kept.
    platform::RegistryKey key = platform::RegistryKey::Open(kRegistryKeyPath);
    key.SetStringBytes("ProjectPath", mProjectPath, kPathSize);
    key.SetStringBytes("WavefilePath", mWavefilePath, kPathSize);
    key.SetStringBytes("PresetPath", mPresetPath, kPathSize);
    key.SetStringBytes("DataPath", mDataPath, kPathSize);
    key.SetStringBytes("MIDIDeviceIn", mMidiDeviceIn, kDeviceNameSize);
    key.SetStringBytes("MIDIDeviceOut", mMidiDeviceOut, kDeviceNameSize);
    key.SetStringBytes("SoundDeviceOut", mSoundDeviceOut, kDeviceNameSize);
    key.SetNumber("DirectXDelay", static_cast<uint32_t>(GetDirectXDelay()));
    key.SetNumber("UIColorEffect", static_cast<uint32_t>(GetColorEffect()));
    key.SetNumber("UIBackground", static_cast<uint32_t>(GetBackground()));
    key.SetNumber("KnobAnimation", GetKnobAnimation() ? 1u : 0u);
    key.SetNumber("ParameterLabel", GetParameterLabel() ? 1u : 0u);
    return key.Flush(failure);
}

void CGlobalData::AttachInstance()
{
    const std::lock_guard<std::mutex> lock(mSettingsMutex);
    mInstances.fetch_add(1);
}

void CGlobalData::DetachInstance()
{
    std::string failure;
    {
        const std::lock_guard<std::mutex> lock(mSettingsMutex);
        const int n = mInstances.load();
        // Never below zero, even for an unbalanced detach.
        if (n <= 0)
            return;
        mInstances.store(n - 1);
        if (n != 1 || SaveSettingsLocked(&failure))
            return;
    }
    // Said outside the lock: a sink may take its time, and an instance being built waits on it.
    platform::ShowMessage("The settings were not saved. " + failure +
                              ". The settings stored before are unchanged.",
                          "TESSARAN settings", platform::MessageIcon::Warning);
}

CGlobalData& GlobalData()
{
    static CGlobalData instance;
    return instance;
}
