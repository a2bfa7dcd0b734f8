#include "platform/ScrollBox.h"

#include "platform/Align.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent), m_content(new QWidget)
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
    const int width = viewport()->width();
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

void TScrollBox::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    FitContent();
}
