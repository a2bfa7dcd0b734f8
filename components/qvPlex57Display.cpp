/*
 * Builds a reading row from four child controls and keeps them in place as the row changes size.
 * The texts live in the children, so the caption, unit and value accessors read and write them
 * directly. The value field is the anchor: resizeEvent shifts it by the change in width, then
 * Resize sets the unit against its right edge and SetShowDisplay places the lamp relative to it.
 * The caption gets the room left of the lamp.
 */
#include "components/qvPlex57Display.h"

#include "components/Resources.h"
#include "platform/Component.h"
#include "platform/Label.h"
#include "platform/Shape.h"
#include "platform/StaticText.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

TqvPlex57Display::TqvPlex57Display(QObject* owner) : TbsSkinPanel(nullptr)
{
    SetOwner(this, owner);
    InstallDigitalFontFallback();
    resize(207, 23);

    m_caption = new TLabel(this);
    m_caption->setParent(this);
    m_caption->setMinimumWidth(30);
    m_caption->Font().SetName("Arial");
    m_caption->Font().SetHeight(-12);
    m_caption->Font().SetStyles(TFont::fsBold);
    m_caption->SetTransparent(true);
    MoveControl(m_caption, 1, 4);
    m_caption->SetCaption("IN 1");
    // OnCaptionClick is looked up at the time of the click, so it may be set or replaced later.
    // Its sender is the row, not the label.
    m_caption->OnClick = [this](QObject*) {
        if (OnCaptionClick)
            OnCaptionClick(this);
    };

    m_lamp = new TShape(this);
    m_lamp->setParent(this);
    SetControlBounds(m_lamp, 116, 3, 25, 17);
    m_lamp->SetShape(TShapeType::stCircle);
    m_lamp->SetBrushColor(clGray);

    m_value = new TStaticText(this);
    m_value->setParent(this);
    SetControlBounds(m_value, 137, 1, 45, 21);
    m_value->SetAlignment(TAlignment::taCenter);
    m_value->SetBorderStyle(TStaticText::TStaticBorderStyle::sbsSunken);
    m_value->SetCaption("00.0");
    m_value->SetColor(clBlack);
    m_value->Font().SetName(kDigitalFontName);
    m_value->Font().SetHeight(-20);
    m_value->Font().SetColor(clRed);
    m_value->Font().SetStyles(TFont::fsBold);

    m_unit = new TLabel(this);
    m_unit->setParent(this);
    m_unit->SetAutoSize(false);
    SetControlBounds(m_unit, 182, 4, 20, 15);
    m_unit->Font().SetName("Arial");
    m_unit->Font().SetHeight(-10);
    m_unit->Font().SetStyles(TFont::fsBold);
    m_unit->SetTransparent(true);

    // Only the children show text.
    SetText("");
    // Recorded before the first resize event arrives, so that event measures its change from the
    // size the children were laid out for.
    m_placedSize = size();
    Resize();
}

void TqvPlex57Display::SetShowDisplay(bool show)
{
    // There is no early return for an unchanged value, because Resize calls this with the current
    // one to place the lamp again.
    m_showDisplay = show;
    m_value->setVisible(show);
    m_unit->setVisible(show);
    // With the value at x 137, 45 wide, and a lamp 25 wide, the lamp goes to 110, leaving a gap of
    // 2. With the value hidden it moves to 157, so that its right edge stands where the value's
    // was.
    if (show)
        MoveControl(m_lamp, m_value->x() - m_lamp->width() - 2, m_lamp->y());
    else
        MoveControl(m_lamp, m_value->x() + m_value->width() - m_lamp->width(), m_lamp->y());
    // The limit stops the caption from running under the lamp: a lamp at 110 and a caption at 1
    // leave 109. It never drops below the caption's minimum width.
    m_caption->setMaximumWidth(std::max(m_lamp->x() - m_caption->x(), m_caption->minimumWidth()));
}

std::string TqvPlex57Display::GetCaption() const
{
    return m_caption->Caption();
}

void TqvPlex57Display::SetCaption(const std::string& caption)
{
    m_caption->SetCaption(caption);
}

std::string TqvPlex57Display::GetUnity() const
{
    return m_unit->Caption();
}

void TqvPlex57Display::SetUnity(const std::string& unity)
{
    m_unit->SetCaption(unity);
}

std::string TqvPlex57Display::GetValue() const
{
    return m_value->Caption();
}

void TqvPlex57Display::SetValue(const std::string& value)
{
    m_value->SetCaption(value);
}

void TqvPlex57Display::SetAlarmStatus(bool alarm)
{
    // The flag is kept as given even while the row is disabled and its lamp silver.
    m_alarmStatus = alarm;
    if (!IsOwnEnabled(this))
        m_lamp->SetBrushColor(clSilver);
    else
        m_lamp->SetBrushColor(alarm ? clRed : clGray);
}

void TqvPlex57Display::SetCaptionMouseHover(bool hover)
{
    m_captionMouseHover = hover;
    if (hover) {
        m_caption->setCursor(Qt::PointingHandCursor);
        m_caption->OnMouseEnter = [this](QObject*) {
            // Only the underline bit is added, and taken off again on leaving, so bold survives.
            m_caption->Font().SetStyles(m_caption->Font().Styles() | TFont::fsUnderline);
        };
        m_caption->OnMouseLeave = [this](QObject*) {
            m_caption->Font().SetStyles(m_caption->Font().Styles() & ~TFont::fsUnderline);
        };
    } else {
        m_caption->unsetCursor();
        m_caption->OnMouseEnter = nullptr;
        m_caption->OnMouseLeave = nullptr;
    }
}

void TqvPlex57Display::Resize()
{
    MoveControl(m_unit, m_value->x() + m_value->width(), m_unit->y());
    // The caption's height can follow its text, so it is centred anew at each resize.
    MoveControl(m_caption, m_caption->x(), (height() - m_caption->height()) / 2);
    SetShowDisplay(m_showDisplay);
}

void TqvPlex57Display::resizeEvent(QResizeEvent* event)
{
    // Qt may fold several resizes of a hidden row into one event: the
    // distances are kept from the size the children were last placed for.
    const int dw = event->size().width() - m_placedSize.width();
    const int dh = event->size().height() - m_placedSize.height();
    m_placedSize = event->size();
    // The value has to be shifted before Resize runs, since the unit and lamp are placed from it.
    // Widening the row from 207 to 257 moves the value from 137 to 187, after which the lamp ends
    // up at 160 and the unit at 232.
    if (dw != 0 || dh != 0) {
        MoveControl(m_lamp, m_lamp->x() + dw, m_lamp->y());
        MoveControl(m_value, m_value->x() + dw, m_value->y());
        ResizeControl(m_unit, m_unit->width() + dw, m_unit->height() + dh);
    }
    Resize();
}

void TqvPlex57Display::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        const bool enabled = IsOwnEnabled(this);
        m_caption->setEnabled(enabled);
        m_value->setEnabled(enabled);
        m_unit->setEnabled(enabled);
        // Clears the alarm on disabling and on enabling alike, and recolours the lamp to match. A
        // row enabled again stays gray until the next SetAlarmStatus(true).
        SetAlarmStatus(false);
    }
    TbsSkinPanel::changeEvent(event);
}
