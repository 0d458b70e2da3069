// Process-wide settings and their registry store.
#include "common/sys/GlobalData.h"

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
    m_sampleRate.store(rate, std::memory_order_relaxed);
    m_msPerBlock.store(static_cast<float>(EngineBlockSize * 1000.0 / rate),
                       std::memory_order_relaxed);
}

bool CGlobalData::SetWavefilePath(std::string_view folder)
{
    if (folder.size() >= kPathSize)
        return false;
    CopyField(m_wavefilePath, kPathSize, folder);
    return true;
}

void CGlobalData::ResetToDefaults()
{
    m_sampleRate.store(kDefaultSampleRate);
    m_msPerBlock.store(EngineBlockSize * 1000.0f / kDefaultSampleRate);
    for (char* f : {m_dataFolder, m_projectPath, m_wavefilePath, m_presetPath, m_dataPath})
        std::memset(f, 0, kPathSize);
    for (char* f : {m_midiDeviceIn, m_midiDeviceOut, m_soundDeviceOut})
        std::memset(f, 0, kDeviceNameSize);
    m_directXDelay = 0;
    m_colorEffect = 0;
    m_background = 0;
    m_knobAnimation = 1;
    m_parameterLabel = 0;
    m_showMidiController = 0;
}

void CGlobalData::ReloadFromEnvironment(bool createFolders)
{
    ResetToDefaults();

    const std::string folder = platform::DataFolderFromEnvironment();
    if (!folder.empty() && folder.size() + kRoomBelowDataFolder < kPathSize) {
        CopyField(m_dataFolder, kPathSize, folder);
        CopyField(m_projectPath, kPathSize, folder + "Project");
        CopyField(m_wavefilePath, kPathSize, folder + "Project");
        CopyField(m_presetPath, kPathSize, folder + "Presets");
        CopyField(m_dataPath, kPathSize, folder + "Data");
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
    key.QueryString("MIDIDeviceIn", m_midiDeviceIn, kDeviceNameSize);
    key.QueryString("MIDIDeviceOut", m_midiDeviceOut, kDeviceNameSize);
    key.QueryString("SoundDeviceOut", m_soundDeviceOut, kDeviceNameSize);
    uint32_t v = 0;
    if (key.QueryNumber("DirectXDelay", v))
        m_directXDelay = static_cast<int32_t>(v);
    if (key.QueryNumber("UIColorEffect", v))
        m_colorEffect = static_cast<int32_t>(v);
    if (key.QueryNumber("UIBackground", v))
        m_background = static_cast<int32_t>(v);
    if (key.QueryNumber("KnobAnimation", v))
        m_knobAnimation = v != 0;
    if (key.QueryNumber("ParameterLabel", v))
        m_parameterLabel = v != 0;
}

bool CGlobalData::SaveSettings() const
{
    // Opening reads the existing store, so values written by others are kept.
    platform::RegistryKey key = platform::RegistryKey::Open(kRegistryKeyPath);
    key.SetStringBytes("ProjectPath", m_projectPath, kPathSize);
    key.SetStringBytes("WavefilePath", m_wavefilePath, kPathSize);
    key.SetStringBytes("PresetPath", m_presetPath, kPathSize);
    key.SetStringBytes("DataPath", m_dataPath, kPathSize);
    key.SetStringBytes("MIDIDeviceIn", m_midiDeviceIn, kDeviceNameSize);
    key.SetStringBytes("MIDIDeviceOut", m_midiDeviceOut, kDeviceNameSize);
    key.SetStringBytes("SoundDeviceOut", m_soundDeviceOut, kDeviceNameSize);
    key.SetNumber("DirectXDelay", static_cast<uint32_t>(m_directXDelay));
    key.SetNumber("UIColorEffect", static_cast<uint32_t>(m_colorEffect));
    key.SetNumber("UIBackground", static_cast<uint32_t>(m_background));
    key.SetNumber("KnobAnimation", m_knobAnimation ? 1u : 0u);
    key.SetNumber("ParameterLabel", m_parameterLabel ? 1u : 0u);
    return key.Flush();
}

void CGlobalData::AttachInstance()
{
    m_instances.fetch_add(1);
}

void CGlobalData::DetachInstance()
{
    int n = m_instances.load();
    // Never below zero, even for an unbalanced detach.
    while (n > 0 && !m_instances.compare_exchange_weak(n, n - 1)) { }
    if (n == 1)
        SaveSettings();
}

CGlobalData& GlobalData()
{
    static CGlobalData instance;
    return instance;
}
