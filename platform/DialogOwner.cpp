#include "platform/DialogOwner.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>
#include <QWindow>

namespace {

// Whether the window stands above the modal one (its child, or shown above
// it), so that the modal one lets it take the input.
bool StandsAbove(const QWidget* window, const QWidget* modal)
{
    const QWindow* above = window->windowHandle();
    const QWindow* under = modal->windowHandle();
    return window == modal || (above && under && under->isAncestorOf(above, QWindow::IncludeTransients));
}

// A modal window between its show event and its showing (a dialog that
// begins something as it shows): it holds the input once it shows.
QWidget* ModalWindowShowing()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const QWindow* handle = window->windowHandle();
        if (window->isModal() && window->isVisible() && handle && !handle->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

QWidget* DialogOwner()
{
    if (QWidget* showing = ModalWindowShowing())
        return showing;
    QWidget* active = QApplication::activeWindow();
    QWidget* modal = QApplication::activeModalWidget();
    // A window the modal one blocks is not the one in use, though the window
    // system may report it active for a while after the modal one shows.
    const bool blocked = active && modal && !StandsAbove(active, modal);
    if (active && active->windowType() != Qt::Tool && !blocked)
        return active;
    if (modal)
        return modal;
    if (active && active->parentWidget())
        return active->parentWidget()->window();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QMainWindow*>(window))
            return window;
    }
    return nullptr;
}

void StandAboveDialogOwner(QWidget* window)
{
    QWidget* owner = DialogOwner();
    if (!owner || owner == window || !window->isWindow())
        return;
    // Its parent's window is Qt's choice already.
    if (window->parentWidget() && window->parentWidget()->window() == owner)
        return;
    window->winId();
    owner->winId();
    window->windowHandle()->setTransientParent(owner->windowHandle());
}
