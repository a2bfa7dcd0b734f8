/*
 * A plain-text label in underlined blue that emits clicked when the left button is released inside
 * it; releasing outside, after dragging away, does nothing.
 */
#include "platform/bsSkinLinkLabel.h"

#include <QMouseEvent>

TbsSkinLinkLabel::TbsSkinLinkLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 200));
    setPalette(blue);
}

void TbsSkinLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
