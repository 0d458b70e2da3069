// Small stand-ins for the view manager's tests: an object that paints its rectangle in one colour
// and logs its calls, and an editor window of 960 x 650 on the headless back end with its renderer
// and the recording editor host.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/GUIHead.h"
#include "gui/GUIObject.h"
#include "support/HeadlessWindowTest.h"
#include "support/RecordingEditorHost.h"

namespace guitest {

// Whether two Windows colours differ by at most the tolerance in each channel.
inline bool NearColour(uint32_t a, uint32_t b, int tolerance = 2)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// An object that fills its rectangle with its colour and logs draws and idle calls by name.
class PaintObject : public GUIObject
{
public:
    PaintObject(std::string objectName, uint32_t fillColour,
                std::vector<std::string>* callLog = nullptr, const char objectTag[4] = "TEST")
        : GUIObject(objectTag), name(std::move(objectName)), colour(fillColour), log(callLog)
    { }

    GUIRect Draw() override
    {
        redrawPending = 0;
        ++draws;
        if (log != nullptr)
            log->push_back("draw " + name);
        renderer->SetColor(colour);
        renderer->FillRect(GetRect(), 1.0f);
        return GetRect();
    }
    void OnIdle(int32_t page) override
    {
        ++idles;
        lastPage = page;
    }
    const char* GetHint(GUIPoint) override { return hint; }

    std::string name;
    uint32_t colour;
    std::vector<std::string>* log;
    int draws = 0;
    int idles = 0;
    int32_t lastPage = -1;
    const char* hint = nullptr;
};

// A 960 x 650 editor window on the headless back end, its renderer and a view manager.
class ViewFixture : public HeadlessWindowTest<960, 650>
{
protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        mHead = std::make_unique<GUIHead>(&mDc, &mHost);
    }
    void TearDown() override
    {
        mHead.reset();
        mWindow.Close();
    }

    // A painting object at a place, added to the view manager.
    PaintObject* Add(const std::string& name, GUIRect r, int32_t layer = 2,
                     uint32_t colour = 0x204060, const char tag[4] = "TEST")
    {
        auto object = std::make_unique<PaintObject>(name, colour, &mLog, tag);
        object->x = r.left;
        object->y = r.top;
        object->width = r.Width();
        object->height = r.Height();
        object->layer = layer;
        return static_cast<PaintObject*>(mHead->AddObject(std::move(object)));
    }

    // What the window shows at (x, y) as a Windows colour (red in the low byte).
    uint32_t Screen(int32_t x, int32_t y) const
    {
        const Bgr shown = HeadlessWindowTest::Screen(x, y);
        EXPECT_NE(shown[0], -1) << "no pixel read at " << x << ", " << y;
        return Colour(shown);
    }

    RecordingEditorHost mHost;
    std::unique_ptr<GUIHead> mHead;
    std::vector<std::string> mLog;
};

} // namespace guitest
