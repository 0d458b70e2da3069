// The rotary knob.
#include "editor/GUIKnob.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/gfx/GLFont.h"
#include "common/sys/GlobalData.h"
#include "editor/ControlPaint.h"
#include "gui/GLBitmapCache.h"
#include "gui/UnifiedDC.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kTint = 0xFFFFFF;
constexpr uint32_t kAnimationColour = 0xFFFFFF;
// The scale's centre lies one row below the frame's centre: the strip's cap sits that way.
constexpr int32_t kCentreX = 16;
constexpr int32_t kCentreY = 17;
// Height of the one-line label strip under a knob whose name starts with a line feed.
constexpr int32_t kLineLabelHeight = 10;

} // namespace

void GUIKnob::Init()
{
    GUIContinous::Init();
    width = kSize;
    height = kSize;
}

int32_t GUIKnob::FrameOf(float value)
{
    const float n = std::floor(value * static_cast<float>(kFrames));
    if (!(n >= 0.0f && n <= static_cast<float>(kFrames)))
        return 0;
    return std::min(static_cast<int32_t>(n), kFrames - 1);
}

GUIRect GUIKnob::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr)
        return GUIRect{};
    const float value = ReadValue();
    const GUIRect body{x, y, x + width, y + height};

    RestoreObjectBackground(*this, GUIRect{x - 4, y - 4, x + width + 4, y + height + 2});
    CGLBitmapCache cache;
    renderer->SetColor(kTint);
    renderer->DrawTintedMasked(body, cache.GetKnobImage(), cache.GetKnobMask(),
                               FrameOf(value) * kSize, 0);

    // The label: the name, or the value text while the knob is being edited.
    // Only an active knob shows its value text.
    char text[kControlTextSize] = {};
    if (active != 0)
        FormatObjectValue(*this, text);
    const char* name = ObjectName(*this);
    GUIRect label;
    if (name[0] == '\n') {
        label = GUIRect{x, y + height + 2, x + width, y + height + 2 + kLineLabelHeight};
        RestoreObjectBackground(*this, label);
        renderer->GetFont().SelectFont(0);
        renderer->SetColor(active != 0 ? kLabelActiveColour : kLabelColour);
        renderer->DrawText(x + width / 2, y + height + 2, active != 0 ? text : name + 1, -1,
                           CUnifiedDC::kTextCentre | CUnifiedDC::kTextTransparent, 2);
    } else {
        const char* activeText = GlobalData().GetParameterLabel() ? name : text;
        label = DrawValueLabel(body, name, activeText, active != 0);
    }

    const float cx = static_cast<float>(x + kCentreX);
    const float cy = static_cast<float>(y + kCentreY);
    renderer->SetColor(kScaleColour);
    renderer->DrawArc(kPi / 3.0f, 5.0f * kPi / 3.0f, kPi / 6.0f, cx, cy, kScaleRadius);

    // The press animation: two dotted arcs running towards each other around the scale. The
    // phase advances at the idle tick (OnIdle), not here: one redraw draws the knob twice (once
    // itself, once with the objects that meet it), and each drawing would take a step.
    if (animationCounter >= 1 && GlobalData().GetKnobAnimation()) {
        const float q = static_cast<float>(animationCounter) / 8.0f;
        renderer->SetColor(kAnimationColour);
        renderer->DrawArc(2.0f * kPi * q, 2.0f * kPi * q + kPi / 8.0f, kPi / 40.0f, cx, cy,
                          kScaleRadius);
        renderer->DrawArc(2.0f * kPi * (1.0f - q) - kPi / 8.0f, 2.0f * kPi * (1.0f - q),
                          kPi / 40.0f, cx, cy, kScaleRadius);
    } else {
        animationCounter = -1;
    }

    if (IsMidiAssignmentMode())
        DrawMidiBadge(GUIPoint{x + width / 2, y + height / 2});

    GUIRect drawn;
    UnionGUIRect(GUIRect{x, y, x + width, y + height + 2}, label, drawn);
    return drawn;
}

void GUIKnob::OnIdle(int32_t /*page*/)
{
    if (!GlobalData().GetKnobAnimation() || animationCounter < 0)
        return;
    // Phases 1 (the press), 7/8, ..., 1/8, then one plain frame that ends the animation.
    if (animationCounter > 0)
        --animationCounter;
    Invalidate();
}
