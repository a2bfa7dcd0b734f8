#pragma once

#include <cstdint>
#include <string>

class QMetaObject;
class QObject;
class QWidget;

// A text value of the program's own version information ("FileVersion": the
// four numbers of the program's version joined by "."); empty for a name the
// program does not carry. Names compare without regard to case.
std::string GetFileVersionValue(const std::string& valueName);

// MulDiv, the rounding multiply-divide, is in platform/Vcl.h.

// Scales the skinned controls that owner holds by numerator / denominator:
// default font sizes (points) and default and item heights, by the skin
// class each control is or derives from (table in Geral.cpp). Controls of
// other classes, positions and widths stay as they are.
void ScaleSkinForm(QObject* owner, int numerator, int denominator);

// Places a dialog at the centre of its owner's window (nothing without an owner).
void CentreOnOwner(QWidget* dialog);

// A class's name without its namespace ("fake::TqvLabel" -> "TqvLabel"):
// form translation and scaling know the component classes by these names.
std::string ShortClassName(const QMetaObject* meta);

// The path with the path delimiter ("/" here) appended unless it already
// ends with one; the empty text becomes "/".
std::string AddTrailingBackslash(const std::string& path);

// The English text of a Windows or Windows-sockets error code; empty for any
// other code.
std::string WinsockErrorText(int errorCode);

// The Windows-sockets code standing for a socket errno value of this system
// (ECONNREFUSED -> 10061 and so on), so that WinsockErrorText can name it; 0
// for an errno that has none.
int WinsockCodeFromErrno(int errnoValue);

// length characters, each with equal odds an upper-case letter "A" to "Z" or
// a digit "0" to "9", drawn from the system's cryptographic random source
// (the text may grant access). Raises Exception for a negative length or when
// the random source fails.
std::string RandomCode(int length);

// The text without the blanks and control characters (every byte up to ' ')
// at both ends.
std::string Trim(const std::string& text);

// Makes the file readable and writable by its owner only, creating it empty
// when it is missing (a file that will hold secrets is never readable by
// others, not even for a moment). False when it could be neither made nor
// changed.
bool KeepOwnerOnly(const std::string& path);
