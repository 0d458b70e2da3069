// The 128-pixel travel and the key steps of continuous controls.
#include "gui/GUIValueTravel.h"

#include <algorithm>

#include "gui/VirtualKeys.h"
#include "tables/IParameter.h"

int32_t GUIValueTravel::StepCount(const CIParameter& parameter)
{
    // A descriptor with less than one step between minimum and maximum would make the key
    // steps divide by zero (0 / 0 sent as the value); it moves between 0 and 1 instead.
    const auto steps = static_cast<int32_t>(parameter.maximum - parameter.minimum);
    return std::max(steps, 1);
}

void GUIValueTravel::SetRange(const CIParameter& parameter)
{
    mSteps = StepCount(parameter);
    mPixelsPerStep = kTravelPixels / static_cast<float>(mSteps);
}

void GUIValueTravel::Press(const CIParameter& parameter, float value, int32_t y)
{
    SetRange(parameter);
    mLastY = y;
    mPosition = static_cast<float>(mSteps) * value * mPixelsPerStep;
}

float GUIValueTravel::Drag(const CIParameter& parameter, int32_t y, bool fine)
{
    SetRange(parameter);
    float moved = static_cast<float>(mLastY - y);
    if (fine)
        moved *= kFineFactor;
    const float position = std::clamp(mPosition + moved, 0.0f, kTravelPixels);
    mStepValue = static_cast<int32_t>(position / mPixelsPerStep);
    mPosition = position;
    mLastY = y;
    return position / kTravelPixels;
}

bool GUIValueTravel::Key(const CIParameter& parameter, int32_t key, float value, float& sent)
{
    SetRange(parameter);
    const float steps = static_cast<float>(mSteps);
    const auto current = static_cast<int32_t>(steps * value + 0.5f);
    int32_t next = current;
    // Moves that would leave the travel keep the current step rather than stop at the end.
    const auto within = [&](int32_t candidate) {
        return candidate >= 0 && candidate <= mSteps ? candidate : current;
    };
    switch (key) {
    case kVKPageUp: next = within(current + static_cast<int32_t>(steps * parameter.step)); break;
    case kVKPageDown: next = within(current + static_cast<int32_t>(-steps * parameter.step)); break;
    case kVKEnd: next = mSteps; break;
    case kVKHome: next = 0; break;
    case kVKUp: next = within(current + 1); break;
    case kVKDown: next = within(current - 1); break;
    case kVKDelete: next = static_cast<int32_t>(steps * parameter.defaultValue); break;
    default: return false;
    }
    mStepValue = next;
    sent = static_cast<float>(next) / steps;
    return true;
}
