// Drag, key and badge editing shared by the continuous controls.
#include "gui/GUIContinous.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/sys/GlobalData.h"
#include "gui/GUIHead.h"

namespace {

// A press animates the control for this many idle ticks.
constexpr int32_t kPressAnimationTicks = 8;
// Controller numbers the badge accepts: 0..126 (127 is refused, as the learn map holds 0..126).
constexpr uint32_t kControllerLimit = 128;

} // namespace

bool IsMidiAssignmentMode()
{
    return GlobalData().GetShowMidiController();
}

void GUIContinous::Init()
{
    GUIObject::Init();
    modulationAmount = 0;
    stepValue = 0;
}

void GUIContinous::Activate()
{
    active = 1;
    if (IsMidiAssignmentMode())
        RefreshMidiBadge(*this);
}

void GUIContinous::Deactivate()
{
    active = 0;
    if (IsMidiAssignmentMode())
        CommitMidiBadge(*this);
}

float GUIContinous::ReadValue()
{
    float value = 0.0f;
    if (owner == nullptr || !owner->GetFloatValue(descriptor, value))
        return 0.0f;
    return value;
}

void GUIContinous::OnMouseDown(uint32_t flags, GUIPoint point)
{
    travel.Press(descriptor, ReadValue(), point.y);
    animationCounter = kPressAnimationTicks;
    // The gesture opens before the default is written, so the host records the reset as part
    // of it rather than as a loose automation write.
    BeginEdit();
    if ((flags & kMouseCtrl) != 0 && owner != nullptr)
        owner->SetFloatValue(descriptor, descriptor.defaultValue);
    Invalidate();
}

void GUIContinous::OnMouseUp(uint32_t /*flags*/, GUIPoint /*point*/)
{
    EndEdit();
}

void GUIContinous::OnDrag(uint32_t flags, GUIPoint point)
{
    const float value = travel.Drag(descriptor, point.y, (flags & kMouseShift) != 0);
    stepValue = travel.GetStepValue();
    if (owner != nullptr)
        owner->SetFloatValue(descriptor,
                             (flags & kMouseCtrl) != 0 ? descriptor.defaultValue : value);
    Invalidate();
}

bool GUIContinous::OnKeyDown(int32_t key, int32_t character, int32_t /*keyData*/)
{
    if (IsMidiAssignmentMode())
        return EditMidiBadge(key, character);
    float sent = 0.0f;
    if (!travel.Key(descriptor, key, ReadValue(), sent))
        return false;
    stepValue = travel.GetStepValue();
    if (owner != nullptr)
        owner->SetFloatValue(descriptor, sent);
    Invalidate();
    return true;
}

bool GUIContinous::BeginEdit()
{
    return owner != nullptr && owner->BeginEdit(descriptor);
}

bool GUIContinous::EndEdit()
{
    return owner != nullptr && owner->EndEdit(descriptor);
}

void GUIContinous::RefreshMidiBadge(GUIObject& object)
{
    const int32_t controller =
        object.owner != nullptr ? object.owner->GetMidiController(object.descriptor) : -1;
    if (controller < 0)
        object.badgeText[0] = 0;
    else
        std::snprintf(object.badgeText, sizeof object.badgeText, "%d", controller);
    // Shown now: the next drawing keeps what the user types over it.
    object.badgeController = controller;
    object.badgeReplace = 1;
}

void GUIContinous::CommitMidiBadge(GUIObject& object)
{
    if ((object.descriptor.flags & kParamFlagMidiAssignable) != 0) {
        const long number =
            object.badgeText[0] == 0 ? -1 : std::strtol(object.badgeText, nullptr, 10);
        if (static_cast<uint32_t>(number + 1) < kControllerLimit && object.owner != nullptr)
            object.owner->AssignMidiController(object.descriptor, static_cast<int32_t>(number));
    }
    object.badgeCursor = 0;
}
