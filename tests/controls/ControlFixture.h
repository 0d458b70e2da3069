// A view manager on an offscreen surface with a recording editor host: the controls' values,
// texts, automation gestures and MIDI mappings land in the host, their pixels on the surface.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/gfx/GLBitmap.h"
#include "common/sys/GlobalData.h"
#include "editor/ControlClasses.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/GUIObjectFactory.h"
#include "gui/UnifiedDC.h"
#include "support/RecordingEditorHost.h"

namespace controltest {

// The mouse states the tests press with: the left button, alone and with a modifier.
constexpr uint32_t kPress = GUIObject::kMouseLeft;
constexpr uint32_t kShift = GUIObject::kMouseLeft | GUIObject::kMouseShift;
constexpr uint32_t kCtrl = GUIObject::kMouseLeft | GUIObject::kMouseCtrl;

// One call the host received.
using HostCall = RecordingEditorHost::Call;

// A descriptor of a synthesizer value.
inline CIParameter Descriptor(int32_t group, int32_t index, int32_t displayType = 13,
                              float maximum = 128.0f, int32_t flags = 0,
                              const char* name = "Cutoff")
{
    CIParameter d;
    d.kind = 0;
    d.group = group;
    d.index = index;
    d.displayType = displayType;
    d.maximum = maximum;
    d.scale = maximum;
    d.flags = flags;
    d.defaultValue = 0.5f;
    d.step = 0.1f;
    d.name = name;
    return d;
}

// A user picture slot filled with one colour (or a vertical ramp of rows when ramp is set).
inline int32_t MakeUserPicture(int32_t id, int32_t width, int32_t height, uint32_t colour)
{
    CGLBitmapCache cache;
    CGLBitmap* bitmap = cache.PrepareUserBitmap(id, "test picture");
    if (bitmap == nullptr || !bitmap->Create(width, height, 24))
        return 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = bitmap->PixelAddress(x, y);
            p[0] = static_cast<uint8_t>(colour >> 16);
            p[1] = static_cast<uint8_t>(colour >> 8);
            p[2] = static_cast<uint8_t>(colour);
        }
    return id;
}

// Creates the control of the tag, binds it to the descriptor, places it (a width or height of -1
// keeps the control's own), sets it up and adds it to the view.
template <class T>
T& AddControl(GUIHead& head, const char tag[4], const CIParameter& descriptor, int32_t x, int32_t y,
              int32_t w = -1, int32_t h = -1)
{
    std::unique_ptr<GUIObject> object = CreateGUIObject(tag);
    object->descriptor = descriptor;
    object->x = x;
    object->y = y;
    if (w > 0)
        object->width = w;
    if (h > 0)
        object->height = h;
    object->Setup();
    auto* typed = dynamic_cast<T*>(object.get());
    EXPECT_NE(typed, nullptr) << tag;
    head.AddObject(std::move(object));
    return *typed;
}

class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterControlClasses();
        mSurface.CreateOffscreen(960, 650, 24);
        mHead = std::make_unique<GUIHead>(&mSurface, &mHost);
        GlobalData().SetKnobAnimation(false);
        GlobalData().SetParameterLabel(false);
    }
    void TearDown() override
    {
        mHead.reset();
        GlobalData().SetShowMidiController(false);
        GlobalData().SetKnobAnimation(false);
    }

    // Creates the control of the tag, binds and places it and adds it to the view.
    template <class T>
    T& Add(const char tag[4], const CIParameter& descriptor, int32_t x, int32_t y, int32_t w = -1,
           int32_t h = -1)
    {
        return AddControl<T>(*mHead, tag, descriptor, x, y, w, h);
    }

    // The surface's pixel as a Windows colour (red in the low byte).
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        const uint8_t* p = mSurface.GetSurface()->PixelAddress(x, y);
        if (p == nullptr)
            return 0xFFFFFFFFu;
        return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    }
    // Pixels of the rectangle that are not black.
    int32_t LitPixels(const GUIRect& r) const
    {
        int32_t count = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                if (Pixel(x, y) != 0)
                    ++count;
        return count;
    }
    void Clear() { mSurface.GetSurface()->Clear(); }

    float& Value(uint32_t type, int32_t index) { return mHost.values[{type, index}]; }

    CUnifiedDC mSurface;
    RecordingEditorHost mHost;
    std::unique_ptr<GUIHead> mHead;
};

} // namespace controltest
