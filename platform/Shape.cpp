/*
 * Draws one of six shapes with the control's own brush and pen and turns mouse presses and
 * releases into OnClick. Brush, pen and shape setters ask for a repaint only when the value
 * differs; Qt then calls paintEvent, which hands a painter to the virtual Paint. Text and font
 * changes go to the TextChanged and FontChanged hooks instead, as the base does not draw them.
 */
#include "platform/Shape.h"

#include "platform/Component.h"

#include <QMouseEvent>
#include <QEvent>
#include <QPainter>

#include <algorithm>

TShape::TShape(QObject* owner) : QWidget(nullptr)
{
    SetOwner(this, owner);
    resize(65, 65);
    // The widget's font is the control's: painters start with it.
    setFont(m_font.ToQFont());
    m_font.OnChange = [this] {
        setFont(m_font.ToQFont());
        FontChanged();
    };
}

void TShape::SetBrush(const TBrush& brush)
{
    if (brush == m_brush)
        return;
    m_brush = brush;
    Repaint();
}

void TShape::SetBrushColor(const QColor& color)
{
    // A changed copy goes through SetBrush, so the comparison and the repaint stay in one place.
    TBrush brush = m_brush;
    brush.Color = color;
    SetBrush(brush);
}

void TShape::SetBrushStyle(TBrushStyle style)
{
    TBrush brush = m_brush;
    brush.Style = style;
    SetBrush(brush);
}

void TShape::SetPen(const TPen& pen)
{
    if (pen == m_pen)
        return;
    m_pen = pen;
    Repaint();
}

void TShape::SetPenStyle(TPenStyle style)
{
    TPen pen = m_pen;
    pen.Style = style;
    SetPen(pen);
}

void TShape::SetShape(TShapeType shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    Repaint();
}

void TShape::SetText(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    TextChanged();
}

void TShape::ChangeScale(int M, int D)
{
    if (M == D)
        return;
    // The edges are scaled, not the size, so controls that touch still touch afterwards. At 6 / 5,
    // x 2 and width 6 give edges 2 and 10, width 8, and a neighbour at 8 moves to 10; the width
    // scaled alone would be 7.
    const QRect g = geometry();
    const int left = MulDiv(g.x(), M, D);
    const int top = MulDiv(g.y(), M, D);
    setGeometry(left, top, MulDiv(g.x() + g.width(), M, D) - left, MulDiv(g.y() + g.height(), M, D) - top);
    m_font.SetHeight(MulDiv(m_font.Height(), M, D));
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    Paint(canvas);
}

void TShape::Paint(QPainter& canvas)
{
    // The rectangle is inset by half the pen so that a wide outline stays inside the control: at
    // 65 x 65 a pen of 3 gives x 1 and w 63. A pen of 0 is measured like one of 1.
    const int penWidth = m_pen.Width;
    int x = penWidth / 2;
    int y = x;
    int w = width() - penWidth + 1;
    int h = height() - penWidth + 1;
    if (penWidth == 0) {
        --w;
        --h;
    }
    const int s = std::min(w, h);
    if (m_shape == TShapeType::stSquare || m_shape == TShapeType::stRoundSquare || m_shape == TShapeType::stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = s;
        h = s;
    }
    const TRect r{x, y, x + w, y + h};
    switch (m_shape) {
    case TShapeType::stRectangle:
    case TShapeType::stSquare:
        DrawRectangle(canvas, r, m_brush, m_pen);
        break;
    case TShapeType::stRoundRect:
    case TShapeType::stRoundSquare:
        DrawRoundRect(canvas, r, s / 4, s / 4, m_brush, m_pen);
        break;
    case TShapeType::stEllipse:
    case TShapeType::stCircle:
        DrawEllipse(canvas, r, m_brush, m_pen);
        break;
    }
}

void TShape::mousePressEvent(QMouseEvent* event)
{
    if (m_click.Press(event))
        event->accept();
}

void TShape::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.Release(this, event))
        Click();
}

// Qt sends the second press of a double click as this event, not as a press, so the tracker is
// told here.
void TShape::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_click.DoubleClick();
    event->accept();
}

void TShape::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        Repaint();
    QWidget::changeEvent(event);
}

void TShape::Click()
{
    if (OnClick)
        OnClick(this);
}
