#pragma once

#include <string>

class QWidget;

// A control's hint as the class library has it: a text of the system's own
// (Windows-1252) and a ShowHint switch. The hint shows as the control's
// tool tip, in plain text, while ShowHint is on; the text is kept while it
// is off. Main thread.
std::string ControlHint(const QWidget* control);
void SetControlHint(QWidget* control, const std::string& hint);
bool ShowHint(const QWidget* control);
void SetShowHint(QWidget* control, bool show);
