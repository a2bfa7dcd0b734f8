/*
 * Sorts a list view by one of its columns and draws the header, with a triangle showing the order.
 * A column's MinWidth is used as the direction flag, 0 for ascending and 1 for descending, and its
 * Tag chooses how its values are compared. ColClick flips the flag, sorts and records the order;
 * setOrderSort and Sort go through it too. The sort's OnCompare event leads through Compare to
 * CompareGrid, which turns the cell texts into numbers, sizes or dates with the readers at the
 * top. DrawHeader relies on m_sortColumn and m_orderSort, so changes to them are followed by a
 * header repaint.
 */
#include "components/qvSkinListView.h"

#include "components/Resources.h"
#include "platform/DateTime.h"
#include "platform/ImageList.h"
#include "platform/Numbers.h"
#include "platform/QtText.h"
#include "platform/Win1252.h"

#include <QDate>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace {

// A number text with its first "," read as the decimal mark; 0 when it is no number.
double ReadNumber(std::string text)
{
    if (const auto comma = text.find(','); comma != std::string::npos)
        text[comma] = '.';
    return TryStrToFloat(text).value_or(0.0);
}

// A size in kilobytes, read from the part before the first blank: "1,5 MB" gives 1.5 * 1024 = 1536
// and "700 KB" gives 700. Without a blank there is no number part and the size counts as 0.
double ReadSize(const std::string& text)
{
    const auto blank = text.find(' ');
    double value = ReadNumber(blank == std::string::npos ? std::string() : text.substr(0, blank));
    if (AnsiUpperCase(text).find("MB") != std::string::npos)
        value *= 1024;
    return value;
}

// The order of day, month and year in the short date format of the locale.
struct DateOrder {
    int day = 0;
    int month = 1;
    int year = 2;
};

DateOrder LocaleDateOrder()
{
    // Worked out once, at the first call; a locale changed while the program runs is not noticed.
    static const DateOrder order = [] {
        // Lower case is needed because Qt writes the month as "M".
        const QString format = QLocale::system().dateFormat(QLocale::ShortFormat).toLower();
        const qsizetype d = format.indexOf(QLatin1Char('d'));
        const qsizetype m = format.indexOf(QLatin1Char('m'));
        const qsizetype y = format.indexOf(QLatin1Char('y'));
        if (d < 0 || m < 0 || y < 0)
            return DateOrder{};
        DateOrder o;
        // A field's position is the number of the other two that come before it: in "yyyy-mm-dd"
        // the day follows both and gets 2, the month 1 and the year 0.
        o.day = (d > m) + (d > y);
        o.month = (m > d) + (m > y);
        o.year = (y > d) + (y > m);
        return o;
    }();
    return order;
}

// A date and time in the locale's field order: date fields separated by
// "/", "-" or ".", then optionally hours, minutes, seconds and milliseconds
// separated by ":" or "." and an AM/PM mark. Two-digit years fall within 50
// years before the current one or later.
std::optional<TDateTime> ReadDateTime(const std::string& text)
{
    std::vector<int> fields;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i] == ' ')
            ++i;
    };
    auto readNumber = [&](int& digits) -> std::optional<int> {
        digits = 0;
        long value = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
            value = value * 10 + (text[i] - '0');
            // Stopping at a fifth digit refuses the text and also keeps the value from
            // overflowing.
            if (++digits > 4)
                return std::nullopt;
            ++i;
        }
        if (digits == 0)
            return std::nullopt;
        return static_cast<int>(value);
    };
    skipBlanks();
    int yearDigits = 0;
    for (int f = 0; f < 3; ++f) {
        int digits = 0;
        const auto value = readNumber(digits);
        if (!value)
            return std::nullopt;
        fields.push_back(*value);
        if (f == LocaleDateOrder().year)
            yearDigits = digits;
        if (f < 2) {
            if (i >= n || (text[i] != '/' && text[i] != '-' && text[i] != '.'))
                return std::nullopt;
            ++i;
        }
    }
    const DateOrder order = LocaleDateOrder();
    int year = fields[static_cast<std::size_t>(order.year)];
    // The year first joins the current century, then moves on by 100 if it lies more than 50 years
    // back. In 2060, "15" stays 2015, while "05" gives 2005, which is before 2010, and becomes
    // 2105.
    if (yearDigits <= 2) {
        const int current = QDate::currentDate().year();
        year += (current / 100) * 100;
        if (year < current - 50)
            year += 100;
    }
    const int month = fields[static_cast<std::size_t>(order.month)];
    const int day = fields[static_cast<std::size_t>(order.day)];
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    int time[4] = {0, 0, 0, 0};
    skipBlanks();
    if (i < n) {
        // Later parts may be missing and stay 0. A "." is accepted only after the seconds, so
        // "10:20:30.250" fills 10, 20, 30 and 250; the last part is taken as a plain count of
        // milliseconds.
        for (int f = 0; f < 4 && i < n; ++f) {
            int digits = 0;
            const auto value = readNumber(digits);
            if (!value)
                return std::nullopt;
            time[f] = *value;
            if (i < n && (text[i] == ':' || (f == 2 && text[i] == '.')))
                ++i;
            else
                break;
        }
        skipBlanks();
        if (i < n) {
            const std::string mark = AnsiUpperCase(text.substr(i));
            // "10:20 PM" becomes 22:20 and "12:05 AM" becomes 0:05, while 12 PM stays 12. Anything
            // else after the time makes the whole text unreadable.
            if (mark == "PM" && time[0] < 12)
                time[0] += 12;
            else if (mark == "AM" && time[0] == 12)
                time[0] = 0;
            else if (mark != "AM" && mark != "PM")
                return std::nullopt;
        }
        // Checked after the AM/PM shift, since a part can have up to four digits and reach 9999.
        if (time[0] > 23 || time[1] > 59 || time[2] > 59 || time[3] > 999)
            return std::nullopt;
    }
    return EncodeDateTime(year, month, day, time[0], time[1], time[2], time[3]);
}

