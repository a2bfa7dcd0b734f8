/*
 * Builds, reads and checks one framed package, and turns raw frames into lines for the traffic
 * log. The class keeps a byte buffer that never shrinks and a separate count of the bytes in use,
 * so reads are bounded by the count, not by the buffer. Building runs command first, then payload,
 * and each step ends by recomputing the checksum over the bytes in use. Received bytes are stored
 * untouched and then judged by the same checksum routine. The logging functions work on plain byte
 * ranges and need no package object.
 */
#include "comm/GprsPackage.h"

#include "core/Formata.h"
#include "platform/Exception.h"

#include <algorithm>
#include <cstring>

namespace {

struct CommandName {
    TGprsCommand code;
    const char* name;
};

// A command added to the enum needs a row here too, otherwise the log prints its name as empty.
const CommandName kNames[] = {
    {TGprsCommand::InstrSearch, "InstrSearch"},
    {TGprsCommand::GetSetup, "GetSetup"},
    {TGprsCommand::SetFunction, "SetFunction"},
    {TGprsCommand::AddAlarm, "AddAlarm"},
    {TGprsCommand::GetAlarmCfg, "GetAlarmCfg"},
    {TGprsCommand::GetAlarmCfgEnd, "GetAlarmCfgEnd"},
    {TGprsCommand::SetCfgMode, "SetCfgMode"},
    {TGprsCommand::AddAlarmPageBegin, "AddAlarmPageBegin"},
    {TGprsCommand::AddAlarmPage, "AddAlarmPage"},
    {TGprsCommand::AddAlarmPageEnd, "AddAlarmPageEnd"},
    {TGprsCommand::AuthOK, "AuthOK"},
    {TGprsCommand::SetKeepAlive, "SetKeepAlive"},
    {TGprsCommand::ExitCfgMode, "ExitCfgMode"},
    {TGprsCommand::Ack_OK, "Ack_OK"},
    {TGprsCommand::Ack_ERROR, "Ack_ERROR"},
    {TGprsCommand::CloseConnection, "CloseConnection"},
    {TGprsCommand::InstrumentList, "InstrumentList"},
    {TGprsCommand::SetRTC, "SetRTC"},
    {TGprsCommand::GetAlarmInfo, "GetAlarmInfo"},
    {TGprsCommand::Auth, "Auth"},
    {TGprsCommand::AlarmInfoAppend, "AlarmInfoAppend"},
    {TGprsCommand::AlarmInfoEnd, "AlarmInfoEnd"},
    {TGprsCommand::KeepAlive, "KeepAlive"},
    {TGprsCommand::Ack_OK_QVCel, "Ack_OK_QVCel"},
    {TGprsCommand::Ack_ERROR_QVCel, "Ack_ERROR_QVCel"},
    {TGprsCommand::TooManyAlarms, "TooManyAlarms"},
    {TGprsCommand::AskingToClose, "AskingToClose"},
};

std::uint16_t Sum(const std::uint8_t* bytes, std::size_t count)
{
    // The 32-bit sum can't overflow at package sizes (65535 * 255 is about 16.7 million); the cast
    // then keeps the low 16 bits, so 300 bytes of 255 give 76500 - 65536 = 10964.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<std::uint16_t>(sum);
}

// The payload as text when the command's low byte is one of the two given.
std::string WithPayloadText(std::string line, const std::uint8_t* bytes, std::size_t count, std::uint8_t a,
                            std::uint8_t b)
{
    // Seven bytes means at least one payload byte, and testing count first also guards the read of
    // bytes[1] and keeps count - GprsOverhead from wrapping. The text length comes from count, not
    // from the length field.
    if (count >= 7 && (bytes[1] == a || bytes[1] == b))
        line += "\n" + std::string(28, ' ') +
                std::string(reinterpret_cast<const char*>(bytes) + GprsHeaderSize, count - GprsOverhead);
    return line;
}

} // namespace

std::string GprsCommandName(std::uint16_t code)
{
    for (const CommandName& entry : kNames)
        if (static_cast<std::uint16_t>(entry.code) == code)
            return entry.name;
    return {};
}

bool GprsChecksumMatches(const std::uint8_t* bytes, std::size_t count)
{
    if (!bytes || count < 2)
        return false;
    const std::uint16_t stored = static_cast<std::uint16_t>((bytes[count - 2] << 8) | bytes[count - 1]);
    // Only the sum is compared; the length field is not checked against count.
    return Sum(bytes, count - 2) == stored;
}

TGprsPackage::TGprsPackage() : m_bytes(GprsOverhead, 0), m_size(GprsOverhead)
{
    // Length field 2 means an empty payload. The checksum stays 0 while the bytes sum to 2, which
    // is why a fresh package is not valid until a setter runs.
    m_bytes[3] = 2;
}

TGprsPackage::~TGprsPackage() = default;

std::uint16_t TGprsPackage::Word(std::size_t offset) const
{
    return static_cast<std::uint16_t>((m_bytes[offset] << 8) | m_bytes[offset + 1]);
}

void TGprsPackage::PutWord(std::size_t offset, std::uint16_t value)
{
    m_bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    m_bytes[offset + 1] = static_cast<std::uint8_t>(value);
}

void TGprsPackage::Grow(std::size_t n)
{
    if (m_bytes.size() < n)
        m_bytes.resize(n, 0);
}

std::uint16_t TGprsPackage::GetCommand() const
{
    // After a short SetRaw the buffer still holds bytes of an earlier package, so the size decides
    // whether a command is present.
    return m_size <= 4 ? 0 : Word(0);
}

