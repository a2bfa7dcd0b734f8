#pragma once

#include "platform/bsSkinListView.h"

#include <QPixmap>

enum class sortOrder { osCrescent, osDecrescent };

// A skinned report list sorted by a click on a column header: the first click
// on a column sorts it descending, the next ascending, and so on; the sort
// column's header shows a triangle while ShowOrderImage is on. A column's
// Tag tells how its texts compare: 1 number, 2 size in KB or MB, 3 date and
// time, 4 check-box state, anything else text without regard to ASCII letter
// case. The sort direction of each column lives in its MinWidth (0 ascending,
// 1 descending). A row that lacks the sort column's sub-item counts as below
// every row that has it (first ascending, last descending).
class TqvSkinListView : public TbsSkinListView {
    Q_OBJECT
public:
    // owner frees the list (see platform/Component.h); it gets no parent.
    explicit TqvSkinListView(QObject* owner = nullptr);

    bool ShowOrderImage() const { return m_showOrderImage; }
    void SetShowOrderImage(bool show);
    sortOrder OrderSort() const { return m_orderSort; }
    // Stores the order and, when SortColumn names a column, sorts by it in that order.
    void setOrderSort(sortOrder order);
    // A negative value means none. Takes effect at the next sort.
    int SortColumn() const { return m_sortColumn; }
    void SetSortColumn(int column);
    // Sorts again by SortColumn in OrderSort.
    void Sort();

    // The compare handler: CompareGrid by SortColumn.
    void Compare(QObject* sender, TListItem* item1, TListItem* item2, int data, int& result);
    // Compares two rows by one column: below zero when item1 goes first.
    void CompareGrid(TbsSkinListView* list, TListItem* item1, TListItem* item2, int column, int& result);
    // Draws one header section's caption, image and sort triangle.
    void DrawHeader(QPainter& canvas, int column, bool pressed, const TRect& rect);

protected:
    void ColClick(int column) override;

private:
    bool m_showOrderImage = false;
    sortOrder m_orderSort = sortOrder::osCrescent;
    int m_sortColumn = 0;
    QPixmap m_imageUp;
    QPixmap m_imageDown;
};
