// The module protocol's packages and payloads without a socket: bytes from
// the protocol's own examples.
#include "comm/GprsFramer.h"
#include "comm/GprsPackage.h"
#include "comm/GprsPayloads.h"
#include "platform/Exception.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes Size() bytes, not Capacity(): after a package shrinks, the bytes beyond its size are left
// over and belong to no comparison.
Bytes Of(const TGprsPackage& package)
{
    return Bytes(package.Data(), package.Data() + package.Size());
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace

TEST(GprsPackage, FreshPackageIsSixBytesAndInvalid)
{
    TGprsPackage package;
    // The length field counts the payload plus the two checksum bytes, so an empty package already
    // holds 2. The bytes before the checksum add up to 2 while the checksum is 0, which is why it
    // isn't valid before it is built.
    EXPECT_EQ(Of(package), (Bytes {0, 0, 0, 2, 0, 0}));
    EXPECT_FALSE(package.IsValid());
    EXPECT_EQ(package.GetCommand(), 0);
    EXPECT_EQ(package.GetPayloadLength(), 0u);
    EXPECT_EQ(package.GetChecksum(), 0);
}

TEST(GprsPackage, BuiltPackagesMatchTheirBytes)
{
    struct Case {
        TGprsCommand command;
        Bytes payload;
        Bytes bytes;
    };
    // Command, length and checksum are two bytes each, high byte first. The checksum is the sum of
    // every byte before it, header included: for SetKeepAlive 0x10 + 0x04 + 0x05 = 0x19, for
    // GetAlarmInfo 0x17 + 0x03 + 0xFF = 0x119.
    const Case cases[] = {
        {TGprsCommand::Ack_OK, Text("OK"), {0x00, 0x12, 0x00, 0x04, 0x4F, 0x4B, 0x00, 0xB0}},
        {TGprsCommand::SetKeepAlive, {0x00, 0x05}, {0x00, 0x10, 0x00, 0x04, 0x00, 0x05, 0x00, 0x19}},
        {TGprsCommand::GetAlarmInfo, {0xFF}, {0x00, 0x17, 0x00, 0x03, 0xFF, 0x01, 0x19}},
        {TGprsCommand::SetFunction,
         {0x05, 0x40, 0x0C, 0x01, 0x2C, 0x3E},
         {0x00, 0x05, 0x00, 0x08, 0x05, 0x40, 0x0C, 0x01, 0x2C, 0x3E, 0x00, 0xC9}},
    };
    for (const Case& c : cases) {
        TGprsPackage package;
        package.Build(c.command, c.payload);
        EXPECT_EQ(Of(package), c.bytes) << static_cast<int>(c.command);
        EXPECT_TRUE(package.IsValid());
        EXPECT_EQ(package.GetPayloadLength(), c.payload.size());
    }
}

TEST(GprsPackage, PayloadLengthGrowsWithZerosAndShrinksMovingTheChecksum)
{
    TGprsPackage package;
    package.Build(TGprsCommand::Ack_ERROR, "ERROR");
    package.SetPayloadLength(8);
    // The explicit length keeps the three zeros in the expected string. Zeros add nothing to the
    // sum, but the length field goes from 7 to 10, so the checksum has to be computed again as
    // well as moved.
    EXPECT_EQ(package.GetPayloadText(), std::string("ERROR\0\0\0", 8));
    EXPECT_TRUE(package.IsValid());
    package.SetPayloadLength(2);
    EXPECT_EQ(package.GetPayloadText(), "ER");
    EXPECT_EQ(package.Size(), 8u);
    EXPECT_TRUE(package.IsValid());
    EXPECT_EQ(package.Capacity(), 14u); // capacity only grows
}

TEST(GprsPackage, RawBytesAreKeptUncheckedAndReadSafely)
{
    TGprsPackage package;
    // Five bytes are enough for the command to be read, but not for the two checksum bytes after
    // the header, so there is no payload and the 0x99 is ignored.
    const Bytes five {0x00, 0x30, 0x00, 0x01, 0x99};
    package.SetRaw(five.data(), five.size());
    EXPECT_EQ(package.GetCommand(), 48);
    EXPECT_EQ(package.GetPayloadLength(), 0u);
    EXPECT_EQ(package.GetPayloadText(), "");
    // Six bytes: the checksum reads 0 whatever they hold.
    const Bytes six {0x00, 0x30, 0x00, 0x02, 0x12, 0x34};
    package.SetRaw(six.data(), six.size());
    EXPECT_EQ(package.GetChecksum(), 0);
    // A length field claiming more than is held reads only what is there.
    const Bytes claims {0x00, 0x30, 0x01, 0x00, 0x41, 0x42};
    package.SetRaw(claims.data(), claims.size());
    // The field says 256, but only two bytes follow the header. Both are counted as payload, with
    // none set aside for a checksum.
    EXPECT_EQ(package.GetPayloadLength(), 2u);
    const Bytes four {0x00, 0x30, 0x00, 0x08};
    package.SetRaw(four.data(), four.size());
    // With nothing after the header even the command reads 0, although 0x30 is there. Callers
    // can't tell such a fragment from command 0 and must expect a null payload.
    EXPECT_EQ(package.GetCommand(), 0);
    EXPECT_EQ(package.GetPayload(), nullptr);
}

TEST(GprsPackage, ChecksumWrapsOverUnsignedBytes)
{
    TGprsPackage package;
    package.Build(TGprsCommand::AddAlarm, Bytes(300, 0xFF));
    EXPECT_TRUE(package.IsValid());
    // The length field is 302, or 0x012E. The sum is 53 + 76500 = 76553, which wraps to 11017.
    // Summed as signed chars, each 0xFF would count as -1 and the result would differ.
    EXPECT_EQ(package.GetChecksum(), (0x06 + 0x01 + 0x2E + 300 * 0xFF) % 65536);
    EXPECT_THROW(package.SetPayloadLength(MaxGprsPayload + 1), Exception);
}

TEST(GprsPackage, CommandNamesAndMonitorDumps)
{
    EXPECT_EQ(GprsCommandName(49), "Ack_OK_QVCel");
    // An unknown code gives an empty name, not an error.
    EXPECT_EQ(GprsCommandName(99), "");
    EXPECT_EQ(GprsCommandName(20), "CloseConnection");
    TGprsPackage ok;
    ok.Build(TGprsCommand::Ack_OK, "OK");
    // Bytes are printed in decimal and the command with its name is padded to a fixed column. A
    // name too long for it, as AskingToClose below, pushes the rest along after a single space.
    EXPECT_EQ(GprsPackageDump(ok.Data(), ok.Size()), "0 18(Ack_OK)     0 4 79 75 0 176");
    TGprsPackage closing;
    closing.Build(TGprsCommand::AskingToClose, " ");
    EXPECT_EQ(GprsPackageDump(closing.Data(), closing.Size()), "0 52(AskingToClose) 0 3 32 0 87");
    TGprsPackage auth;
    auth.Build(TGprsCommand::Auth, "123;1.0;");
    // The dump is followed by the payload as text on an indented line of its own. Not every
    // command gets that line: the sent Ack_OK below stays on one, though its payload is text too.
    EXPECT_EQ(GprsReceivedLine(auth.Data(), auth.Size()),
              " <-- 0 40(Auth)       0 10 49 50 51 59 49 46 48 59 1 205\n" + std::string(28, ' ') + "123;1.0;");
    TGprsPackage welcome;
    welcome.Build(TGprsCommand::AuthOK, "WELCOME");
    EXPECT_NE(GprsSentLine(welcome.Data(), welcome.Size()).find("\n" + std::string(28, ' ') + "WELCOME"),
              std::string::npos);
    EXPECT_EQ(GprsSentLine(ok.Data(), ok.Size()), " --> 0 18(Ack_OK)     0 4 79 75 0 176");
}

TEST(GprsFramer, CutsPackagesOutOfAnyChunking)
{
    TGprsPackage a, b;
    a.Build(TGprsCommand::KeepAlive, " ");
    b.Build(TGprsCommand::InstrumentList, Bytes {5, 12, 7, 7});
    Bytes stream = Of(a);
    const Bytes second = Of(b);
    stream.insert(stream.end(), second.begin(), second.end());
    // The stream is 7 + 10 bytes. Chunks of 1 and 3 split even the four-byte header, 5 lets one
    // chunk span both packages, and 100 offers everything at once.
    for (std::size_t chunk : {1u, 3u, 5u, 100u}) {
        TGprsFramer framer;
        std::vector<Bytes> packages;
        std::size_t at = 0;
        while (at < stream.size()) {
            const std::size_t offered = std::min(chunk, stream.size() - at);
            // Feed stops at the end of the current package and returns how many bytes it took, so
            // the position moves by that and not by what was offered. With a chunk of 100 the
            // first call takes 7 of the 17 bytes and the next one, after Reset, the other 10.
            at += framer.Feed(stream.data() + at, offered);
            if (framer.Complete()) {
                // Copied out before Reset, which readies the framer for the next package.
                packages.emplace_back(framer.Bytes(), framer.Bytes() + framer.Filled());
                framer.Reset();
            }
        }
        ASSERT_EQ(packages.size(), 2u) << chunk;
        EXPECT_EQ(packages[0], Of(a));
        EXPECT_EQ(packages[1], second);
    }
}

TEST(GprsFramer, ShortLengthFieldsAndRefusedSizes)
{
    TGprsFramer framer;
    // A length field of 0 leaves no room even for the checksum, yet the package ends with its
    // header. Waiting for more would swallow the start of the next one.
    const Bytes tiny {0x00, 0x30, 0x00, 0x00};
    EXPECT_EQ(framer.Feed(tiny.data(), tiny.size()), 4u);
    EXPECT_TRUE(framer.Complete());
    EXPECT_EQ(framer.Filled(), 4u);
    // 65535 announces 65539 bytes: counted off, never kept.
    framer.Reset();
    const Bytes huge {0x00, 0x30, 0xFF, 0xFF};
    framer.Feed(huge.data(), huge.size());
    EXPECT_TRUE(framer.Refused());
    EXPECT_EQ(framer.Missing(), 65535u);
    const Bytes filler(70000, 0xAA);
    // Only the announced 65535 bytes are taken from the 70000 offered, so the stream is in step
    // again for the package after the refused one. Just the four header bytes are kept.
    EXPECT_EQ(framer.Feed(filler.data(), filler.size()), 65535u);
    EXPECT_TRUE(framer.Complete());
    EXPECT_EQ(framer.Kept(), 4u);
    // The largest package that fits is kept whole.
    framer.Reset();
    // 0xFFFB is 65531; with the four header bytes that makes 65535, the limit itself.
    const Bytes largest {0x00, 0x06, 0xFF, 0xFB};
    framer.Feed(largest.data(), largest.size());
    EXPECT_FALSE(framer.Refused());
    EXPECT_EQ(framer.Feed(filler.data(), filler.size()), 65531u);
    EXPECT_EQ(framer.Kept(), MaxGprsPackageSize);
}

TEST(GprsPayloads, AuthFields)
{
    struct Case {
        std::string text, imei, version, conex;
        bool conexSet;
    };
    // Fields end at a semicolon and are trimmed. Without its semicolon a field after the IMEI
    // loses its last character, so "CONEX=1" at the very end becomes "CONEX=" and does not count
    // as set. Text with no semicolon at all gives an empty IMEI. The CONEX text keeps its case,
    // but is compared without regard to it.
    const Case cases[] = {
        {"356938035643809;1.4.0.12;CONEX=1;ALARM=1;", "356938035643809", "1.4.0.12", "CONEX=1", true},
        {" 35693 ; 2.0 ;conex=1;ALARM=1", "35693", "2.0", "conex=1", true},
        {"35693;2.0;CONEX=1", "35693", "2.0", "CONEX=", false},
        {";2.0;CONEX=1;ALARM=1;", "", "2.0", "CONEX=1", true},
        {"35693;", "35693", "", "", false},
        {"no separator", "", "no separato", "", false},
    };
    for (const Case& c : cases) {
        const TGprsAuthText auth = ParseGprsAuth(c.text);
        EXPECT_EQ(auth.Imei, c.imei) << c.text;
        EXPECT_EQ(auth.Version, c.version) << c.text;
        EXPECT_EQ(auth.Conex, c.conex) << c.text;
        EXPECT_EQ(auth.ConexSet(), c.conexSet) << c.text;
    }
}

TEST(GprsPayloads, VersionTexts)
{
    // Each part takes 16 bits, the first one highest, so versions compare as plain numbers: 2.10
    // comes after 2.9. Parts left out are 0.
    EXPECT_EQ(GprsVersionValue("1.4.0.12"), 0x0001000400000000ull | 12);
    EXPECT_EQ(GprsVersionValue("2.10"), 0x0002000A00000000ull);
    // A part that is no number counts as 0, and the others are cut to 16 bits: 65537 becomes 1 and
    // -1 becomes 0xFFFF.
    EXPECT_EQ(GprsVersionValue("x.65537.-1.7"), (1ull << 32) | (0xFFFFull << 16) | 7);
}

TEST(GprsPayloads, FunctionAndClockBytes)
{
    TGprsFunctionParams one;
    one.Address = 5;
    one.Function = 12;
    one.Values[0] = 300;
    // A single value takes two bytes, high byte first: 300 is 0x01 0x2C.
    EXPECT_EQ(GprsFunctionPayload(one, false), (Bytes {0x05, 0x40, 0x0C, 0x01, 0x2C, 0x3E}));
    TGprsFunctionParams group = one;
    group.Group = 3;
    group.Command = 'A';
    // For a group the second byte is 0x41 instead of 0x40 and the group number goes in before the
    // function. The command given replaces the closing 0x3E.
    EXPECT_EQ(GprsFunctionPayload(group, true), (Bytes {0x05, 0x41, 0x03, 0x0C, 0x01, 0x2C, 0x41}));
    TGprsFunctionParams many = one;
    many.Count = 3;
    many.Values = {0x101, 0x02, -1};
    // With several values each one takes a single byte, its low one: 0x101 becomes 0x01 and -1
    // becomes 0xFF. The closing byte differs from that of a single value.
    EXPECT_EQ(GprsFunctionPayload(many, false), (Bytes {0x05, 0x40, 0x0C, 0x01, 0x02, 0xFF, 0x13}));
    many.Count = 60000; // more than the record holds: every value, no more
    // 267 values of one byte each, plus the address, the 0x40, the function and the closing byte.
    EXPECT_EQ(GprsFunctionPayload(many, false).size(), 267u + 4);
    // Day, month, year since 2000, hour, minute, second, then the weekday counted from Sunday as
    // 1; this date is a Sunday.
    EXPECT_EQ(GprsClockPayload(EncodeDateTime(2025, 3, 2, 14, 5, 9)), (Bytes {0x02, 0x03, 0x19, 0x0E, 0x05, 0x09, 0x01}));
    EXPECT_EQ(GprsClockPayload(EncodeDateTime(2024, 12, 28, 0, 0, 0))[6], 7); // a Saturday
}

TEST(GprsPayloads, AlarmRecords)
{
    const TDateTime now = EncodeDateTime(2025, 3, 2, 12, 0);
    auto record = [](int day, int month, int year, int hour, int minute) {
        Bytes r(45, 0);
        r[0] = static_cast<std::uint8_t>(day);
        r[1] = static_cast<std::uint8_t>(month);
        r[2] = static_cast<std::uint8_t>(year - 2000);
        r[3] = static_cast<std::uint8_t>(hour);
        r[4] = static_cast<std::uint8_t>(minute);
        return r;
    };
    Bytes good = record(1, 3, 2025, 8, 30);
    // Flag n is bit n % 8 of byte 25 + n / 8, lowest bit first. Flag 159 is therefore the top bit
    // of byte 44, the record's last, and asking for 160 gives false.
    good[25] = 0x09;  // bits 0 and 3
    good[44] = 0x80;  // bit 159
    const TGprsAlarmRecord decoded = DecodeGprsAlarmRecord(good.data(), now);
    EXPECT_FALSE(decoded.End);
    EXPECT_FALSE(decoded.ClockInvalid);
    EXPECT_DOUBLE_EQ(decoded.Time, EncodeDateTime(2025, 3, 1, 8, 30));
    EXPECT_TRUE(decoded.FlagSet(0));
    EXPECT_TRUE(decoded.FlagSet(3));
    EXPECT_FALSE(decoded.FlagSet(1));
    EXPECT_TRUE(decoded.FlagSet(159));
    EXPECT_FALSE(decoded.FlagSet(160));

    const Bytes february = record(31, 2, 2025, 8, 30);
    const TGprsAlarmRecord impossible = DecodeGprsAlarmRecord(february.data(), now);
    EXPECT_TRUE(impossible.ClockInvalid);
    // The impossible date is dropped but the time of day is kept: 8:30 is 8.5 of 24 hours.
    EXPECT_DOUBLE_EQ(impossible.Time, 8.5 / 24);
    const Bytes badTime = record(1, 3, 2025, 24, 0);
    EXPECT_TRUE(DecodeGprsAlarmRecord(badTime.data(), now).ClockInvalid);
    Bytes ended(45, 0);
    // 0xFF in the day's place marks the end of the records.
    ended[0] = 0xFF;
    EXPECT_TRUE(DecodeGprsAlarmRecord(ended.data(), now).End);
    // A year is 365.25 days, either way.
    const TDateTime yearAgo = now - 366;
    const QDate old = ToQDateTime(yearAgo).date();
    const Bytes stale = record(old.day(), old.month(), old.year(), 12, 0);
    EXPECT_TRUE(DecodeGprsAlarmRecord(stale.data(), now).ClockInvalid);
    const QDate recent = ToQDateTime(now - 300).date();
    const Bytes fresh = record(recent.day(), recent.month(), recent.year(), 12, 0);
    EXPECT_FALSE(DecodeGprsAlarmRecord(fresh.data(), now).ClockInvalid);
}

TEST(GprsPayloads, SetupFrames)
{
    Bytes frame {9, 7, 1, 2, 3};
    // The sum is 22 and is stored in two bytes, high byte first. It covers the address and model
    // bytes too.
    std::uint16_t sum = 9 + 7 + 1 + 2 + 3;
    frame.push_back(static_cast<std::uint8_t>(sum >> 8));
    frame.push_back(static_cast<std::uint8_t>(sum));
    const auto head = GprsSetupHead(frame.data(), frame.size());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Address, 9);
    // The model byte is one above the model's number: 7 stands for 6.
    EXPECT_EQ(head->Model, 6);
    // The frame holds 7 bytes, fewer than the 35 given, so its last two are taken as the sum.
    EXPECT_TRUE(GprsSetupSumMatches(frame.data(), frame.size(), 35));
    // Padding after the model's frame: the sum holds over the frame length only.
    Bytes padded = frame;
    padded.insert(padded.end(), {0xEE, 0xEE});
    EXPECT_TRUE(GprsSetupSumMatches(padded.data(), padded.size(), 7));
    // With 35 all nine bytes count and the sum is looked for in the padding; with 8 it is read one
    // byte too late. Only the frame's exact length finds it in padded data.
    EXPECT_FALSE(GprsSetupSumMatches(padded.data(), padded.size(), 35));
    EXPECT_FALSE(GprsSetupSumMatches(padded.data(), padded.size(), 8));
    const Bytes shortFrame {9};
    EXPECT_FALSE(GprsSetupHead(shortFrame.data(), shortFrame.size()));
    // A model byte of 0 would give model -1, so there is no head.
    const Bytes noModel {9, 0};
    EXPECT_FALSE(GprsSetupHead(noModel.data(), noModel.size()));
    // Address 248 is refused even with a usable model byte.
    const Bytes broadcast {248, 3};
    EXPECT_FALSE(GprsSetupHead(broadcast.data(), broadcast.size()));
}
