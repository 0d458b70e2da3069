// The resynthesis view of the editor: the current part's data set in several displays and the
// pole-zero filter editor.
// Minimal stand-in until the editor lands: it holds its view mode.
#pragma once

#include <cstdint>

#include "gui/GUIObject.h"
#include "gui/PoleZeroView.h"

class CUIResynth : public GUIObject, public CPoleZeroView
{
public:
    static constexpr int32_t kViewModeDefault = 10;
    static constexpr int32_t kViewModePoleZero = 11; // the pole-zero filter editor

    CUIResynth() : GUIObject("RSYN") { }

    // Switches the view to the pole-zero filter editor (user-interface thread); nothing else.
    void ShowPoleZeroEditor() override { mViewMode = kViewModePoleZero; }
    int32_t GetViewMode() const { return mViewMode; }

private:
    int32_t mViewMode = kViewModeDefault;
};
