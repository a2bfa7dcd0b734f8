#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

// Conversions between the system's Windows-1252 texts and Qt's Unicode strings,
// used only where Qt shows, edits or stores a text.
QString ToQString(std::string_view ansi);
std::string FromQString(const QString& text);
QStringList ToQStringList(const std::vector<std::string>& ansi);
std::vector<std::string> FromQStringList(const QStringList& texts);

// A tool tip that shows the text exactly as written, line feeds included: a
// tool tip that looks like markup would otherwise be drawn as rich text.
// Empty for the empty text (no tool tip).
QString PlainToolTip(const QString& text);
