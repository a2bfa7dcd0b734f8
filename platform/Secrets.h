#pragma once

#include <string>

// The system's built-in secrets are machine-wide settings whose defaults are
// the values the peers and the existing files were made with. They are read
// here and nowhere else, and never logged or shown.

// The text from which the server link's cipher key is derived; the monitoring
// servers key their side with the same text.
std::string LinkPassPhrase();
// The text under which passwords and e-mail addresses kept in data files are
// enciphered; files written under the default need it to be read back.
std::string StoredDataPassPhrase();
// The text message that asks a GPRS module to connect to the viewer; the
// modules' firmware recognises it and it must match what they were given.
std::string GprsWakeText();
// The codes the support prompt of the main window takes: the first docks
// the communication monitor, the second raises a test error for the crash
// reporter. Support staff give them out by telephone.
int SupportMonitorCode();
int SupportTestErrorCode();
