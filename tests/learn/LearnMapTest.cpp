// The process-wide learn map: the built-in map and its file, learning, forgetting and assigning
// controllers, and controllers driving part parameters through the plug-in.
#include "LearnFiles.h"

using namespace learntest;

namespace {
class LearnMap : public ::testing::Test
{
protected:
    void SetUp() override { FreshProcess(); }
    void TearDown() override { FreshProcess(); }

    static void ExpectBuiltIn(const std::vector<uint8_t>& file)
    {
        ASSERT_EQ(file.size(), 512u);
        for (int c = 0; c < 128; ++c) {
            int group, index, wantGroup, wantIndex;
            StoredEntry(file, c, group, index);
            BuiltInEntry(c, wantGroup, wantIndex);
            EXPECT_EQ(group, wantGroup) << "controller " << c;
            EXPECT_EQ(index, wantIndex) << "controller " << c;
        }
    }
    static void Entry(int c, int& group, int& index)
    {
        CMIDILearnMap::Instance().GetEntry(c, group, index);
    }
};
} // namespace

// Opening and closing the plug-in with no map file leaves a 512-byte file holding the built-in map.
TEST_F(LearnMap, CloseWithoutMapFileWritesBuiltInMap)
{
    {
        Plugin plugin;
        ASSERT_TRUE(plugin.IsOpen());
    }
    ExpectBuiltIn(ReadFileBytes(MapPath()));
}

// A map file shorter than 512 bytes overwrites the map as far as it reaches; the rest stays the
// built-in map. A file longer than 512 bytes gives only its first 512.
TEST_F(LearnMap, MapFileFillsAsFarAsItGoes)
{
    for (size_t length : {size_t{0}, size_t{1}, size_t{11}, size_t{256}, size_t{257}, size_t{300},
                          size_t{511}, size_t{512}, size_t{700}}) {
        FreshProcess();
        // Every group byte 0x00 and index byte 0x07: a full file maps each controller to (0, 1799).
        std::vector<uint8_t> bytes(length);
        for (size_t i = 0; i < length; ++i)
            bytes[i] = i < 256 ? 0x00 : 0x07;
        WriteFileBytes(MapPath(), bytes);
        Handler handler;
        for (int c = 0; c < 128; ++c) {
            int builtGroup, builtIndex, group, index;
            BuiltInEntry(c, builtGroup, builtIndex);
            const size_t g = 2 * static_cast<size_t>(c);
            const size_t i = 256 + g;
            const int wantGroup =
                static_cast<int16_t>((g < length ? 0x00 : builtGroup & 0xFF) |
                                     (g + 1 < length ? 0x00 : builtGroup & 0xFF00));
            const int wantIndex =
                static_cast<int16_t>((i < length ? 0x07 : builtIndex & 0xFF) |
                                     (i + 1 < length ? 0x0700 : builtIndex & 0xFF00));
            Entry(c, group, index);
            EXPECT_EQ(group, wantGroup) << "length " << length << " controller " << c;
            EXPECT_EQ(index, wantIndex) << "length " << length << " controller " << c;
        }
    }
}

// With no map file the map stays as another instance left it; closing writes that map.
TEST_F(LearnMap, MissingFileLeavesTheMap)
{
    CMIDILearnMap::Instance().Assign(7, 0, 33);
    {
        Handler handler;
        EXPECT_EQ(handler.midi->FindController(0, 33), 7);
        EXPECT_EQ(handler.midi->FindController(0, 40), 5);
    }
    int group, index;
    StoredEntry(ReadFileBytes(MapPath()), 7, group, index);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(index, 33);
}

// With the built-in map, controller 5 drives part parameter 40 and controller 12 parameter 22;
// controller 7 is not mapped and changes no parameter.
TEST_F(LearnMap, BuiltInControllersDrivePartParameters)
{
    Plugin plugin;
    ASSERT_TRUE(plugin.IsOpen());
    plugin.Set(40, 0.0f);
    plugin.Set(22, 0.0f);
    plugin.Controller(5, 127);
    EXPECT_FLOAT_EQ(plugin.Get(40), 1.0f);
    plugin.Controller(5, 0);
    EXPECT_FLOAT_EQ(plugin.Get(40), 0.0f);
    plugin.Controller(12, 127);
    EXPECT_FLOAT_EQ(plugin.Get(22), 1.0f);

    std::vector<float> before(200);
    for (int i = 0; i < 200; ++i)
        before[i] = plugin.Get(i);
    plugin.Controller(7, 100);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(plugin.Get(i), before[i]) << "parameter " << i;
}

