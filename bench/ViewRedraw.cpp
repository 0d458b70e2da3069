// Cost of the view manager on a page of 300 objects in the 960 x 650 window (headless back end):
// the full redraw with the paint of the whole window, one object's own redraw, and the idle tick
// over every object. Each reports how many fit into the editor's 50 ms idle tick (per_tick); the
// reference in the same binary is one plain memcpy of the surface's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "EditorTick.h"
#include "common/gfx/GLBitmap.h"
#include "gui/BaseWnd.h"
#include "gui/GUIHead.h"
#include "gui/GUIObject.h"
#include "gui/UnifiedDC.h"

namespace {

constexpr int32_t kWidth = 960;
constexpr int32_t kHeight = 650;
constexpr int kObjects = 300;

// The page background: the whole page copied from its picture.
class Background : public GUIObject
{
public:
    Background() : GUIObject("BKGD") { }
    GUIRect Draw() override
    {
        redrawPending = 0;
        return renderer->DrawBackground();
    }
};

// A control of the usual kind: its background restored, a picture blended over it and a label.
class Control : public GUIObject
{
public:
    explicit Control(const CGLBitmap* picture) : GUIObject("KNOB"), mPicture(picture) { }
    GUIRect Draw() override
    {
        redrawPending = 0;
        const GUIRect r = GetRect();
        renderer->RestoreBackground(r, pageMask, nullptr, false);
        renderer->DrawBitmap(CUnifiedDC::kBlitAlpha, r, mPicture, 0, 0, 0.8f);
        DrawLabel(r, 0, height, "Cutoff", false);
        return r;
    }

private:
    const CGLBitmap* mPicture;
};

struct Page
{
    CBaseWnd window;
    CUnifiedDC dc;
    CGLBitmap background;
    CGLBitmap picture;
    GUIHead head{&dc, nullptr};

    Page()
    {
        window.Open(0, 0, kWidth, kHeight, 0, nullptr);
        dc.CreateWindowSurfaces(&window, 24);
        background.Create(kWidth, kHeight, 24);
        std::memset(background.GetPixels(), 0x40, background.GetImageSize());
        dc.SetBackground(&background);
        picture.Create(40, 40, 24);
        std::memset(picture.GetPixels(), 0xA0, picture.GetImageSize());
        auto page = std::make_unique<Background>();
        page->layer = 0;
        head.AddObject(std::move(page));
        // 299 controls of 40 x 40 in a grid with room for their labels.
        for (int i = 1; i < kObjects; ++i) {
            auto control = std::make_unique<Control>(&picture);
            control->x = 8 + (i % 20) * 47;
            control->y = 8 + (i / 20) * 42;
            control->width = 40;
            control->height = 28;
            head.AddObject(std::move(control));
        }
    }
};

// The plain loop the view is measured against: the surface's bytes copied once.
void BM_SurfaceMemcpy(benchmark::State& state)
{
    CopySurfaceBytes(state, kWidth, kHeight);
}
BENCHMARK(BM_SurfaceMemcpy)->Unit(benchmark::kMicrosecond);

// The whole page of 300 objects drawn and the whole window painted.
void BM_PageRedrawAndPaint(benchmark::State& state)
{
    Page page;
    for (auto _ : state)
        page.head.Redraw();
    ReportTick(state);
}
BENCHMARK(BM_PageRedrawAndPaint)->Unit(benchmark::kMicrosecond);

// One control redrawn on its own (with what meets it) and its rectangle painted.
void BM_ObjectInvalidate(benchmark::State& state)
{
    Page page;
    GUIObject* control = page.head.GetObjects()[150].get();
    for (auto _ : state)
        control->Invalidate();
    ReportTick(state);
}
BENCHMARK(BM_ObjectInvalidate)->Unit(benchmark::kMicrosecond);

// The idle tick over 300 objects that have nothing to do.
void BM_IdleTick(benchmark::State& state)
{
    Page page;
    for (auto _ : state)
        page.head.OnIdle();
    ReportTick(state);
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);

} // namespace
