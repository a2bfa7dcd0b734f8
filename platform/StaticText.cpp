/*
 * Paints a caption over a filled background, inside an optional border one pixel wide. The setters
 * ignore an unchanged value, otherwise store it and ask for a repaint, and paintEvent reads that
 * state when Qt calls it. SetCaption converts the caption once, so painting works from the ready
 * QString.
 */
#include "platform/StaticText.h"

#include "platform/Canvas.h"
#include "platform/Component.h"
#include "platform/QtText.h"

#include <QEvent>
#include <QPainter>

TStaticText::TStaticText(QObject* owner) : QWidget(nullptr)
{
    SetOwner(this, owner);
    resize(65, 17);
    // Its colour covers every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Callers change the font in place through Font(), which has no setter to ask for a repaint,
    // so this callback does it.
    m_font.OnChange = [this] { update(); };
}

void TStaticText::SetCaption(const std::string& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_captionText = ToQString(caption);
    update();
}

void TStaticText::SetAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

void TStaticText::SetBorderStyle(TStaticBorderStyle style)
{
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    update();
}

void TStaticText::SetColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TStaticText::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    canvas.fillRect(rect(), m_color);
    TRect r{0, 0, width(), height()};
    if (m_borderStyle != TStaticBorderStyle::sbsNone) {
        const bool sunken = m_borderStyle == TStaticBorderStyle::sbsSunken;
        const QColor upperLeft = sunken ? clBtnShadow : clBlack;
        const QColor lowerRight = sunken ? clBtnHighlight : clBlack;
        // The upper and left strips stop one pixel short, leaving the two shared corners to
        // lowerRight: at a width of 65 the top strip covers x 0 to 63.
        canvas.fillRect(QRect(0, 0, width() - 1, 1), upperLeft);
        canvas.fillRect(QRect(0, 0, 1, height() - 1), upperLeft);
        canvas.fillRect(QRect(0, height() - 1, width(), 1), lowerRight);
        canvas.fillRect(QRect(width() - 1, 0, 1, height()), lowerRight);
        // Keeps the text off the border: 65 by 17 leaves (1, 1, 64, 16).
        r.Inflate(-1, -1);
    }
    if (m_captionText.isEmpty())
        return;
    unsigned flags = DT_WORDBREAK | DT_EXPANDTABS;
    if (m_alignment == TAlignment::taCenter)
        flags |= DT_CENTER;
    else if (m_alignment == TAlignment::taRightJustify)
        flags |= DT_RIGHT;
    canvas.setFont(m_font.ToQFont());
    canvas.setPen(IsOwnEnabled(this) ? m_font.Color() : clBtnShadow);
    m_textCache.Draw(canvas, m_font, m_captionText, r, flags);
}

void TStaticText::changeEvent(QEvent* event)
{
    // The text colour depends on the enabled state.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
