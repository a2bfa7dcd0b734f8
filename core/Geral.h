#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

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

// The rectangle of the size centred on centre (as QRect::center counts a
// centre), moved the least that puts it wholly within area. One wider or
// taller than area keeps its left or top edge on area's, so that a window's
// title bar stays in view.
QRect CentredWithin(QPoint centre, QSize size, const QRect& area);

// The margins of a top-level widget's frame as the window system reports
// them now (QWidget::frameGeometry keeps those it read last). None while it
// has not framed the window: before it is first shown, and under an X11
// window manager for a while after each showing, or for good where Qt read
// them too early.
QMargins ReportedFrameMargins(const QWidget* window);

// The margins the window manager's frame adds around a top-level widget: those
// reported now, else its owner's window's (the same window manager frames
// both alike), else none.
QMargins WindowFrameMargins(const QWidget* window);

// A top-level widget's frame rectangle as far as it is known: its geometry
// with WindowFrameMargins.
QRect WindowFrame(const QWidget* window);

// The part of the screen showing point that windows may take (without panels
// and docks); the window's own screen's where no screen shows it; empty
// without any screen.
QRect AvailableAreaAt(QPoint point, const QWidget* window);

// Gives a top-level widget, already created (as it is in its showEvent), the
// size and the place that centre its whole frame (its size grown by margins),
// title bar included, on centre, within the available area there. The
// position is the caller's, never one the window system reported before: an
// X11 window manager still framing a window that was just shown may report it
// at a place where it is not. Returns the frame rectangle asked for.
QRect PlaceFrameCentredOn(QWidget* window, QPoint centre, QSize size, const QMargins& margins);

// Places a dialog's frame at the centre of its owner's window frame, wholly
// on the available area of the screen there (nothing without an owner). Run
// it once the dialog has its size (in its showEvent).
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
