/*
 * Checks that a text survives enciphering, optional deflating and framing, and that damaged or
 * oversized input is refused. The helpers build server replies with the same cipher object that is
 * handed to the functions under test, while zlib is called directly as an independent witness of
 * the packed form. Packing goes from text to zlib stream to cipher to Base64. TReplyBuffer takes
 * bytes as they arrive and reports one outcome per arrival.
 */
#include "cipher/LbClass.h"
#include "comm/LinkFrame.h"
#include "platform/Exception.h"
#include "platform/Secrets.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QString>
#include <QStringList>

#include <string>

namespace {

using ReplyOutcome = TReplyBuffer::Outcome;

// Built on the first call and never freed, so the reference stays valid for every test, whatever
// order they run in.
const TLbRijndael& LinkCipher()
{
    static const TLbRijndael* cipher = [] {
        auto* c = new TLbRijndael;
        c->SetCipherMode(cmECB);
        c->SetKeySize(ks128);
        c->GenerateKey(LinkPassPhrase());
        return c;
    }();
    return *cipher;
}

// The cipher's output is Base64 text, so none of its bytes can equal the markers put around it.
std::string PlainReply(const std::string& text)
{
    return link_frame::Begin + LinkCipher().EncryptString(text) + link_frame::End;
}

std::string PackedReply(const std::string& text)
{
    return std::string{link_frame::Compressed, link_frame::Begin} + PackTransaction(text, LinkCipher())
        + link_frame::End;
}

std::string Inflated(const std::string& zlibStream, std::size_t size)
{
    std::string out(size, '\0');
    // zlib has to be told the room beforehand: outSize goes in as the space available and comes
    // back as the bytes written. With a size too small, uncompress returns an error instead of
    // Z_OK.
    uLongf outSize = size;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                         reinterpret_cast<const Bytef*>(zlibStream.data()), zlibStream.size()),
              Z_OK);
    out.resize(outSize);
    return out;
}

} // namespace

TEST(LinkFrame, PackedFormIsAZlibStreamUnderTheCipher)
{
    const std::string text = "TRANSAC=DADOS_INSTR\x83" + std::string(5000, 'x');
    const std::string packed = PackTransaction(text, LinkCipher());
    EXPECT_EQ(UnpackTransaction(packed, LinkCipher()), text);

    // Undo the Base64 and the cipher by hand: what is left is what zlib's own
    // uncompress reads, written at level 9 (header 78 DA).
    const std::string stream = LinkCipher().DecryptString(packed);
    ASSERT_GE(stream.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(stream[1]), 0xDA);
    EXPECT_EQ(Inflated(stream, text.size()), text);

    // A request carries no begin or end marker: plain, it is the enciphered text alone;
    // compressed, it gains just the one leading byte.
    EXPECT_EQ(RequestFrame(text, LinkCipher(), false), LinkCipher().EncryptString(text));
    EXPECT_EQ(RequestFrame(text, LinkCipher(), true), link_frame::Compressed + packed);
}

TEST(LinkFrame, UnpackRefusesBrokenForms)
{
    const std::string notZlib = LinkCipher().EncryptString("this is not a zlib stream");
    const std::string packed = PackTransaction(std::string(3000, 'y'), LinkCipher());
    std::string truncatedStream = LinkCipher().DecryptString(packed);
    // Half the stream keeps a valid zlib header but loses the end of the data and the checksum, so
    // the failure comes from inflating and not from the cipher.
    truncatedStream.resize(truncatedStream.size() / 2);
    const std::string truncated = LinkCipher().EncryptString(truncatedStream);
    for (const std::string& bad : {std::string("A\nAA"), std::string(""), notZlib, truncated})
        EXPECT_THROW(UnpackTransaction(bad, LinkCipher()), std::exception) << bad;
}

