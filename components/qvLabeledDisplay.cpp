/*
 * Keeps two sub-labels beside a display that is their owner but not their parent widget, so Qt
 * passes none of its moves, visibility or enabled state on to them. Changes of geometry, parent,
 * spacing or label size all end in PlaceLabels, which applies the stored positions through
 * SetLabelPosition. A sub-label's own resizing gets there through its AdjustBounds. The two
 * rectangle methods only read the current geometry. Sub-labels are tested for null before use,
 * since one may have been destroyed elsewhere.
 */
#include "components/qvLabeledDisplay.h"

#include "platform/Component.h"

#include <QEvent>

#include <algorithm>

TqvBoundLabel::TqvBoundLabel(QObject* owner) : TCustomLabel(owner) {}

void TqvBoundLabel::AdjustBounds()
{
    // The new size must be settled first, because the placing centres and offsets the label by its
    // width and height.
    TCustomLabel::AdjustBounds();
    if (auto* display = qobject_cast<TqvLabeledDisplay*>(GetOwner(this)))
        display->PlaceLabels();
}

TqvLabeledDisplay::TqvLabeledDisplay(QObject* owner) : TqvStaticDisplay(owner)
{
    SetupInternalLabel();
}

void TqvLabeledDisplay::SetupInternalLabel()
{
    const char* names[2] = {"SubLabel1", "SubLabel2"};
    for (int i = 0; i < 2; ++i) {
        // An existing sub-label keeps its text and font, so a repeated call only fills the gaps.
        if (m_label[i])
            continue;
        auto* label = new TqvBoundLabel(this);
        label->setObjectName(QString::fromLatin1(names[i]));
        label->SetTransparent(true);
        label->Font().SetName("Arial");
        label->Font().SetHeight(14);
        // Without a parent the label stays unshown, as it would open as a window of its own; the
        // ParentChange event attaches it later.
        if (QWidget* parent = parentWidget()) {
            label->setParent(parent);
            label->setVisible(true);
        }
        m_label[i] = label;
    }
    PlaceLabels();
}

void TqvLabeledDisplay::SetLabelPosition(int index, TqvLabelPosition position)
{
    if (index < 0 || index > 1)
        return;
    TqvBoundLabel* label = m_label[index];
    if (!label)
        return;
    m_position[index] = position;
    // With the display at (100, 50), 80 x 30, a 40 x 14 label and spacing 2, above gives X = 100 +
    // (80 - 40) / 2 = 120 and Y = 50 - 14 - 2 = 34; right-bottom gives X = 182 and Y = 50 + 30 -
    // 14 - 2 = 64.
    const int L = x();
    const int T = y();
    const int W = width();
    const int H = height();
    const int S = m_labelSpacing;
    const int lw = label->width();
    const int lh = label->height();
    int X = 0;
    int Y = 0;
    switch (position) {
    case TqvLabelPosition::lpQvAbove:
        X = L + (W - lw) / 2;
        Y = T - lh - S;
        break;
    case TqvLabelPosition::lpQvBelow:
        X = L + (W - lw) / 2;
        Y = T + H + S;
        break;
    case TqvLabelPosition::lpQvLeft:
        X = L - lw - S;
        Y = T + (H - lh) / 2;
        break;
    case TqvLabelPosition::lpQvRight:
        X = L + W + S;
        Y = T + (H - lh) / 2;
        break;
    case TqvLabelPosition::lpQvRightTop:
        X = L + W + S;
        Y = T + S;
        break;
    case TqvLabelPosition::lpQvRightBottom:
        X = L + W + S;
        Y = T + H - lh - S;
        break;
    }
    MoveControl(label, X, Y);
}

void TqvLabeledDisplay::SetLabelSpacing(int spacing)
{
    m_labelSpacing = spacing;
    PlaceLabels();
}

void TqvLabeledDisplay::PlaceLabels()
{
    // A sub-label resizing itself while it is placed must not start again.
    if (m_placing)
        return;
    m_placing = true;
    SetLabelPosition(0, m_position[0]);
    SetLabelPosition(1, m_position[1]);
    m_placing = false;
}

