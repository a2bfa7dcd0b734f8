/*
 * Gives the controls their shared helpers, which keep no state of their own, and the click
 * tracker, which carries one flag from Press to Release.
 */
#include "platform/Vcl.h"

#include <QMouseEvent>
#include <QWidget>

#include <cstdint>

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // Widened before multiplying, so the product of two ints cannot overflow.
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t den = denominator;
    // Round half away from zero: add half the denominator in the product's direction.
    const bool negative = (product < 0) != (den < 0);
    const std::int64_t absProduct = product < 0 ? -product : product;
    const std::int64_t absDen = den < 0 ? -den : den;
    // Works on magnitudes because integer division truncates toward zero: 5 * 1 / 2 gives (5 + 1)
    // / 2 = 3, and -5 * 1 / 2 gives -3.
    const std::int64_t quotient = (absProduct + absDen / 2) / absDen;
    const std::int64_t result = negative ? -quotient : quotient;
    // A result outside int also yields -1, so -1 can be an error or a true result.
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}

std::optional<std::string> TakeOverControlText(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    return text.substr(0, kMaxTakenOverText);
}

bool IsOwnEnabled(const QWidget* control)
{
    return !control->testAttribute(Qt::WA_ForceDisabled);
}

void SetControlBounds(QWidget* control, int left, int top, int width, int height)
{
    const QRect wanted(left, top, width, height);
    if (control->geometry() != wanted)
        control->setGeometry(wanted);
}

void MoveControl(QWidget* control, int left, int top)
{
    if (control->pos() != QPoint(left, top))
        control->move(left, top);
}

void ResizeControl(QWidget* control, int width, int height)
{
    if (control->size() != QSize(width, height))
        control->resize(width, height);
}

bool TClickTracker::Press(const QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    m_pressed = true;
    return true;
}

bool TClickTracker::Release(const QWidget* control, const QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return false;
    // Cleared before the position is tested, so a release outside the control ends the press too.
    m_pressed = false;
    return control->rect().contains(event->position().toPoint());
}