// Whole replies are inflated by libdeflate: it must read every zlib stream a
// server's zlib writes (each level and strategy, stored blocks, output far
// past the first guess of the buffer), ignore bytes after the stream as zlib
// does, and refuse a stream whose checksum is wrong.
TEST(LinkFrame, UnpackReadsEveryStreamZlibWrites)
{
    std::string mixed;
    // The first term repeats every 251 bytes, and the shifted counter changes every 32 bytes to
    // disturb it. For i = 1 this gives 138 ^ 0 = 138, for i = 32 it gives 149 ^ 1 = 148. The
    // largest product, 59999 * 7919, still fits a 32-bit int.
    for (int i = 0; i < 60000; ++i)
        mixed += static_cast<char>((i * 7919 % 251) ^ (i >> 5));
    const std::string texts[] = {"", "TRANSAC=X\x83", mixed, std::string(1 << 20, '\0')};
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const std::string& text : texts) {
        for (int level = 0; level <= 9; ++level) {
            for (const int strategy : strategies) {
                z_stream z{};
                // Window bits of 15 ask for the zlib wrapper with its header and checksum; a
                // negative value would give raw deflate data.
                ASSERT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
                // With the room deflateBound gives, a single deflate call with Z_FINISH reaches
                // Z_STREAM_END.
                std::string stream(deflateBound(&z, text.size()), '\0');
                z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
                z.avail_in = static_cast<uInt>(text.size());
                z.next_out = reinterpret_cast<Bytef*>(stream.data());
                z.avail_out = static_cast<uInt>(stream.size());
                ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
                stream.resize(z.total_out);
                deflateEnd(&z);
                const std::string where = "size " + std::to_string(text.size()) + " level " +
                    std::to_string(level) + " strategy " + std::to_string(strategy);
                EXPECT_EQ(UnpackTransaction(LinkCipher().EncryptString(stream + "tail"), LinkCipher()), text)
                    << where;
                if (level == 9 && strategy == Z_DEFAULT_STRATEGY) {
                    std::string wrongSum = stream;
                    // A zlib stream ends with its Adler-32 checksum, so flipping one bit of the
                    // last byte leaves the compressed data intact and spoils the sum alone.
                    wrongSum.back() = static_cast<char>(wrongSum.back() ^ 1);
                    EXPECT_THROW(UnpackTransaction(LinkCipher().EncryptString(wrongSum), LinkCipher()), Exception)
                        << where;
                }
            }
        }
    }
}

TEST(LinkFrame, InflatingPastTheBoundIsRefused)
{
    const auto packedZeros = [](std::size_t count) {
        const std::string big(count, '\0');
        uLongf size = compressBound(big.size());
        std::string stream(size, '\0');
        EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
                            reinterpret_cast<const Bytef*>(big.data()), big.size(), 9),
                  Z_OK);
        stream.resize(size);
        return LinkCipher().EncryptString(stream);
    };
    const std::string bomb = packedZeros(link_frame::MaxInflatedBytes + 1);
    // The enciphered input is itself small, so what gets refused is the size it would inflate to.
    // Exactly MaxInflatedBytes is still accepted, one byte more is not.
    EXPECT_LT(bomb.size(), 200000u);
    EXPECT_THROW(UnpackTransaction(bomb, LinkCipher()), Exception);
    EXPECT_EQ(UnpackTransaction(packedZeros(link_frame::MaxInflatedBytes), LinkCipher()).size(),
              link_frame::MaxInflatedBytes);
}

