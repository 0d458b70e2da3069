// Process-wide settings: defaults, the stored values, the data folder and saving at last close.
#include "common/sys/GlobalData.h"

#include "platform/Registry.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using platform::RegistryKey;
using platform::RegistryType;

namespace {

std::string ReadDataFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ExpectDefaults(const CGlobalData& g)
{
    EXPECT_TRUE(g.GetKnobAnimation());
    EXPECT_FALSE(g.GetParameterLabel());
    EXPECT_EQ(g.GetColorEffect(), 0);
    EXPECT_EQ(g.GetBackground(), 0);
    EXPECT_EQ(g.GetDirectXDelay(), 0);
    EXPECT_STREQ(g.GetMidiDeviceIn(), "");
    EXPECT_STREQ(g.GetMidiDeviceOut(), "");
    EXPECT_STREQ(g.GetSoundDeviceOut(), "");
    EXPECT_FALSE(g.GetShowMidiController());
}

RegistryKey SettingsKey()
{
    return RegistryKey::Open(CGlobalData::kRegistryKeyPath);
}

} // namespace

// With no store the defaults hold; the rate, block size and folders are as at load.
TEST(GlobalData, DefaultsWithEmptyStore)
{
    TempDataFolder temp;
    CGlobalData& g = GlobalData();
    ExpectDefaults(g);
    EXPECT_EQ(g.GetSampleRate(), 44100);
    EXPECT_EQ(CGlobalData::EngineBlockSize, 128);
    EXPECT_FLOAT_EQ(g.GetMsPerBlock(), 2.9024944f);
    EXPECT_EQ(CGlobalData::ReciprocalBlockSize, 0.0078125f);
    const std::string data = temp.DataFolder();
    EXPECT_EQ(g.GetDataFolder(), data);
    EXPECT_EQ(g.GetProjectPath(), data + "Project");
    EXPECT_EQ(g.GetWavefilePath(), data + "Project");
    EXPECT_EQ(g.GetPresetPath(), data + "Presets");
    EXPECT_EQ(g.GetDataPath(), data + "Data");
    for (const char* sub :
         {"Project", "Presets", "Presets/User", "Data", "Data/User", "Tuning", "Undo"}) {
        struct stat st
        { };
        EXPECT_EQ(::stat((data + sub).c_str(), &st), 0) << sub;
    }
}

// A stored "KnobAnimation" of 7 reads as on and is written back as 1; other values round-trip.
TEST(GlobalData, StoredValuesReadAtLoadAndWrittenAtSave)
{
    TempDataFolder temp;
    {
        RegistryKey key = SettingsKey();
        key.SetNumber("KnobAnimation", 7);
        key.SetNumber("ParameterLabel", 0x100);
        key.SetNumber("UIColorEffect", 3);
        key.SetNumber("UIBackground", 0xffffffffu);
        key.SetNumber("DirectXDelay", 250);
        key.SetStringBytes("MIDIDeviceIn", "Keys\0junk", 10);
        key.SetNumber("Unrelated", 42);
        ASSERT_TRUE(key.Flush());
    }
    temp.Reload();
    CGlobalData& g = GlobalData();
    EXPECT_TRUE(g.GetKnobAnimation());
    EXPECT_TRUE(g.GetParameterLabel());
    EXPECT_EQ(g.GetColorEffect(), 3);
    EXPECT_EQ(g.GetBackground(), -1);
    EXPECT_EQ(g.GetDirectXDelay(), 250);
    EXPECT_STREQ(g.GetMidiDeviceIn(), "Keys");

    ASSERT_TRUE(g.SaveSettings());
    const RegistryKey key = SettingsKey();
    uint32_t v = 0;
    EXPECT_TRUE(key.QueryNumber("KnobAnimation", v));
    EXPECT_EQ(v, 1u);
    EXPECT_TRUE(key.QueryNumber("ParameterLabel", v));
    EXPECT_EQ(v, 1u);
    EXPECT_TRUE(key.QueryNumber("Unrelated", v)); // values of others are kept
    EXPECT_EQ(v, 42u);
    // Strings go out with their whole field: 512 bytes for paths, 64 for device names.
    const struct
    {
        const char* name;
        size_t size;
        std::string text;
    } strings[] = {
        {"ProjectPath", 512, temp.DataFolder() + "Project"},
        {"WavefilePath", 512, temp.DataFolder() + "Project"},
        {"PresetPath", 512, temp.DataFolder() + "Presets"},
        {"DataPath", 512, temp.DataFolder() + "Data"},
        {"MIDIDeviceIn", 64, "Keys"},
        {"MIDIDeviceOut", 64, ""},
        {"SoundDeviceOut", 64, ""},
    };
    for (const auto& s : strings) {
        const platform::RegistryValue* value = key.Find(s.name);
        ASSERT_NE(value, nullptr) << s.name;
        EXPECT_EQ(value->type, RegistryType::String) << s.name;
        ASSERT_EQ(value->data.size(), s.size) << s.name;
        EXPECT_STREQ(reinterpret_cast<const char*>(value->data.data()), s.text.c_str()) << s.name;
    }
}

// A value changed in this session and saved is the value of the next load.
TEST(GlobalData, SavedValueIsReadAtNextLoad)
{
    TempDataFolder temp;
    CGlobalData& g = GlobalData();
    g.SetKnobAnimation(false);
    g.SetParameterLabel(true);
    g.SetColorEffect(5);
    g.SetBackground(2);
    g.SetShowMidiController(true);
    ASSERT_TRUE(g.SaveSettings());
    temp.Reload();
    EXPECT_FALSE(g.GetKnobAnimation());
    EXPECT_TRUE(g.GetParameterLabel());
    EXPECT_EQ(g.GetColorEffect(), 5);
    EXPECT_EQ(g.GetBackground(), 2);
    EXPECT_FALSE(g.GetShowMidiController()); // never stored
    // The paths are rebuilt from the data folder at each load, not read back.
    ASSERT_TRUE(g.SetWavefilePath("/elsewhere/"));
    ASSERT_TRUE(g.SaveSettings());
    temp.Reload();
    EXPECT_EQ(g.GetWavefilePath(), temp.DataFolder() + "Project");
}

