#pragma once

#include <functional>

// The system's short warning sound. Tests put a recorder in place of the
// application's beep.
void Beep();
// An empty handler restores the application's beep; returns the previous one.
std::function<void()> SetBeepHandler(std::function<void()> handler);
