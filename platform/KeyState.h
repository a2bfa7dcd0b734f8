#pragma once

#include <functional>

// Whether the Ctrl key is held down at this moment (not when the last event
// was made). Main thread. Tests put a probe of their own in place.
bool CtrlKeyDown();
// Whether the Shift key is held down at this moment. Main thread.
bool ShiftKeyDown();
// An empty probe restores the keyboard's; returns the previous one.
std::function<bool()> SetCtrlKeyProbe(std::function<bool()> probe);
