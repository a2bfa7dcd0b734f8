/*
 * Measures and paints a caption. Setters that can change the text's size go through AdjustBounds,
 * which measures by DoDrawText with DT_CALCRECT and resizes the widget; the others only repaint.
 * Painting runs from paintEvent to Paint, which fills the background, places the text vertically
 * and calls DoDrawText with a canvas. Presses, releases and double clicks pass through m_click,
 * while moves, enter and leave go straight to their handlers.
 */
#include "platform/Label.h"

#include "platform/Component.h"
#include "platform/QtText.h"

#include <QMouseEvent>
#include <QEvent>
#include <QPainter>

namespace {

unsigned AlignmentFlag(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify:
        return DT_RIGHT;
    case TAlignment::taCenter:
        return DT_CENTER;
    case TAlignment::taLeftJustify:
        break;
    }
    return DT_LEFT;
}

} // namespace

TCustomLabel::TCustomLabel(QObject* owner) : QWidget(nullptr)
{
    SetOwner(this, owner);
    resize(65, 17);
    // The widget's font is the label's: painters start with it.
    setFont(m_font.ToQFont());
    m_font.OnChange = [this] {
        setFont(m_font.ToQFont());
        AdjustBounds();
        update();
    };
    // Without tracking, Qt reports moves only while a button is held, and OnMouseMove would miss
    // the rest.
    setMouseTracking(true);
    // During construction a virtual call reaches TCustomLabel's own AdjustBounds, not a derived
    // class's override.
    AdjustBounds();
}

void TCustomLabel::SetCaption(const std::string& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_captionText = ToQString(caption);
    AdjustBounds();
    update();
}

void TCustomLabel::SetAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

void TCustomLabel::SetLayout(TTextLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    update();
}

void TCustomLabel::SetWordWrap(bool wordWrap)
{
    if (wordWrap == m_wordWrap)
        return;
    m_wordWrap = wordWrap;
    AdjustBounds();
    update();
}

void TCustomLabel::SetAutoSize(bool autoSize)
{
    if (autoSize == m_autoSize)
        return;
    m_autoSize = autoSize;
    // Switched off, AdjustBounds returns at once and the label keeps its last size.
    AdjustBounds();
}

void TCustomLabel::SetTransparent(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    update();
}

void TCustomLabel::SetColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TCustomLabel::AdjustBounds()
{
    if (!m_autoSize)
        return;
    // The present width is the limit for wrapping, so with WordWrap on the result depends on the
    // width before the call.
    TRect r{0, 0, width(), height()};
    DoDrawText(nullptr, r, DT_EXPANDTABS | DT_CALCRECT | (m_wordWrap ? DT_WORDBREAK : 0));
    int x = this->x();
    // Keeps the right edge: a label at x 100, 65 wide, whose text measures 40 moves to 100 + 65 -
    // 40 = 125, and still ends at 165.
    if (m_alignment == TAlignment::taRightJustify)
        x += width() - r.Right;
    SetControlBounds(this, x, y(), r.Right, r.Bottom);
}

void TCustomLabel::DoDrawText(QPainter* canvas, TRect& r, unsigned flags) const
{
    const QFontMetrics& metrics = m_font.Metrics();
    if (flags & DT_CALCRECT) {
        const QString text = m_captionText.isEmpty() ? QStringLiteral(" ") : m_captionText;
        r = CalcTextRect(metrics, text, r, flags);
        return;
    }
    if (!canvas)
        return;
    m_textCache.DrawInState(*canvas, m_font, m_captionText, r, flags, IsOwnEnabled(this), TextColor());
}

void TCustomLabel::Paint(QPainter& canvas)
{
    if (m_captionText.isEmpty() && m_transparent)
        return;
    if (!m_transparent)
        canvas.fillRect(rect(), m_color);
    TRect r{0, 0, width(), height()};
    // The tab and wrap flags match those of AdjustBounds, so that the text breaks where it was
    // measured to break.
    const unsigned style = DT_EXPANDTABS | (m_wordWrap ? DT_WORDBREAK : 0) | AlignmentFlag(m_alignment);
    if (m_layout != TTextLayout::tlTop) {
        // The whole rectangle is shifted by the spare height: with a height of 40 and text of 13,
        // by 27 for the bottom and 13 for the centre. Text higher than the label gives a negative
        // shift, so its top is cut off.
        const int textHeight = m_textCache.TextHeight(m_font, m_captionText, r, style);
        if (m_layout == TTextLayout::tlBottom)
            r.Offset(0, height() - textHeight);
        else
            r.Offset(0, (height() - textHeight) / 2);
    }
    DoDrawText(&canvas, r, style);
}

void TCustomLabel::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    Paint(canvas);
}

void TCustomLabel::mousePressEvent(QMouseEvent* event)
{
    if (m_click.Press(event))
        event->accept();
}

void TCustomLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.Release(this, event) && OnClick)
        OnClick(this);
}

void TCustomLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_click.DoubleClick();
    event->accept();
    if (OnDblClick)
        OnDblClick(this);
}

void TCustomLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove) {
        const QPoint p = event->position().toPoint();
        OnMouseMove(this, event->modifiers(), p.x(), p.y());
    }
    // QWidget's handler ignores the event, so Qt offers the move to the parent too.
    QWidget::mouseMoveEvent(event);
}

void TCustomLabel::enterEvent(QEnterEvent* event)
{
    if (OnMouseEnter)
        OnMouseEnter(this);
    QWidget::enterEvent(event);
}

void TCustomLabel::leaveEvent(QEvent* event)
{
    if (OnMouseLeave)
        OnMouseLeave(this);
    QWidget::leaveEvent(event);
}

void TCustomLabel::changeEvent(QEvent* event)
{
    // DoDrawText draws by the enabled state, so a change of it needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
