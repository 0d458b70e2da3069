// The factory rows of the editor's value controls: knob, slider, spin and tempo fields, button,
// selections, trigger field, edit field, readout and level meter.
#pragma once

// Registers the controls with their tags (process-wide, user-interface thread; calling again
// changes nothing).
void RegisterControlClasses();
