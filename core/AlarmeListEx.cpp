/*
 * Builds the format for alarm times from the system locale, and implements the item and list that
 * know about active alarms. Each new item works out its format once, in its constructor, so a
 * later change of locale does not reach existing items.
 */
#include "core/AlarmeListEx.h"

#include "platform/QtText.h"
#include "platform/Win1252.h"

#include <QDateTime>
#include <QLocale>

namespace {

// The first "yyyy" outside quoted literal text, letter case ignored.
std::size_t FindYear(const std::string& format)
{
    bool quoted = false;
    // Written as a sum because size() - 4 would wrap round for a format under four characters.
    for (std::size_t i = 0; i + 4 <= format.size(); ++i) {
        if (format[i] == '\'') {
            // A doubled quote toggles twice and so leaves the state as it was.
            quoted = !quoted;
            continue;
        }
        if (!quoted && AnsiSameText(std::string_view(format).substr(i, 4), "yyyy"))
            return i;
    }
    return std::string::npos;
}

// The format without its time-zone field ("t", with the blanks and brackets
// around it), outside quoted literal text.
std::string WithoutTimeZone(const std::string& format)
{
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\'')
            quoted = !quoted;
        if (quoted || c != 't') {
            out += c;
            continue;
        }
        // With "HH:mm:ss (tttt)" the blank and bracket already copied are taken back here, and the
        // loop below skips the other three letters and the closing bracket, leaving "HH:mm:ss". A
        // blank after the field stays.
        while (!out.empty() && (out.back() == ' ' || out.back() == '('))
            out.pop_back();
        while (i + 1 < format.size() && (format[i + 1] == 't' || format[i + 1] == ')'))
            ++i;
    }
    return out;
}

} // namespace

std::string MakeAlarmDisplayFormat(const std::string& shortDateFormat, const std::string& longTimeFormat)
{
    std::string date = shortDateFormat;
    const std::size_t year = FindYear(date);
    // "dd/MM/yyyy" becomes "dd/MM/yy"; a format without four y's in a row is used as it is.
    if (year != std::string::npos)
        date.replace(year, 4, "yy");
    return date + ' ' + longTimeFormat;
}

std::string SystemAlarmDisplayFormat()
{
    const QLocale locale = QLocale::system();
    return MakeAlarmDisplayFormat(FromQString(locale.dateFormat(QLocale::ShortFormat)),
                                  WithoutTimeZone(FromQString(locale.timeFormat(QLocale::LongFormat))));
}

std::string FormatAlarmTime(const std::string& displayFormat, TDateTime value)
{
    return FromQString(ToQDateTime(value).toString(ToQString(displayFormat)));
}

TAlarmeItemEx::TAlarmeItemEx() : DisplayFormat(SystemAlarmDisplayFormat()) {}

void TAlarmeItemEx::SetAcknowledged(bool acknowledged)
{
    m_acknowledged = acknowledged;
}

void TAlarmeItemEx::Assign(const TAlarmeItem* source)
{
    // The cast gives null both for a null source and for an item of another kind. AssignError does
    // not return, so nothing has been copied when it raises.
    const auto* other = dynamic_cast<const TAlarmeItemEx*>(source);
    if (!other)
        AssignError(source);
    Address = other->Address;
    Description = other->Description;
    Message = other->Message;
    Extra = other->Extra;
    LastTime = other->LastTime;
    FirstTime = other->FirstTime;
    IsActive = other->IsActive;
}

std::int32_t TAlarmeListEx::CountActive() const
{
    std::lock_guard guard(m_lock);
    std::int32_t count = 0;
    for (const TAlarmeItem* item : m_items)
        if (static_cast<const TAlarmeItemEx*>(item)->IsActive)
            ++count;
    return count;
}
