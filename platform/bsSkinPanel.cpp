#include "platform/bsSkinPanel.h"

#include "platform/ImageList.h"

#include <QPainter>

namespace {
const TbsSkinData& BuiltInSkin()
{
    static const TbsSkinData skin;
    return skin;
}
} // namespace

TbsSkinPanel::TbsSkinPanel(QWidget* parent) : QWidget(parent) {}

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
    update();
}

void TbsSkinPanel::SetText(const std::string& text)
{
    if (text == m_text)
        return;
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
    return (m_skinData ? *m_skinData : BuiltInSkin()).Element(m_skinDataName);
}

void TbsSkinPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TbsSkinElement& e = SkinElement();
    const QRect r = rect();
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
