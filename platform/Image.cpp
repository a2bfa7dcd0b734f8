/*
 * Paints a pixmap unscaled; with auto-size on, the widget is resized to it as either the picture
 * or the mode is set.
 */
#include "platform/Image.h"

#include "platform/Component.h"

#include <QPainter>

TImage::TImage(QObject* owner) : QWidget(nullptr)
{
    SetOwner(this, owner);
    resize(105, 105);
}

void TImage::SetPicture(const QPixmap& picture)
{
    m_picture = picture;
    // A null picture leaves the present size alone.
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
    update();
}

void TImage::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
}

void TImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter canvas(this);
    canvas.drawPixmap(0, 0, m_picture);
}