TRect TqvLabeledDisplay::GetGlobalClientRect()
{
    const int W = width();
    const int H = height();
    const int S = m_labelSpacing;
    TRect r{0, 0, W, H};
    for (int i = 0; i < 2; ++i) {
        const TqvBoundLabel* label = m_label[i];
        if (!label || label->Caption().empty())
            continue;
        const int lw = label->width();
        const int lh = label->height();
        const TqvLabelPosition position = m_position[i];
        // A label above or below adds to the height, any other to the width. For an 80 x 30
        // display and spacing 2, a label 14 high above gives a height of 46, and one 20 wide at
        // the right a width of 102.
        if (position == TqvLabelPosition::lpQvAbove || position == TqvLabelPosition::lpQvBelow) {
            if (r.Height() < lh + H + S)
                r.Bottom = lh + H + S;
            if (lw > r.Width())
                r.Right = lw;
        } else if (r.Width() < lw + W + S) {
            r.Right = lw + W + S;
        }
    }
    return r;
}

TRect TqvLabeledDisplay::GetGlobalPosition()
{
    const int L = x();
    const int T = y();
    const int W = width();
    const int H = height();
    const int S = m_labelSpacing;
    TRect r{L, T, L + W, T + H};
    for (int i = 0; i < 2; ++i) {
        const TqvBoundLabel* label = m_label[i];
        if (!label || label->Caption().empty())
            continue;
        const int lw = label->width();
        const int lh = label->height();
        // A label above or below that is wider than the rectangle widens it to itself.
        auto widen = [&] {
            // Uses the label's actual x, so the labels must have been placed already. A label 120
            // wide centred on a display at 100, 80 wide, stands at 80 and makes the rectangle run
            // from 80 to 200.
            if (lw > r.Width()) {
                r.Left = label->x();
                r.Right = label->x() + lw;
            }
        };
        switch (m_position[i]) {
        case TqvLabelPosition::lpQvAbove:
            r.Top = T - S - lh;
            widen();
            break;
        case TqvLabelPosition::lpQvBelow:
            r.Bottom = lh + T + H + S;
            widen();
            break;
        case TqvLabelPosition::lpQvLeft:
            // The minimum here and the maximum below keep what the other label has already
            // widened.
            r.Left = std::min(r.Left, L - S - lw);
            break;
        case TqvLabelPosition::lpQvRight:
        case TqvLabelPosition::lpQvRightTop:
        case TqvLabelPosition::lpQvRightBottom:
            r.Right = std::max(r.Right, lw + L + W + S);
            break;
        }
    }
    return r;
}

void TqvLabeledDisplay::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    // Qt may hold back the move and resize events of a hidden widget, so the labels are placed
    // without waiting for them.
    PlaceLabels();
}

void TqvLabeledDisplay::setVisible(bool visible)
{
    // Compares with the display's own hidden flag, not with what is on screen. A call that changes
    // nothing therefore leaves a separately hidden sub-label hidden.
    if (visible != !isHidden()) {
        for (TqvBoundLabel* label : m_label)
            if (label && label->parentWidget())
                label->setVisible(visible);
    }
    TqvStaticDisplay::setVisible(visible);
}

bool TqvLabeledDisplay::event(QEvent* event)
{
    const bool handled = TqvStaticDisplay::event(event);
    switch (event->type()) {
    case QEvent::ParentChange: {
        QWidget* parent = parentWidget();
        for (TqvBoundLabel* label : m_label) {
            if (!label)
                continue;
            // Changing the parent hides a widget in Qt, hence the explicit showing afterwards.
            label->setParent(parent);
            if (parent)
                label->setVisible(true);
        }
        PlaceLabels();
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
        PlaceLabels();
        break;
    default:
        break;
    }
    return handled;
}

void TqvLabeledDisplay::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && m_label[0])
        m_label[0]->setEnabled(IsOwnEnabled(this));
    TqvStaticDisplay::changeEvent(event);
}
