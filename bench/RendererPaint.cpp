// Cost of the editor's software renderer on the 960 x 650 window: the test card redrawn whole
// and painted into a headless window (with colour scheme 0 and with a scheme, which adds the
// transform into the display buffer), the colour-scheme transform alone per scheme, and the
// page background copied whole, full-window blits and a fill. Each reports how many of it fit
// into the editor's 50 ms idle tick (per_tick); the reference in the same binary is one plain
// memcpy of the surface's bytes.
#include "EditorTick.h"
#include "tools/TestCard.h"

#include <benchmark/benchmark.h>

namespace {

struct Editor
{
    CBaseWnd window;
    CUnifiedDC dc;
    testcard::Pictures pictures;

    Editor()
    {
        window.Open(0, 0, testcard::kWidth, testcard::kHeight, 0, nullptr);
        dc.CreateWindowSurfaces(&window, 24);
    }
};

// The plain loop the renderer is measured against: the surface's bytes copied once.
void BM_SurfaceMemcpy(benchmark::State& state)
{
    CopySurfaceBytes(state, testcard::kWidth, testcard::kHeight);
}
BENCHMARK(BM_SurfaceMemcpy)->Unit(benchmark::kMicrosecond);

// The whole card drawn and the whole window painted; argument: the colour scheme.
void BM_TestCardRedrawAndPaint(benchmark::State& state)
{
    Editor editor;
    const int32_t scheme = int32_t(state.range(0));
    for (auto _ : state) {
        editor.dc.SetColorScheme(0);
        testcard::DrawCard(editor.dc, editor.pictures);
        editor.dc.SetColorScheme(scheme);
        editor.dc.PaintAll(&editor.window);
    }
    editor.dc.SetColorScheme(0);
    ReportTick(state);
}
BENCHMARK(BM_TestCardRedrawAndPaint)->Arg(0)->Arg(3)->Arg(106)->Unit(benchmark::kMicrosecond);

// The colour-scheme transform of the whole window into the display buffer.
void BM_ApplyColorScheme(benchmark::State& state)
{
    Editor editor;
    testcard::DrawCard(editor.dc, editor.pictures);
    editor.dc.SetColorScheme(int32_t(state.range(0)));
    const GUIRect whole{0, 0, testcard::kWidth, testcard::kHeight};
    for (auto _ : state) {
        editor.dc.ApplyColorScheme(whole);
        benchmark::ClobberMemory();
    }
    editor.dc.SetColorScheme(0);
    ReportTick(state);
}
BENCHMARK(BM_ApplyColorScheme)
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Arg(6)
    ->Arg(9)
    ->Arg(100)
    ->Arg(104)
    ->Arg(106)
    ->Unit(benchmark::kMicrosecond);

// The page background copied over the whole drawing surface (every page switch does this).
void BM_DrawBackground(benchmark::State& state)
{
    Editor editor;
    editor.dc.SetBackground(&editor.pictures.page);
    for (auto _ : state) {
        editor.dc.DrawBackground();
        benchmark::ClobberMemory();
    }
    ReportTick(state);
}
BENCHMARK(BM_DrawBackground)->Unit(benchmark::kMicrosecond);

// Full-window blits in the arithmetic modes (ink, two-colour, alpha, tinted alpha) and a fill.
void BM_FullWindowBlit(benchmark::State& state)
{
    Editor editor;
    const int32_t mode = int32_t(state.range(0));
    const GUIRect whole{0, 0, testcard::kWidth, testcard::kHeight};
    for (auto _ : state) {
        if (mode < 0)
            editor.dc.FillRect(whole, 0.5f);
        else
            editor.dc.DrawBitmap(mode, whole, &editor.pictures.old, 0, 0, 0.5f);
        benchmark::ClobberMemory();
    }
    ReportTick(state);
}
BENCHMARK(BM_FullWindowBlit)
    ->Arg(0)
    ->Arg(10)
    ->Arg(11)
    ->Arg(20)
    ->Arg(21)
    ->Arg(-1)
    ->Unit(benchmark::kMicrosecond);

} // namespace
