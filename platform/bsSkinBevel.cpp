/*
 * Draws a bevel from two colours of a skin element. The element is looked up at each paint from
 * the skin data and the name, so the widget keeps no colours of its own. Style decides which of
 * light and shadow comes first, and shape decides where the pair is laid.
 */
#include "platform/bsSkinBevel.h"

#include "platform/Component.h"

#include <QPainter>

TbsSkinBevel::TbsSkinBevel(QObject* owner) : QWidget(nullptr)
{
    SetOwner(this, owner);
    resize(50, 50);
}

void TbsSkinBevel::SetShape(TBevelShape shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    update();
}

void TbsSkinBevel::SetStyle(TBevelStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    update();
}

void TbsSkinBevel::SetSkinData(TbsSkinData* skinData)
{
    // Has no test for an unchanged pointer, so setting the same skin data again still repaints.
    m_skinData = skinData;
    update();
}

void TbsSkinBevel::SetSkinDataName(const std::string& name)
{
    if (name == m_skinDataName)
        return;
    m_skinDataName = name;
    update();
}

void TbsSkinBevel::paintEvent(QPaintEvent*)
{
    const TbsSkinElement& e = TbsSkinData::ElementOf(m_skinData, m_skinDataName);
    // first is the upper or left colour of the pair, second the lower or right one.
    const QColor first = m_style == TBevelStyle::bsLowered ? e.Shadow : e.Light;
    const QColor second = m_style == TBevelStyle::bsLowered ? e.Light : e.Shadow;
    const int w = width();
    const int h = height();
    QPainter canvas(this);
    auto hline = [&](int y, const QColor& c) { canvas.fillRect(QRect(0, y, w, 1), c); };
    auto vline = [&](int x, const QColor& c) { canvas.fillRect(QRect(x, 0, 1, h), c); };
    switch (m_shape) {
    case TBevelShape::bsBox:
        canvas.fillRect(QRect(0, 0, w, 1), first);
        canvas.fillRect(QRect(0, 0, 1, h), first);
        // Drawn after the first two strips, so the top right and bottom left corners end up in
        // second.
        canvas.fillRect(QRect(0, h - 1, w, 1), second);
        canvas.fillRect(QRect(w - 1, 0, 1, h), second);
        break;
    case TBevelShape::bsFrame:
        canvas.setPen(first);
        // drawRect covers one pixel more than the given size. At 50 by 50 this outline spans 0 to
        // 48 and the next one 1 to 49, which together fill the widget exactly.
        canvas.drawRect(QRect(0, 0, w - 2, h - 2));
        canvas.setPen(second);
        canvas.drawRect(QRect(1, 1, w - 2, h - 2));
        break;
    case TBevelShape::bsTopLine:
        hline(0, first);
        hline(1, second);
        break;
    case TBevelShape::bsBottomLine:
        // Keeps both rows inside the widget: 48 and 49 at a height of 50.
        hline(h - 2, first);
        hline(h - 1, second);
        break;
    case TBevelShape::bsLeftLine:
        vline(0, first);
        vline(1, second);
        break;
    case TBevelShape::bsRightLine:
        vline(w - 2, first);
        vline(w - 1, second);
        break;
    case TBevelShape::bsSpacer:
        break;
    }
}
