#pragma once

#include <QColor>
#include <QRect>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class QMouseEvent;
class QObject;
class QWidget;

// The small vocabulary every control of the program shares: rectangles as the
// drawing routines take them, the rounding multiply-divide, text alignment,
// notify events, the system colours, and the take-over of a control text.

// A rectangle whose Right and Bottom lie just outside it: (0, 0, 10, 5) covers
// the columns 0 to 9 and the rows 0 to 4.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    void Offset(int dx, int dy)
    {
        Left += dx;
        Right += dx;
        Top += dy;
        Bottom += dy;
    }
    void Inflate(int dx, int dy)
    {
        Left -= dx;
        Right += dx;
        Top -= dy;
        Bottom += dy;
    }
    bool operator==(const TRect&) const = default;
};

// number * numerator / denominator with a 64-bit product, rounded to the
// nearest integer, halves away from zero; -1 when the denominator is 0.
int MulDiv(int number, int numerator, int denominator);

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

// An event handler that receives the object that raised it.
using TNotifyEvent = std::function<void(QObject* sender)>;

// The colours the controls name. The system colours take the values of a
// standard desktop theme.
inline const QColor clBlack{0, 0, 0};
inline const QColor clWhite{255, 255, 255};
inline const QColor clRed{255, 0, 0};
inline const QColor clYellow{255, 255, 0};
inline const QColor clGray{128, 128, 128};
inline const QColor clSilver{192, 192, 192};
inline const QColor clSkyBlue{166, 202, 240};
inline const QColor clBtnFace{240, 240, 240};
inline const QColor clBtnHighlight{255, 255, 255};
inline const QColor clBtnShadow{160, 160, 160};
inline const QColor cl3DDkShadow{105, 105, 105};
inline const QColor cl3DLight{227, 227, 227};
inline const QColor clHotLight{0, 102, 204};
inline const QColor clWindowText{0, 0, 0};

// A component's own Caption follows its control text: the text is taken over
// when it is not empty, at most its first 254 characters (its length travels
// in one byte). Nothing is taken from an empty text.
inline constexpr std::size_t kMaxTakenOverText = 254;
std::optional<std::string> TakeOverControlText(const std::string& text);

// The control's own enabled state, whatever its parents' (a control shows
// itself disabled only when it was disabled itself).
bool IsOwnEnabled(const QWidget* control);

// Places a control, leaving it untouched when it is there already: a widget
// that was never shown hears of every move again at its next rendering.
void SetControlBounds(QWidget* control, int left, int top, int width, int height);
void MoveControl(QWidget* control, int left, int top);
void ResizeControl(QWidget* control, int width, int height);

// The click of a control: a left press and a release inside the control. A
// release that ends a double click is no click.
class TClickTracker {
public:
    // True when the event is taken (a left press).
    bool Press(const QMouseEvent* event);
    // True when the release completes a click.
    bool Release(const QWidget* control, const QMouseEvent* event);
    void DoubleClick() { m_pressed = false; }

private:
    bool m_pressed = false;
};
