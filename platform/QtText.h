#pragma once

#include <QString>
#include <string>
#include <string_view>

// Conversions between the system's Windows-1252 texts and Qt's Unicode strings,
// used only where Qt shows, edits or stores a text.
QString ToQString(std::string_view ansi);
std::string FromQString(const QString& text);
