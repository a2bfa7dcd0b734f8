/*
 * Paints a flat push button in the colours of a skin element and turns a press and release of the
 * mouse into OnClick. The setters store a value and ask for a repaint, and paintEvent reads that
 * state afresh. The mouse handlers share m_down, which picks the pressed face, while m_click
 * decides what counts as a click.
 */
#include "platform/bsSkinMenuButton.h"

#include "platform/Canvas.h"
#include "platform/Component.h"
#include "platform/QtText.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

TbsSkinMenuButton::TbsSkinMenuButton(QObject* owner) : QWidget(nullptr)
{
    SetOwner(this, owner);
    resize(75, 25);
    m_defaultFont.OnChange = [this] { update(); };
}

void TbsSkinMenuButton::SetCaption(const std::string& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_captionText = ToQString(caption);
    update();
}

void TbsSkinMenuButton::SetSkinData(TbsSkinData* skinData)
{
    m_skinData = skinData;
    update();
}

void TbsSkinMenuButton::SetSkinDataName(const std::string& name)
{
    m_skinDataName = name;
    update();
}

void TbsSkinMenuButton::SetMargin(int margin)
{
    m_margin = margin;
    update();
}

void TbsSkinMenuButton::paintEvent(QPaintEvent*)
{
    const TbsSkinElement& e = TbsSkinData::ElementOf(m_skinData, m_skinDataName);
    QPainter canvas(this);
    canvas.fillRect(rect(), m_down ? e.Shadow : e.Face);
    canvas.setPen(e.Frame);
    // drawRect with a one-pixel pen reaches a pixel past its size: 74 by 24 frames a 75 by 25
    // button.
    canvas.drawRect(rect().adjusted(0, 0, -1, -1));
    canvas.setFont(m_defaultFont.ToQFont());
    canvas.setPen(IsOwnEnabled(this) && isEnabled() ? e.Text : clBtnShadow);
    TRect r{0, 0, width(), height()};
    DrawText(canvas, m_defaultFont.Metrics(), m_captionText, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TbsSkinMenuButton::mousePressEvent(QMouseEvent* event)
{
    if (m_click.Press(event)) {
        m_down = true;
        update();
        event->accept();
    }
}

void TbsSkinMenuButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before OnClick runs, so a slow handler does not leave the button marked as pressed.
    m_down = false;
    update();
    if (m_click.Release(this, event) && OnClick)
        OnClick(this);
}

void TbsSkinMenuButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
