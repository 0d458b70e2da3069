// The arithmetic of a continuous control: a value of 0..1 laid on a 128-pixel vertical travel,
// moved by mouse drags (fine with Shift) and stepped by keys in whole steps of the bound
// parameter.
//
// Holds only the state of one drag; the value itself lives in the synthesizer and is handed in
// and out as a fraction. User-interface thread only; nothing allocates.
#pragma once

#include <cstdint>

class CIParameter;

class GUIValueTravel
{
public:
    // Pixels of mouse travel that cover the whole range.
    static constexpr float kTravelPixels = 128.0f;
    // Movement factor while Shift is held: the whole range takes 2048 pixels.
    static constexpr float kFineFactor = 0.0625f;

    // Steps of the parameter: the integer part of maximum - minimum. A parameter whose range is
    // below one step still counts one step, so the travel never divides by zero and keys move
    // between 0 and 1.
    static int32_t StepCount(const CIParameter& parameter);

    // The steps and pixels per step are recomputed from the parameter by every press, drag and
    // key, so a parameter changed under a running drag takes effect at once.
    int32_t GetSteps() const { return mSteps; }
    float GetPixelsPerStep() const { return mPixelsPerStep; }

    // A press at window row y on a control showing value (0..1): the travel position becomes
    // 128 value and the drag is measured from y.
    void Press(const CIParameter& parameter, float value, int32_t y);
    // A drag to window row y (upward raises the value). The position moves by the rows since
    // the previous event (a sixteenth of them when fine), limited to 0..128, so movement beyond
    // either end is lost and a turn back acts at once. Answers the new value, position / 128.
    float Drag(const CIParameter& parameter, int32_t y, bool fine);
    float GetPosition() const { return mPosition; }
    int32_t GetLastY() const { return mLastY; }
    // The position as whole steps, for drawing.
    int32_t GetStepValue() const { return mStepValue; }

    // A stepping key on a control showing value (0..1). The current step is the value rounded
    // to whole steps; Page Up and Page Down move by the parameter's page step, Up and Down by
    // one, each only when the result stays within 0..steps (otherwise the step stays); End and
    // Home go to the ends, Delete to the default. Answers false for every other key (nothing
    // changes); otherwise the new step is kept as the step value and `sent` is the value to
    // write, step / steps.
    bool Key(const CIParameter& parameter, int32_t key, float value, float& sent);

private:
    void SetRange(const CIParameter& parameter);

    int32_t mSteps = 1;
    float mPixelsPerStep = kTravelPixels;
    int32_t mLastY = 0;
    float mPosition = 0.0f;
    int32_t mStepValue = 0;
};
