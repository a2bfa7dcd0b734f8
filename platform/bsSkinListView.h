#pragma once

#include "platform/Canvas.h"
#include "platform/Vcl.h"
#include "platform/bsSkinData.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

class TImageList;
class TbsSkinListView;

// One column of a report list.
struct TListColumn {
    std::string Caption;
    int Width = 50;
    // The least width the user may drag the column to (stored, not enforced).
    int MinWidth = 0;
    // Free for the list's user (a sort type, for instance).
    int Tag = 0;
    TAlignment Alignment = TAlignment::taLeftJustify;
    // Index into the list's small images; -1 for none.
    int ImageIndex = -1;
    // The column takes the width the other columns leave in the list (shared
    // among the auto-size columns); its Width stands only until the list is
    // laid out.
    bool AutoSize = false;
};

// One row of a report list: a caption (column 0), sub-items for the further
// columns (a row may have fewer sub-items than columns), a check state and a
// pointer for the list's user.
class TListItem : public QTreeWidgetItem {
public:
    TListItem();

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    const std::vector<std::string>& SubItems() const { return m_subItems; }
    int SubItemCount() const { return static_cast<int>(m_subItems.size()); }
    void SetSubItems(const std::vector<std::string>& subItems);
    void AddSubItem(const std::string& text);
    // Sets sub-item index, adding empty sub-items up to it.
    void SetSubItem(int index, const std::string& text);
    bool Checked() const;
    void SetChecked(bool checked);
    void* Data() const { return m_data; }
    void SetData(void* data) { m_data = data; }
    // The row's position in its list; -1 outside a list.
    int Index() const;

private:
    std::string m_caption;
    std::vector<std::string> m_subItems;
    void* m_data = nullptr;
};

// The header of a skinned list: sections painted in the skin's colours, their
// content drawn by the list's OnDrawHeaderSection when set.
class TbsSkinListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TbsSkinListHeader(TbsSkinListView* list);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TbsSkinListView* m_list;
    int m_pressed = -1;
};

// The skin pack's report list: rows of a caption and sub-items under a header
// of columns, in the colours of its skin element ("listbox"). Rows keep the
// order they were given until AlphaSort; a click on a column header runs
// ColClick.
class TbsSkinListView : public QTreeWidget {
    Q_OBJECT
public:
    // owner frees the list (see platform/Component.h); it gets no parent.
    explicit TbsSkinListView(QObject* owner = nullptr);

    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    TListColumn& Column(int index) { return m_columns.at(static_cast<std::size_t>(index)); }
    const TListColumn& Column(int index) const { return m_columns.at(static_cast<std::size_t>(index)); }
    void AddColumn(const TListColumn& column);
    // Shows changed captions, widths and alignments of the columns.
    void RefreshColumns();

    int ItemCount() const { return topLevelItemCount(); }
    TListItem* Item(int index) const;
    TListItem* AddItem();
    TListItem* InsertItem(int index);
    void DeleteItem(int index);
    void ClearItems();

    bool CheckBoxes() const { return m_checkBoxes; }
    void SetCheckBoxes(bool checkBoxes);
    bool MultiSelect() const;
    void SetMultiSelect(bool multiSelect);

    TImageList* SmallImages() const { return m_smallImages; }
    void SetSmallImages(TImageList* images);
    TbsSkinData* SkinData() const { return m_skinData; }
    void SetSkinData(TbsSkinData* skinData);
    const std::string& SkinDataName() const { return m_skinDataName; }
    void SetSkinDataName(const std::string& name);

    // Sorts the rows by OnCompare (by caption without one), keeping the order
    // of rows that compare equal. The sort stays within the rows whatever the
    // handler answers.
    void AlphaSort();

    // The compare handler: writes below, at or above zero into compare (which
    // starts at 0) for item1 before, with or after item2.
    std::function<void(QObject* sender, TListItem* item1, TListItem* item2, int data, int& compare)> OnCompare;
    // Draws the content of one header section on the header's canvas (its
    // background is already painted); without it the caption is drawn.
    std::function<void(QPainter& canvas, int column, bool pressed, const TRect& rect)> OnDrawHeaderSection;
    std::function<void(QObject* sender, int column)> OnColumnClick;

protected:
    // A click on a column header; the base fires OnColumnClick.
    virtual void ColClick(int column);
    // A viewport of another width sizes the auto-size columns again.
    bool viewportEvent(QEvent* event) override;

private:
    friend class TbsSkinListHeader;
    void ApplySkin();
    void DrawDefaultHeaderSection(QPainter& canvas, int column, const TRect& rect) const;
    // Gives the auto-size columns the viewport's width that the other
    // columns leave.
    void FitAutoSizeColumns();

    std::vector<TListColumn> m_columns;
    // Set while FitAutoSizeColumns resizes sections, whose signals it causes.
    bool m_fittingColumns = false;
    bool m_checkBoxes = false;
    TImageList* m_smallImages = nullptr;
    TbsSkinData* m_skinData = nullptr;
    std::string m_skinDataName = "listbox";
};
