#pragma once

#include <initializer_list>
#include <string>

// The text filled with pad characters up to width, in front (padLeft) or
// behind; a text of the width or longer comes back unchanged, never cut.
std::string PadText(const std::string& text, int width, bool padLeft, char pad);

// The format text with its conversions replaced by the arguments in order:
// "%s", "%d" and "%i" take the next argument's text, "%%" is a percent sign. A
// missing argument or another conversion raises EConvertError naming the
// format; the format's text never decides how memory is read.
std::string FormatText(const std::string& format, std::initializer_list<std::string> arguments);
