/*
 * Records which tree nodes, tab pages and other objects show a group, so a new name or image can
 * be pushed to them and all can be freed together. The kind stored with a view decides which of
 * its two pointers is used. Pages and other objects sit behind a QPointer and read as null once
 * deleted elsewhere; a tree node is a bare pointer, so it must stay alive as long as its entry is
 * in Views.
 */
#include "core/GrupoServidor.h"

#include "core/ViewRoles.h"
#include "platform/QtText.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidgetItem>

namespace {

// The tab widget showing the page, when it is in one (a QTabWidget keeps its
// pages in an inner stacked widget).
QTabWidget* TabWidgetOf(QWidget* page)
{
    QWidget* stack = page->parentWidget();
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    // The index check rejects a widget that merely sits two levels below a tab widget without
    // being one of its pages.
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

} // namespace

TGrupoServidor::TGrupoServidor() : TServidorList(false) {}

TGrupoServidor::~TGrupoServidor() = default;

void TGrupoServidor::AddTreeNode(QTreeWidgetItem* node)
{
    Views.push_back({TGroupView::Kind::TreeNode, node, nullptr});
}

void TGrupoServidor::AddTabSheet(QWidget* tabSheet)
{
    Views.push_back({TGroupView::Kind::TabSheet, nullptr, tabSheet});
}

void TGrupoServidor::AddView(QObject* view)
{
    Views.push_back({TGroupView::Kind::Other, nullptr, view});
}

void TGrupoServidor::SetName(const std::string& name)
{
    // An unchanged name returns before the loop, so repeating it does not caption a view added
    // since.
    if (name == Name)
        return;
    Name = name;
    const QString caption = ToQString(name);
    for (const TGroupView& view : Views) {
        if (view.ViewKind == TGroupView::Kind::TreeNode && view.Node) {
            view.Node->setText(0, caption);
        } else if (view.ViewKind == TGroupView::Kind::TabSheet && view.Object) {
            // The cast holds because AddTabSheet files only widgets under this kind.
            auto* page = static_cast<QWidget*>(view.Object.data());
            page->setWindowTitle(caption);
            if (QTabWidget* tabs = TabWidgetOf(page))
                tabs->setTabText(tabs->indexOf(page), caption);
        }
    }
}

void TGrupoServidor::SetImageIndex(std::int32_t image)
{
    for (const TGroupView& view : Views) {
        if (view.ViewKind == TGroupView::Kind::TreeNode && view.Node) {
            view.Node->setData(0, ImageIndexRole, image);
            view.Node->setData(0, SelectedImageIndexRole, image);
        } else if (view.ViewKind == TGroupView::Kind::TabSheet && view.Object) {
            view.Object->setProperty(TabImageIndexProperty, image);
        }
    }
}

QTreeWidgetItem* TGrupoServidor::GetTreeNode() const
{
    for (const TGroupView& view : Views)
        if (view.ViewKind == TGroupView::Kind::TreeNode && view.Node)
            return view.Node;
    return nullptr;
}

QWidget* TGrupoServidor::GetTabSheet() const
{
    for (const TGroupView& view : Views)
        if (view.ViewKind == TGroupView::Kind::TabSheet && view.Object)
            return static_cast<QWidget*>(view.Object.data());
    return nullptr;
}

void TGrupoServidor::FreeViews()
{
    while (!Views.empty()) {
        // The entry is copied and erased before anything is deleted, so code that runs during the
        // deletion no longer finds this view in Views.
        const TGroupView view = Views.front();
        Views.erase(Views.begin());
        switch (view.ViewKind) {
        case TGroupView::Kind::TreeNode:
            // Deleting a tree item also deletes its child items.
            delete view.Node;
            break;
        case TGroupView::Kind::TabSheet:
            if (auto* page = static_cast<QWidget*>(view.Object.data())) {
                // removeTab only takes the page out of the tab widget; the page still has to be
                // deleted below.
                if (QTabWidget* tabs = TabWidgetOf(page))
                    tabs->removeTab(tabs->indexOf(page));
                // This goes before the page: a scroll box that is the page's child detaches itself
                // here, so the page does not delete it again.
                delete ScrollBox.data();
                ScrollBox = nullptr;
                delete page;
            }
            break;
        case TGroupView::Kind::Other:
            delete view.Object.data();
            break;
        }
    }
}