// Learning arms the handler: the next controller is mapped and drives the parameter at once; the
// mapping is written on close and read again by the next plug-in, in a fresh process's map.
TEST_F(LearnMap, LearnedControllerSurvivesReopening)
{
    {
        Plugin plugin;
        ASSERT_TRUE(plugin.IsOpen());
        plugin.Set(60, 0.0f);
        plugin.Midi().Learn(0, 60);
        EXPECT_TRUE(plugin.Midi().IsLearnArmed());
        plugin.Controller(70, 127);
        EXPECT_FALSE(plugin.Midi().IsLearnArmed());
        EXPECT_EQ(plugin.Midi().FindController(0, 60), 70);
        EXPECT_FLOAT_EQ(plugin.Get(60), 1.0f);
        // Only the next controller is learned.
        plugin.Controller(71, 127);
        EXPECT_EQ(CMIDILearnMap::Instance().Find(0, 60), 70);
        plugin.Controller(70, 0);
        EXPECT_FLOAT_EQ(plugin.Get(60), 0.0f);
    }
    CMIDILearnMap::Instance().RestoreBuiltIn();
    EXPECT_EQ(CMIDILearnMap::Instance().Find(0, 60), -1);
    Plugin plugin;
    ASSERT_TRUE(plugin.IsOpen());
    EXPECT_EQ(plugin.Midi().FindController(0, 60), 70);
    plugin.Set(60, 0.0f);
    plugin.Controller(70, 127);
    EXPECT_FLOAT_EQ(plugin.Get(60), 1.0f);
}

// The sustain pedal is learned after its own handling: the pedal goes down and the armed
// parameter receives 1.0 at once. Bank select LSB (32) and channel-mode messages are not learned.
TEST_F(LearnMap, ControllersThatAreAndAreNotLearned)
{
    Plugin plugin;
    ASSERT_TRUE(plugin.IsOpen());
    plugin.Set(61, 0.0f);
    plugin.Midi().Learn(0, 61);
    for (int skipped : {32, 122, 123, 127}) {
        plugin.Controller(skipped, 127);
        EXPECT_TRUE(plugin.Midi().IsLearnArmed()) << skipped;
    }
    plugin.Controller(64, 127);
    EXPECT_FALSE(plugin.Midi().IsLearnArmed());
    EXPECT_EQ(plugin.Midi().FindController(0, 61), 64);
    EXPECT_EQ(plugin.Midi().GetKeyboard().GetSustain(0), 1);
    EXPECT_FLOAT_EQ(plugin.Get(61), 1.0f);
}

// Assigning: 0..127 maps the controller and removes the parameter's earlier controller; -1 only
// removes; other numbers are refused and change nothing.
TEST_F(LearnMap, AssignControllerKeepsOneControllerPerParameter)
{
    Handler handler;
    CMIDI& midi = *handler.midi;
    EXPECT_TRUE(midi.AssignController(0, 70, 20));
    EXPECT_EQ(midi.FindController(0, 70), 20);
    EXPECT_TRUE(midi.AssignController(0, 70, 127));
    EXPECT_EQ(midi.FindController(0, 70), 127);
    int group, index;
    Entry(20, group, index);
    EXPECT_EQ(group, -1);
    EXPECT_EQ(index, -1);

    const auto before = CMIDILearnMap::Instance().ToBytes();
    for (int refused : {128, -2, 1000, -1000}) {
        EXPECT_FALSE(midi.AssignController(0, 70, refused)) << refused;
        EXPECT_EQ(CMIDILearnMap::Instance().ToBytes(), before) << refused;
    }

    // A built-in controller reassigned to another parameter leaves its old parameter.
    EXPECT_TRUE(midi.AssignController(0, 71, 5));
    EXPECT_EQ(midi.FindController(0, 40), -1);
    EXPECT_EQ(midi.FindController(0, 71), 5);

    EXPECT_TRUE(midi.AssignController(0, 70, -1));
    EXPECT_EQ(midi.FindController(0, 70), -1);
    EXPECT_EQ(midi.FindController(0, 71), 5);
}

