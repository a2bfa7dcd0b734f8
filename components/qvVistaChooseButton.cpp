/*
 * Builds a wide button from a caption, a note and an arrow, with a clear label laid over them that
 * receives the mouse. The label's events come in through the Label methods, which switch its hover
 * frame or pass clicks on with the button itself as sender. Resize places the parts from the
 * button's size and the note's text; it runs at the end of construction, on each resize event and
 * after SetLines. Enabling or disabling the button is carried over to the parts in changeEvent.
 */
#include "components/qvVistaChooseButton.h"

#include "components/Resources.h"
#include "platform/Align.h"
#include "platform/Canvas.h"
#include "platform/Component.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/bsSkinTextLabel.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

// The clear label over the whole button that takes the mouse; it draws the
// hover frame while the mouse is over it.
class TqvChooseClickSurface : public TLabel {
public:
    using TLabel::TLabel;

    bool HoverFrame() const { return m_hoverFrame; }
    void SetHoverFrame(bool on)
    {
        m_hoverFrame = on;
        update();
    }

protected:
    // The frame is drawn after the inherited painting so that it lies on top, and with a clear
    // brush so that the parts beneath stay visible.
    void Paint(QPainter& canvas) override
    {
        TLabel::Paint(canvas);
        if (!m_hoverFrame)
            return;
        DrawRoundRect(canvas, TRect{0, 0, width(), height()}, 5, 5, TBrush{clWhite, TBrushStyle::bsClear},
                      TPen{clSkyBlue, TPenStyle::psSolid, 1});
    }

private:
    bool m_hoverFrame = false;
};

TqvVistaChooseButton::TqvVistaChooseButton(QObject* owner) : TbsSkinPanel(nullptr)
{
    SetOwner(this, owner);
    resize(400, 57);

    m_caption = new TLabel(this);
    m_caption->setParent(this);
    m_caption->SetColor(clBtnFace);
    m_caption->Font().SetName("Arial");
    m_caption->Font().SetHeight(-15);
    m_caption->Font().SetStyles(TFont::fsBold);
    m_caption->Font().SetColor(clHotLight);
    m_caption->SetTransparent(true);
    SetControlBounds(m_caption, 30, 7, 204, 18);

    m_note = new TbsSkinTextLabel(this);
    m_note->setParent(this);
    m_note->SetSkinDataName("stdlabel");
    m_note->SetUseSkinColors(true);
    m_note->SetUseSkinFont(false);
    m_note->Font().SetName("MS Sans Serif");
    m_note->Font().SetHeight(-11);
    m_note->Font().SetColor(clWindowText);
    m_note->SetWordWrap(true);
    m_note->SetTransparent(true);
    m_note->setMaximumWidth(320);
    // The note starts 3 pixels below the caption, so the caption's bounds have to be set first.
    SetControlBounds(m_note, 30, m_caption->y() + m_caption->height() + 3, 299, 26);

    m_arrow = new TImage(this);
    m_arrow->setParent(this);
    m_arrow->SetAutoSize(true);
    MoveControl(m_arrow, 7, m_caption->y());
    m_arrow->SetPicture(ComponentPicture("IMGSETA"));

    // Created after the other parts, because Qt stacks later siblings on top and the surface must
    // cover them to get their mouse events.
    m_surface = new TqvChooseClickSurface(this);
    m_surface->setParent(this);
    m_surface->SetAutoSize(false);
    m_surface->SetTransparent(true);
    SetAlign(m_surface, TAlign::alClient);
    m_surface->OnMouseEnter = [this](QObject* sender) { LabelMouseEnter(sender); };
    m_surface->OnMouseLeave = [this](QObject* sender) { LabelMouseLeave(sender); };
    m_surface->OnMouseMove = [this](QObject* sender, Qt::KeyboardModifiers shift, int x, int y) {
        LabelMouseMove(sender, shift, x, y);
    };
    m_surface->OnClick = [this](QObject* sender) { LabelClick(sender); };
    m_surface->OnDblClick = [this](QObject* sender) { LabelDblClick(sender); };

    // As the window is made: no caption of its own, no face and no border.
    SetText("");
    SetTransparentMode(true);
    SetBorderStyle(TbsSkinBorderStyle::bvNone);
    Resize();
}

// The parts are held by QPointer, so one that was destroyed earlier is null here and its delete
// does nothing.
TqvVistaChooseButton::~TqvVistaChooseButton()
{
    delete m_arrow;
    delete m_surface;
    delete m_note;
    delete m_caption;
}

TLabel* TqvVistaChooseButton::ClickSurface() const
{
    return m_surface;
}

std::string TqvVistaChooseButton::GetCaption() const
{
    return m_caption->Caption();
}

void TqvVistaChooseButton::SetCaption(const std::string& caption)
{
    if (caption != m_caption->Caption())
        m_caption->SetCaption(caption);
}

