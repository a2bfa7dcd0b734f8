/*
 * Draws one switch key from two child squares and a number the widget paints itself, and turns its
 * mouse events into OnClick and OnDblClick. The constructor makes the squares once, already in the
 * colours of the off state; after that setON only recolours them. The number is repainted through
 * update() after a new value or a font change. A click leaves the state alone, since only setON
 * writes it.
 */
#include "components/DipSwitch.h"

#include "platform/Canvas.h"
#include "platform/Component.h"
#include "platform/Exception.h"

#include <QMouseEvent>
#include <QPainter>

TDipSwitch::TDipSwitch(QObject* owner) : QWidget(nullptr)
{
    SetOwner(this, owner);
    resize(10, 30);
    m_font.OnChange = [this] { update(); };
    CreateDipSwitch(0);
}

void TDipSwitch::CreateDipSwitch(int column)
{
    auto* upper = new TShape(this);
    upper->setParent(this);
    upper->setGeometry(column * 9, 0, 9, 9);
    upper->SetBrushColor(clWhite);
    // Clicks on the squares are the switch's.
    upper->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* lower = new TShape(this);
    lower->setParent(this);
    // The squares overlap by one row: the upper covers y 0 to 8, the lower 8 to 16.
    lower->setGeometry(column * 9, 8, 9, 9);
    lower->SetBrushColor(clSkyBlue);
    lower->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TDipSwitch::setKeyNum(int value)
{
    if (value < 0 || value > 9)
        throw Exception("Value must be between 0 and 9");
    if (value == m_keyNum)
        return;
    m_keyNum = value;
    update();
}

void TDipSwitch::setON(bool value)
{
    if (value == m_on)
        return;
    m_on = value;
    int index = 0;
    // Relies on the order of creation: the first TShape child is the upper square, the second the
    // lower. Raising or lowering one would reorder them.
    for (QObject* child : children()) {
        auto* square = qobject_cast<TShape*>(child);
        if (!square)
            continue;
        if (index == 0)
            square->SetBrushColor(m_on ? clSkyBlue : clWhite);
        else if (index == 1)
            square->SetBrushColor(m_on ? clWhite : clSkyBlue);
        ++index;
    }
}

void TDipSwitch::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    canvas.fillRect(rect(), clBtnFace);
    DrawKeyNumber(canvas);
}

void TDipSwitch::DrawKeyNumber(QPainter& canvas)
{
    if (!parentWidget())
        return;
    canvas.setFont(m_font.ToQFont());
    canvas.setPen(m_font.Color());
    // Starts right under the lower square, which ends at 8 + 9 = 17.
    TRect r{0, 17, 9, 29};
    DrawText(canvas, m_font.Metrics(), QString::number(m_keyNum), r, DT_CENTER);
}

void TDipSwitch::mousePressEvent(QMouseEvent* event)
{
    if (m_click.Press(event))
        event->accept();
}

void TDipSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.Release(this, event) && OnClick)
        OnClick(this);
}

void TDipSwitch::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_click.DoubleClick();
    event->accept();
    if (OnDblClick)
        OnDblClick(this);
}
