#pragma once

class QWidget;

// The width a window needs for the window manager to show its whole title
// in its title bar: the title in the window's own font made bold (window
// managers draw titles bold and seldom larger than a program's box texts),
// beside the bar's window icon and its three buttons, each about as wide as
// the bar is high, with that much again for the gaps between them. Never
// wider than the screen the window opens on. Main thread.
int TitleBarWidth(const QWidget* window);
