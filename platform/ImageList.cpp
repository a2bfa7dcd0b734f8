/*
 * Draws a picture by index, making the greyed form through QIcon at each call; an invalid index
 * draws nothing.
 */
#include "platform/ImageList.h"

#include <QIcon>
#include <QPainter>

void TImageList::Draw(QPainter& painter, int x, int y, int index, bool enabled) const
{
    if (!IsValidIndex(index))
        return;
    if (enabled) {
        painter.drawPixmap(x, y, Image(index));
        return;
    }
    const QPixmap grey = QIcon(Image(index)).pixmap(QSize(m_width, m_height), QIcon::Disabled);
    painter.drawPixmap(x, y, grey);
}
