#pragma once

#include <QMenu>

#include <string>

class QAction;

// The skin pack's pop-up menu: items with a caption and a check mark.
class TbsSkinPopupMenu : public QMenu {
    Q_OBJECT
public:
    // owner frees the menu (see platform/Component.h); it gets no parent.
    explicit TbsSkinPopupMenu(QObject* owner = nullptr);

    // Adds an item that can show a check mark.
    QAction* AddItem(const std::string& caption);
    int ItemCount() const { return static_cast<int>(actions().size()); }
    QAction* Item(int index) const;
    // An item's caption as the menu shows it.
    static std::string Caption(const QAction* item);
    // Shows the menu with its top-left corner at a screen point.
    virtual void Popup(int x, int y);
};
