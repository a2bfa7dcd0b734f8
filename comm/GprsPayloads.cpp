/*
 * Converts between the module protocol's bytes or texts and the program's own values. Nothing here
 * keeps state: results depend only on the arguments, and the alarm decoder takes the current time
 * as one of them. Text parsing works on a copy that shrinks as fields are taken off its front, so
 * the fields must be taken in protocol order. Bad input is reported in the result, as an empty
 * field, a flag or an empty optional.
 */
#include "comm/GprsPayloads.h"

#include "comm/GprsPackage.h"
#include "core/Geral.h"
#include "platform/Numbers.h"
#include "platform/Win1252.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

// A later field of the Auth text: up to the next ";", or the rest less its
// last character when no ";" follows.
std::string NextField(std::string& rest)
{
    const std::size_t end = rest.find(';');
    std::string field;
    if (end == std::string::npos) {
        // Dropping the last character and clearing the rest means that further calls return empty
        // fields.
        field = rest.empty() ? std::string() : rest.substr(0, rest.size() - 1);
        rest.clear();
    } else {
        field = rest.substr(0, end);
        rest.erase(0, end + 1);
    }
    return Trim(field);
}

} // namespace

bool TGprsAuthText::ConexSet() const
{
    return AnsiUpperCase(Conex) == "CONEX=1";
}

TGprsAuthText ParseGprsAuth(const std::string& text)
{
    TGprsAuthText fields;
    std::string rest = text;
    // With no ";" at all the text stays whole for the version: "ABC" gives an empty Imei and
    // Version "AB", which Authenticate refuses.
    const std::size_t end = rest.find(';');
    if (end != std::string::npos) {
        fields.Imei = Trim(rest.substr(0, end));
        rest.erase(0, end + 1);
    }
    fields.Version = NextField(rest);
    fields.Conex = NextField(rest);
    fields.Alarm = NextField(rest);
    return fields;
}

std::uint64_t GprsVersionValue(const std::string& text)
{
    std::string rest = text;
    std::uint64_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const auto part = static_cast<std::uint16_t>(static_cast<std::uint32_t>(TakeVersionSegment(rest)));
        value = (value << 16) | part;
    }
    return value;
}

std::vector<std::uint8_t> GprsFunctionPayload(const TGprsFunctionParams& params, bool group)
{
    std::vector<std::uint8_t> payload {params.Address, params.Command};
    if (group)
        payload.push_back(params.Group);
    payload.push_back(params.Function);
    // The limit keeps the reads inside Values; a Count of 0 sends no value bytes.
    const std::size_t count = std::min<std::size_t>(params.Count, params.Values.size());
    if (count == 1) {
        // Unsigned before the shift, so a negative value goes out as its two's complement: -2
        // becomes FF FE.
        const auto value = static_cast<std::uint16_t>(params.Values[0]);
        payload.push_back(static_cast<std::uint8_t>(value >> 8));
        payload.push_back(static_cast<std::uint8_t>(value));
    } else {
        for (std::size_t i = 0; i < count; ++i)
            payload.push_back(static_cast<std::uint8_t>(params.Values[i]));
    }
    std::uint8_t sum = 0;
    // Index 1 is the command byte. Address 1, '@', function 3 and value 258 give 01 40 03 01 02
    // and the sum 07.
    for (std::size_t i = 0; i < payload.size(); ++i)
        if (i != 1)
            sum = static_cast<std::uint8_t>(sum + payload[i]);
    payload.push_back(sum);
    return payload;
}

std::vector<std::uint8_t> GprsClockPayload(TDateTime localTime)
{
    const QDateTime at = ToQDateTime(localTime);
    const QDate date = at.date();
    const QTime time = at.time();
    // Qt counts Monday 1 to Sunday 7; the module Sunday 1 to Saturday 7.
    const int weekDay = date.dayOfWeek() % 7 + 1;
    return {static_cast<std::uint8_t>(date.day()),           static_cast<std::uint8_t>(date.month()),
            static_cast<std::uint8_t>(date.year() - 2000),   static_cast<std::uint8_t>(time.hour()),
            static_cast<std::uint8_t>(time.minute()),        static_cast<std::uint8_t>(time.second()),
            static_cast<std::uint8_t>(weekDay)};
}

bool TGprsAlarmRecord::FlagSet(int index) const
{
    if (index < 0 || index >= GprsAlarmFlagCount)
        return false;
    // Lowest bit first: index 13 is bit 5 of byte 1.
    return (Flags[static_cast<std::size_t>(index / 8)] >> (index % 8)) & 1;
}

TGprsAlarmRecord DecodeGprsAlarmRecord(const std::uint8_t* bytes, TDateTime now)
{
    TGprsAlarmRecord record;
    // Tested before the date, since an end mark would otherwise decode as day 255 with an invalid
    // clock.
    if (bytes[0] == 0xFF) {
        record.End = true;
        return record;
    }
    const int day = bytes[0];
    const int month = bytes[1];
    const int year = 2000 + bytes[2];
    const int hour = bytes[3];
    const int minute = bytes[4];
    // Date and time of day are checked apart, so a bad one leaves the other in Time.
    TDateTime date = 0;
    if (QDate::isValid(year, month, day))
        date = EncodeDateTime(year, month, day);
    else
        record.ClockInvalid = true;
    TDateTime timeOfDay = 0;
    if (hour <= 23 && minute <= 59)
        timeOfDay = (hour * 60 + minute) / 1440.0;
    else
        record.ClockInvalid = true;
    record.Time = date + timeOfDay;
    // 365 days away still passes, 366 does not.
    if (std::floor(std::fabs(record.Time - now) / 365.25) >= 1)
        record.ClockInvalid = true;
    std::copy(bytes + 25, bytes + 45, record.Flags.begin());
    return record;
}

std::optional<TGprsSetupHead> GprsSetupHead(const std::uint8_t* frame, std::size_t length)
{
    if (!frame || length < 2)
        return std::nullopt;
    TGprsSetupHead head {frame[0], frame[1] == 7 ? 6 : frame[1]};
    // Addresses 1 to 247 pass.
    if (head.Address == 0 || head.Address >= 248 || frame[1] == 0)
        return std::nullopt;
    return head;
}

bool GprsSetupSumMatches(const std::uint8_t* frame, std::size_t length, std::int32_t frameLength)
{
    if (GprsChecksumMatches(frame, length))
        return true;
    // The length bound keeps the second check inside the frame; with 70 bytes and a frameLength of
    // 66, the last four are left out.
    return frameLength >= 0 && static_cast<std::size_t>(frameLength) <= length &&
           GprsChecksumMatches(frame, static_cast<std::size_t>(frameLength));
}