// Text comparison folding only the ASCII letters: the difference of the first
// differing characters, else of the lengths.
int CompareText(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Read as unsigned so that bytes above 127, such as accented letters, rank after the ASCII
        // characters instead of turning negative.
        int ca = static_cast<unsigned char>(a[i]);
        int cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z')
            ca -= 32;
        if (cb >= 'a' && cb <= 'z')
            cb -= 32;
        if (ca != cb)
            return ca - cb;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

template <typename T>
int CompareValues(const T& v1, const T& v2, bool ascending)
{
    // Equal values give 0 in both directions; only the sign of a real difference depends on the
    // order.
    if (v1 == v2)
        return 0;
    const bool less = v1 < v2;
    return ascending ? (less ? -1 : 1) : (less ? 1 : -1);
}

} // namespace

TqvSkinListView::TqvSkinListView(QObject* owner) : TbsSkinListView(owner)
{
    // The list takes its own compare event, so the ordering by Tag works only while this handler
    // is set.
    OnCompare = [this](QObject* sender, TListItem* a, TListItem* b, int data, int& result) {
        Compare(sender, a, b, data, result);
    };
    OnDrawHeaderSection = [this](QPainter& canvas, int column, bool pressed, const TRect& rect) {
        DrawHeader(canvas, column, pressed, rect);
    };
    m_imageUp = ComponentPicture("IMGSETAUP");
    m_imageDown = ComponentPicture("IMGSETADOWN");
}

void TqvSkinListView::SetShowOrderImage(bool show)
{
    if (show == m_showOrderImage)
        return;
    m_showOrderImage = show;
    header()->viewport()->update();
}

// Changes the column that is marked and compared, but does not sort; Sort or setOrderSort does
// that.
void TqvSkinListView::SetSortColumn(int column)
{
    m_sortColumn = column;
    header()->viewport()->update();
}

void TqvSkinListView::ColClick(int column)
{
    TbsSkinListView::ColClick(column);
    if (column < 0 || column >= ColumnCount())
        return;
    m_sortColumn = column;
    // The flag is read before the loop clears it on all columns. A column not sorted before has 0,
    // so its first click sorts descending and the second ascending.
    const int flag = Column(column).MinWidth == 0 ? 1 : 0;
    for (int i = 0; i < ColumnCount(); ++i)
        Column(i).MinWidth = 0;
    // Must be set before AlphaSort, because CompareGrid reads the direction from it.
    Column(column).MinWidth = flag;
    AlphaSort();
    m_orderSort = flag == 1 ? sortOrder::osDecrescent : sortOrder::osCrescent;
    header()->viewport()->update();
}

void TqvSkinListView::setOrderSort(sortOrder order)
{
    m_orderSort = order;
    if (m_sortColumn >= 0 && m_sortColumn < ColumnCount()) {
        // Sets the opposite of the wanted direction, because ColClick flips it: for osCrescent, 1
        // turns into 0, which is ascending. Without a valid sort column the order is only
        // remembered.
        Column(m_sortColumn).MinWidth = order == sortOrder::osCrescent ? 1 : 0;
        ColClick(m_sortColumn);
    }
    header()->viewport()->update();
}

void TqvSkinListView::Sort()
{
    setOrderSort(m_orderSort);
}

void TqvSkinListView::Compare(QObject* sender, TListItem* item1, TListItem* item2, int, int& result)
{
    auto* list = qobject_cast<TbsSkinListView*>(sender);
    CompareGrid(list ? list : this, item1, item2, m_sortColumn, result);
}

