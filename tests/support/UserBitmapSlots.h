// The user picture slots of the bitmap cache are process-wide: tests start and end with them free.
#pragma once

// Frees every user picture slot and marks it unused.
void FreeAllUserBitmaps();
