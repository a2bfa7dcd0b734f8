/*
 * Checks how TqvSkinListView sorts its rows and draws its header, and how TqvSkinTreeView places
 * its scroll bars. The sorting tests fill a ListFixture, pick a sort column and an order by header
 * clicks or setters, then read a column back as text to see the new row order. The list keeps its
 * sort column and order between calls, so later steps in a test build on the state left by earlier
 * ones.
 */
#include "components/qvSkinListView.h"
#include "components/qvSkinTreeView.h"
#include "platform/DateTime.h"
#include "tests/components/ComponentTestSupport.h"

#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A list with columns 0 (caption) and 1, 2, rows of the given texts.
struct ListFixture {
    // Each row needs at least a caption, since at(0) throws on an empty one. A shorter row simply
    // gets fewer subitems: {"b"} yields a caption and none. All three columns share the one tag.
    explicit ListFixture(const std::vector<std::vector<std::string>>& rows, int tag = 0)
    {
        for (int i = 0; i < 3; ++i) {
            TListColumn column;
            column.Caption = "Column " + std::to_string(i);
            column.Width = 100;
            column.Tag = tag;
            list.AddColumn(column);
        }
        for (const auto& row : rows) {
            TListItem* item = list.AddItem();
            item->SetCaption(row.at(0));
            item->SetSubItems(std::vector<std::string>(row.begin() + 1, row.end()));
        }
    }
    // Reads the cells from top to bottom in the current row order. Column n is subitem n - 1, so
    // column 2 needs two subitems; a row without the cell gives "-" rather than an index past the
    // end.
    std::vector<std::string> Column(int index) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.ItemCount(); ++i) {
            TListItem* item = list.Item(i);
            out.push_back(index == 0 ? item->Caption()
                                     : (item->SubItemCount() >= index ? item->SubItems()[index - 1] : "-"));
        }
        return out;
    }
    TqvSkinListView list;
};

using Texts = std::vector<std::string>;

// Clicks the middle of the section, away from the edges where a header takes a press as a resize.
// The position is in viewport coordinates, so the event must go to the viewport and the section
// must be scrolled into view.
void ClickHeader(TqvSkinListView& list, int column)
{
    QHeaderView* header = list.header();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

} // namespace

TEST(SkinListView, HeaderClicksAlternateTheOrder)
{
    ListFixture f({{"b", "2", "y"}, {"a", "3", "x"}, {"c", "1", "z"}});
    // 400 pixels leave room for three columns of 100, so each section can be clicked without
    // scrolling.
    f.list.resize(400, 200);
    f.list.show();
    test::Settle();
    int events = 0;
    f.list.OnColumnClick = [&](QObject*, int) { ++events; };
    ClickHeader(f.list, 1);
    EXPECT_EQ(f.Column(1), (Texts{"3", "2", "1"}));
    EXPECT_EQ(f.list.OrderSort(), sortOrder::osDecrescent);
    EXPECT_EQ(f.list.SortColumn(), 1);
    ClickHeader(f.list, 1);
    EXPECT_EQ(f.Column(1), (Texts{"1", "2", "3"}));
    EXPECT_EQ(f.list.OrderSort(), sortOrder::osCrescent);
    // The order alternates across columns too: the last click left column 1 ascending, so the
    // first click on column 2 sorts descending.
    ClickHeader(f.list, 2);
    EXPECT_EQ(f.Column(2), (Texts{"z", "y", "x"}));
    EXPECT_EQ(f.list.OrderSort(), sortOrder::osDecrescent);
    // A column's MinWidth doubles as a record of its last order: 0 for ascending, 1 for
    // descending.
    EXPECT_EQ(f.list.Column(1).MinWidth, 0);
    EXPECT_EQ(f.list.Column(2).MinWidth, 1);
    EXPECT_EQ(events, 3);
}

TEST(SkinListView, SortAppliesTheCurrentOrder)
{
    ListFixture f({{"b"}, {"a"}, {"c"}});
    f.list.SetSortColumn(0);
    f.list.setOrderSort(sortOrder::osDecrescent);
    EXPECT_EQ(f.Column(0), (Texts{"c", "b", "a"}));
    EXPECT_EQ(f.list.Column(0).MinWidth, 1);
    // Row 0 holds "c" after the descending sort. Renamed "0", it belongs at the bottom, and Sort()
    // moves it there without a change of order.
    f.list.Item(0)->SetCaption("0");
    f.list.Sort();
    EXPECT_EQ(f.Column(0), (Texts{"b", "a", "0"}));
    f.list.setOrderSort(sortOrder::osCrescent);
    EXPECT_EQ(f.Column(0), (Texts{"0", "a", "b"}));
    EXPECT_EQ(f.list.Column(0).MinWidth, 0);

    // The valid columns are 0 to 2, so these lie just outside either end. The new order is still
    // stored, but the rows stay where they were.
    for (int column : {-1, 3}) {
        f.list.SetSortColumn(column);
        f.list.setOrderSort(sortOrder::osDecrescent);
        EXPECT_EQ(f.list.OrderSort(), sortOrder::osDecrescent);
        EXPECT_EQ(f.Column(0), (Texts{"0", "a", "b"}));
    }
}