TEST(LinkFrame, ReplyBufferFindsTheFirstFrame)
{
    const std::string text = "TRANSAC=DADOS_INSTR\x83";
    struct Case {
        const char* what;
        std::vector<std::string> arrivals;
        std::vector<ReplyOutcome> outcomes;
        std::string reply; // of the last arrival
        std::size_t heldAfter;
    };
    const std::string plain = PlainReply(text);
    const std::string packed = PackedReply(text);
    // The split case cuts the frame into bytes 0 to 4, 5 to 14 and the rest. The NUL case passes
    // the length 15 (9 characters, the marker, the NUL and 4 more) because a plain C string would
    // stop at the NUL. In the last case the literal is in two pieces since the hex escape would
    // swallow a, b and c as digits; 4 bytes stay held, the marker and three letters.
    const std::vector<Case> cases = {
        {"plain reply", {plain}, {ReplyOutcome::Decoded}, text, 0},
        {"compressed reply", {packed}, {ReplyOutcome::Decoded}, text, 0},
        {"split over three arrivals",
         {plain.substr(0, 5), plain.substr(5, 10), plain.substr(15)},
         {ReplyOutcome::Incomplete, ReplyOutcome::Incomplete, ReplyOutcome::Decoded},
         text,
         0},
        {"bytes before the 0xB5 are dropped", {"junk" + plain}, {ReplyOutcome::Decoded}, text, 0},
        {"0xBA anywhere before the end marks the packed form",
         {std::string("\xBAzz") + link_frame::Begin + PackTransaction(text, LinkCipher()) + link_frame::End},
         {ReplyOutcome::Decoded},
         text,
         0},
        {"a frame without 0xB5 is dropped whole",
         {"no beginning\xA3", plain},
         {ReplyOutcome::Dropped, ReplyOutcome::Decoded},
         text,
         0},
        {"two frames in one arrival: the second is lost", {plain + PlainReply("TRANSAC=OTHER\x83")},
         {ReplyOutcome::Decoded}, text, 0},
        {"the payload follows the last 0xB5", {"\xB5garbage" + plain}, {ReplyOutcome::Decoded}, text, 0},
        {"broken Base64", {"\xB5" "AAAA\nAAA\xA3"}, {ReplyOutcome::Failed}, "", 0},
        {"short enciphered stream", {"\xB5QUJD\xA3"}, {ReplyOutcome::Failed}, "", 0},
        {"packed form that is no zlib stream",
         {std::string("\xBA\xB5") + LinkCipher().EncryptString("plain") + "\xA3"},
         {ReplyOutcome::Failed},
         "",
         0},
        {"the reply ends at its first NUL",
         {PlainReply(std::string("TRANSAC=A\x83\0tail", 15))},
         {ReplyOutcome::Decoded},
         "TRANSAC=A\x83",
         0},
        {"incomplete bytes are kept", {"\xB5" "abc"}, {ReplyOutcome::Incomplete}, "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TReplyBuffer buffer;
        // Starts empty and is shared by the arrivals of a case, so a failed or incomplete case
        // expects it still empty.
        std::string reply;
        for (std::size_t i = 0; i < c.arrivals.size(); ++i)
            EXPECT_EQ(buffer.Receive(c.arrivals[i], LinkCipher(), reply), c.outcomes[i]) << i;
        EXPECT_EQ(reply, c.reply);
        EXPECT_EQ(buffer.Held(), c.heldAfter);
    }
}

TEST(LinkFrame, ReceiveBufferIsBounded)
{
    TReplyBuffer buffer;
    std::string reply;
    const std::string mebibyte(std::size_t{1} << 20, 'A');
    int arrivals = 0;
    ReplyOutcome outcome = ReplyOutcome::Incomplete;
    // The data holds no end marker, so each arrival only adds to what is held. Sixteen mebibytes
    // are still reported as incomplete and the seventeenth overflows; the limit of 40 ends the
    // loop if no overflow comes.
    while (outcome == ReplyOutcome::Incomplete && arrivals < 40) {
        outcome = buffer.Receive(mebibyte, LinkCipher(), reply);
        ++arrivals;
    }
    EXPECT_EQ(outcome, ReplyOutcome::Overflow);
    EXPECT_EQ(arrivals, 17);
    EXPECT_EQ(buffer.Held(), 0u);
    // The link goes on: the next frame decodes.
    EXPECT_EQ(buffer.Receive(PlainReply("TRANSAC=X\x83"), LinkCipher(), reply), ReplyOutcome::Decoded);
}

TEST(LinkFrame, TheSimulatorDerivesTheSameKey)
{
    const QString simulator
        = QString::fromLocal8Bit(qgetenv("TAVROL_SOURCE_DIR")) + QStringLiteral("/tools/monitor-sim/monitor_sim.py");
    QByteArray output;
    ASSERT_EQ(test::RunProgram(test::SimPython(), {simulator, QStringLiteral("--print-key")}, {}, &output), 0);
    std::string ours;
    char hex[3];
    for (int i = 0; i < LinkCipher().KeyLength(); ++i) {
        std::snprintf(hex, sizeof hex, "%02X", LinkCipher().Key()[static_cast<std::size_t>(i)]);
        ours += hex;
    }
    // trimmed() drops the line end after the printed key. The comparison is case-sensitive, so the
    // script has to print upper-case digits.
    EXPECT_EQ(output.trimmed().toStdString(), ours);
}
