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
#include "gui/EditorHost.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/GUIObjectFactory.h"
#include "gui/UnifiedDC.h"

namespace controltest {

// The mouse states the tests press with: the left button, alone and with a modifier.
constexpr uint32_t kPress = GUIObject::kMouseLeft;
constexpr uint32_t kShift = GUIObject::kMouseLeft | GUIObject::kMouseShift;
constexpr uint32_t kCtrl = GUIObject::kMouseLeft | GUIObject::kMouseCtrl;

// One call the host received.
struct HostCall
{
    std::string what; // "set", "text", "begin", "end", "assign"
    uint32_t type = 0;
    int32_t index = 0;
    float value = 0.0f;
    std::string text;

    bool operator==(const HostCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HostCall& c)
{
    return out << c.what << "(" << c.type << ", " << c.index << ", " << c.value << ", \"" << c.text
               << "\")";
}

// The editor host as a test sees it: values by (type, index), texts made from them unless a test
// sets one, and every write recorded in order.
class RecordingHost : public CEditorHost
{
public:
    std::map<std::pair<uint32_t, int32_t>, float> values;
    std::map<std::pair<uint32_t, int32_t>, std::string> texts;
    std::map<std::pair<int, int>, int> controllers;
    std::vector<HostCall> calls;
    int textReads = 0;

    float getValue(uint32_t type, int32_t index) override
    {
        const auto it = values.find({type, index});
        return it != values.end() ? it->second : 0.0f;
    }
    void getValueText(uint32_t type, int32_t index, char* text) override
    {
        ++textReads;
        const auto it = texts.find({type, index});
        if (it != texts.end())
            std::snprintf(text, 64, "%s", it->second.c_str());
        else
            std::snprintf(text, 64, "%.4f", static_cast<double>(getValue(type, index)));
    }
    void setValue(uint32_t type, int32_t index, float value) override
    {
        calls.push_back({"set", type, index, value, {}});
        values[{type, index}] = value;
    }
    void setValueText(uint32_t type, int32_t index, const char* text) override
    {
        calls.push_back({"text", type, index, 0.0f, text});
        texts[{type, index}] = text;
    }
    bool beginEdit(int32_t index) override
    {
        calls.push_back({"begin", 0, index, 0.0f, {}});
        return true;
    }
    bool endEdit(int32_t index) override
    {
        calls.push_back({"end", 0, index, 0.0f, {}});
        return true;
    }
    void learnController(int, int) override { }
    void forgetController(int, int) override { }
    int findController(int group, int index) override
    {
        const auto it = controllers.find({group, index});
        return it != controllers.end() ? it->second : -1;
    }
    bool assignController(int group, int index, int controller) override
    {
        calls.push_back(
            {"assign", static_cast<uint32_t>(group), index, static_cast<float>(controller), {}});
        if (controller < 0)
            controllers.erase({group, index});
        else
            controllers[{group, index}] = controller;
        return true;
    }
    void setModWheel(int) override { }
    bool onFileMenu(int32_t, int32_t) override { return false; }
    CBrowser* getBrowser(const CIParameter&) override { return nullptr; }
    CPIBase* GetParameterInterface() override { return nullptr; }
    void paint() override { }
    void refresh() override { }

    // The writes of one kind, in order.
    std::vector<HostCall> Calls(const std::string& what) const
    {
        std::vector<HostCall> out;
        for (const HostCall& c : calls)
            if (c.what == what)
                out.push_back(c);
        return out;
    }
};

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
        mHead->AddObject(std::move(object));
        return *typed;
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
    RecordingHost mHost;
    std::unique_ptr<GUIHead> mHead;
};

} // namespace controltest
