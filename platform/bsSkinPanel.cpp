/*
 * Paints a panel's face and border from its skin element and reports clicks and double clicks. The
 * setters keep three things in step with the state: the contents margins with the border style,
 * the opaque-paint attribute with the transparent mode, and the picture through update. paintEvent
 * asks HasPaint before it makes a painter and calls Paint; derived panels join in by overriding
 * these and the change hooks.
 */
#include "platform/bsSkinPanel.h"

#include "platform/ImageList.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
int BorderWidth(TbsSkinBorderStyle style)
{
    return style == TbsSkinBorderStyle::bvNone ? 0 : 1;
}
} // namespace

TbsSkinPanel::TbsSkinPanel(QWidget* parent) : QWidget(parent)
{
    const int border = BorderWidth(m_borderStyle);
    setContentsMargins(border, border, border, border);
    // The face covers every pixel: what lies beneath need not be painted.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_transparentMode);
}

void TbsSkinPanel::SetSkinData(TbsSkinData* skinData)
{
    m_skinData = skinData;
    ChangeSkinData();
}

void TbsSkinPanel::SetSkinDataName(const std::string& name)
{
    if (name == m_skinDataName)
        return;
    m_skinDataName = name;
    ChangeSkinData();
}

void TbsSkinPanel::SetBorderStyle(TbsSkinBorderStyle style)
{
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    const int border = BorderWidth(m_borderStyle);
    // Qt lays children out inside these margins, so the border stays uncovered; going to bvNone
    // gives the pixel back on each side.
    setContentsMargins(border, border, border, border);
    update();
}

void TbsSkinPanel::SetTransparentMode(bool transparent)
{
    if (transparent == m_transparentMode)
        return;
    m_transparentMode = transparent;
    // Must follow the mode: left on for a transparent panel, Qt would not paint the parent beneath
    // it first.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_transparentMode);
    update();
}

void TbsSkinPanel::SetText(const std::string& text)
{
    if (text == m_text)
        return;
    // Stored before the hook, so an override of TextChanged reads the new text. No repaint is
    // asked for here, as Paint does not draw the text.
    m_text = text;
    TextChanged();
}

void TbsSkinPanel::SetCaptionImageList(TImageList* list)
{
    m_captionImageList = list;
    update();
}

void TbsSkinPanel::SetCaptionImageIndex(int index)
{
    if (index == m_captionImageIndex)
        return;
    m_captionImageIndex = index;
    update();
}

void TbsSkinPanel::SetGlyph(const QPixmap& glyph)
{
    m_glyph = glyph;
    update();
}

const TbsSkinElement& TbsSkinPanel::SkinElement() const
{
    return TbsSkinData::ElementOf(m_skinData, m_skinDataName);
}

void TbsSkinPanel::paintEvent(QPaintEvent*)
{
    if (!HasPaint())
        return;
    QPainter painter(this);
    Paint(painter);
}

bool TbsSkinPanel::HasPaint() const
{
    // Must agree with Paint: whatever Paint draws needs a true here, or it is skipped.
    return !m_transparentMode || m_borderStyle != TbsSkinBorderStyle::bvNone;
}

void TbsSkinPanel::Paint(QPainter& painter)
{
    const TbsSkinElement& e = SkinElement();
    const QRect r = rect();
    if (!m_transparentMode)
        painter.fillRect(r, e.Face);
    switch (m_borderStyle) {
    case TbsSkinBorderStyle::bvNone:
        break;
    case TbsSkinBorderStyle::bvFrame:
        painter.setPen(e.Frame);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    case TbsSkinBorderStyle::bvRaised:
    case TbsSkinBorderStyle::bvLowered: {
        // Raised has light top and left edges and dark bottom and right ones; lowered swaps them.
        // The bottom and right lines come last, so their colour takes the two shared corners.
        const bool raised = m_borderStyle == TbsSkinBorderStyle::bvRaised;
        painter.setPen(raised ? e.Light : e.Shadow);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(raised ? e.Shadow : e.Light);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        break;
    }
    }
}

void TbsSkinPanel::Click()
{
    if (OnClick)
        OnClick(this);
}

void TbsSkinPanel::mousePressEvent(QMouseEvent* event)
{
    // A press the tracker does not take goes to QWidget, which ignores it, so the parent gets its
    // turn.
    if (m_click.Press(event))
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void TbsSkinPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.Release(this, event))
        Click();
}

void TbsSkinPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a double click in place of the second press, so the tracker has to be told here.
    // OnClick can already have run for the first press and release.
    m_click.DoubleClick();
    event->accept();
    if (OnDblClick)
        OnDblClick(this);
}