// The settings are written when the last instance goes, not before.
TEST(GlobalData, LastInstanceCloseSaves)
{
    TempDataFolder temp;
    CGlobalData& g = GlobalData();
    ASSERT_EQ(g.InstanceCount(), 0);
    g.AttachInstance();
    g.AttachInstance();
    g.SetColorEffect(9);
    g.DetachInstance();
    EXPECT_FALSE(SettingsKey().Has("UIColorEffect"));
    g.DetachInstance();
    uint32_t v = 0;
    EXPECT_TRUE(SettingsKey().QueryNumber("UIColorEffect", v));
    EXPECT_EQ(v, 9u);
    g.DetachInstance(); // unbalanced: stays at zero
    EXPECT_EQ(g.InstanceCount(), 0);
}

// Long device strings keep 63 bytes and a terminator; values of the wrong type are ignored.
TEST(GlobalData, OversizedAndMistypedValuesKeepBoundsAndDefaults)
{
    TempDataFolder temp;
    {
        RegistryKey key = SettingsKey();
        const std::string longName(200, 'm');
        key.SetStringBytes("MIDIDeviceOut", longName.c_str(), longName.size());
        key.SetStringBytes("SoundDeviceOut", std::string(64, 's').c_str(), 64);
        key.SetStringBytes("KnobAnimation", "0", 2); // a string, not a number
        const uint8_t zero[4] = {0, 0, 0, 0};
        key.SetValue("ParameterLabel", RegistryType::Binary, zero); // four bytes, wrong type
        key.SetNumber("MIDIDeviceIn", 0x41414141);                  // a number, not a string
        ASSERT_TRUE(key.Flush());
    }
    temp.Reload();
    CGlobalData& g = GlobalData();
    EXPECT_EQ(std::string(g.GetMidiDeviceOut()), std::string(63, 'm'));
    EXPECT_EQ(std::string(g.GetSoundDeviceOut()), std::string(63, 's'));
    EXPECT_TRUE(g.GetKnobAnimation());
    EXPECT_FALSE(g.GetParameterLabel());
    EXPECT_STREQ(g.GetMidiDeviceIn(), "");
}

// A corrupt store reads as empty; a store that cannot be written fails cleanly, leaving no file,
// and the save at the last close says why.
TEST(GlobalData, CorruptOrUnwritableStore)
{
    TempDataFolder temp;
    {
        RegistryKey key = SettingsKey();
        key.SetNumber("UIColorEffect", 4);
        ASSERT_TRUE(key.Flush());
    }
    const std::string file = temp.SettingsFile();
    std::string text = ReadDataFile(file);
    ASSERT_FALSE(text.empty());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() - 3);
    temp.Reload();
    ExpectDefaults(GlobalData());

    const std::string blocked = temp.Root() + "/blocked";
    std::ofstream(blocked) << "file";
    ::setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    temp.Reload();
    ExpectDefaults(GlobalData());
    GlobalData().SetColorEffect(6);
    std::string failure;
    EXPECT_FALSE(GlobalData().SaveSettings(&failure));
    EXPECT_NE(failure.find("Settings.reg"), std::string::npos) << failure;
    RecordingMessageSink messages;
    GlobalData().AttachInstance();
    GlobalData().DetachInstance(); // the save at last close fails, and says so
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find(failure), std::string::npos)
        << messages.messages[0].text;
    EXPECT_EQ(ReadDataFile(blocked), "file");
    ::setenv("XDG_CONFIG_HOME", temp.ConfigHome().c_str(), 1);
}

// The rate sets the block duration; a rate of zero or less is ignored.
TEST(GlobalData, SampleRateSetsBlockDuration)
{
    TempDataFolder temp;
    CGlobalData& g = GlobalData();
    const std::pair<int32_t, float> rates[] = {
        {48000, 2.6666667f}, {96000, 1.3333334f}, {22050, 5.8049887f}};
    for (const auto& [rate, ms] : rates) {
        g.SetSampleRate(rate);
        EXPECT_EQ(g.GetSampleRate(), rate);
        EXPECT_FLOAT_EQ(g.GetMsPerBlock(), ms);
    }
    g.SetSampleRate(0);
    g.SetSampleRate(-44100);
    EXPECT_EQ(g.GetSampleRate(), 22050);
    temp.Reload();
    EXPECT_EQ(g.GetSampleRate(), 44100);
}

// A data home too long for the 512-byte fields gives no data folder rather than a cut one.
TEST(GlobalData, OverlongDataFolderIsRefused)
{
    TempDataFolder temp;
    const std::string longHome = "/" + std::string(480, 'd');
    ::setenv("XDG_DATA_HOME", longHome.c_str(), 1);
    temp.Reload();
    EXPECT_STREQ(GlobalData().GetDataFolder(), "");
    EXPECT_STREQ(GlobalData().GetDataPath(), "");
    EXPECT_FALSE(GlobalData().SetWavefilePath(std::string(512, 'w')));
    ::setenv("XDG_DATA_HOME", temp.DataHome().c_str(), 1);
    temp.Reload();
    EXPECT_EQ(GlobalData().GetDataFolder(), temp.DataFolder());
}
