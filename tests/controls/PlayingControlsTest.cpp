// The category buttons, the on-screen keyboard, the wheels and the part button through a view
// manager and a recording editor host: what each press, drag and release writes, what the idle
// tick redraws, the factory rows, and text that stays readable in every colour scheme.
#include <cmath>
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "engine/ParamNames.h"
#include "gui/BaseWnd.h"
#include "support/TempDataFolder.h"
#include "editor/EditorObjectClasses.h"
#include "editor/GUIBrowser.h"
#include "editor/GUICatButtons.h"
#include "editor/UIKeyboard.h"
#include "editor/UIMWheel.h"
#include "editor/UIPartButton.h"

using namespace controltest;

namespace {

constexpr uint32_t kSystem = 9;
constexpr uint32_t kNotes = 50;
constexpr uint32_t kKeyState = 24;

class PlayingControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEditorObjectClasses();
        mSurface.CreateOffscreen(960, 650, 24);
        mHead = std::make_unique<GUIHead>(&mSurface, &mHost);
    }

    template <class T>
    T& Add(const char tag[4], const CIParameter& descriptor, int32_t x, int32_t y)
    {
        std::unique_ptr<GUIObject> object = CreateGUIObject(tag);
        object->descriptor = descriptor;
        object->x = x;
        object->y = y;
        object->Setup();
        auto* typed = dynamic_cast<T*>(object.get());
        EXPECT_NE(typed, nullptr) << tag;
        mHead->AddObject(std::move(object));
        return *typed;
    }
    float& Value(uint32_t type, int32_t index) { return mHost.values[{type, index}]; }
    std::vector<HostCall> Notes() const
    {
        std::vector<HostCall> notes;
        for (const HostCall& c : mHost.Calls("set"))
            if (c.type == kNotes)
                notes.push_back(c);
        return notes;
    }
    static HostCall On(int note) { return {"set", kNotes, 1, float(note) / 128.0f, {}}; }
    static HostCall Off(int note) { return {"set", kNotes, 0, float(note) / 128.0f, {}}; }
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        const uint8_t* p = mSurface.GetSurface()->PixelAddress(x, y);
        return p == nullptr ? 0xFFFFFFFFu
                            : uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    }
    // A fill at full opacity lands within one step of its colour in each channel.
    bool PixelNear(int32_t x, int32_t y, uint32_t colour) const
    {
        const uint32_t p = Pixel(x, y);
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 1)
                return false;
        return true;
    }

    CUnifiedDC mSurface;
    RecordingEditorHost mHost;
    std::unique_ptr<GUIHead> mHead;
};

// ---- Category buttons ----

TEST_F(PlayingControls, CategoryButtonPressesFlipTheirBitsOfTheMask)
{
    // Each press on button i writes the mask with bit i flipped to system value 166 + k; a
    // press in the title bar writes nothing.
    struct Case
    {
        float before;
        int32_t dy; // from the column's top
        bool writes;
        float after;
    };
    const Case cases[] = {
        {0.0f, 5, false, 0.0f},                     // title bar
        {0.0f, 14, false, 0.0f},                    // the last row of the title strip
        {0.0f, 15, true, 1.0f},                     // button 0
        {1.0f, 20, true, 0.0f},                     // button 0 again
        {5.0f, 15 + 13 * 2, true, 1.0f},            // button 2 of 0b101
        {0.0f, 15 + 13 * 17 + 12, true, 131072.0f}, // button 17 ("Favourites")
    };
    GUICatButtons& buttons =
        Add<GUICatButtons>("CATB", Descriptor(kParamGroupSystem, kCommandCategory2, 12), 100, 100);
    EXPECT_EQ(buttons.width, 120);
    EXPECT_EQ(buttons.height, 249);
    for (const Case& c : cases) {
        mHost.calls.clear();
        Value(kSystem, 168) = c.before;
        buttons.OnMouseDown(kPress, GUIPoint{150, 100 + c.dy});
        buttons.OnMouseUp(0, GUIPoint{150, 100 + c.dy});
        if (c.writes) {
            const std::vector<HostCall> expected = {{"set", kSystem, 168, c.after, {}}};
            EXPECT_EQ(mHost.calls, expected) << c.dy;
        } else {
            EXPECT_TRUE(mHost.calls.empty()) << c.dy;
        }
    }
    EXPECT_EQ(buttons.Vocabulary(), 2);
}

