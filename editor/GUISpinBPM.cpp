// The tempo field.
#include "editor/GUISpinBPM.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/ControlPaint.h"
#include "engine/PIBase.h"
#include "gui/UnifiedDC.h"

namespace {

constexpr int32_t kSpacing = 5; // quarter pixels between characters
// 250 steps of 0.004 make exactly one beat, so the highest fraction step, 249, gives .996.
constexpr float kFractionStep = 0.004f;

} // namespace

void GUISpinBPM::Init()
{
    GUIObject::Init();
    integerDrag = 0;
    fractionDrag = 0;
}

GUIRect GUISpinBPM::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr)
        return GUIRect{};
    const GUIRect body = GetRect();
    // The tempo drawn is kept so OnIdle can tell when the engine's tempo changed.
    tempo = QueryEngine(kParamTypeTempo, 0);
    const bool image = DrawObjectImage(*this, active != 0 ? 1 : 0, body);
    uint32_t textColour = 0;
    if (!image) {
        FillObjectRect(*this, body, kBackColour);
        textColour = kTextColour;
    }
    // Applied last, so a layout colour overrides both the black and the light default.
    textColour = LayoutTextColour(*this, textColour);

    char text[32];
    // Example: 120.5 prints as "120.500"; %7.3f pads tempos below 100 to seven characters.
    std::snprintf(text, sizeof text, "%7.3f", static_cast<double>(tempo));
    renderer->GetFont().SelectFont(0);
    renderer->SetColor(textColour);
    renderer->SetBackColor(kBackColour);
    if (image)
        renderer->DrawText(x + width / 2 + 1, y + 2, text, -1,
                           CUnifiedDC::kTextCentre | CUnifiedDC::kTextTransparent, kSpacing);
    else
        renderer->DrawText(x + width / 2, y + 1, text, -1, CUnifiedDC::kTextCentre, kSpacing);

    GUIRect drawn = body;
    const char* name = ObjectName(*this);
    if (name[0] != 0)
        UnionGUIRect(drawn, DrawLabel(body, 1, height + 1, name, active != 0), drawn);
    return drawn;
}

void GUISpinBPM::Follow(GUIPoint point)
{
    tempo = QueryEngine(kParamTypeTempo, 0);
    const float beats = std::floor(tempo);
    // Rows moved upward since the press count positive, so dragging up raises the tempo.
    const int32_t moved = startY - point.y;
    float next = tempo;
    if (fractionDrag != 0) {
        // Example: tempo 120.5 pressed on the right half gives startValue 125; ten rows up give k
        // 135 and 120.54.
        const int32_t k = std::clamp(startValue + moved, 0, kFractionSteps - 1);
        next = beats + kFractionStep * static_cast<float>(k);
    } else if (integerDrag != 0) {
        const int32_t k = std::clamp(startValue + moved, kMinimumBeats, kMaximumBeats);
        // Example: tempo 120.5 dragged down 30 rows from startValue 120 gives 90.5; the fraction
        // is kept.
        next = static_cast<float>(k) + (tempo - beats);
    } else {
        return;
    }
    SetParameter(kParamTypeTempo, 0, next);
}

void GUISpinBPM::OnMouseDown(uint32_t /*flags*/, GUIPoint point)
{
    tempo = QueryEngine(kParamTypeTempo, 0);
    const float beats = std::floor(tempo);
    // Example: width 60 gives the fraction mode for presses 31 or more pixels right of x.
    if (point.x - x > width / 2) {
        fractionDrag = 1;
        integerDrag = 0;
        startValue =
            static_cast<int32_t>(std::floor((tempo - beats) * static_cast<float>(kFractionSteps)));
    } else {
        integerDrag = 1;
        fractionDrag = 0;
        startValue = static_cast<int32_t>(beats);
    }
    startY = point.y;
    // With no movement yet, the press already snaps the tempo: about 120.503 becomes 120.500 in
    // fraction mode, and 30.2 becomes 40.2 in whole-beat mode.
    Follow(point);
    Invalidate();
}

void GUISpinBPM::OnDrag(uint32_t /*flags*/, GUIPoint point)
{
    Follow(point);
    Invalidate();
}

void GUISpinBPM::OnMouseUp(uint32_t /*flags*/, GUIPoint /*point*/)
{
    integerDrag = 0;
    fractionDrag = 0;
    Invalidate();
}

void GUISpinBPM::OnIdle(int32_t /*page*/)
{
    // Follows tempo changes from the host and the arpeggiator; an unchanged tempo draws nothing.
    if (QueryEngine(kParamTypeTempo, 0) != tempo)
        Invalidate();
}
