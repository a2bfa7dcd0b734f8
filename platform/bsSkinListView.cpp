/*
 * Shows rows of text under a skinned header, using the top-level items of a QTreeWidget as the
 * rows. The rows keep their texts as std::string and copy them into Qt's cells, so a text has to
 * be changed through the row's own setters to keep both alike. Column settings live in m_columns
 * and reach Qt through RefreshColumns, which ends by fitting the auto-size columns; a resized
 * viewport or a dragged column fits them again. Header clicks pass through ColClick to
 * OnColumnClick, and AlphaSort puts the rows in the order OnCompare gives.
 */
#include "platform/bsSkinListView.h"

#include "platform/Component.h"
#include "platform/ImageList.h"
#include "platform/QtText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

Qt::Alignment QtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TAlignment::taLeftJustify:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// A stable merge sort that only ever reads and writes inside the range it is
// given, whatever the comparison answers (a handler need not be consistent).
template <typename Compare>
void MergeSort(std::vector<TListItem*>& items, Compare compare)
{
    const std::size_t n = items.size();
    std::vector<TListItem*> buffer(n);
    // Sorted runs of 1, 2, 4 and so on are merged in pairs. With five items the last one has no
    // partner at first: for lo = 4 and width 1, mid and hi are both 5 and it is copied as it is.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t i = lo;
            std::size_t j = mid;
            std::size_t k = lo;
            // The right item goes first only when it compares below the left one, so a tie keeps
            // the old order. The bounds depend on the counters alone: contradictory answers may
            // give an odd order, but no row is lost or doubled.
            while (i < mid && j < hi)
                buffer[k++] = compare(items[j], items[i]) < 0 ? items[j++] : items[i++];
            while (i < mid)
                buffer[k++] = items[i++];
            while (j < hi)
                buffer[k++] = items[j++];
        }
        // The pass has filled all n places of the buffer, so the swap makes it the input of the
        // next pass.
        items.swap(buffer);
    }
}

} // namespace

TListItem::TListItem() : QTreeWidgetItem(QTreeWidgetItem::UserType) {}

void TListItem::SetCaption(const std::string& caption)
{
    m_caption = caption;
    setText(0, ToQString(caption));
}

void TListItem::SetSubItems(const std::vector<std::string>& subItems)
{
    // Cells beyond the new end are emptied while the old count is still known: going from five
    // sub-items to two clears columns 3 to 5.
    for (std::size_t i = subItems.size(); i < m_subItems.size(); ++i)
        setText(static_cast<int>(i) + 1, QString());
    m_subItems = subItems;
    for (std::size_t i = 0; i < m_subItems.size(); ++i)
        setText(static_cast<int>(i) + 1, ToQString(m_subItems[i]));
}

void TListItem::AddSubItem(const std::string& text)
{
    m_subItems.push_back(text);
    // After push_back the count equals the column, as column 0 holds the caption: the first
    // sub-item goes to column 1.
    setText(static_cast<int>(m_subItems.size()), ToQString(text));
}

void TListItem::SetSubItem(int index, const std::string& text)
{
    if (index < 0)
        return;
    // With one sub-item present, index 3 grows the list to four, leaving sub-items 1 and 2 empty.
    if (static_cast<std::size_t>(index) >= m_subItems.size())
        m_subItems.resize(static_cast<std::size_t>(index) + 1);
    m_subItems[static_cast<std::size_t>(index)] = text;
    setText(index + 1, ToQString(text));
}

bool TListItem::Checked() const
{
    return checkState(0) == Qt::Checked;
}

void TListItem::SetChecked(bool checked)
{
    // Qt draws a check box as soon as a cell has a check state, so this shows one even when the
    // list's CheckBoxes is off.
    setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

int TListItem::Index() const
{
    QTreeWidget* list = treeWidget();
    return list ? list->indexOfTopLevelItem(const_cast<TListItem*>(this)) : -1;
}

TbsSkinListHeader::TbsSkinListHeader(TbsSkinListView* list) : QHeaderView(Qt::Horizontal, list), m_list(list)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

void TbsSkinListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const TbsSkinElement& e = TbsSkinData::ElementOf(m_list->m_skinData, "button");
    // Saving and restoring the painter keeps the pen, font or clipping a handler sets from leaking
    // into the next section.
    painter->save();
    painter->fillRect(rect, e.Face);
    painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), e.Shadow);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), e.Shadow);
    painter->setFont(font());
    painter->setPen(e.Text);
    const TRect r = TRect::FromQRect(rect);
    if (m_list->OnDrawHeaderSection)
        m_list->OnDrawHeaderSection(*painter, logicalIndex, logicalIndex == m_pressed, r);
    else
        m_list->DrawDefaultHeaderSection(*painter, logicalIndex, r);
    painter->restore();
}

