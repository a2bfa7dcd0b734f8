#pragma once

#include <optional>
#include <string>
#include <string_view>

class QDateTime;

// A point in local time as days since 1899-12-30 00:00, the fraction being the
// time of day; the form every stored and compared date of the system takes.
using TDateTime = double;

TDateTime Now();
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);
TDateTime FromQDateTime(const QDateTime& value);
QDateTime ToQDateTime(TDateTime value);

// Formats with the tokens yyyy, yy, mm, dd, hh, nn, ss and zzz (any letter case);
// every other character is copied.
std::string FormatDateTime(std::string_view pattern, TDateTime value);
// "yyyy-mm-dd hh:nn:ss", the time left out at exactly midnight.
std::string DateTimeToStorageText(TDateTime value);
std::optional<TDateTime> StorageTextToDateTime(std::string_view text);
