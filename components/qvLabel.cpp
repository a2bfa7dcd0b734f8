/*
 * Measures and paints a label whose text is turned a quarter. AdjustBounds measures the text as if
 * it were level and swaps the two sizes; Paint turns the canvas and draws into a rectangle swapped
 * the same way.
 */
#include "components/qvLabel.h"

#include <QPainter>

TqvLabel::TqvLabel(QObject* owner) : TCustomLabel(owner)
{
    SetAlignment(TAlignment::taLeftJustify);
    SetLayout(TTextLayout::tlBottom);
    SetWordWrap(false);
    Font().SetOrientation(900);
    // Repeated here because a call made by the base constructor cannot reach this override.
    AdjustBounds();
}

void TqvLabel::AdjustBounds()
{
    if (!AutoSize())
        return;
    TRect r{0, 0, width(), height()};
    DoDrawText(nullptr, r, DT_EXPANDTABS | DT_CALCRECT | (WordWrap() ? DT_WORDBREAK : 0));
    int left = x();
    if (Alignment() == TAlignment::taRightJustify)
        left += width() - r.Right;
    // A text 40 wide and 12 high makes a label 12 wide and 40 high.
    SetControlBounds(this, left, y(), r.Bottom, r.Right);
}

void TqvLabel::Paint(QPainter& canvas)
{
    if (Font().Orientation() != 900) {
        TCustomLabel::Paint(canvas);
        return;
    }
    if (!Transparent())
        canvas.fillRect(rect(), Color());
    // Turned a quarter counter-clockwise: the text's left is the label's
    // bottom and the text's top its left edge.
    canvas.translate(0, height());
    canvas.rotate(-90);
    unsigned style = DT_EXPANDTABS | DT_SINGLELINE;
    if (Alignment() == TAlignment::taRightJustify)
        style |= DT_RIGHT;
    else if (Alignment() == TAlignment::taCenter)
        style |= DT_CENTER;
    TRect r{0, 0, height(), width()};
    DoDrawText(&canvas, r, style);
}