void TbsSkinListHeader::mousePressEvent(QMouseEvent* event)
{
    // Outside the sections logicalIndexAt gives -1, the same value that stands for no pressed
    // section.
    m_pressed = logicalIndexAt(event->position().toPoint());
    QHeaderView::mousePressEvent(event);
    viewport()->update();
}

void TbsSkinListHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the base call, because the base emits sectionClicked from there and a handler
    // that repaints should already see the section released.
    m_pressed = -1;
    QHeaderView::mouseReleaseEvent(event);
    viewport()->update();
}

TbsSkinListView::TbsSkinListView(QObject* owner) : QTreeWidget(nullptr)
{
    SetOwner(this, owner);
    // The header is replaced before anything is connected to it; connections made to the previous
    // header would be lost with it.
    setHeader(new TbsSkinListHeader(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    // Turning Qt's own sorting off also made the header unclickable.
    header()->setSectionsClickable(true);
    setColumnCount(0);
    QObject::connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { ColClick(column); });
    // A column the user drags wider or narrower takes its room from the
    // auto-size columns, or gives it to them.
    QObject::connect(header(), &QHeaderView::sectionResized, this, [this](int column) {
        // FitAutoSizeColumns resizes sections itself and would call itself again through this
        // signal without the flag. The range check comes before Column, which throws for an index
        // outside the columns.
        if (!m_fittingColumns && column >= 0 && column < ColumnCount() && !Column(column).AutoSize)
            FitAutoSizeColumns();
    });
    ApplySkin();
}

void TbsSkinListView::AddColumn(const TListColumn& column)
{
    m_columns.push_back(column);
    RefreshColumns();
}

void TbsSkinListView::RefreshColumns()
{
    setColumnCount(ColumnCount());
    QTreeWidgetItem* head = headerItem();
    for (int i = 0; i < ColumnCount(); ++i) {
        const TListColumn& c = Column(i);
        head->setText(i, ToQString(c.Caption));
        head->setTextAlignment(i, QtAlignment(c.Alignment));
        // Widths the user dragged are not written back to m_columns, so refreshing, and with it
        // AddColumn, returns the columns to their stored Width.
        setColumnWidth(i, c.Width);
    }
    // With an auto-size column the last one keeps its own width.
    header()->setStretchLastSection(std::none_of(m_columns.begin(), m_columns.end(),
                                                 [](const TListColumn& c) { return c.AutoSize; }));
    FitAutoSizeColumns();
    header()->viewport()->update();
}

void TbsSkinListView::FitAutoSizeColumns()
{
    int fixed = 0;
    int automatic = 0;
    for (int i = 0; i < ColumnCount(); ++i) {
        // Hidden columns neither take room nor get a share.
        if (header()->isSectionHidden(i))
            continue;
        if (Column(i).AutoSize)
            ++automatic;
        else
            fixed += header()->sectionSize(i);
    }
    if (automatic == 0)
        return;
    // A viewport of 300 with 100 taken by fixed columns leaves 200; three auto-size columns get
    // 66, 66 and 68. When the fixed columns already fill the viewport, left is 0 and the auto-size
    // ones shrink to the header's minimum section size, so the list may then be wider than its
    // viewport.
    const int left = std::max(viewport()->width() - fixed, 0);
    m_fittingColumns = true;
    int given = 0;
    for (int i = 0, n = 0; i < ColumnCount(); ++i) {
        if (header()->isSectionHidden(i) || !Column(i).AutoSize)
            continue;
        // The last one takes what the division leaves over.
        const int width = ++n == automatic ? left - given : left / automatic;
        given += width;
        header()->resizeSection(i, std::max(width, header()->minimumSectionSize()));
    }
    m_fittingColumns = false;
}

bool TbsSkinListView::viewportEvent(QEvent* event)
{
    const bool handled = QTreeWidget::viewportEvent(event);
    // The viewport is watched rather than the list, since a scroll bar that appears narrows the
    // viewport while the list keeps its size.
    if (event->type() == QEvent::Resize)
        FitAutoSizeColumns();
    return handled;
}

TListItem* TbsSkinListView::Item(int index) const
{
    // The cast relies on the rows being TListItem objects, so add rows through AddItem or
    // InsertItem and not through Qt's own calls. An index outside the list gives null.
    return static_cast<TListItem*>(topLevelItem(index));
}

TListItem* TbsSkinListView::AddItem()
{
    return InsertItem(ItemCount());
}

TListItem* TbsSkinListView::InsertItem(int index)
{
    auto* item = new TListItem;
    // The check box is set up before the row joins the list, so it causes no itemChanged signal.
    if (m_checkBoxes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    // An index below 0 inserts at the top, one past the end appends. From here on the list owns
    // the row.
    insertTopLevelItem(std::clamp(index, 0, ItemCount()), item);
    return item;
}

void TbsSkinListView::DeleteItem(int index)
{
    // Taking the row out hands its ownership over to be deleted; outside the list this is null and
    // nothing happens. What the row's Data points to is not freed.
    delete takeTopLevelItem(index);
}

void TbsSkinListView::ClearItems()
{
    clear();
}

void TbsSkinListView::SetCheckBoxes(bool checkBoxes)
{
    if (checkBoxes == m_checkBoxes)
        return;
    m_checkBoxes = checkBoxes;
    for (int i = 0; i < ItemCount(); ++i) {
        TListItem* item = Item(i);
        if (checkBoxes) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Switching check boxes on starts all rows unchecked; earlier checks do not come back.
            item->setCheckState(0, Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            // Dropping the flag only stops the user from changing the box. It disappears once the
            // check state itself is replaced by an empty value.
            item->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
}

bool TbsSkinListView::MultiSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TbsSkinListView::SetMultiSelect(bool multiSelect)
{
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TbsSkinListView::SetSmallImages(TImageList* images)
{
    m_smallImages = images;
    header()->viewport()->update();
    viewport()->update();
}

void TbsSkinListView::SetSkinData(TbsSkinData* skinData)
{
    m_skinData = skinData;
    ApplySkin();
}

void TbsSkinListView::SetSkinDataName(const std::string& name)
{
    if (name == m_skinDataName)
        return;
    m_skinDataName = name;
    ApplySkin();
}

void TbsSkinListView::ApplySkin()
{
    setPalette((m_skinData ? *m_skinData : TbsSkinData::BuiltIn()).Palette(m_skinDataName));
    // The header paints from the skin's "button" element and not from the palette, so it needs its
    // own repaint.
    header()->viewport()->update();
}

void TbsSkinListView::AlphaSort()
{
    const int count = ItemCount();
    if (count < 2)
        return;
    std::vector<TListItem*> items;
    items.reserve(static_cast<std::size_t>(count));
    std::vector<TListItem*> selected;
    // Taking rows out of the list loses the current row and the selection, so both are noted here
    // and set again afterwards.
    auto* current = static_cast<TListItem*>(currentItem());
    for (int i = 0; i < count; ++i) {
        items.push_back(Item(i));
        if (items.back()->isSelected())
            selected.push_back(items.back());
    }
    // Without a handler the captions compare byte by byte, so "Zoo" comes before "apple".
    MergeSort(items, [this](TListItem* a, TListItem* b) {
        int compare = 0;
        if (OnCompare)
            OnCompare(this, a, b, 0, compare);
        else
            compare = a->Caption().compare(b->Caption());
        return compare;
    });
    // Rows already in order stay where they are: taking them out and back
    // costs a layout and a repaint of the whole list for nothing.
    bool ordered = true;
    for (int i = 0; i < count && ordered; ++i)
        ordered = items[static_cast<std::size_t>(i)] == Item(i);
    if (ordered)
        return;
    // The rows go back in their new order where the list was scrolled to,
    // as a sort in place leaves it.
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    // Handlers of the list's signals are not told of the selection and current row changing while
    // rows leave and return.
    const bool signalsWereBlocked = blockSignals(true);
    // takeChildren releases the rows without deleting them; items holds the same pointers in the
    // new order, so pointers to rows kept elsewhere stay valid.
    const QList<QTreeWidgetItem*> taken = invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(taken.size());
    for (TListItem* item : items)
        sorted.append(item);
    addTopLevelItems(sorted);
    // NoUpdate makes the row current without selecting it; the selection comes from the noted rows
    // alone.
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (TListItem* item : selected)
        item->setSelected(true);
    blockSignals(signalsWereBlocked);
    // Making a row current can scroll to it, so the scroll positions are restored last.
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(left);
}

void TbsSkinListView::ColClick(int column)
{
    // A subclass that overrides ColClick has to call this one if OnColumnClick should still run.
    if (OnColumnClick)
        OnColumnClick(this, column);
}

void TbsSkinListView::DrawDefaultHeaderSection(QPainter& canvas, int column, const TRect& rect) const
{
    // The header may ask for a section that has no column; Column would throw for it.
    if (column < 0 || column >= ColumnCount())
        return;
    TRect r = rect;
    // Five pixels stay free on either side, so a section 100 wide fits its caption into 90.
    r.Left += 5;
    r.Right -= 5;
    const QString text = FitText(canvas.fontMetrics(), ToQString(Column(column).Caption), r.Width());
    // Left alignment needs no flag of its own and is what remains when neither case below applies.
    unsigned flags = DT_SINGLELINE | DT_VCENTER;
    if (Column(column).Alignment == TAlignment::taCenter)
        flags |= DT_CENTER;
    else if (Column(column).Alignment == TAlignment::taRightJustify)
        flags |= DT_RIGHT;
    DrawText(canvas, text, r, flags);
}
