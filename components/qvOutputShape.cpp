/*
 * Draws a captioned output lamp in two forms, round below the caption or rectangular beside it. A
 * paint runs the base shape, then DrawCaption, then DrawLed, and the order matters for the round
 * form: DrawCaptionText records the caption's bottom, from which the lamp is placed. A status
 * change invalidates only LedRect, so LedRect has to agree with where DrawLed really draws. The
 * rectangular form takes its lamp from its size and margins alone and needs no earlier paint.
 */
#include "components/qvOutputShape.h"

#include "platform/Canvas.h"
#include "platform/QtText.h"

#include <QPainter>

#include <algorithm>

TqvLedStatus qvStatusBool(bool value)
{
    return value ? TqvLedStatus::qvStatusOn : TqvLedStatus::qvStatusOff;
}

void TqvMargin::SetSide(int index, int value)
{
    // An index outside 0 to 3 is ignored, and an unchanged value does not notify. The value is
    // stored before OnChange runs, so the handler already reads the new side.
    if (index < 0 || index > 3 || m_side[index] == value)
        return;
    m_side[index] = value;
    if (OnChange)
        OnChange(this);
}

TqvCustomOutput::TqvCustomOutput(QObject* owner) : TShape(owner)
{
    Font().SetName("MS Sans Serif");
    Font().SetSize(8);
    Font().SetColor(clWindowText);
    Font().SetStyles(Font().Styles() | TFont::fsBold);
}

void TqvCustomOutput::SetCaption(const std::string& caption)
{
    if (caption == m_caption)
        return;
    // While the flag is up TextChanged returns at once, so a text change raised by SetText is not
    // taken over as a new caption and cannot lead back here.
    m_settingCaption = true;
    SetText(caption);
    m_settingCaption = false;
    m_caption = caption;
    m_captionText = ToQString(caption);
    Repaint();
}

void TqvCustomOutput::TextChanged()
{
    if (m_settingCaption)
        return;
    // When TakeOverControlText yields nothing, the caption stays as it is.
    if (const auto taken = TakeOverControlText(Text()))
        SetCaption(*taken);
}

void TqvCustomOutput::SetAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    Repaint();
}

void TqvCustomOutput::SetLedColor(int index, const QColor& color)
{
    // Indexes 1 to 3 map to array places 0 to 2; others are ignored.
    if (index < 1 || index > 3)
        return;
    // Shown at the next paint: the lamp is only drawn while the control paints.
    m_ledColor[index - 1] = color;
}

void TqvCustomOutput::SetLedStatus(TqvLedStatus status)
{
    if (status == m_ledStatus)
        return;
    m_ledStatus = status;
    // Only the lamp changes (with the pixel its embossed form reaches).
    TRect r = LedRect();
    r.Right += 1;
    r.Bottom += 1;
    update(r.ToQRect());
}

QColor TqvCustomOutput::GetLedColor() const
{
    switch (m_ledStatus) {
    case TqvLedStatus::qvStatusOn:
        return m_ledColor[0];
    case TqvLedStatus::qvStatusOff:
        return m_ledColor[1];
    case TqvLedStatus::qvStatusInactive:
        return m_ledColor[2];
    case TqvLedStatus::qvStatusUnused:
        break;
    }
    return Brush().Color;
}

void TqvCustomOutput::Paint(QPainter& canvas)
{
    TShape::Paint(canvas);
    DrawCaption(canvas);
    DrawLed(canvas);
}

void TqvCustomOutput::DrawCaptionText(QPainter& canvas, unsigned format, const TRect& r)
{
    // Left alignment adds no flag.
    if (m_alignment == TAlignment::taRightJustify)
        format |= DT_RIGHT;
    else if (m_alignment == TAlignment::taCenter)
        format |= DT_CENTER;
    TRect box = r;
    m_textCache.DrawInState(canvas, Font(), m_captionText, box, format, IsOwnEnabled(this), Font().Color());
    // The bottom is one line of the font below r.Top, whatever the text: a top of 3 and a font
    // height of 13 give 16.
    m_captionBottom = Font().Metrics().height() + r.Top;
}

void TqvCustomOutput::DrawLamp(QPainter& canvas, const TRect& r, bool ellipse) const
{
    auto draw = [&](const TRect& box, const QColor& fill, const QColor& outline) {
        const TBrush brush{fill, TBrushStyle::bsSolid};
        const TPen pen{outline, TPenStyle::psSolid, 1};
        if (ellipse)
            DrawEllipseCached(canvas, box, brush, pen);
        else
            DrawRectangle(canvas, box, brush, pen);
    };
    // A disabled lamp ignores its status, even qvStatusUnused. The light copy, one pixel down and
    // right, goes first so that the dark-edged one covers it and leaves only a light rim.
    if (!IsOwnEnabled(this)) {
        TRect shifted = r;
        shifted.Offset(1, 1);
        draw(shifted, m_ledColor[2], clBtnHighlight);
        draw(r, m_ledColor[2], clBtnShadow);
        return;
    }
    if (m_ledStatus == TqvLedStatus::qvStatusUnused)
        return;
    draw(r, GetLedColor(), clBlack);
}

