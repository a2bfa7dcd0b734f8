#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The command codes of the QVGPRS module protocol.
enum class TGprsCommand : std::uint16_t {
    InstrSearch = 3,
    GetSetup = 4,
    SetFunction = 5,
    AddAlarm = 6,
    GetAlarmCfg = 7,
    GetAlarmCfgEnd = 8,
    SetCfgMode = 11,
    AddAlarmPageBegin = 12,
    AddAlarmPage = 13,
    AddAlarmPageEnd = 14,
    AuthOK = 15,
    SetKeepAlive = 16,
    ExitCfgMode = 17,
    Ack_OK = 18,
    Ack_ERROR = 19,
    CloseConnection = 20,
    InstrumentList = 21,
    SetRTC = 22,
    GetAlarmInfo = 23,
    Auth = 40,
    AlarmInfoAppend = 42,
    AlarmInfoEnd = 43,
    KeepAlive = 48,
    Ack_OK_QVCel = 49,
    Ack_ERROR_QVCel = 50,
    TooManyAlarms = 51,
    AskingToClose = 52,
};

constexpr std::uint16_t GprsCode(TGprsCommand command)
{
    return static_cast<std::uint16_t>(command);
}

// Header (command, length field) and checksum around the payload.
inline constexpr std::size_t GprsHeaderSize = 4;
inline constexpr std::size_t GprsOverhead = 6;
// The largest package: what a 16-bit byte count holds. A length field
// announcing more (above 65531) is refused by whoever reads the stream.
inline constexpr std::size_t MaxGprsPackageSize = 65535;
inline constexpr std::size_t MaxGprsPayload = MaxGprsPackageSize - GprsOverhead;

// The name the traffic log prints for a command code; "" for any other code.
std::string GprsCommandName(std::uint16_t code);
// True when the sum of the first count - 2 bytes, modulo 65536, equals the
// big-endian value of the last two; false for fewer than 2 bytes.
bool GprsChecksumMatches(const std::uint8_t* bytes, std::size_t count);

// One package of the module protocol, all numbers big-endian:
//   command (2), length field = payload length + 2 (2), payload, checksum (2)
// where the checksum is the sum of every byte before it modulo 65536. The
// length field alone delimits a package in the stream.
//
// Every setter leaves a valid package (the checksum recomputed); SetRaw keeps
// received bytes as they are. A fresh package (00 00 00 02 00 00) fails
// IsValid, so a reply nobody filled is never sent. Plain C++; one thread uses
// a package at a time.
class TGprsPackage {
public:
    TGprsPackage();
    virtual ~TGprsPackage();
    TGprsPackage(const TGprsPackage&) = delete;
    TGprsPackage& operator=(const TGprsPackage&) = delete;

    // Bytes 0-1; 0 when the package holds 4 bytes or fewer.
    virtual std::uint16_t GetCommand() const;
    virtual void SetCommand(std::uint16_t code);
    // The length field minus 2; 0 when the package holds 4 bytes or fewer or
    // the length field is below 2. Never more than the bytes held after the
    // header.
    virtual std::size_t GetPayloadLength() const;
    // New payload bytes are zeros; a shorter payload is cut. Raises Exception
    // above MaxGprsPayload.
    virtual void SetPayloadLength(std::size_t n);
    // Offset 4; null when the package holds fewer than 5 bytes.
    virtual const std::uint8_t* GetPayload() const;
    // "" when the package holds fewer than 5 bytes.
    virtual std::string GetPayloadText() const;
    // The last two bytes; 0 when the package holds 6 bytes or fewer.
    virtual std::uint16_t GetChecksum() const;

    void SetCommand(TGprsCommand code) { SetCommand(static_cast<std::uint16_t>(code)); }
    // SetCommand, then SetPayloadText.
    void Build(TGprsCommand code, std::string_view text);
    void Build(TGprsCommand code, const std::vector<std::uint8_t>& payload);
    void SetPayloadText(std::string_view text);
    // Raises Exception above MaxGprsPayload.
    void SetPayload(const std::uint8_t* bytes, std::size_t n);
    // The bytes as received, unchecked (at most MaxGprsPackageSize are kept).
    void SetRaw(const std::uint8_t* bytes, std::size_t n);
    // Stores the sum of all bytes but the last two in the last two; returns it.
    std::uint16_t ComputeChecksum();
    bool IsValid() const;

    std::size_t Size() const { return m_size; }
    std::size_t Capacity() const { return m_bytes.size(); }
    const std::uint8_t* Data() const { return m_bytes.data(); }

private:
    void Grow(std::size_t n);
    std::uint16_t Word(std::size_t offset) const;
    void PutWord(std::size_t offset, std::uint16_t value);

    std::vector<std::uint8_t> m_bytes; // the capacity; only grows
    std::size_t m_size = 0;
};

// The traffic log's form of a package: every byte in decimal, single spaces
// between, and after the second byte "(" name ")" padded to 12 characters.
std::string GprsPackageDump(const std::uint8_t* bytes, std::size_t count);
// The monitor lines of a package read (" <-- ") and sent (" --> "); Auth and
// Ack_ERROR_QVCel (read), AuthOK and Ack_ERROR (sent) of 7 bytes or more add
// a new line, 28 blanks and the payload as text.
std::string GprsReceivedLine(const std::uint8_t* bytes, std::size_t count);
std::string GprsSentLine(const std::uint8_t* bytes, std::size_t count);
