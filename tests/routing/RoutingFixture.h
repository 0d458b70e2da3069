// Test fixture: a view manager on a headless 960 x 650 window with a recording editor host (a
// real parameter interface with the program's menus behind it) and probe objects that record
// the calls the routing makes on them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/gfx/GLBitmap.h"
#include "engine/PIBase.h"
#include "gui/GUIHead.h"
#include "gui/GUIObject.h"
#include "gui/UIMenu.h"
#include "support/HeadlessWindowTest.h"
#include "support/RecordingEditorHost.h"

#include <gtest/gtest.h>

namespace routing {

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

class RoutingTest : public HeadlessWindowTest<960, 650>
{
protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        mDc.SetColorSetting2(0);
        // The host records reads too, keeps answering what a test set however the editor writes,
        // and says which value a text was asked for.
        mParameters.GetMenuResource().BuildMenus();
        mParameters.PrepareTables();
        mHost.parameters = &mParameters;
        mHost.controller = 42;
        mHost.textOfValue = RecordingEditorHost::TextOfValue::Address;
        mHost.recordReads = true;
        mHost.storeWrites = false;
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

    CPIBase mParameters; // the program's menus and tables, as the host hands them out
    RecordingEditorHost mHost;
    std::unique_ptr<GUIHead> mHead;
};

} // namespace routing