TqvOutputDisplay::TqvOutputDisplay(QObject* owner) : TqvCustomOutput(owner)
{
    SetShape(TShapeType::stRectangle);
    resize(50, 40);
    SetCaption("OUT1");
    SetBrushStyle(TBrushStyle::bsClear);
    SetPenStyle(TPenStyle::psClear);
}

void TqvOutputDisplay::SetLedSize(int size)
{
    if (size == m_ledSize)
        return;
    m_ledSize = size;
    Repaint();
}

void TqvOutputDisplay::SetSpacing(int spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = std::max(spacing, -1);
    Repaint();
}

void TqvOutputDisplay::SetCenterVertical(bool center)
{
    if (center == m_centerVertical)
        return;
    m_centerVertical = center;
    Repaint();
}

void TqvOutputDisplay::ChangeScale(int M, int D)
{
    // A spacing of -1 is the mark for centring, not a distance, so it is kept out of the scaling.
    if (m_spacing >= 0)
        SetSpacing(MulDiv(m_spacing, M, D));
    if (m_ledSize > 0)
        SetLedSize(MulDiv(m_ledSize, M, D));
    TqvCustomOutput::ChangeScale(M, D);
}

void TqvOutputDisplay::DrawCaption(QPainter& canvas)
{
    if (!parentWidget())
        return;
    TRect r{1, 0, width(), height()};
    // Centres caption, gap and lamp as one block. With height 40, font height 13, spacing 3 and
    // lamp size 17, the offset is (40 - 13 - 3 - 17) / 2 = 3, so the caption ends at 16 and the
    // lamp starts at 19.
    if (m_centerVertical)
        r.Offset(0, (height() - Font().Metrics().height() - m_spacing - m_ledSize) / 2);
    DrawCaptionText(canvas, DT_SINGLELINE, r);
    // From here on LedRect can rely on CaptionBottom; until then it reports the whole control.
    m_captionDrawn = true;
}

TRect TqvOutputDisplay::LedRect() const
{
    // The lamp stands below the caption as last drawn.
    if (!m_captionDrawn)
        return TqvCustomOutput::LedRect();
    TRect r{0, 0, m_ledSize, m_ledSize};
    if (m_spacing == -1)
        r.Offset((width() - m_ledSize) / 2, CaptionBottom() + (height() - CaptionBottom() - m_ledSize) / 2);
    else
        r.Offset((width() - m_ledSize) / 2, CaptionBottom() + m_spacing);
    return r;
}

void TqvOutputDisplay::DrawLed(QPainter& canvas)
{
    // The same placing as in LedRect. Change both together, or SetLedStatus will repaint the wrong
    // area.
    TRect r{0, 0, m_ledSize, m_ledSize};
    if (m_spacing == -1)
        r.Offset((width() - m_ledSize) / 2, CaptionBottom() + (height() - CaptionBottom() - m_ledSize) / 2);
    else
        r.Offset((width() - m_ledSize) / 2, CaptionBottom() + m_spacing);
    DrawLamp(canvas, r, true);
}

TqvOutputShape::TqvOutputShape(QObject* owner) : TqvCustomOutput(owner)
{
    SetShape(TShapeType::stRoundRect);
    resize(32, 14);
    m_ledMargin.OnChange = [this](TqvMargin*) { Repaint(); };
}

void TqvOutputShape::SetLedMargin(const TqvMargin& margin)
{
    // The sides are copied one by one because assigning the whole margin would also replace
    // OnChange, and with it the repaint hook set in the constructor. Each side that differs causes
    // its own repaint.
    for (int i = 0; i < 4; ++i)
        m_ledMargin.SetSide(i, margin.Side(i));
}

void TqvOutputShape::ChangeScale(int M, int D)
{
    for (int i = 0; i < 4; ++i)
        if (m_ledMargin.Side(i) > 0)
            m_ledMargin.SetSide(i, MulDiv(m_ledMargin.Side(i), M, D));
    TqvCustomOutput::ChangeScale(M, D);
}

int TqvOutputShape::Split() const
{
    // At the default width of 32 this is 18 (18.56 cut down), above the left margin of 3. The
    // margin takes over only in a very narrow control.
    return std::max(static_cast<int>(width() * 0.58), m_ledMargin.Left());
}

void TqvOutputShape::DrawCaption(QPainter& canvas)
{
    DrawCaptionText(canvas, DT_SINGLELINE | DT_VCENTER, TRect{1, 0, Split(), height()});
}

TRect TqvOutputShape::LedRect() const
{
    // At the default 32 by 14 the lamp spans x 18 to 30 and y 3 to 11.
    return TRect{Split(), m_ledMargin.Top(), width() - m_ledMargin.Right(), height() - m_ledMargin.Bottom()};
}

void TqvOutputShape::DrawLed(QPainter& canvas)
{
    DrawLamp(canvas, LedRect(), false);
}
