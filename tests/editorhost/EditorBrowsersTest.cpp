// The editor's preset column and playing strip on the installed layout and data, driven through
// the view manager's mouse input of a plug-in instance: the category buttons filter the factory
// presets, the list stays right while another instance rescans the preset pool, and the
// modulation wheel reaches the MIDI handler and the part value the engine reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorInstance.h"
#include "common/base/Browser.h"
#include "engine/MIDI.h"
#include "engine/ParamNames.h"
#include "gui/GUIHead.h"
#include "plugin/PresetPool.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/BuiltDataTest.h"
#include "support/SpineTestHost.h"
#include "support/TestSynth.h"

namespace {

// Where the layout puts the preset column's controls.
constexpr int kPresetListX = 760;
constexpr int kPresetListY = 76;
constexpr int kCategoryX = 708;
constexpr int kCategoryPitch = 49;
constexpr int kCategoryY = 280;
constexpr int kModWheelX = 52;
constexpr int kModWheelY = 601;

// The instance with its editor open, as a host has it; the editor closes with it.
struct Instance : EditorInstance
{
    ~Instance()
    {
        if (effect != nullptr)
            Close();
    }

    bool OpenEditor()
    {
        if (!Open())
            return false;
        Idle();
        return Head() != nullptr;
    }
    GUIHead* Head() { return synth->GetEditorHost()->GetViewManager(); }
    void Click(int x, int y)
    {
        Head()->OnMouseDown(GUIObject::kMouseLeft, GUIPoint{x, y});
        Head()->OnMouseUp(0, GUIPoint{x, y});
        Idle();
    }
    void ClickCategory(int vocabulary, int button)
    {
        Click(kCategoryX + kCategoryPitch * vocabulary + 20, kCategoryY + 15 + 13 * button + 6);
    }
    // The rows of the preset list, walked as the list control walks them.
    std::vector<std::string> PresetRows()
    {
        CBrowser& model = synth->GetPresetBrowser();
        std::vector<std::string> rows;
        for (model.First(); !model.AtEnd(); model.Next())
            rows.emplace_back(model.GetName(0));
        return rows;
    }
};

class EditorBrowsers : public BuiltDataTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BuiltDataTest::SetUp());
        // The pool is process-wide and was scanned by an earlier instance in another folder.
        PresetPool().Rescan();
    }
};

const std::vector<std::string> kAllPresets = {
    "Bright Lead", "Choir Hall",   "Dark Pad Hall", "Deep Bass",       "Finger Bass",
    "Flute",       "Glass Bell",   "Marimba",       "Noise Hit Drive", "Nylon Guitar",
    "Piano",       "Trumpet Echo", "Violin Wide",   "Warm Pad",        "Wind"};

} // namespace

TEST_F(EditorBrowsers, CategoryButtonsFilterThePresetList)
{
    // Each case presses category buttons (vocabulary, button) in browse mode, starting from no
    // filter: within one vocabulary one shared bit lets a preset pass, across vocabularies every
    // filter must pass; pressing a button again takes its bit out.
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> presses;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"no filter", {}, kAllPresets},
        {"Bass", {{0, 1}}, {"Deep Bass", "Finger Bass"}},
        {"Favourites", {{0, 17}}, {"Choir Hall", "Dark Pad Hall"}},
        {"Bass or Favourites",
         {{0, 1}, {0, 17}},
         {"Choir Hall", "Dark Pad Hall", "Deep Bass", "Finger Bass"}},
        {"Ambient and Dark", {{0, 0}, {2, 1}}, {"Dark Pad Hall"}},
        {"Bass pressed twice", {{0, 1}, {0, 1}}, kAllPresets},
        {"Style Jazz", {{4, 12}}, {"Finger Bass", "Marimba", "Piano", "Trumpet Echo"}},
    };
    Instance a;
    ASSERT_TRUE(a.OpenEditor());
    for (const Case& c : cases) {
        // The BROWSE button clears every filter.
        a.Click(708 + 60, 254 + 9);
        for (const auto& [vocabulary, button] : c.presses)
            a.ClickCategory(vocabulary, button);
        EXPECT_EQ(a.PresetRows(), c.listed) << c.what;
    }
}

TEST_F(EditorBrowsers, TheListStaysRightWhileAnotherInstanceRescansThePool)
{
    // Instance A shows the preset list; instance B stores its sound under a new name, which
    // rescans the process-wide pool and destroys every entry A's rows referred to. A's next
    // redraw lists the new preset, and a click on a row loads that row's preset.
    Instance a;
    ASSERT_TRUE(a.OpenEditor());
    a.Head()->Redraw();
    ASSERT_EQ(a.PresetRows(), kAllPresets);

    Instance b;
    SpineTestHost::Dispatch(b.effect, effSetProgramName, 0, 0, const_cast<char*>("Zeta Stored"));
    b.synth->setCommandValue(kCommandStoreSound, 0.0f);

    a.Head()->Redraw();
    std::vector<std::string> expected = kAllPresets;
    expected.emplace_back("Zeta Stored");
    EXPECT_EQ(a.PresetRows(), expected);
    a.Click(kPresetListX, kPresetListY + 16 * 2 + 8);
    EXPECT_EQ(a.ProgramName(), "Dark Pad Hall");

    // Up moves the selection through the rows rebuilt after a second rescan, in which a new
    // first row moved every preset down by one: row 1 is now "Bright Lead".
    a.Head()->OnMouseMove(0, GUIPoint{kPresetListX, kPresetListY + 8});
    SpineTestHost::Dispatch(b.effect, effSetProgramName, 0, 0, const_cast<char*>("Aaron"));
    b.synth->setCommandValue(kCommandStoreSound, 0.0f);
    EXPECT_TRUE(a.Head()->OnKeyDown(38, 0, 0));
    a.Idle();
    a.Head()->Redraw();
    EXPECT_EQ(a.PresetRows().front(), "Aaron");
    EXPECT_EQ(a.ProgramName(), "Bright Lead");
}

TEST_F(EditorBrowsers, ModulationWheelMovesTheMidiWheelAndThePartValue)
{
    // Dragging the modulation wheel 40 pixels up from 0 sets part value 30 (which the engine
    // reads for its voices) to 40 / 128 and the MIDI handler's wheel to 40.
    Instance a;
    ASSERT_TRUE(a.OpenEditor());
    a.synth->setParameter(kParamModWheel, 0.0f);
    GUIHead& head = *a.Head();
    head.OnMouseDown(GUIObject::kMouseLeft, GUIPoint{kModWheelX, kModWheelY});
    head.OnMouseMove(GUIObject::kMouseLeft, GUIPoint{kModWheelX, kModWheelY - 40});
    head.OnMouseUp(0, GUIPoint{kModWheelX, kModWheelY - 40});
    EXPECT_EQ(a.synth->GetMIDI()->GetModWheel(), 40);
    EXPECT_FLOAT_EQ(a.synth->getParameter(kParamModWheel), 40.0f / 128.0f);
}
