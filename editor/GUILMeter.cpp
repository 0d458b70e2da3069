// The level meter.
#include "editor/GUILMeter.h"

#include <algorithm>
#include <cmath>

#include "editor/ControlPaint.h"
#include "engine/PIBase.h"

void GUILMeter::Init()
{
    GUIObject::Init();
    lastUnlit = 0;
}

int32_t GUILMeter::UnlitRows()
{
    const float level = QueryEngine(kParamTypeSystem, descriptor.index);
    // Rounded to the nearest row: height 100 and level 0.754 give floor(24.6 + 0.5) = 25 unlit
    // rows.
    const float rows = std::floor((1.0f - level) * static_cast<float>(height) + 0.5f);
    // A level the engine cannot give (NaN) shows the meter unlit.
    if (!(rows >= 0.0f))
        return rows < 0.0f ? 0 : height;
    return std::clamp(static_cast<int32_t>(std::min(rows, static_cast<float>(height))), 0,
                      std::max(height, 0));
}

GUIRect GUILMeter::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr || !IsVisible())
        return GUIRect{};
    const int32_t unlit = UnlitRows();
    DrawObjectImageOrBackground(*this, 0);
    // Picture 1 covers only the rows below the unlit part, so the unlit top keeps picture 0.
    DrawObjectImage(*this, 1, GUIRect{x, y + unlit, x + width, y + height}, unlit);
    return GetRect();
}

void GUILMeter::OnIdle(int32_t /*page*/)
{
    const int32_t unlit = UnlitRows();
    if (unlit != lastUnlit)
        Invalidate();
    // Draw does not update lastUnlit; only this tick does.
    lastUnlit = unlit;
}
