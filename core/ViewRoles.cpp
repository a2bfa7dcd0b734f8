/*
 * Compares two tree rows by their numeric sort keys and leaves rows lacking one to Qt's own
 * comparison.
 */
#include "core/ViewRoles.h"

#include <QTreeWidget>

bool TSortKeyTreeItem::operator<(const QTreeWidgetItem& other) const
{
    // A row that belongs to no tree has no sort column to ask for, so column 0 is compared.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QVariant mine = data(column, SortKeyRole);
    const QVariant theirs = other.data(column, SortKeyRole);
    if (mine.isValid() && theirs.isValid())
        return mine.toDouble() < theirs.toDouble();
    return QTreeWidgetItem::operator<(other);
}
