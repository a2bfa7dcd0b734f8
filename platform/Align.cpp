/*
 * Keeps docked child controls in place by watching widget events. One process-wide event filter
 * holds the alignments and the watched parents; SetAlign registers a control and its parent, and
 * later events on either lead back to AlignControls. That function deals out the parent's contents
 * rectangle in the fixed order top, bottom, left, right, client, shrinking it as the sides are
 * taken. Its own moves raise further events, so the parent is marked while it is being aligned and
 * nested calls for it return at once.
 */
#include "platform/Align.h"

#include "platform/Vcl.h"

#include <QEvent>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Watches aligned controls and their parents; one for the process, used on
// the GUI thread only.
class TAlignWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Move:
        case QEvent::Resize:
            if (GetAlign(widget) != TAlign::alNone && widget->parentWidget())
                AlignControls(widget->parentWidget());
            // A widget can be an aligned child and a watched parent at once, so one resize may
            // re-align both its parent's children and its own.
            if (event->type() == QEvent::Resize && m_parents.contains(widget))
                AlignControls(widget);
            break;
        case QEvent::ParentChange:
            if (GetAlign(widget) != TAlign::alNone && widget->parentWidget()) {
                Watch(widget->parentWidget());
                AlignControls(widget->parentWidget());
            }
            break;
        // Reaches the parent a child has left, so the remaining children close the gap;
        // ParentChange above handles the new parent.
        case QEvent::ChildRemoved:
            if (m_parents.contains(widget))
                AlignControls(widget);
            break;
        default:
            break;
        }
        return false;
    }

    void Watch(QWidget* parent)
    {
        if (m_parents.contains(parent))
            return;
        m_parents.insert(parent);
        parent->installEventFilter(this);
        // Without the removal, a later widget at the same address would count as watched and never
        // get the filter.
        QObject::connect(parent, &QObject::destroyed, this, [this, parent] { m_parents.remove(parent); });
    }

    // Parents being aligned: moving their children must not start again.
    QSet<QWidget*> m_aligning;
    // The alignment of every aligned control (looked up on each of its events).
    QHash<const QWidget*, TAlign> m_align;

private:
    QSet<QWidget*> m_parents;
};

TAlignWatcher& Watcher()
{
    static TAlignWatcher* watcher = new TAlignWatcher;
    return *watcher;
}

} // namespace

void SetAlign(QWidget* control, TAlign align)
{
    if (GetAlign(control) == align)
        return;
    TAlignWatcher& watcher = Watcher();
    // A control set back to alNone keeps its entry and filter, so this setup runs once for each
    // control.
    if (!watcher.m_align.contains(control)) {
        control->installEventFilter(&watcher);
        QObject::connect(control, &QObject::destroyed, &watcher,
                         [&watcher, control] { watcher.m_align.remove(control); });
    }
    watcher.m_align.insert(control, align);
    if (QWidget* parent = control->parentWidget()) {
        Watcher().Watch(parent);
        AlignControls(parent);
    }
}

TAlign GetAlign(const QWidget* control)
{
    return Watcher().m_align.value(control, TAlign::alNone);
}

void AlignControls(QWidget* parent)
{
    TAlignWatcher& watcher = Watcher();
    if (watcher.m_aligning.contains(parent))
        return;
    watcher.m_aligning.insert(parent);

    std::vector<QWidget*> children;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // isHidden is false for a child that merely waits for its parent to be shown, so such
        // children are placed too.
        if (child && !child->isWindow() && !child->isHidden() && GetAlign(child) != TAlign::alNone)
            children.push_back(child);
    }
    // QRect's right and bottom are inclusive, hence the + 1 below. In a 200 x 100 area at 0,0, a
    // top control 20 high leaves y 20 to 99; a bottom one 10 high goes to 99 + 1 - 10 = 90 and
    // leaves y 20 to 89; a left one 50 wide then gets 50 x 70, and a client the remaining 150 x 70
    // at 50,20.
    QRect rest = parent->contentsRect();
    auto place = [&](TAlign align, auto before) {
        std::vector<QWidget*> group;
        for (QWidget* child : children)
            if (GetAlign(child) == align)
                group.push_back(child);
        std::stable_sort(group.begin(), group.end(), before);
        for (QWidget* child : group) {
            const QRect g = child->geometry();
            switch (align) {
            case TAlign::alTop:
                SetControlBounds(child, rest.left(), rest.top(), rest.width(), g.height());
                // The height is read back after placing, so the rest shrinks by what the control
                // really got, even if a size limit changed it.
                rest.setTop(rest.top() + child->height());
                break;
            case TAlign::alBottom:
                SetControlBounds(child, rest.left(), rest.bottom() + 1 - g.height(), rest.width(), g.height());
                rest.setBottom(rest.bottom() - child->height());
                break;
            case TAlign::alLeft:
                SetControlBounds(child, rest.left(), rest.top(), g.width(), rest.height());
                rest.setLeft(rest.left() + child->width());
                break;
            case TAlign::alRight:
                SetControlBounds(child, rest.right() + 1 - g.width(), rest.top(), g.width(), rest.height());
                rest.setRight(rest.right() - child->width());
                break;
            case TAlign::alClient:
                SetControlBounds(child, rest.x(), rest.y(), rest.width(), rest.height());
                break;
            case TAlign::alNone:
                break;
            }
        }
    };
    place(TAlign::alTop, [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    place(TAlign::alBottom, [](QWidget* a, QWidget* b) { return a->geometry().bottom() > b->geometry().bottom(); });
    place(TAlign::alLeft, [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    place(TAlign::alRight, [](QWidget* a, QWidget* b) { return a->geometry().right() > b->geometry().right(); });
    // Client controls do not shrink the rest, so several of them get the same rectangle.
    place(TAlign::alClient, [](QWidget*, QWidget*) { return false; });

    watcher.m_aligning.remove(parent);
}

// With top-aligned children at y 0, height 20, and y 20, height 15, the result is 35, which sorts
// a new control after both.
int TopAlignedBottom(const QWidget* parent)
{
    int bottom = 0;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && GetAlign(child) == TAlign::alTop)
            bottom = std::max(bottom, child->y() + child->height());
    }
    return bottom;
}
