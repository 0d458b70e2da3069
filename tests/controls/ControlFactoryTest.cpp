// The controls' rows of the object factory: each tag makes its class with the defaults of Init,
// and a copy onto an object of the same tag carries the class's own fields.
#include "ControlFixture.h"
#include "editor/GUIButton.h"
#include "editor/GUIEditField.h"
#include "editor/GUIEditSelection.h"
#include "editor/GUIInfo.h"
#include "editor/GUIKnob.h"
#include "editor/GUILMeter.h"
#include "editor/GUISelection.h"
#include "editor/GUISpinBPM.h"
#include "editor/GUISpinField.h"
#include "editor/GUITextField.h"
#include "editor/UISlider.h"

using namespace controltest;

namespace {

template <class T> bool Makes(const char tag[4])
{
    std::unique_ptr<GUIObject> object = CreateGUIObject(tag);
    return object != nullptr && dynamic_cast<T*>(object.get()) != nullptr && object->HasTag(tag);
}

} // namespace

TEST(ControlFactory, EveryTagMakesItsClass)
{
    // Each of the controls' tags creates its class, keeping the tag.
    RegisterControlClasses();
    EXPECT_TRUE(Makes<GUIKnob>("KNOB"));
    EXPECT_TRUE(Makes<CUISlider>("SLDR"));
    EXPECT_TRUE(Makes<GUITextField>("TEXT"));
    EXPECT_TRUE(Makes<GUIButton>("BTTN"));
    EXPECT_TRUE(Makes<GUISpinField>("SPIN"));
    EXPECT_TRUE(Makes<GUIEditField>("EDIT"));
    EXPECT_TRUE(Makes<GUISelection>("SLCT"));
    EXPECT_TRUE(Makes<GUIEditSelection>("EDTS"));
    EXPECT_TRUE(Makes<GUILMeter>("LMTR"));
    EXPECT_TRUE(Makes<GUIInfo>("INFO"));
    EXPECT_TRUE(Makes<GUISpinBPM>("SBPM"));
    // Continuous controls are known by their base as well.
    EXPECT_TRUE(Makes<GUIContinous>("KNOB"));
    EXPECT_TRUE(Makes<GUIContinous>("SPIN"));
}

TEST(ControlFactory, InitGivesTheControlsTheirDefaults)
{
    // A knob is 32 x 32; other controls keep the base's 20 x 20; the slider's pixel scale is 1;
    // the selection has made no text; the tempo field drags in neither mode.
    RegisterControlClasses();
    const auto knob = CreateGUIObject("KNOB");
    EXPECT_EQ(knob->width, 32);
    EXPECT_EQ(knob->height, 32);
    const auto slider = CreateGUIObject("SLDR");
    EXPECT_EQ(slider->width, 20);
    EXPECT_EQ(dynamic_cast<CUISlider&>(*slider).pixelScale, 1.0f);
    EXPECT_EQ(dynamic_cast<GUISelection&>(*CreateGUIObject("SLCT")).textUnits, -1);
    const auto tempo = CreateGUIObject("SBPM");
    EXPECT_EQ(dynamic_cast<GUISpinBPM&>(*tempo).integerDrag, 0);
    EXPECT_EQ(dynamic_cast<GUISpinBPM&>(*tempo).fractionDrag, 0);
}

TEST(ControlFactory, CopyCarriesTheClassFields)
{
    // Pasting copies the control's own state with the base fields.
    RegisterControlClasses();
    auto source = CreateGUIObject("BTTN");
    auto target = CreateGUIObject("BTTN");
    dynamic_cast<GUIButton&>(*source).pressed = 1;
    source->x = 77;
    CopyGUIObject(*target, *source);
    EXPECT_EQ(dynamic_cast<GUIButton&>(*target).pressed, 1);
    EXPECT_EQ(target->x, 77);

    auto sliderSource = CreateGUIObject("SLDR");
    auto sliderTarget = CreateGUIObject("SLDR");
    dynamic_cast<CUISlider&>(*sliderSource).pageMode = 1;
    dynamic_cast<CUISlider&>(*sliderSource).startUnits = 42;
    CopyGUIObject(*sliderTarget, *sliderSource);
    EXPECT_EQ(dynamic_cast<CUISlider&>(*sliderTarget).pageMode, 1);
    EXPECT_EQ(dynamic_cast<CUISlider&>(*sliderTarget).startUnits, 42);
}
