/*
 * Shows one instrument row: a caption label and a bottom line as child controls, and a picture
 * painted straight onto the panel. The caption setters store their value and pass it on to the
 * label, while SetSelected switches frame, skin name and bottom line together. The label is not
 * aligned, so both SetBounds and resizeEvent have to give it the panel's height. Clicks on the
 * label are forwarded to the panel's own OnClick.
 */
#include "components/qvPanelDisplay.h"

#include "platform/Align.h"
#include "platform/Component.h"
#include "platform/ImageList.h"
#include "platform/bsSkinBevel.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

TqvCustomLabel::TqvCustomLabel(QObject* owner) : TCustomLabel(owner) {}

TqvPanelDisplay::TqvPanelDisplay(QObject* owner) : TbsSkinPanel(nullptr)
{
    SetOwner(this, owner);
    SetBorderStyle(TbsSkinBorderStyle::bvNone);
    resize(500, 50);

    m_labelCaption = new TqvCustomLabel(this);
    m_labelCaption->setParent(this);
    m_labelCaption->SetTransparent(true);
    // With automatic sizing off, the label keeps the bounds set below and wraps its words within
    // CaptionWidth.
    m_labelCaption->SetAutoSize(false);
    m_labelCaption->SetLayout(TTextLayout::tlCenter);
    m_labelCaption->SetWordWrap(true);
    m_labelCaption->Font().SetName("Arial");
    m_labelCaption->Font().SetSize(9);
    m_labelCaption->Font().SetStyles(TFont::fsBold);
    SetControlBounds(m_labelCaption, m_captionMargin, 0, m_captionWidth, height());
    m_labelCaption->OnClick = [this](QObject* sender) { LabelClicEvent(sender); };

    m_bottomLine = new TbsSkinBevel(this);
    m_bottomLine->setParent(this);
    m_bottomLine->SetShape(TBevelShape::bsBottomLine);
    ResizeControl(m_bottomLine, width(), 5);
    SetAlign(m_bottomLine, TAlign::alBottom);
}

TqvPanelDisplay::~TqvPanelDisplay()
{
    // A deleted child leaves its Qt parent, so the base destructor does not delete it a second
    // time.
    delete m_bottomLine;
    delete m_labelCaption;
}

void TqvPanelDisplay::SetCaption(const std::string& caption)
{
    m_caption = caption;
    m_labelCaption->SetCaption(caption);
}

bool TqvPanelDisplay::HasPicture() const
{
    // This only decides whether a repaint is worthwhile, so any index from 0 up will do; Paint
    // checks it against the list.
    return !Glyph().isNull() || (CaptionImageList() && CaptionImageIndex() >= 0);
}

void TqvPanelDisplay::SetCaptionMargin(int margin)
{
    if (margin == m_captionMargin)
        return;
    m_captionMargin = margin;
    MoveControl(m_labelCaption, margin, m_labelCaption->y());
    // The picture is centred in the margin, so it has to move along with it.
    if (HasPicture())
        update();
}

void TqvPanelDisplay::SetCaptionWidth(int width)
{
    if (width == m_captionWidth)
        return;
    m_captionWidth = width;
    ResizeControl(m_labelCaption, width, m_labelCaption->height());
}

void TqvPanelDisplay::SetCaptionAlignment(TAlignment alignment)
{
    if (alignment == m_captionAlignment)
        return;
    m_captionAlignment = alignment;
    m_labelCaption->SetAlignment(alignment);
}

void TqvPanelDisplay::SetSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    SetBorderStyle(selected ? TbsSkinBorderStyle::bvFrame : TbsSkinBorderStyle::bvNone);
    SetSkinDataName(selected ? "panel_BG" : "panel");
    m_bottomLine->setVisible(!selected);
    update();
}

QObject* TqvPanelDisplay::FindComponent(const std::string& name) const
{
    // The leading :: reaches the free function, which the member of the same name hides.
    return ::FindComponent(this, name);
}

void TqvPanelDisplay::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    // Qt holds back the resize event of a hidden widget, so the label gets its height here without
    // waiting for it.
    ResizeControl(m_labelCaption, m_labelCaption->width(), height);
    AlignControls(this);
}

void TqvPanelDisplay::resizeEvent(QResizeEvent* event)
{
    ResizeControl(m_labelCaption, m_labelCaption->width(), event->size().height());
    TbsSkinPanel::resizeEvent(event);
}

void TqvPanelDisplay::Paint(QPainter& canvas)
{
    TbsSkinPanel::Paint(canvas);
    // x0 is the middle of the margin: a margin of 40 gives 20, and a picture 16 wide starts at 12.
    const int x0 = m_captionMargin / 2;
    const int clientHeight = height();
    const bool enabled = IsOwnEnabled(this);
    const QPixmap& glyph = Glyph();
    TImageList* list = CaptionImageList();
    if (glyph.isNull() && list && list->IsValidIndex(CaptionImageIndex())) {
        list->Draw(canvas, x0 - list->Width() / 2, (clientHeight - list->Height()) / 2, CaptionImageIndex(), enabled);
        return;
    }
    if (glyph.isNull())
        return;
    // The glyph holds its pictures side by side, and at least one is assumed, which avoids a
    // division by zero. A glyph 32 wide with two pictures has 16 for each; a disabled panel draws
    // the second, from x 16. With any other count the first is drawn.
    const int count = std::max(NumGlyphs(), 1);
    const int pictureWidth = glyph.width() / count;
    const int picture = (!enabled && count == 2) ? 1 : 0;
    canvas.drawPixmap(x0 - pictureWidth / 2, (clientHeight - glyph.height()) / 2, glyph,
                      picture * pictureWidth, 0, pictureWidth, glyph.height());
}

void TqvPanelDisplay::ChangeSkinData()
{
    TbsSkinPanel::ChangeSkinData();
    m_bottomLine->SetSkinData(SkinData());
}

void TqvPanelDisplay::TextChanged()
{
    if (const auto taken = TakeOverControlText(Text()))
        SetCaption(*taken);
}

void TqvPanelDisplay::LabelClicEvent(QObject*)
{
    // The handler receives the panel as sender, not the label.
    if (OnClick)
        OnClick(this);
}