// Tag 1 compares numbers with a decimal comma; "1,234,5" lands between -2 and 3, so it does not
// count as 1234,5. Tag 2 weighs units in either case: 800 comes before 512 KB, and 1,5 mb before 2
// MB. Tag 0 compares text without regard to case, which puts "abc" before "Alpha".
TEST(SkinListView, ColumnTagsChooseTheComparison)
{
    struct Case {
        int tag;
        Texts texts;
        Texts ascending;
    } cases[] = {
        {1, {"12,5", "3", "1,234,5", "-2"}, {"-2", "1,234,5", "3", "12,5"}},
        {2, {"2 MB", "512 KB", "1,5 mb", "800"}, {"800", "512 KB", "1,5 mb", "2 MB"}},
        {0, {"beta", "ABC", "Alpha", "abc"}, {"ABC", "abc", "Alpha", "beta"}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> rows;
        for (const std::string& t : c.texts)
            rows.push_back({"r", t});
        ListFixture f(rows, c.tag);
        f.list.SetSortColumn(1);
        f.list.setOrderSort(sortOrder::osCrescent);
        EXPECT_EQ(f.Column(1), c.ascending) << "tag " << c.tag;
    }
}

TEST(SkinListView, DatesAndCheckStatesCompareByValue)
{
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat).toLower();
    // The date text must follow the system's order of day and month. Either way the later value is
    // 2 January 2024 and the earlier one 1 February 2023. With the month first, plain text order
    // would put 01/02/2024 ahead of 02/01/2023.
    const bool dayFirst = format.indexOf(QLatin1Char('d')) < format.indexOf(QLatin1Char('m'));
    const std::string later = dayFirst ? "02/01/2024 10:00:00" : "01/02/2024 10:00:00";
    const std::string earlier = dayFirst ? "01/02/2023 23:59:59" : "02/01/2023 23:59:59";
    ListFixture f({{"r", later}, {"r", "not a date"}, {"r", earlier}}, 3);
    f.list.SetSortColumn(1);
    f.list.setOrderSort(sortOrder::osCrescent);
    // Text that does not parse as a date sorts below every real date here.
    EXPECT_EQ(f.Column(1), (Texts{"not a date", earlier, later}));

    ListFixture checks({{"on"}, {"off"}, {"on2"}}, 4);
    checks.list.SetCheckBoxes(true);
    checks.list.Item(0)->SetChecked(true);
    checks.list.Item(2)->SetChecked(true);
    checks.list.SetSortColumn(0);
    checks.list.setOrderSort(sortOrder::osCrescent);
    EXPECT_EQ(checks.Column(0), (Texts{"off", "on", "on2"}));
}

TEST(SkinListView, RowsWithoutTheSubItemSortBelowTheOthers)
{
    ListFixture f({{"a", "x", "5"}, {"b"}, {"c", "y"}, {"d", "z", "1"}, {"e"}});
    f.list.SetSortColumn(2);
    f.list.setOrderSort(sortOrder::osCrescent);
    EXPECT_EQ(f.Column(0), (Texts{"b", "c", "e", "d", "a"}));
    f.list.setOrderSort(sortOrder::osDecrescent);
    // Descending is not the mirror of ascending: b, c and e all lack column 2, tie with each other
    // and keep their relative order both times, while 5 and 1 swap.
    EXPECT_EQ(f.Column(0), (Texts{"a", "d", "b", "c", "e"}));
}

TEST(SkinListView, HeaderFitsCaptionsAndShowsTheTriangle)
{
    ListFixture f({{"a", "b", "c"}});
    f.list.Column(1).Caption = std::string(60, 'W');
    f.list.RefreshColumns();
    f.list.SetShowOrderImage(true);
    f.list.SetSortColumn(1);
    f.list.resize(400, 120);
    f.list.show();
    test::Settle();
    QHeaderView* header = f.list.header();
    const QImage image = header->grab().toImage();
    const int left = header->sectionViewportPosition(1);
    // For a section 100 wide this is left + 94. The triangle is looked for in the 16 columns
    // before it, and the caption area from left + 5 to left + 74 must hold no teal.
    const int right = left + header->sectionSize(1) - 1 - 5;
    // The ascending triangle (teal) ends at the section's right end less 5.
    const QColor teal(0, 128, 128);
    EXPECT_TRUE(test::HasColour(image, QRect(right - 16, 0, 16, header->height()), teal));
    EXPECT_FALSE(test::HasColour(image, QRect(left + 5, 0, header->sectionSize(1) - 30, header->height()), teal));

    const QFontMetrics metrics(header->font());
    const QString fitted = FitText(metrics, QString(60, QLatin1Char('W')), 90);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
    EXPECT_LE(metrics.horizontalAdvance(fitted), 90);
}

TEST(SkinTreeView, ScrollBarsStandOnAHostPanel)
{
    QWidget owner;
    auto* tree = new TqvSkinTreeView(&owner);
    ASSERT_NE(tree->HostPanel(), nullptr);
    EXPECT_EQ(tree->HostPanel()->parentWidget(), &owner);
    ASSERT_NE(tree->VScrollBar(), nullptr);
    EXPECT_EQ(tree->VScrollBar()->parentWidget(), tree->HostPanel());
    EXPECT_EQ(tree->HScrollBar()->orientation(), Qt::Horizontal);
    // The tree has no parent widget although it was given an owner, so the owner would not delete
    // it; the test does so itself.
    EXPECT_EQ(tree->parentWidget(), nullptr);
    // QPointer clears itself when its object dies, which shows that the tree's destructor takes
    // the host panel with it while the owner still lives.
    QPointer<TbsSkinPanel> host = tree->HostPanel();
    delete tree;
    EXPECT_TRUE(host.isNull());
}
