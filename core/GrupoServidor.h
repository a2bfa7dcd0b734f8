#pragma once

#include "core/ServidorList.h"

#include <QObject>
#include <QPointer>
#include <QScrollArea>

#include <cstdint>
#include <string>
#include <vector>

class QTreeWidgetItem;
class QWidget;

// One view the main window made for a group: its node in the server tree, its
// tab sheet (a page widget of a QTabWidget), or any other object. Not owned by
// the group; FreeViews frees them.
struct TGroupView {
    enum class Kind { TreeNode, TabSheet, Other };
    Kind ViewKind = Kind::Other;
    QTreeWidgetItem* Node = nullptr;
    // The tab sheet or other object; clears itself when freed elsewhere.
    QPointer<QObject> Object;
};

// A named group of servers. It only points to its members (they belong to the
// main window's list of all servers). Main thread only.
class TGrupoServidor : public TServidorList {
public:
    TGrupoServidor();
    // Frees its list of views, not the views or the members.
    ~TGrupoServidor() override;

    std::string Name;
    std::vector<TGroupView> Views;
    // Database id of the group.
    std::int32_t Id = 0;
    // The scroll box inside the group's tab sheet; freed with the tab sheet
    // (and cleared by itself when freed elsewhere).
    QPointer<QScrollArea> ScrollBox;

    void AddTreeNode(QTreeWidgetItem* node);
    void AddTabSheet(QWidget* tabSheet);
    void AddView(QObject* view);

    // When the name differs: stores it and sets the caption of every tab sheet
    // and the text of every tree node among Views.
    void SetName(const std::string& name);
    // Image of every tab sheet (TabImageIndexProperty), image and selected
    // image of every tree node (8 normally, 9 while a member has an active alarm).
    void SetImageIndex(std::int32_t image);
    // The first tree node and the first tab sheet among Views; nil when none.
    QTreeWidgetItem* GetTreeNode() const;
    QWidget* GetTabSheet() const;
    // Empties Views from the front: a tree node is deleted from its tree; a
    // tab sheet is taken out of its tab widget, ScrollBox (when set) is freed
    // and cleared, then the tab sheet is freed; any other object is freed.
    void FreeViews();
};