TEST_F(PlayingControls, SetButtonsShowTheModeColourAndClearOnesTheDarkField)
{
    // In browse mode (system value 172 above 0) a set button is filled in the browse colour, in
    // edit mode in the edit colour; clear buttons are dark.
    GUICatButtons& buttons =
        Add<GUICatButtons>("CATB", Descriptor(kParamGroupSystem, kCommandCategory0, 12), 100, 100);
    Value(kSystem, 166) = 2.0f;
    Value(kSystem, 172) = 1.0f;
    buttons.Draw();
    const int32_t right = 100 + 118;
    EXPECT_TRUE(PixelNear(right, 100 + 15 + 13 + 1, GUICatButtons::kBrowseColour));
    EXPECT_TRUE(PixelNear(right, 100 + 15 + 1, GUICatButtons::kClearColour));
    EXPECT_TRUE(PixelNear(right, 100 + 1, GUICatButtons::kTitleColour));
    Value(kSystem, 172) = 0.0f;
    buttons.Draw();
    EXPECT_TRUE(PixelNear(right, 100 + 15 + 13 + 1, GUICatButtons::kEditColour));
    EXPECT_EQ(buttons.mask, 2u);
}

// ---- On-screen keyboard ----

TEST(KeyboardNotes, PointsNameTheirKeys)
{
    // Points relative to the keyboard's corner: upper rows reach the black keys, the lower 24
    // rows only the white ones; octave 7 lies beyond the 84 keys (the callers play nothing
    // there); outside the rows there is no key.
    struct Case
    {
        int32_t x, y, note;
    };
    const Case cases[] = {
        {0, 0, 12},    {8, 10, 13},  {8, 40, 12},  {13, 10, 14},  {13, 50, 14},
        {24, 10, 15},  {30, 40, 16}, {77, 0, 24},  {76, 59, 23},  {77 * 6 + 72, 20, 95},
        {539, 10, 96}, {10, 60, -1}, {-1, 10, -1}, {616, 10, -1}, {42, 36, 17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUIKeyboard::NoteAt(GUIPoint{c.x, c.y}), c.note) << c.x << "," << c.y;
}

TEST_F(PlayingControls, KeyboardPlaysTheKeyUnderTheMouseAndReleasesItOnRelease)
{
    // A press plays its key, dragging onto the next key releases the first and plays the
    // second, dragging off the keys releases it, and a press on octave 7 plays nothing.
    CUIKeyboard& keys = Add<CUIKeyboard>("KEYB", Descriptor(kParamGroupNone, 0), 10, 500);
    EXPECT_EQ(keys.width, 540);
    EXPECT_EQ(keys.height, 60);
    keys.OnMouseDown(kPress, GUIPoint{10 + 77 * 4, 550}); // C5 (60) in the lower rows
    EXPECT_EQ(keys.HeldNote(), 60);
    keys.OnDrag(kPress, GUIPoint{10 + 77 * 4 + 5, 550}); // the same key
    keys.OnDrag(kPress, GUIPoint{10 + 77 * 4 + 8, 510}); // C#
    keys.OnDrag(kPress, GUIPoint{10 + 77 * 4 + 8, 640}); // below the keyboard
    EXPECT_EQ(keys.HeldNote(), -1);
    keys.OnMouseUp(0, GUIPoint{10, 640});
    keys.OnMouseDown(kPress, GUIPoint{10 + 539, 510});
    keys.OnMouseUp(0, GUIPoint{10 + 539, 510});
    const std::vector<HostCall> expected = {On(60), Off(60), On(61), Off(61)};
    EXPECT_EQ(Notes(), expected);
}

TEST_F(PlayingControls, AQuickSecondPressCountsAsAPress)
{
    // The window reports a quick second press as a double click only: the key sounds again,
    // the category button flips back, the part button steps on.
    CUIKeyboard& keys = Add<CUIKeyboard>("KEYB", Descriptor(kParamGroupNone, 0), 10, 500);
    GUICatButtons& buttons =
        Add<GUICatButtons>("CATB", Descriptor(kParamGroupSystem, kCommandCategory0, 12), 600, 100);
    CUIPartButton& part = Add<CUIPartButton>("PBTN", Descriptor(kParamGroupSystem, 40), 10, 10);
    for (int i = 0; i < 2; ++i) {
        const GUIPoint key{10 + 77 * 4, 550};
        if (i == 0)
            keys.OnMouseDown(kPress, key);
        else
            keys.OnDoubleClick(kPress, key);
        keys.OnMouseUp(0, key);
    }
    EXPECT_EQ(Notes(), (std::vector<HostCall>{On(60), Off(60), On(60), Off(60)}));
    buttons.OnMouseDown(kPress, GUIPoint{620, 100 + 20});
    buttons.OnDoubleClick(kPress, GUIPoint{620, 100 + 20});
    EXPECT_EQ(Value(kSystem, 166), 0.0f);
    EXPECT_EQ(mHost.Calls("set").back().index, 166);
    part.OnMouseDown(kPress, GUIPoint{12, 12});
    part.OnDoubleClick(kPress, GUIPoint{12, 12});
    EXPECT_EQ(Value(kSystem, 40), 0.0f);
    EXPECT_EQ(mHost.Calls("set").back().index, 40);
}

TEST_F(PlayingControls, KeyboardShowsSoundingKeysAtTheIdleTick)
{
    // A key that starts sounding (MIDI, the arpeggiator) is drawn down at the next idle tick,
    // and drawn up again once it stops; nothing is redrawn while nothing changes.
    CUIKeyboard& keys = Add<CUIKeyboard>("KEYB", Descriptor(kParamGroupNone, 0), 10, 500);
    mHead->Redraw();
    EXPECT_FALSE(keys.IsKeyShownDown(64));
    Value(kKeyState, 64) = 127.0f;
    Value(kKeyState, 66) = 127.0f;
    const uint32_t before = Pixel(10 + 77 * 4 + 24, 550);
    keys.OnIdle(0);
    EXPECT_TRUE(keys.IsKeyShownDown(64));
    EXPECT_TRUE(keys.IsKeyShownDown(66));
    EXPECT_NE(Pixel(10 + 77 * 4 + 24, 550), before);
    Value(kKeyState, 64) = 0.0f;
    keys.OnIdle(0);
    EXPECT_FALSE(keys.IsKeyShownDown(64));
    EXPECT_EQ(Pixel(10 + 77 * 4 + 24, 550), before);
}

TEST_F(PlayingControls, KeyboardDrawsTheBuiltInKeyPictures)
{
    // A white key down beside a lower white key that is down shows state 2; alone, state 1.
    CUIKeyboard& keys = Add<CUIKeyboard>("KEYB", Descriptor(kParamGroupNone, 0), 10, 500);
    Value(kKeyState, 60) = 1.0f;
    Value(kKeyState, 62) = 1.0f;
    keys.Draw();
    CGLBitmapCache cache;
    const auto pixelOf = [](CGLBitmap* b, int32_t x, int32_t y) {
        const uint8_t* p = b->PixelAddress(x, y);
        return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    };
    for (const auto& [note, state, edge] :
         {std::tuple{60, 1, 0}, std::tuple{62, 2, 11}, std::tuple{64, 0, 22}}) {
        CGLBitmap* picture = cache.GetKeyBitmap(note, state);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(Pixel(10 + 77 * 4 + edge + 4, 500 + 50), pixelOf(picture, 4, 50)) << note;
    }
}

// ---- Wheels ----

TEST_F(PlayingControls, PitchWheelSpringsBackToTheCentreInsideTheGesture)
{
    // Dragging the pitch wheel (part value 31) up writes its value; the release writes 0.5
    // before the gesture ends, so the host records the return.
    CUIMWheel& wheel =
        Add<CUIMWheel>("MWHL", Descriptor(kParamGroupPart, kParamPitchbend), 20, 500);
    Value(0, kParamPitchbend) = 0.5f;
    wheel.OnMouseDown(kPress, GUIPoint{25, 540});
    wheel.OnDrag(kPress, GUIPoint{25, 508});
    wheel.OnMouseUp(0, GUIPoint{25, 508});
    const std::vector<HostCall> expected = {{"begin", 0, kParamPitchbend, 0.0f, {}},
                                            {"set", 0, kParamPitchbend, 0.75f, {}},
                                            {"set", 0, kParamPitchbend, 0.5f, {}},
                                            {"end", 0, kParamPitchbend, 0.0f, {}}};
    EXPECT_EQ(mHost.calls, expected);
    EXPECT_TRUE(mHost.Calls("wheel").empty());
}

TEST_F(PlayingControls, ModulationWheelStaysAndMovesTheMidiWheel)
{
    // The modulation wheel (part value 30) keeps where it was released and hands each new
    // position 0..127 to the MIDI handler.
    CUIMWheel& wheel = Add<CUIMWheel>("MWHL", Descriptor(kParamGroupPart, kParamModWheel), 20, 500);
    wheel.OnMouseDown(kPress, GUIPoint{25, 540});
    wheel.OnDrag(kPress, GUIPoint{25, 476});
    wheel.OnDrag(kPress, GUIPoint{25, 300});
    wheel.OnMouseUp(0, GUIPoint{25, 300});
    EXPECT_EQ(Value(0, kParamModWheel), 1.0f);
    std::vector<int> positions;
    for (const HostCall& c : mHost.Calls("wheel"))
        positions.push_back(c.index);
    EXPECT_EQ(positions, (std::vector<int>{64, 127}));
}

TEST_F(PlayingControls, WheelShowsTheFrameOfItsPositionAndRedrawsWhenItMoves)
{
    // Frame floor(position / 2) of the 64-frame strip: each frame has its own grey here.
    CGLBitmapCache cache;
    CGLBitmap* strip = cache.PrepareUserBitmap(310, "wheel strip");
    ASSERT_TRUE(strip->Create(12 * 64, 50, 24));
    for (int32_t x = 0; x < 12 * 64; ++x)
        for (int32_t y = 0; y < 50; ++y) {
            uint8_t* p = strip->PixelAddress(x, y);
            p[0] = p[1] = p[2] = static_cast<uint8_t>(x / 12 * 4);
        }
    CUIMWheel& wheel = Add<CUIMWheel>("MWHL", Descriptor(kParamGroupPart, kParamModWheel), 20, 500);
    wheel.imageIds[0] = 310;
    wheel.width = 40; // forced back at the draw
    Value(0, kParamModWheel) = 100.0f / 128.0f;
    wheel.Draw();
    EXPECT_EQ(wheel.width, 12);
    EXPECT_EQ(wheel.lastDrawn, 100);
    EXPECT_EQ(Pixel(25, 520) & 0xFF, 50u * 4u);
    Value(0, kParamModWheel) = 1.0f;
    wheel.OnIdle(0);
    EXPECT_EQ(wheel.lastDrawn, 127);
    EXPECT_EQ(Pixel(25, 520) & 0xFF, 63u * 4u);
    cache.FreeUserBitmap(310);
}

// ---- Part button ----

TEST_F(PlayingControls, PartButtonCyclesItsStates)
{
    // A press sets bit 0 when it is clear and clears it when set, keeping bit 1: 0 -> 1 -> 0
    // and 2 -> 3 -> 2. The state travels as state / 128.
    CUIPartButton& button = Add<CUIPartButton>("PBTN", Descriptor(kParamGroupSystem, 40), 10, 10);
    const std::pair<int, int> steps[] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {7, 2}};
    for (const auto& [from, to] : steps) {
        Value(kSystem, 40) = float(from) / 128.0f;
        button.OnMouseDown(kPress, GUIPoint{12, 12});
        EXPECT_EQ(Value(kSystem, 40), float(to) / 128.0f) << from;
    }
}