std::vector<std::string> TqvVistaChooseButton::GetLines() const
{
    return m_note->Lines();
}

// The note is fitted to its new text before the layout, since its height decides where the caption
// and the note stand.
void TqvVistaChooseButton::SetLines(const std::vector<std::string>& lines)
{
    m_note->SetLines(lines);
    m_note->AdjustSizeToText();
    Resize();
    update();
}

void TqvVistaChooseButton::AdjustTextPosition()
{
    Resize();
}

// Centres the caption and note vertically as one block. In a button 57 high, a caption of 18 and a
// note of 26 with the gap of 3 make a block of 47, so the caption goes to y 5 and the note to y
// 26. Without note lines the caption alone is centred.
void TqvVistaChooseButton::Resize()
{
    // Leaves 20 pixels free at the right: a button 400 wide with the caption at x 30 gives 350.
    const int w = width() - m_caption->x() - 20;
    // The limits are changed before the sizes, as a widget cannot be resized past its maximum
    // width. A very narrow button makes w negative, which is no valid maximum, hence the floor of
    // 0.
    m_caption->setMaximumWidth(std::max(w, 0));
    m_note->setMaximumWidth(std::max(w, 0));
    ResizeControl(m_caption, w, m_caption->height());
    ResizeControl(m_note, w, m_note->height());
    // The width is settled by now, so wrapped lines give the note its final height for the sums
    // below.
    m_note->AdjustSizeToText();
    const auto captionBottom = [this] { return m_caption->y() + m_caption->height(); };
    MoveControl(m_note, m_note->x(), captionBottom() + 3);
    // The block's height is measured from the caption's top to the note's bottom, which holds only
    // because the note was just moved under the caption.
    const int h = m_note->Lines().empty() ? m_caption->height() : m_note->y() + m_note->height() - m_caption->y();
    // A block as high as the button or higher starts at the top edge instead of above it.
    MoveControl(m_caption, m_caption->x(), h < height() ? (height() - h) / 2 : 0);
    MoveControl(m_arrow, m_arrow->x(), m_caption->y() + (m_caption->height() - m_arrow->height()) / 2);
    // The caption has moved since the first placing, so the note has to follow it.
    MoveControl(m_note, m_note->x(), captionBottom() + 3);
}

void TqvVistaChooseButton::LabelMouseEnter(QObject* sender)
{
    if (sender == m_surface.data())
        m_surface->SetHoverFrame(true);
}

// Sets the frame again on movement, so it also returns when the button is enabled with the mouse
// already over it and no new enter event comes.
void TqvVistaChooseButton::LabelMouseMove(QObject* sender, Qt::KeyboardModifiers, int, int)
{
    if (sender == m_surface.data())
        m_surface->SetHoverFrame(true);
}

void TqvVistaChooseButton::LabelMouseLeave(QObject* sender)
{
    if (sender == m_surface.data())
        m_surface->SetHoverFrame(false);
}

void TqvVistaChooseButton::LabelClick(QObject*)
{
    if (OnClick)
        OnClick(this);
}

void TqvVistaChooseButton::LabelDblClick(QObject*)
{
    if (OnDblClick)
        OnDblClick(this);
}

void TqvVistaChooseButton::ChangeSkinData()
{
    TbsSkinPanel::ChangeSkinData();
    if (m_note)
        m_note->SetSkinData(SkinData());
}

// Splits at the first line feed and drops a carriage return before it: "Save\r\nKeep the data"
// gives the caption "Save" and the note "Keep the data". A text without a line feed changes the
// caption only and leaves the note as it was.
void TqvVistaChooseButton::TextChanged()
{
    const auto taken = TakeOverControlText(Text());
    if (!taken)
        return;
    const auto lineFeed = taken->find('\n');
    if (lineFeed == std::string::npos) {
        SetCaption(*taken);
        return;
    }
    std::string caption = taken->substr(0, lineFeed);
    if (!caption.empty() && caption.back() == '\r')
        caption.pop_back();
    m_note->SetLinesText(taken->substr(lineFeed + 1));
    SetCaption(caption);
}

void TqvVistaChooseButton::resizeEvent(QResizeEvent* event)
{
    TbsSkinPanel::resizeEvent(event);
    Resize();
}

void TqvVistaChooseButton::changeEvent(QEvent* event)
{
    // Only the surface pointer is tested; the caption and arrow are expected to exist as long as
    // it does.
    if (event->type() == QEvent::EnabledChange && m_surface) {
        const bool enabled = IsOwnEnabled(this);
        m_surface->setEnabled(enabled);
        m_caption->setEnabled(enabled);
        m_arrow->SetPicture(ComponentPicture(enabled ? "IMGSETA" : "IMGSETA_UNABLED"));
        // The frame is taken off at once, without waiting for the mouse to leave.
        if (!enabled)
            m_surface->SetHoverFrame(false);
    }
    TbsSkinPanel::changeEvent(event);
}
