#include "platform/ScrollBox.h"

#include "platform/Align.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

// The content paints the box's colour under its controls itself: a colour
// given through a palette or a style sheet would reach every control placed
// in the box (a style sheet even puts every one of them under a style of its
// own, which holds memory per control and costs time in every repaint).
class TScrollBox::TContent : public QWidget {
public:
    explicit TContent(const TScrollBox* box) : m_box(box) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_box->Color().isValid())
            QPainter(this).fillRect(event->rect(), m_box->Color());
    }

private:
    const TScrollBox* m_box;
};

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent), m_content(new TContent(this))
{
    m_content->setObjectName(QStringLiteral("content"));
    setWidget(m_content);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    m_content->installEventFilter(this);
    FitContent();
}

void TScrollBox::FitContent()
{
    if (m_fitting)
        return;
    m_fitting = true;
    int bottom = 0;
    for (QObject* object : m_content->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isHidden())
            bottom = std::max(bottom, child->y() + child->height());
    }
    const int width = std::max(viewport()->width(), m_minContentWidth);
    const int height = std::max(bottom, viewport()->height());
    if (m_content->width() != width || m_content->height() != height)
        m_content->resize(width, height);
    m_fitting = false;
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content) {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                child->installEventFilter(this);
            break;
        case QEvent::ChildRemoved:
        case QEvent::LayoutRequest:
            FitContent();
            break;
        default:
            break;
        }
    } else if (auto* child = qobject_cast<QWidget*>(watched); child && child->parentWidget() == m_content) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            FitContent();
            break;
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void TScrollBox::SetMinContentWidth(int width)
{
    if (width == m_minContentWidth)
        return;
    m_minContentWidth = width;
    FitContent();
}

void TScrollBox::SetColor(const QColor& color)
{
    m_color = color;
    viewport()->update();
    m_content->update();
}

void TScrollBox::paintEvent(QPaintEvent* event)
{
    // The view's own paint event: the room beside and below the content.
    if (m_color.isValid())
        QPainter(viewport()).fillRect(event->rect(), m_color);
    QScrollArea::paintEvent(event);
}

void TScrollBox::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    FitContent();
}