void TqvSkinListView::CompareGrid(TbsSkinListView* list, TListItem* item1, TListItem* item2, int column,
                                  int& result)
{
    // The result is left as the caller set it when there is nothing to compare.
    if (!list || column < 0 || column >= list->ColumnCount())
        return;
    const bool ascending = list->Column(column).MinWidth == 0;
    std::string s1;
    std::string s2;
    if (column == 0) {
        s1 = item1->Caption();
        s2 = item2->Caption();
    } else {
        // Column 0 is the caption, so column n is sub-item n - 1: column 2 needs at least two
        // sub-items and reads index 1.
        const bool has1 = item1->SubItemCount() >= column;
        const bool has2 = item2->SubItemCount() >= column;
        if (!has1 || !has2) {
            // A row without the sub-item ranks below every row that has it.
            result = CompareValues(has1 ? 1 : 0, has2 ? 1 : 0, ascending);
            return;
        }
        s1 = item1->SubItems()[static_cast<std::size_t>(column - 1)];
        s2 = item2->SubItems()[static_cast<std::size_t>(column - 1)];
    }
    // Tag 1 compares numbers, 2 sizes, 3 dates and 4 the check marks, whatever the text says; any
    // other value compares as text. An unreadable date counts as 0.0, so such rows stay together.
    switch (list->Column(column).Tag) {
    case 1:
        result = CompareValues(ReadNumber(s1), ReadNumber(s2), ascending);
        break;
    case 2:
        result = CompareValues(ReadSize(s1), ReadSize(s2), ascending);
        break;
    case 3:
        result = CompareValues(ReadDateTime(s1).value_or(0.0), ReadDateTime(s2).value_or(0.0), ascending);
        break;
    case 4:
        result = CompareValues(item1->Checked() ? 1 : 0, item2->Checked() ? 1 : 0, ascending);
        break;
    default:
        // Swapping the arguments reverses the order and still gives 0 for equal texts.
        result = ascending ? CompareText(s1, s2) : CompareText(s2, s1);
        break;
    }
}

void TqvSkinListView::DrawHeader(QPainter& canvas, int column, bool, const TRect& rect)
{
    if (column < 0 || column >= ColumnCount())
        return;
    const TListColumn& c = Column(column);
    TRect R = rect;
    R.Left += 5;
    R.Right -= 5;
    const QFontMetrics metrics = canvas.fontMetrics();
    canvas.setBrush(Qt::NoBrush);
    QString T = ToQString(c.Caption);
    const int textHeight = metrics.height();
    const int textY = R.Top + R.Height() / 2 - textHeight / 2;
    int textX = R.Left;
    TImageList* images = SmallImages();
    const bool hasImage = images && c.ImageIndex >= 0 && c.ImageIndex < images->Count();
    const int imageWidth = hasImage ? images->Width() : 0;
    if (hasImage) {
        const QString fitted = FitText(metrics, T, R.Width() - imageWidth - 10);
        const bool shortened = fitted != T;
        T = fitted;
        const int textWidth = metrics.horizontalAdvance(T);
        int imageX = R.Left;
        // Alignment applies only to a caption that fits; a shortened one starts at the left edge.
        // With edges 5 and 195, a 16 wide image and 60 wide text, right alignment puts the image
        // at 195 - 60 - 16 - 10 = 109 and the text at 135, ending at 195.
        if (!shortened) {
            if (c.Alignment == TAlignment::taRightJustify)
                imageX = R.Right - textWidth - imageWidth - 10;
            else if (c.Alignment == TAlignment::taCenter)
                imageX = R.Left + R.Width() / 2 - (textWidth + imageWidth + 10) / 2;
        }
        textX = imageX + imageWidth + 10;
        images->Draw(canvas, imageX, R.Top + R.Height() / 2 - images->Height() / 2, c.ImageIndex, true);
    } else {
        T = FitText(metrics, T, R.Width());
        const int textWidth = metrics.horizontalAdvance(T);
        if (c.Alignment == TAlignment::taRightJustify)
            textX = R.Right - textWidth;
        else if (c.Alignment == TAlignment::taCenter)
            textX = R.Left + R.Width() / 2 - textWidth / 2;
    }
    if (m_showOrderImage && m_sortColumn >= 0 && column == m_sortColumn) {
        // The height of the up picture and the width of the down picture stand for both, so the
        // two must be of equal size.
        const int triangleY = R.Top + R.Height() / 2 - m_imageUp.height() / 2;
        T = FitText(metrics, T,
                    hasImage ? R.Width() - m_imageDown.width() - imageWidth - 10 : R.Width() - 5 - m_imageDown.width());
        const QPixmap& triangle = m_orderSort == sortOrder::osDecrescent ? m_imageDown : m_imageUp;
        canvas.drawPixmap(R.Right - triangle.width(), triangleY, triangle);
    }
    canvas.save();
    // Narrows the clip already set, so the text cannot run into the neighbouring section; the
    // restore below brings the former clip back.
    canvas.setClipRect(R.ToQRect(), Qt::IntersectClip);
    // Qt draws text from its baseline, hence the ascent added to the top of the centred line.
    canvas.drawText(QPoint(textX, textY + metrics.ascent()), T);
    canvas.restore();
}
