// Test fixture: a view manager on a headless 960 x 650 window with a recording editor host (a
// real parameter interface with the program's menus behind it) and probe objects that record
// the calls the routing makes on them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/gfx/GLBitmap.h"
#include "engine/PIBase.h"
#include "gui/BaseWnd.h"
#include "gui/EditorHost.h"
#include "gui/GUIHead.h"
#include "gui/GUIObject.h"
#include "gui/UIMenu.h"
#include "gui/UnifiedDC.h"
#include "gui/WindowBackend.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace routing {

using Bgr = std::array<int, 3>;

// An editor host that answers values from a table and records every call.
class RecordingHost : public CEditorHost
{
public:
    RecordingHost()
    {
        parameters.GetMenuResource().BuildMenus();
        parameters.PrepareTables();
    }

    struct Call
    {
        std::string what;
        uint32_t type = 0;
        int32_t index = 0;
        float value = 0.0f;
        std::string text;
    };

    float getValue(uint32_t type, int32_t index) override
    {
        calls.push_back({"get", type, index, 0.0f, {}});
        return value;
    }
    void getValueText(uint32_t type, int32_t index, char* text) override
    {
        calls.push_back({"text", type, index, 0.0f, {}});
        std::snprintf(text, 64, "host %u/%d", unsigned(type), int(index));
    }
    void setValue(uint32_t type, int32_t index, float v) override
    {
        calls.push_back({"set", type, index, v, {}});
    }
    void setValueText(uint32_t type, int32_t index, const char* text) override
    {
        calls.push_back({"setText", type, index, 0.0f, text});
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
    void learnController(int group, int index) override
    {
        calls.push_back({"learn", uint32_t(group), index, 0.0f, {}});
    }
    void forgetController(int group, int index) override
    {
        calls.push_back({"forget", uint32_t(group), index, 0.0f, {}});
    }
    int findController(int group, int index) override
    {
        calls.push_back({"find", uint32_t(group), index, 0.0f, {}});
        return 42;
    }
    bool assignController(int group, int index, int controller) override
    {
        calls.push_back({"assign", uint32_t(group), index, float(controller), {}});
        return true;
    }
    void setModWheel(int v) override { calls.push_back({"wheel", 0, v, 0.0f, {}}); }
    bool onFileMenu(int32_t menu, int32_t v) override
    {
        calls.push_back({"fileMenu", uint32_t(menu), v, 0.0f, {}});
        return takeFileMenu;
    }
    CBrowser* getBrowser(const CIParameter& parameter) override
    {
        calls.push_back({"browser", uint32_t(parameter.group), parameter.index, 0.0f, {}});
        return nullptr;
    }
    CPIBase* GetParameterInterface() override { return &parameters; }
    void paint() override { }
    void refresh() override { }

    // The calls of one kind, in order.
    std::vector<Call> Calls(const std::string& what) const
    {
        std::vector<Call> found;
        for (const Call& c : calls)
            if (c.what == what)
                found.push_back(c);
        return found;
    }

    CPIBase parameters;
    std::vector<Call> calls;
    float value = 0.0f;        // what getValue answers
    bool takeFileMenu = false; // what onFileMenu answers
};

// An object that records the routing's calls, fills its rectangle when drawn and answers the
// menus and keys it is told to.
class Probe : public GUIObject
{
public:
    explicit Probe(const char tag[4]) : GUIObject(tag) { }

    // Writes the colour's bytes straight into the drawing surface, so probes read them exactly.
    GUIRect Draw() override
    {
        if (renderer == nullptr || fill == 0 || renderer->GetSurface() == nullptr)
            return GUIRect{};
        for (int32_t py = y; py < y + height; ++py)
            for (int32_t px = x; px < x + width; ++px)
                if (uint8_t* p = renderer->GetSurface()->PixelAddress(px, py)) {
                    p[0] = uint8_t(fill >> 16);
                    p[1] = uint8_t(fill >> 8);
                    p[2] = uint8_t(fill);
                }
        return GetRect();
    }
    void OnMouseDown(uint32_t flags, GUIPoint p) override { Record("down", flags, p); }
    void OnDoubleClick(uint32_t flags, GUIPoint p) override { Record("double", flags, p); }
    void OnMouseUp(uint32_t flags, GUIPoint p) override { Record("up", flags, p); }
    void OnHover(GUIPoint p) override { Record("hover", 0, p); }
    void OnDrag(uint32_t flags, GUIPoint p) override { Record("drag", flags, p); }
    bool OnKeyDown(int32_t key, int32_t, int32_t) override
    {
        keys.push_back(key);
        if (takeKeys && finishOnKey)
            active = 0;
        return takeKeys;
    }
    bool OnKeyUp(int32_t key, int32_t, int32_t, GUIPoint) override
    {
        keysUp.push_back(key);
        return takeKeys;
    }
    bool OnMenuCommand(int32_t menuId, int32_t value) override
    {
        menuCommands.push_back({menuId, value});
        return takeMenuCommands;
    }
    int32_t GetLeftClickMenu(GUIPoint) override { return leftClickMenu; }
    GUIPoint GetLeftClickMenuAnchor() override { return anchor; }
    int32_t GetContextMenu(GUIPoint) override { return contextMenu; }
    GUIPoint GetContextMenuAnchor() override { return anchor; }
    bool HasModulationDialog() override { return modulationDialog; }