// A parameter assigned to a second controller through the plug-in: only the second one moves it.
TEST_F(LearnMap, SecondControllerReplacesTheFirst)
{
    Plugin plugin;
    ASSERT_TRUE(plugin.IsOpen());
    ASSERT_TRUE(plugin.Midi().AssignController(0, 40, 80));
    plugin.Set(40, 0.0f);
    plugin.Controller(5, 127);
    EXPECT_FLOAT_EQ(plugin.Get(40), 0.0f);
    plugin.Controller(80, 127);
    EXPECT_FLOAT_EQ(plugin.Get(40), 1.0f);
}

// Forgetting clears every controller of the parameter to (-1, -1) and no other; finding answers
// the lowest controller.
TEST_F(LearnMap, ForgetClearsEveryControllerOfTheParameter)
{
    Handler handler;
    CMIDI& midi = *handler.midi;
    EXPECT_EQ(midi.FindController(0, 0), 11);
    EXPECT_EQ(midi.FindController(0, 40), 5);
    EXPECT_EQ(midi.FindController(0, 199), -1);
    EXPECT_EQ(midi.FindController(3, 40), -1);
    midi.Forget(0, 0);
    EXPECT_EQ(midi.FindController(0, 0), -1);
    for (int c = 0; c < 128; ++c) {
        int group, index, builtGroup, builtIndex;
        Entry(c, group, index);
        BuiltInEntry(c, builtGroup, builtIndex);
        if (builtGroup == 0 && builtIndex == 0) {
            EXPECT_EQ(group, -1) << c;
            EXPECT_EQ(index, -1) << c;
        } else {
            EXPECT_EQ(group, builtGroup) << c;
            EXPECT_EQ(index, builtIndex) << c;
        }
    }
    // Values that do not fit 16 bits never match a stored entry.
    midi.AssignController(0, 40, 5);
    midi.Forget(65536, 40);
    midi.Forget(0, 40 + 65536);
    EXPECT_EQ(midi.FindController(0, 40), 5);
}

// A map file naming part parameters that do not exist (group 0, index outside 0..263) or another
// group: the controller changes no parameter and nothing is written outside the parameters.
TEST_F(LearnMap, ForeignMapEntriesDriveNothing)
{
    struct Case
    {
        int group, index;
    };
    const Case cases[] = {{0, 264}, {0, 300}, {0, 32767}, {0, -1}, {0, -32768}, {3, 5}, {9, 40}};
    for (const Case& k : cases) {
        FreshProcess();
        std::vector<uint8_t> bytes(512, 0xFF); // every controller (-1, -1)
        bytes[2 * 5] = static_cast<uint8_t>(k.group & 0xFF);
        bytes[2 * 5 + 1] = static_cast<uint8_t>((k.group >> 8) & 0xFF);
        bytes[256 + 2 * 5] = static_cast<uint8_t>(k.index & 0xFF);
        bytes[256 + 2 * 5 + 1] = static_cast<uint8_t>((k.index >> 8) & 0xFF);
        WriteFileBytes(MapPath(), bytes);
        Plugin plugin;
        ASSERT_TRUE(plugin.IsOpen());
        std::vector<float> before(200);
        for (int i = 0; i < 200; ++i)
            before[i] = plugin.Get(i);
        plugin.Controller(5, 127);
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(plugin.Get(i), before[i])
                << "group " << k.group << " index " << k.index << " parameter " << i;
        int group, index;
        // Entries of other groups stay mapped and have no effect.
        EXPECT_EQ(CMIDILearnMap::Instance().Lookup(5, group, index), k.group != 0)
            << k.group << " " << k.index;
        plugin.Close();
        // The entry is kept as the file gave it.
        StoredEntry(ReadFileBytes(MapPath()), 5, group, index);
        EXPECT_EQ(group, k.group);
        EXPECT_EQ(index, k.index);
    }
}

// A map file that cannot be written (a folder in its place) leaves things as they were.
TEST_F(LearnMap, UnwritableMapFileIsLeftAlone)
{
    std::filesystem::create_directories(MapPath());
    {
        Handler handler;
        EXPECT_EQ(handler.midi->FindController(0, 40), 5);
    }
    EXPECT_TRUE(std::filesystem::is_directory(MapPath()));
    std::filesystem::remove_all(MapPath());
}
