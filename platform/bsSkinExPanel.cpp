/*
 * Draws a caption bar over a panel and lets a button in the bar fold the panel up. The roll button
 * runs SetRollState, which saves or restores the height and then calls OnRollChanged; the close
 * button just calls OnClose and leaves the panel as it is. Resizing the panel or showing and
 * hiding a button leads to PlaceButtons, which lines the buttons up from the right.
 */
#include "platform/bsSkinExPanel.h"

#include "platform/ImageList.h"
#include "platform/QtText.h"

#include <QPainter>
#include <QToolButton>

#include <algorithm>

TbsSkinExPanel::TbsSkinExPanel(QWidget* parent) : TbsSkinPanel(parent)
{
    // The top margin keeps the layout of the children below the caption bar.
    setContentsMargins(1, CaptionHeight, 1, 1);
    m_rollButton = new QToolButton(this);
    m_rollButton->setObjectName(QStringLiteral("rollButton"));
    m_rollButton->setAutoRaise(true);
    m_rollButton->setArrowType(Qt::UpArrow);
    m_rollButton->setFixedSize(17, 17);
    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setText(QStringLiteral("x"));
    m_closeButton->setFixedSize(17, 17);
    m_closeButton->hide();
    connect(m_rollButton, &QToolButton::clicked, this, [this] { SetRollState(!m_rolled); });
    connect(m_closeButton, &QToolButton::clicked, this, [this] {
        if (OnClose)
            OnClose();
    });
    PlaceButtons();
}

void TbsSkinExPanel::SetCaption(const std::string& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

QString TbsSkinExPanel::CaptionText() const
{
    return ToQString(m_caption);
}

void TbsSkinExPanel::SetCaptionText(const QString& caption)
{
    SetCaption(FromQString(caption));
}

void TbsSkinExPanel::SetRollState(bool rolled)
{
    if (rolled == m_rolled)
        return;
    if (rolled) {
        // The height is saved before the resize overwrites it, and m_rolled is set first as well,
        // so that code run by the resize event gets the saved height from FullHeight. A panel 200
        // high shrinks to 21 and later returns to 200. A panel that rolls sideways is not resized
        // here; its state, arrow and OnRollChanged still change.
        m_fullHeight = height();
        m_rolled = true;
        if (!m_rollHorizontal)
            resize(width(), CaptionHeight);
    } else {
        m_rolled = false;
        if (!m_rollHorizontal)
            resize(width(), std::max(m_fullHeight, CaptionHeight));
    }
    m_rollButton->setArrowType(m_rolled ? Qt::DownArrow : Qt::UpArrow);
    if (OnRollChanged)
        OnRollChanged();
}

void TbsSkinExPanel::SetFullHeight(int height)
{
    // While rolled up the new height is just stored and takes effect on unrolling.
    if (m_rolled)
        m_fullHeight = height;
    else
        resize(width(), height);
}

void TbsSkinExPanel::SetShowCloseButton(bool show)
{
    m_closeButton->setVisible(show);
    PlaceButtons();
}

void TbsSkinExPanel::SetShowRollButton(bool show)
{
    m_rollButton->setVisible(show);
    PlaceButtons();
}

void TbsSkinExPanel::resizeEvent(QResizeEvent* event)
{
    TbsSkinPanel::resizeEvent(event);
    PlaceButtons();
}

void TbsSkinExPanel::PlaceButtons()
{
    int right = width() - 3;
    // isHidden tells whether the button itself was hidden; isVisible would also be false while the
    // panel is not yet shown. In a panel 200 wide the close button stands at 180 and the roll
    // button at 162, or at 180 without the close button.
    if (!m_closeButton->isHidden()) {
        m_closeButton->move(right - m_closeButton->width(), 2);
        right -= m_closeButton->width() + 1;
    }
    m_rollButton->move(right - m_rollButton->width(), 2);
}

void TbsSkinExPanel::Paint(QPainter& canvas)
{
    TbsSkinPanel::Paint(canvas);
    const TbsSkinElement& skin = SkinElement();
    const QRect bar(0, 0, width(), CaptionHeight);
    canvas.fillRect(bar, skin.Face.darker(112));
    int x = 4;
    if (CaptionImageList() && CaptionImageList()->IsValidIndex(CaptionImageIndex())) {
        CaptionImageList()->Draw(canvas, x, (CaptionHeight - CaptionImageList()->Height()) / 2, CaptionImageIndex(),
                                 true);
        // An image 16 wide moves the caption from 4 to 24.
        x += CaptionImageList()->Width() + 4;
    }
    QFont bold = font();
    bold.setBold(true);
    canvas.setFont(bold);
    canvas.setPen(skin.Text);
    // The 40 pixels keep the caption off the buttons: at a width of 200 it ends at 160, before the
    // roll button at 162.
    canvas.drawText(QRect(x, 0, width() - x - 40, CaptionHeight), Qt::AlignVCenter | Qt::AlignLeft,
                    ToQString(m_caption));
}