    struct Event
    {
        std::string what;
        uint32_t flags;
        GUIPoint point;
    };
    int Count(const std::string& what) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.what == what ? 1 : 0;
        return n;
    }
    const Event* Last(const std::string& what) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->what == what)
                return &*it;
        return nullptr;
    }

    uint32_t fill = 0; // 0: draws nothing; else 0x1000000 | Windows colour (red low)
    bool takeKeys = false;
    bool finishOnKey = false; // a taken key ends editing (the object deactivates itself)
    bool takeMenuCommands = false;
    bool modulationDialog = false;
    int32_t leftClickMenu = 0;
    int32_t contextMenu = 0;
    GUIPoint anchor;
    std::vector<Event> events;
    std::vector<int32_t> keys;
    std::vector<int32_t> keysUp;
    std::vector<std::pair<int32_t, int32_t>> menuCommands;

private:
    void Record(const char* what, uint32_t flags, GUIPoint p)
    {
        events.push_back({what, flags, p});
    }
};

class RoutingTest : public ::testing::Test
{
protected:
    static constexpr int32_t kWidth = 960;
    static constexpr int32_t kHeight = 650;

    void SetUp() override
    {
        ASSERT_NE(mWindow.Open(0, 0, kWidth, kHeight, 0, nullptr), nullptr);
        mDc.SetColorScheme(0);
        mDc.SetColorSetting2(0);
        mDc.CreateWindowSurfaces(&mWindow, 24);
        ASSERT_NE(mDc.GetSurface(), nullptr);
        mHead = std::make_unique<GUIHead>(&mDc, &mHost);
    }
    void TearDown() override
    {
        mHead.reset();
        mDc.SetColorScheme(0);
        mDc.SetColorSetting2(0);
    }

    // Adds a probe with the tag, rectangle and layer; the view manager owns it.
    Probe* Add(const char tag[4], GUIRect r, int32_t layer = 2)
    {
        auto probe = std::make_unique<Probe>(tag);
        probe->x = r.left;
        probe->y = r.top;
        probe->width = r.Width();
        probe->height = r.Height();
        probe->layer = layer;
        return static_cast<Probe*>(mHead->AddObject(std::move(probe)));
    }
    // The page background: the whole window, layer 0, one colour.
    Probe* AddBackground(uint32_t colour = 0x1000000 | 0x0A141E)
    {
        Probe* background = Add("BKGD", GUIRect{0, 0, kWidth, kHeight}, 0);
        background->fill = colour;
        return background;
    }

    Bgr Screen(int32_t x, int32_t y) const
    {
        uint8_t bgr[3] = {};
        if (!WindowBackend::ReadPixel(mWindow.GetNative(), x, y, bgr))
            return {-1, -1, -1};
        return {bgr[0], bgr[1], bgr[2]};
    }

    static GUIPoint Centre(const GUIRect& r)
    {
        return GUIPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // Chooses the item at `position` of the open menu's submenu under top-level entry `entry`
    // with the mouse, as a user does: over the entry, over the item, release.
    void ChooseInSubmenu(int32_t entry, int32_t position)
    {
        CUIMenu& menu = mHead->GetMenu();
        ASSERT_TRUE(menu.IsOpen());
        mHead->OnMouseMove(0, Centre(menu.GetEntryRect(entry)));
        ASSERT_NE(menu.GetSubmenu(), nullptr);
        const GUIPoint item = Centre(menu.GetSubmenu()->GetEntryRect(position));
        mHead->OnMouseMove(0, item);
        mHead->OnMouseUp(GUIObject::kMouseLeft, item);
    }
    // Chooses the item at `position` of the open top-level menu.
    void ChooseItem(int32_t position)
    {
        CUIMenu& menu = mHead->GetMenu();
        ASSERT_TRUE(menu.IsOpen());
        const GUIPoint item = Centre(menu.GetEntryRect(position));
        mHead->OnMouseMove(0, item);
        mHead->OnMouseUp(GUIObject::kMouseLeft, item);
    }

    TempDataFolder mTemp; // first: the renderer reads the process-wide settings
    CBaseWnd mWindow;
    CUnifiedDC mDc;
    RecordingHost mHost;
    std::unique_ptr<GUIHead> mHead;
};

} // namespace routing