TEST_F(PlayingControls, PartButtonShowsThePictureOfItsStateAndRedrawsOnChange)
{
    const uint32_t colours[4] = {0x303030, 0x60C060, 0x6060C0, 0xC0C060};
    for (int32_t s = 0; s < 4; ++s)
        MakeUserPicture(320 + s, 40, 18, colours[s]);
    CUIPartButton& button = Add<CUIPartButton>("PBTN", Descriptor(kParamGroupSystem, 40), 10, 10);
    button.width = 40;
    button.height = 18;
    for (int32_t s = 0; s < 4; ++s)
        button.imageIds[s] = 320 + s;
    mHead->Redraw();
    EXPECT_EQ(Pixel(48, 26), colours[0]);
    Value(kSystem, 40) = 3.0f / 128.0f;
    button.OnIdle(0);
    EXPECT_EQ(button.lastState, 3);
    EXPECT_EQ(Pixel(48, 26), colours[3]);
    CGLBitmapCache cache;
    for (int32_t s = 0; s < 4; ++s)
        cache.FreeUserBitmap(320 + s);
}

// ---- Factory rows ----

TEST(PlayingControlRows, EveryTagMakesItsClassWithItsDefaults)
{
    RegisterEditorObjectClasses();
    const auto browser = CreateGUIObject("BRWS");
    EXPECT_NE(dynamic_cast<GUIBrowser*>(browser.get()), nullptr);
    const auto buttons = CreateGUIObject("CATB");
    EXPECT_NE(dynamic_cast<GUICatButtons*>(buttons.get()), nullptr);
    const auto keyboard = CreateGUIObject("KEYB");
    ASSERT_NE(dynamic_cast<CUIKeyboard*>(keyboard.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CUIKeyboard&>(*keyboard).HeldNote(), -1);
    const auto wheel = CreateGUIObject("MWHL");
    ASSERT_NE(dynamic_cast<CUIMWheel*>(wheel.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CUIMWheel&>(*wheel).lastDrawn, -1);
    const auto part = CreateGUIObject("PBTN");
    EXPECT_NE(dynamic_cast<CUIPartButton*>(part.get()), nullptr);
    for (const char* tag : {"BRWS", "CATB", "KEYB", "MWHL", "PBTN"})
        EXPECT_TRUE(CreateGUIObject(tag)->HasTag(tag)) << tag;

    // A copy carries the class's own fields.
    auto held = CreateGUIObject("KEYB");
    dynamic_cast<CUIKeyboard&>(*held).heldNote = 61;
    auto target = CreateGUIObject("KEYB");
    CopyGUIObject(*target, *held);
    EXPECT_EQ(dynamic_cast<CUIKeyboard&>(*target).HeldNote(), 61);
}

// ---- Readable in every colour scheme ----

// The relative luminance of a Windows colour (red in the low byte), as WCAG defines it.
double Luminance(uint32_t colour)
{
    const auto channel = [](uint32_t v) {
        const double c = double(v & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour) + 0.7152 * channel(colour >> 8) +
           0.0722 * channel(colour >> 16);
}

double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(PlayingControlColours, TextKeepsAContrastOfAtLeast4Point5InEveryScheme)
{
    // Every text colour of the list and the category buttons against the field it is written
    // on, after each colour scheme the view can show.
    struct Pair
    {
        const char* what;
        uint32_t text, field;
    };
    const Pair pairs[] = {
        {"selected row", GUIBrowser::kSelectedTextColour, GUIBrowser::kSelectedColour},
        {"renamed row", GUIBrowser::kEditedTextColour, GUIBrowser::kEditingColour},
        {"header", 0x000000, GUIBrowser::kHeaderColour},
        {"category title", GUICatButtons::kTitleTextColour, GUICatButtons::kTitleColour},
        {"clear button", 0xFFFFFF, GUICatButtons::kClearColour},
        {"set button (browse)", 0x000000, GUICatButtons::kBrowseColour},
        {"set button (edit)", 0x000000, GUICatButtons::kEditColour},
    };
    TempDataFolder settings; // the scheme is remembered in the settings
    CBaseWnd window;
    ASSERT_NE(window.Open(0, 0, 2, 1, 0, nullptr), nullptr);
    CUnifiedDC surface;
    surface.CreateWindowSurfaces(&window, 24);
    const std::vector<int32_t> schemes = {0, 1,   2,   3,   4,   5,   6,   7,  8,
                                          9, 100, 101, 102, 103, 104, 105, 106};
    for (const Pair& p : pairs)
        for (int32_t scheme : schemes) {
            surface.SetColor(p.text);
            surface.FillRect(GUIRect{0, 0, 1, 1}, 1.0f);
            surface.SetColor(p.field);
            surface.FillRect(GUIRect{1, 0, 2, 1}, 1.0f);
            surface.SetColorScheme(scheme);
            surface.ApplyColorScheme(GUIRect{0, 0, 2, 1});
            const auto shown = [&](int32_t x) {
                const uint8_t* px = surface.GetDisplayBuffer()->PixelAddress(x, 0);
                return uint32_t(px[2]) | uint32_t(px[1]) << 8 | uint32_t(px[0]) << 16;
            };
            EXPECT_GE(Contrast(shown(0), shown(1)), 4.5) << p.what << ", scheme " << scheme;
        }
    surface.SetColorScheme(0);
}

} // namespace
