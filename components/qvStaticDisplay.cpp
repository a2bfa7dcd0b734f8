#include "components/qvStaticDisplay.h"

#include "components/Resources.h"
#include "platform/Canvas.h"
#include "platform/QtText.h"

#include <QPainter>

TqvStaticDisplay::TqvStaticDisplay(QObject* owner) : TShape(owner)
{
    InstallDigitalFontFallback();
    Font().SetName(kDigitalFontName);
    Font().SetHeight(-40);
    Font().SetColor(clRed);
    SetBrush(TBrush{clWhite, TBrushStyle::bsSolid});
    SetPenStyle(TPenStyle::psClear);
    resize(76, 45);
}

void TqvStaticDisplay::SetCaption(const std::string& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_captionText = ToQString(caption);
    Repaint();
}

void TqvStaticDisplay::SetAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    Repaint();
}

void TqvStaticDisplay::SetBorderSize(int borderSize)
{
    if (borderSize == m_borderSize)
        return;
    m_borderSize = borderSize;
    Repaint();
}

void TqvStaticDisplay::ChangeScale(int M, int D)
{
    TShape::ChangeScale(M, D);
    if (m_borderSize > 0)
        SetBorderSize(MulDiv(m_borderSize, M, D));
}

void TqvStaticDisplay::TextChanged()
{
    if (const auto taken = TakeOverControlText(Text()))
        SetCaption(*taken);
}

void TqvStaticDisplay::Paint(QPainter& canvas)
{
    TShape::Paint(canvas);
    TRect r{m_borderSize, m_borderSize, width() - m_borderSize - 1, height() - m_borderSize - 1};
    FillRect(canvas, r, clBlack);
    DrawEdgeSunken(canvas, r, true);
    if (m_captionText.isEmpty())
        return;
    canvas.setFont(Font().ToQFont());
    const QFontMetrics& metrics = Font().Metrics();
    unsigned flags = DT_VCENTER | DT_SINGLELINE;
    if (m_alignment == TAlignment::taCenter)
        flags |= DT_CENTER;
    else if (m_alignment == TAlignment::taRightJustify)
        flags |= DT_RIGHT;
    if (IsOwnEnabled(this)) {
        canvas.setPen(Font().Color());
        DrawText(canvas, metrics, m_captionText, r, flags);
        return;
    }
    TRect shifted = r;
    shifted.Offset(1, 1);
    canvas.setPen(clBtnHighlight);
    DrawText(canvas, metrics, m_captionText, shifted, flags);
    canvas.setPen(clBtnShadow);
    DrawText(canvas, metrics, m_captionText, r, flags);
}
