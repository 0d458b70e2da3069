// Small stand-ins for the view manager's tests: an object that paints its rectangle in one colour
// and logs its calls, and an editor window of 960 x 650 on the headless back end with its renderer
// and the recording editor host.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/BaseWnd.h"
#include "gui/GUIHead.h"
#include "gui/GUIObject.h"
#include "gui/UnifiedDC.h"
#include "gui/WindowBackend.h"
#include "support/RecordingEditorHost.h"

namespace guitest {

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
class ViewFixture : public ::testing::Test
{
protected:
    static constexpr int32_t kWidth = 960;
    static constexpr int32_t kHeight = 650;

    void SetUp() override
    {
        ASSERT_NE(mWindow.Open(0, 0, kWidth, kHeight, 0, nullptr), nullptr);
        mRenderer.CreateWindowSurfaces(&mWindow, 24);
        mHead = std::make_unique<GUIHead>(&mRenderer, &mHost);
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
        uint8_t bgr[3] = {};
        EXPECT_TRUE(WindowBackend::ReadPixel(mWindow.GetNative(), x, y, bgr));
        return uint32_t(bgr[2]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[0]) << 16;
    }

    RecordingEditorHost mHost;
    CBaseWnd mWindow;
    CUnifiedDC mRenderer;
    std::unique_ptr<GUIHead> mHead;
    std::vector<std::string> mLog;
};

} // namespace guitest
