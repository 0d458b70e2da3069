// The view manager's value bridge: where each kind and group of descriptor reads and writes,
// the value texts by display type, typed numbers and texts, the dialog fields and the
// services around it.
#include "RoutingFixture.h"

#include <cstring>

#include "engine/ParamNames.h"
#include "gui/GUIObjectFactory.h"
#include "gui/PoleZeroView.h"
#include "gui/UIBaseDialog.h"

using namespace routing;

namespace {

// The properties dialog's controller as the tests see it: fields answer a float, an int or a
// text by display type, and every value handed over is recorded.
class RecordingDialog : public UIBaseDialog
{
public:
    static inline float floatValue = 0.0f;
    static inline int32_t intValue = 0;
    static inline const char* textValue = "";
    static inline std::vector<std::vector<uint8_t>> received;

    bool SetValue(const CIParameter&, const void* data, int32_t size) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        received.emplace_back(bytes, bytes + size);
        return true;
    }
    bool GetValue(const CIParameter& field, void* out) override
    {
        if (field.displayType == kDisplayNumber)
            std::memcpy(out, &intValue, sizeof intValue);
        else if (field.displayType == kDisplayText)
            std::strcpy(static_cast<char*>(out), textValue);
        else
            std::memcpy(out, &floatValue, sizeof floatValue);
        return true;
    }
};

UIBaseDialog* MakeRecordingDialog()
{
    return new RecordingDialog;
}

CIParameter Descriptor(int32_t kind, int32_t group, int32_t index, int32_t subIndex = 0,
                       int32_t display = 0, float maximum = 1.0f, int32_t menu = 0)
{
    CIParameter d(kind, group, index, subIndex);
    d.displayType = display;
    d.maximum = maximum;
    d.menuId = menu;
    return d;
}

class ValueBridgeTest : public RoutingTest
{
protected:
    void SetUp() override
    {
        RoutingTest::SetUp();
        RegisterDialogController(1, &MakeRecordingDialog);
        RecordingDialog::received.clear();
        AddBackground();
        Probe* frame = Add("DLOG", GUIRect{100, 100, 300, 300}, 3);
        frame->dialogId = 1;
    }
    void TearDown() override
    {
        RegisterDialogController(1, nullptr);
        RoutingTest::TearDown();
    }
    void OpenProperties()
    {
        mHead->OpenDialog(GUIPoint{50, 50}, 1, 0);
        ASSERT_EQ(mHead->GetDialogId(), 1);
        ASSERT_NE(mHead->GetDialogController(), nullptr);
    }
    std::string Format(const CIParameter& d)
    {
        char text[64] = "untouched";
        mHead->FormatParameterValue(d, text, sizeof text);
        return text;
    }
};

} // namespace

// Kind 0 reads and writes through the editor host at (type, index) by group: part 0, mix 1,
// global 2, system 9, recorder 54, direct (index, 0) for reading and (index, sub-index) for
// writing; group 8 reads 0 and writes nothing, both successfully; other groups fail.
TEST_F(ValueBridgeTest, SynthesizerValuesGoToTheirDestinationByGroup)
{
    struct Case
    {
        int32_t group;
        bool ok;
        uint32_t type;
        int32_t readIndex, writeIndex;
    };
    const Case cases[] = {
        {kParamGroupPart, true, 0, 17, 17},      {kParamGroupMix, true, 1, 17, 17},
        {kParamGroupGlobal, true, 2, 17, 17},    {kParamGroupSystem, true, 9, 17, 17},
        {kParamGroupRecorder, true, 54, 17, 17}, {kParamGroupValueType, true, 17, 0, 3},
        {kParamGroupNone, true, 0, -1, -1},      {kParamGroupDialog, false, 0, -1, -1},
        {kParamGroupPage, false, 0, -1, -1},     {kParamGroupBrowser, false, 0, -1, -1},
    };
    mHost.value = 0.75f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group);
        mHost.calls.clear();
        const CIParameter d = Descriptor(0, c.group, 17, 3);
        float v = -5.0f;
        EXPECT_EQ(mHead->GetParameterValue(d, v), c.ok);
        EXPECT_EQ(mHead->SetFloatValue(d, 0.25f), c.ok);
        if (c.readIndex < 0) {
            EXPECT_TRUE(mHost.Calls("get").empty());
            EXPECT_TRUE(mHost.Calls("set").empty());
            if (c.group == kParamGroupNone) {
                EXPECT_EQ(v, 0.0f);
            }
            continue;
        }
        EXPECT_EQ(v, 0.75f);
        ASSERT_EQ(mHost.Calls("get").size(), 1u);
        EXPECT_EQ(mHost.Calls("get")[0].type, c.type);
        EXPECT_EQ(mHost.Calls("get")[0].index, c.readIndex);
        ASSERT_EQ(mHost.Calls("set").size(), 1u);
        EXPECT_EQ(mHost.Calls("set")[0].type, c.type);
        EXPECT_EQ(mHost.Calls("set")[0].index, c.writeIndex);
        EXPECT_EQ(mHost.Calls("set")[0].value, 0.25f);
    }
    // Kinds 2 to 5 are accepted without effect; other kinds are refused.
    mHost.calls.clear();
    for (int32_t kind = 2; kind <= 5; ++kind)
        EXPECT_TRUE(mHead->SetFloatValue(Descriptor(kind, 0, 1), 0.5f)) << kind;
    EXPECT_FALSE(mHead->SetFloatValue(Descriptor(6, 0, 1), 0.5f));
    EXPECT_FALSE(mHead->SetFloatValue(Descriptor(-1, 0, 1), 0.5f));
    EXPECT_TRUE(mHost.Calls("set").empty());
}

