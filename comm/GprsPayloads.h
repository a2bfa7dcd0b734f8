#pragma once

#include "platform/DateTime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The payloads of the module protocol that the viewer builds or reads, as
// plain functions: they take bytes or texts and never a socket.

// The four fields of an Auth payload ("IMEI;version;CONEX=1;ALARM=1;"), each
// trimmed of surrounding blanks. The first field ends at the first ";" (no
// ";": the IMEI is empty); each later one at the next ";", or, with none
// following, is the rest less its last character.
struct TGprsAuthText {
    std::string Imei;
    std::string Version;
    std::string Conex;
    std::string Alarm;
    // The third field, upper-cased, is "CONEX=1".
    bool ConexSet() const;
};
TGprsAuthText ParseGprsAuth(const std::string& text);

// A firmware version text in the 64-bit form of a four-part version (major
// in the high 16 bits): each part from the next "."-separated segment of at
// most 20 characters, as a decimal integer (0 when it is not one), low 16 bits kept.
std::uint64_t GprsVersionValue(const std::string& text);

// The send-function dialog's record: one function value for an instrument
// ("@") or a group ("A").
struct TGprsFunctionParams {
    std::uint8_t Address = 0;
    std::uint8_t Group = 0;
    std::uint8_t Function = 0;
    std::array<std::int16_t, 267> Values{};
    // Values used; more than the array holds counts as all of them.
    std::uint16_t Count = 1;
    std::uint8_t Command = '@';
};
// address, command, [group,] function, value bytes, sum: with one value it
// goes as 16 bits big-endian, else the low byte of each value; the sum is
// the 8-bit sum of every byte before it but the command byte.
std::vector<std::uint8_t> GprsFunctionPayload(const TGprsFunctionParams& params, bool group);

// SetRTC: day, month, year - 2000, hour, minute, second, day of the week
// (1 Sunday to 7 Saturday) of the local time given.
std::vector<std::uint8_t> GprsClockPayload(TDateTime localTime);

// One 45-byte alarm record of AlarmInfoAppend and AlarmInfoEnd: the time of
// the record (day, month, year - 2000, hour, minute), 20 unread bytes, then
// 160 alarm flags, bit i standing for the module's rule i.
inline constexpr std::size_t GprsAlarmRecordSize = 45;
inline constexpr int GprsAlarmFlagCount = 160;
struct TGprsAlarmRecord {
    // The day byte is 0xFF: no record here, the records end.
    bool End = false;
    // Date plus time of day; an impossible date counts as 0, an impossible
    // time of day as 0.
    TDateTime Time = 0;
    // The date or the time was impossible, or the time lies one whole year
    // (365.25 days) or more from now in either direction.
    bool ClockInvalid = false;
    std::array<std::uint8_t, 20> Flags{};
    bool FlagSet(int index) const;
};
// Reads the record at bytes (GprsAlarmRecordSize of them) against now.
TGprsAlarmRecord DecodeGprsAlarmRecord(const std::uint8_t* bytes, TDateTime now);

// The head of an instrument's setup frame (the GetSetup reply's payload):
// its address and model (7 read as 6); none when the frame is shorter than
// two bytes, the address is 0 or 248 and above, or the model is 0.
struct TGprsSetupHead {
    std::int32_t Address = 0;
    std::int32_t Model = 0;
};
std::optional<TGprsSetupHead> GprsSetupHead(const std::uint8_t* frame, std::size_t length);
// The frame's sum holds over the whole frame, or over its first frameLength
// bytes when it is that long.
bool GprsSetupSumMatches(const std::uint8_t* frame, std::size_t length, std::int32_t frameLength);
