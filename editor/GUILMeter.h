// The level meter (tag "LMTR"): picture 0 is the unlit meter, picture 1 the lit one, shown from
// the bottom up to the level of system value 9 / index (0..1). Redrawn at idle only when the lit
// height changes by a row.
//
// User-interface thread only.
#pragma once

#include "gui/GUIObject.h"

class GUILMeter : public GUIObject
{
public:
    GUILMeter() : GUILMeter("LMTR") { }

    // The object defaults; no unlit height yet.
    void Init() override;
    // Answers the rectangle; nothing when not visible.
    GUIRect Draw() override;
    void OnIdle(int32_t page) override;

    // Unlit rows for the current level: floor((1 - level) h + 0.5), within 0..h.
    int32_t UnlitRows();

    int32_t lastUnlit = 0;

protected:
    explicit GUILMeter(const char tag[4]) : GUIObject(tag) { }
};