void TGprsPackage::SetCommand(std::uint16_t code)
{
    PutWord(0, code);
    ComputeChecksum();
}

std::size_t TGprsPackage::GetPayloadLength() const
{
    if (m_size <= GprsHeaderSize)
        return 0;
    const std::uint16_t field = Word(2);
    if (field < 2)
        return 0;
    // The length field of received bytes may announce more than arrived: with field 100 and 10
    // bytes held, min(98, 6) gives 6, which counts the last two bytes as well.
    return std::min<std::size_t>(field - 2u, m_size - GprsHeaderSize);
}

void TGprsPackage::SetPayloadLength(std::size_t n)
{
    if (n > MaxGprsPayload)
        throw Exception("A GPRS package can not carry " + std::to_string(n) + " bytes");
    // Must be read before the length field and m_size change below.
    const std::size_t old = GetPayloadLength();
    Grow(n + GprsOverhead);
    // Resizing zeroes only newly added bytes, so old content has to be cleared here. Going from 0
    // to 3 bytes clears offsets 4 to 6, where the old checksum stood at 4 and 5; the new one goes
    // to 7 and 8.
    if (n > old)
        std::fill(m_bytes.begin() + static_cast<std::ptrdiff_t>(GprsHeaderSize + old),
                  m_bytes.begin() + static_cast<std::ptrdiff_t>(GprsHeaderSize + n), std::uint8_t{0});
    PutWord(2, static_cast<std::uint16_t>(n + 2));
    m_size = n + GprsOverhead;
    ComputeChecksum();
}

const std::uint8_t* TGprsPackage::GetPayload() const
{
    // Points into the buffer, so a later call that grows it can invalidate the pointer. With an
    // empty payload it is not null but points at the checksum; use it together with
    // GetPayloadLength.
    return m_size < 5 ? nullptr : m_bytes.data() + GprsHeaderSize;
}

std::string TGprsPackage::GetPayloadText() const
{
    if (m_size < 5)
        return {};
    return std::string(reinterpret_cast<const char*>(m_bytes.data()) + GprsHeaderSize, GetPayloadLength());
}

std::uint16_t TGprsPackage::GetChecksum() const
{
    // A package without payload is exactly 6 bytes and reports 0 here even though its checksum is
    // stored; IsValid still compares the stored bytes.
    return m_size <= GprsOverhead ? 0 : Word(m_size - 2);
}

void TGprsPackage::Build(TGprsCommand code, std::string_view text)
{
    // The command is already stored when an oversized payload makes the next call throw.
    SetCommand(code);
    SetPayloadText(text);
}

void TGprsPackage::Build(TGprsCommand code, const std::vector<std::uint8_t>& payload)
{
    SetCommand(code);
    SetPayload(payload.data(), payload.size());
}

void TGprsPackage::SetPayloadText(std::string_view text)
{
    SetPayload(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void TGprsPackage::SetPayload(const std::uint8_t* bytes, std::size_t n)
{
    if (n > MaxGprsPayload)
        throw Exception("A GPRS package can not carry " + std::to_string(n) + " bytes");
    Grow(n + GprsOverhead);
    SetPayloadLength(n);
    // An empty vector or view may hand over a null pointer, which memcpy must not get even for
    // zero bytes.
    if (n > 0)
        std::memcpy(m_bytes.data() + GprsHeaderSize, bytes, n);
    // SetPayloadLength summed the bytes before the copy, so the sum has to be taken again.
    ComputeChecksum();
}

void TGprsPackage::SetRaw(const std::uint8_t* bytes, std::size_t n)
{
    n = std::min(n, MaxGprsPackageSize);
    Grow(n);
    if (n > 0)
        std::memcpy(m_bytes.data(), bytes, n);
    // The checksum is left alone so that IsValid judges what was received. Bytes beyond n keep
    // their old values and are ignored through m_size.
    m_size = n;
}

std::uint16_t TGprsPackage::ComputeChecksum()
{
    if (m_size < 2)
        return 0;
    // Stops before the last two bytes, so the old checksum never enters the new one.
    const std::uint16_t sum = Sum(m_bytes.data(), m_size - 2);
    PutWord(m_size - 2, sum);
    return sum;
}

bool TGprsPackage::IsValid() const
{
    return GprsChecksumMatches(m_bytes.data(), m_size);
}

std::string GprsPackageDump(const std::uint8_t* bytes, std::size_t count)
{
    std::string dump;
    // Up to three digits and a blank for each byte, plus room for the name.
    dump.reserve(count * 4 + 16);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            dump += ' ';
        dump += std::to_string(bytes[i]);
        // Both command bytes are available only now; a one-byte range therefore gets no name.
        if (i == 1) {
            const std::uint16_t code = static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
            dump += PadText("(" + GprsCommandName(code) + ")", 12, false, ' ');
        }
    }
    return dump;
}

std::string GprsReceivedLine(const std::uint8_t* bytes, std::size_t count)
{
    return WithPayloadText(" <-- " + GprsPackageDump(bytes, count), bytes, count,
                           static_cast<std::uint8_t>(TGprsCommand::Auth),
                           static_cast<std::uint8_t>(TGprsCommand::Ack_ERROR_QVCel));
}

std::string GprsSentLine(const std::uint8_t* bytes, std::size_t count)
{
    return WithPayloadText(" --> " + GprsPackageDump(bytes, count), bytes, count,
                           static_cast<std::uint8_t>(TGprsCommand::AuthOK),
                           static_cast<std::uint8_t>(TGprsCommand::Ack_ERROR));
}
