#pragma once

#include <QTreeWidgetItem>

// The item data the model writes into the main window's tree and list views.
// The model only stores values under these roles; the main window renders them
// (images from its image lists, its own drawing of acknowledged alarms).

// Column 0 of a tree node: index into the tree's image list, and the one shown
// while the node is selected.
inline constexpr int ImageIndexRole = Qt::UserRole + 1;
inline constexpr int SelectedImageIndexRole = Qt::UserRole + 2;
// A value that orders its column instead of the column's text (an alarm's date
// columns hold the TDateTime there, so they sort by date and time).
inline constexpr int SortKeyRole = Qt::UserRole + 3;
// Column 0 of an alarm row: the alarm's acknowledged flag. Changing it makes the
// view repaint the row.
inline constexpr int AcknowledgedRole = Qt::UserRole + 4;

// Dynamic property of a group's tab sheet (a page widget of a QTabWidget)
// holding its image index. Qt sends the page a QEvent::DynamicPropertyChange
// when it changes, so the main window can update the tab's icon.
inline constexpr char TabImageIndexProperty[] = "tavrolImageIndex";

// A list-view row that sorts a column by its SortKeyRole value when both rows
// have one, and by its text otherwise. The main window makes its alarm rows
// of this class.
class TSortKeyTreeItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override;
};
