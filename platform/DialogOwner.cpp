#include "platform/DialogOwner.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>
#include <QWindow>

QWidget* DialogOwner()
{
    QWidget* active = QApplication::activeWindow();
    if (active && active->windowType() != Qt::Tool)
        return active;
    if (QWidget* modal = QApplication::activeModalWidget())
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
    if (!owner || owner == window || window->parentWidget())
        return;
    window->winId();
    owner->winId();
    window->windowHandle()->setTransientParent(owner->windowHandle());
}
