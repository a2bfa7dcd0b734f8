/*
 * Adds checkable items to a Qt menu and finds them by index, hiding Qt's "&" shortcut marks from
 * callers.
 */
#include "platform/bsSkinPopupMenu.h"

#include "platform/Component.h"
#include "platform/QtText.h"

#include <QAction>

TbsSkinPopupMenu::TbsSkinPopupMenu(QObject* owner) : QMenu(nullptr)
{
    SetOwner(this, owner);
}

QAction* TbsSkinPopupMenu::AddItem(const std::string& caption)
{
    // Qt reads a single "&" as a shortcut mark: "A&B" is stored as "A&&B", and Caption turns it
    // back.
    QAction* action = addAction(ToQString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
    action->setCheckable(true);
    return action;
}

QAction* TbsSkinPopupMenu::Item(int index) const
{
    const QList<QAction*> items = actions();
    // An index out of range gives null.
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

std::string TbsSkinPopupMenu::Caption(const QAction* item)
{
    return FromQString(item->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
}

void TbsSkinPopupMenu::Popup(int x, int y)
{
    popup(QPoint(x, y));
}
