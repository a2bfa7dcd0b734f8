/*
 * Converts between Qt's date and time, day numbers held in a double, and text. Both directions
 * count from kEpoch in local wall-clock time and take a day as 86400000 ms. Formatting goes
 * through ToQDateTime, so text shows the time rounded to the millisecond; parsing checks the
 * fields and ends in EncodeDateTime.
 */
#include "platform/DateTime.h"

#include <QDateTime>
#include <QTimeZone>

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

bool StartsWithToken(std::string_view rest, std::string_view token)
{
    if (rest.size() < token.size())
        return false;
    // Only the text is lowered, so tokens must be given in lower case. The cast is needed because
    // std::tolower is undefined for negative char values.
    for (std::size_t i = 0; i < token.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(rest[i])) != token[i])
            return false;
    return true;
}

std::string Padded(int value, int width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

} // namespace

TDateTime FromQDateTime(const QDateTime& value)
{
    const QDateTime local = value.toLocalTime();
    const double days = static_cast<double>(kEpoch.daysTo(local.date()));
    // 1900-01-01 06:00 is two days after the epoch plus a quarter: 2.25.
    return days + local.time().msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime ToQDateTime(TDateTime value)
{
    // floor, not truncation, keeps the time of day positive before the epoch: -0.25 splits into
    // day -1 and 0.75, which is 1899-12-29 18:00.
    const double whole = std::floor(value);
    auto ms = static_cast<qint64>(std::llround((value - whole) * kMsPerDay));
    QDate date = kEpoch.addDays(static_cast<qint64>(whole));
    // Rounding can reach a full day, which QTime cannot hold: 1.9999999999 gives 86400000 ms and
    // becomes midnight of day 2.
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        ms -= static_cast<qint64>(kMsPerDay);
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

TDateTime Now()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

// The date and time must exist; StorageTextToDateTime checks them before it calls.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    const double days = static_cast<double>(kEpoch.daysTo(QDate(year, month, day)));
    return days + QTime(hour, minute, second, millisecond).msecsSinceStartOfDay() / kMsPerDay;
}

std::string FormatDateTime(std::string_view pattern, TDateTime value)
{
    const QDateTime dt = ToQDateTime(value);
    const QDate d = dt.date();
    const QTime t = dt.time();
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::string_view rest = pattern.substr(i);
        // The longer token is tried first, or "yyyy" would match "yy" twice and write 1987 as
        // "8787". Minutes are "nn", since "mm" is the month.
        if (StartsWithToken(rest, "yyyy")) {
            out += Padded(d.year(), 4);
            i += 4;
        } else if (StartsWithToken(rest, "yy")) {
            out += Padded(d.year() % 100, 2);
            i += 2;
        } else if (StartsWithToken(rest, "mm")) {
            out += Padded(d.month(), 2);
            i += 2;
        } else if (StartsWithToken(rest, "dd")) {
            out += Padded(d.day(), 2);
            i += 2;
        } else if (StartsWithToken(rest, "hh")) {
            out += Padded(t.hour(), 2);
            i += 2;
        } else if (StartsWithToken(rest, "nn")) {
            out += Padded(t.minute(), 2);
            i += 2;
        } else if (StartsWithToken(rest, "ss")) {
            out += Padded(t.second(), 2);
            i += 2;
        } else if (StartsWithToken(rest, "zzz")) {
            out += Padded(t.msec(), 3);
            i += 3;
        } else {
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

std::string DateTimeToStorageText(TDateTime value)
{
    const QDateTime dt = ToQDateTime(value);
    if (dt.time().msecsSinceStartOfDay() == 0)
        return FormatDateTime("yyyy-mm-dd", value);
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

std::optional<TDateTime> StorageTextToDateTime(std::string_view text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const std::string copy(text);
    char tail = 0;
    // The extra %c catches trailing text: "1900-01-01 06:00:00Z" fills 7 fields and is refused. A
    // date alone fills 3 and leaves the time at midnight.
    int n = std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    if (n == 6 || (n == 3 && copy.size() == 10)) {
        if (!QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, s))
            return std::nullopt;
        return EncodeDateTime(y, mo, d, h, mi, s);
    }
    return std::nullopt;
}