// A switch (display type 1) reads 1 for an engine value of 0.2 and 0 for 0.0; a button writing
// "on" sends 1.0, "off" 0.0, and a float written to a switch sends 1.0 unless it is 0.
TEST_F(ValueBridgeTest, SwitchesReadAndWriteOnOrOff)
{
    const CIParameter sw = Descriptor(0, kParamGroupSystem, 119, 0, kDisplaySwitch);
    struct Read
    {
        float engine, shown;
    };
    for (const Read r : {Read{0.2f, 1.0f}, Read{0.0f, 0.0f}, Read{1.0f, 1.0f}, Read{-0.5f, 0.0f}}) {
        mHost.value = r.engine;
        float v = -1.0f;
        ASSERT_TRUE(mHead->GetParameterValue(sw, v));
        EXPECT_EQ(v, r.shown) << r.engine;
        uint8_t flag = 7;
        ASSERT_TRUE(mHead->GetBoolValue(sw, flag));
        EXPECT_EQ(flag, r.shown != 0.0f ? 1 : 0);
    }
    mHost.calls.clear();
    EXPECT_TRUE(mHead->SetIntValue(sw, 1));
    EXPECT_TRUE(mHead->SetIntValue(sw, 0));
    EXPECT_TRUE(mHead->SetFloatValue(sw, 1.0f));
    EXPECT_TRUE(mHead->SetFloatValue(sw, 0.5f));
    EXPECT_TRUE(mHead->SetFloatValue(sw, 0.0f));
    const auto sets = mHost.Calls("set");
    ASSERT_EQ(sets.size(), 5u);
    const float want[] = {1.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    for (size_t i = 0; i < sets.size(); ++i)
        EXPECT_EQ(sets[i].value, want[i]) << i;
}

// Value texts of layout properties by display type, from the dialog controller's value:
// display type 12 with menu 0, value 0.5 and range 10 shows "     5"; type 7 shows 0.00 for 0.5
// and -1.00 for 0; a type-12 field with a value menu shows the item's label.
TEST_F(ValueBridgeTest, LayoutPropertyTextsByDisplayType)
{
    OpenProperties();
    struct Case
    {
        int32_t display;
        float value;
        float range;
        int32_t menu;
        const char* text;
    };
    const Case cases[] = {
        {12, 0.5f, 10.0f, 0, "     5"},
        {7, 0.5f, 1.0f, 0, "0.00"},
        {7, 0.0f, 1.0f, 0, "-1.00"},
        {0, 1.5f, 1.0f, 0, "  1.50"},
        {1, 2.0f, 1.0f, 0, "true"},
        {1, 0.0f, 1.0f, 0, "false"},
        {2, 0.25f, 1.0f, 0, "  25 %"},
        {3, -6.0f, 1.0f, 0, "-6.0 dB"},
        {4, 1.5f, 1.0f, 0, " 1.50 s"},
        {5, 42.0f, 1.0f, 0, "     42"},
        {6, 3.0f, 1.0f, 0, " 3.0 ct"},
        {8, 2.0f, 1.0f, 0, " 2.00"},
        {13, 2.0f, 1.0f, 0, " 2.00"},
        {12, 1.0f, 2.0f, 272, "2 vcs"}, // the voice counts: item 2's short label
        {16, 1.0f, 1.0f, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "display " << c.display << " value " << c.value);
        RecordingDialog::floatValue = c.value;
        const CIParameter d = Descriptor(1, kParamGroupDialog, 7, 0, c.display, c.range, c.menu);
        EXPECT_EQ(Format(d), c.text);
    }
    EXPECT_EQ(mHead->GetOpenMenuId(), 272);

    RecordingDialog::intValue = 1234;
    EXPECT_EQ(Format(Descriptor(1, kParamGroupDialog, 8, 0, kDisplayNumber)), "  1234");
    RecordingDialog::textValue = "Knob caption";
    EXPECT_EQ(Format(Descriptor(1, kParamGroupDialog, 20, 0, kDisplayText)), "Knob caption");
}

// Synthesizer values take the editor host's text by group; group 8 leaves the text as it was;
// a dialog field without an open dialog formats the value 0.
TEST_F(ValueBridgeTest, SynthesizerTextsComeFromTheEditorHost)
{
    EXPECT_EQ(Format(Descriptor(0, kParamGroupPart, 5)), "host 0/5");
    EXPECT_EQ(Format(Descriptor(0, kParamGroupSystem, 5)), "host 9/5");
    EXPECT_EQ(Format(Descriptor(0, kParamGroupRecorder, 4)), "host 54/4");
    EXPECT_EQ(Format(Descriptor(0, kParamGroupValueType, 13, 2)), "host 13/0");
    EXPECT_EQ(Format(Descriptor(0, kParamGroupNone, 5)), "untouched");
    EXPECT_EQ(Format(Descriptor(1, kParamGroupDialog, 5, 0, 7)), "-1.00");
    // A short buffer gets a cut, terminated text.
    char small[5] = "xxxx";
    mHead->FormatParameterValue(Descriptor(0, kParamGroupPart, 5), small, sizeof small);
    EXPECT_STREQ(small, "host");
}

// Committing typed texts: a number field (type 14) reads the leading decimal digits, so typing
// 1, 2 and x commits 12; a selection or text field of a system parameter hands the text to the
// synthesizer as text; for any other synthesizer parameter a typed number counts steps of the
// range and a text is read as a number, never as bytes, and is refused when it is none.
TEST_F(ValueBridgeTest, TypedNumbersAndTextsAreConvertedOrRefused)
{
    OpenProperties();
    EXPECT_TRUE(
        mHead->SetParameterText(Descriptor(1, kParamGroupDialog, 3, 0, kDisplayNumber), "12x"));
    ASSERT_EQ(RecordingDialog::received.size(), 1u);
    ASSERT_EQ(RecordingDialog::received[0].size(), 4u);
    int32_t committed = 0;
    std::memcpy(&committed, RecordingDialog::received[0].data(), 4);
    EXPECT_EQ(committed, 12);

    mHost.calls.clear();
    EXPECT_TRUE(
        mHead->SetParameterText(Descriptor(0, kParamGroupSystem, 5, 0, kDisplayText), "My sound"));
    ASSERT_EQ(mHost.Calls("setText").size(), 1u);
    EXPECT_EQ(mHost.Calls("setText")[0].type, 9u);
    EXPECT_EQ(mHost.Calls("setText")[0].index, 5);
    EXPECT_EQ(mHost.Calls("setText")[0].text, "My sound");
    EXPECT_TRUE(mHost.Calls("set").empty());

    struct Case
    {
        int32_t display;
        const char* text;
        float range;
        bool sent;
        float value;
    };
    const Case cases[] = {
        {kDisplayNumber, "64", 128.0f, true, 0.5f},
        {kDisplayNumber, "12x", 48.0f, true, 0.25f},
        {kDisplayNumber, "500", 128.0f, true, 1.0f}, // beyond the range: the top
        {kDisplayNumber, "-3", 128.0f, true, 0.0f},
        {kDisplayNumber, "7", 0.0f, false, 0.0f}, // no range: refused
        {kDisplayText, "32", 128.0f, true, 0.25f},
        {kDisplayText, " 1.5", 3.0f, true, 0.5f},
        {kDisplayText, "abc", 128.0f, false, 0.0f},
        {kDisplayText, "", 128.0f, false, 0.0f},
        {kDisplaySelection, "3", 6.0f, true, 0.5f},
        {kDisplayPlain, "3", 6.0f, false, 0.0f}, // not a typed field: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "display " << c.display << " \"" << c.text << "\"");
        mHost.calls.clear();
        const bool typed = c.display == kDisplayNumber || c.display == kDisplayText ||
                           c.display == kDisplaySelection;
        EXPECT_EQ(mHead->SetParameterText(Descriptor(0, kParamGroupPart, 40, 0, c.display, c.range),
                                          c.text),
                  typed);
        const auto sets = mHost.Calls("set");
        ASSERT_EQ(sets.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(sets[0].type, 0u);
            EXPECT_EQ(sets[0].index, 40);
            EXPECT_FLOAT_EQ(sets[0].value, c.value);
        }
    }
    // A text handed over without a terminator is read only as far as its length.
    mHost.calls.clear();
    const char unterminated[2] = {'9', '9'};
    EXPECT_TRUE(mHead->SetParameterValue(
        Descriptor(0, kParamGroupPart, 40, 0, kDisplayText, 100.0f), unterminated, 2));
    ASSERT_EQ(mHost.Calls("set").size(), 1u);
    EXPECT_FLOAT_EQ(mHost.Calls("set")[0].value, 0.99f);
}

// A dialog's fields go to its controller; the OK and Cancel fields (index 0, sub-index 1 and 2)
// close the dialog after the controller took the value; page switches go to the page logic;
// without an open dialog a field is refused.
TEST_F(ValueBridgeTest, DialogFieldsGoToTheControllerAndOkClosesTheDialog)
{
    EXPECT_FALSE(mHead->SetFloatValue(Descriptor(1, kParamGroupDialog, 0, 1), 1.0f));
    OpenProperties();
    EXPECT_TRUE(mHead->SetFloatValue(Descriptor(1, kParamGroupDialog, 7, 0), 0.5f));
    EXPECT_EQ(mHead->GetDialogId(), 1);
    ASSERT_EQ(RecordingDialog::received.size(), 1u);
    EXPECT_TRUE(mHead->SetIntValue(Descriptor(1, kParamGroupDialog, 0, 1), 1));
    ASSERT_EQ(RecordingDialog::received.size(), 2u);
    EXPECT_EQ(RecordingDialog::received[1], (std::vector<uint8_t>{1}));
    EXPECT_EQ(mHead->GetDialogId(), 0);

    OpenProperties();
    EXPECT_TRUE(mHead->SetIntValue(Descriptor(1, kParamGroupDialog, 0, 2), 1));
    EXPECT_EQ(mHead->GetDialogId(), 0);

    // A page switch (index 140, sub-index 12: the third tab of the current part).
    mHead->SetPage(4);
    EXPECT_FALSE(mHead->SetIntValue(Descriptor(1, kParamGroupPage, 140, 12), 1));
    EXPECT_EQ(mHead->GetPage(), 5);
    // Layout properties of other groups are refused.
    EXPECT_FALSE(mHead->SetIntValue(Descriptor(1, kParamGroupPart, 140, 2), 1));
    EXPECT_EQ(mHead->GetPage(), 5);
}

namespace {

class PoleZeroProbe : public GUIObject, public CPoleZeroView
{
public:
    PoleZeroProbe() : GUIObject("RSYN") { }
    void ShowPoleZeroEditor() override { ++shown; }
    int shown = 0;
};

} // namespace

// Part parameter 149 (the filter type) written with 0.0625 (value 8 of 128: the pole-zero
// filter) switches the resynthesis view to its pole-zero editor; other values and other groups
// do not.
TEST_F(ValueBridgeTest, PoleZeroFilterTypeSwitchesTheResynthesisView)
{
    ASSERT_EQ(kParamFilterType, 149);
    PoleZeroProbe* view =
        static_cast<PoleZeroProbe*>(mHead->AddObject(std::make_unique<PoleZeroProbe>()));
    mParameters.SetGUIHead(mHead.get());
    EXPECT_TRUE(mHead->SetFloatValue(Descriptor(0, kParamGroupPart, kParamFilterType), 0.0625f));
    EXPECT_EQ(view->shown, 1);
    mHead->SetFloatValue(Descriptor(0, kParamGroupPart, kParamFilterType), 0.5f);
    mHead->SetFloatValue(Descriptor(0, kParamGroupMix, kParamFilterType), 0.0625f);
    mHead->SetFloatValue(Descriptor(0, kParamGroupPart, kParamFilterType - 1), 0.0625f);
    EXPECT_EQ(view->shown, 1);
    mParameters.SetGUIHead(nullptr);
}

// The services: the automation gesture only for part parameters, MIDI controllers by group and
// index, the modulation wheel, stepping through a value menu, engine queries and texts, the
// browser model of a control.
TEST_F(ValueBridgeTest, ServicesReachTheEditorHost)
{
    EXPECT_TRUE(mHead->BeginEdit(Descriptor(0, kParamGroupPart, 12)));
    EXPECT_TRUE(mHead->EndEdit(Descriptor(0, kParamGroupPart, 12)));
    EXPECT_FALSE(mHead->BeginEdit(Descriptor(0, kParamGroupMix, 12)));
    EXPECT_FALSE(mHead->EndEdit(Descriptor(0, kParamGroupSystem, 12)));
    ASSERT_EQ(mHost.Calls("begin").size(), 1u);
    EXPECT_EQ(mHost.Calls("begin")[0].index, 12);
    ASSERT_EQ(mHost.Calls("end").size(), 1u);

    EXPECT_EQ(mHead->GetMidiController(Descriptor(0, kParamGroupMix, 3)), 42);
    mHead->AssignMidiController(Descriptor(0, kParamGroupMix, 3), -1);
    ASSERT_EQ(mHost.Calls("assign").size(), 1u);
    EXPECT_EQ(mHost.Calls("assign")[0].type, 1u);
    EXPECT_EQ(mHost.Calls("assign")[0].value, -1.0f);

    mHead->SetModWheelPosition(100);
    ASSERT_EQ(mHost.Calls("wheel").size(), 1u);
    EXPECT_EQ(mHost.Calls("wheel")[0].index, 100);

    // Menu 315 lists the sound types in the order 2, 1, 5, 6.
    const CIParameter soundType =
        Descriptor(0, kParamGroupSystem, 60, 0, kDisplaySelection, 6.0f, 315);
    EXPECT_EQ(mHead->StepItemValue(soundType, 2, 0x28), 1);
    EXPECT_EQ(mHead->StepItemValue(soundType, 1, 0x28), 5);
    EXPECT_EQ(mHead->StepItemValue(soundType, 6, 0x28), 6);
    EXPECT_EQ(mHead->StepItemValue(soundType, 5, 0x24), 2);
    EXPECT_EQ(mHead->GetOpenMenuId(), 315);
    EXPECT_EQ(mHead->StepItemValue(Descriptor(0, kParamGroupSystem, 60), 4, 0x28), 4);

    mHost.value = 120.0f;
    EXPECT_EQ(mHead->QueryEngine(13, 0), 120.0f);
    EXPECT_STREQ(mHead->GetEngineText(13, 0), "host 13/0");
    mHead->SetParameter(50, 1, 0.5f);
    ASSERT_FALSE(mHost.Calls("set").empty());
    EXPECT_EQ(mHost.Calls("set").back().type, 50u);

    Probe* browser = Add("BRWS", GUIRect{10, 10, 100, 100});
    browser->descriptor = Descriptor(0, kParamGroupBrowser, 1);
    EXPECT_EQ(mHead->GetBrowserSource(browser), nullptr);
    ASSERT_EQ(mHost.Calls("browser").size(), 1u);
    EXPECT_EQ(mHost.Calls("browser")[0].index, 1);
    EXPECT_EQ(mHead->GetParameterInterface(), &mParameters);
}

// Without an editor host every read fails, every write does nothing and the services answer
// their markers.
TEST(ValueBridgeWithoutHost, ReadsFailAndWritesDoNothing)
{
    GUIHead head;
    float v = 3.0f;
    EXPECT_FALSE(head.GetParameterValue(Descriptor(0, kParamGroupPart, 1), v));
    EXPECT_FALSE(head.BeginEdit(Descriptor(0, kParamGroupPart, 1)));
    EXPECT_EQ(head.GetMidiController(Descriptor(0, kParamGroupPart, 1)), -1);
    EXPECT_EQ(head.QueryEngine(0, 1), 0.0f);
    EXPECT_EQ(head.StepItemValue(Descriptor(0, 0, 0, 0, 12, 1.0f, 315), 2, 0x28), 2);
    EXPECT_EQ(head.GetParameterInterface(), nullptr);
    head.SetModWheelPosition(3);
    head.OnContextMenu(GUIPoint{10, 10});
    EXPECT_FALSE(head.GetMenu().IsOpen());
}
