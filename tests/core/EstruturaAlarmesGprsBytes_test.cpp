// A GPRS server's alarm rules in the module's byte form: preparing a set,
// the bytes of headers and records, the module's rule sets read back, the
// 1584-byte bound and the 264-byte pages.
#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "core/ServidorGPRS.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ByteVector = std::vector<std::uint8_t>;

// A GPRS server with instruments, the rules its editor holds (freed with it)
// and the frame lengths of the models that have a viewer.
struct RuleSet {
    // Declared ahead of the rules, so it is destroyed after them: the destructor body deletes the
    // rules while the server member still exists.
    TServidorGprs server;
    TqvAlarmGprsList rules;
    // Keyed by model number. The value becomes the third byte of an instrument's header: model 12
    // gives 48, written as 0x30. A model left out here, such as 99, makes serialising fail.
    std::map<std::int32_t, std::int32_t> frameLengths {{12, 48}, {30, 64}, {6, 40}};

    // The list only borrows its rules, so they are deleted here. A rule taken out of the list by a
    // test is no longer covered by this loop.
    ~RuleSet()
    {
        for (std::int32_t i = 0; i < rules.Count(); ++i)
            delete rules.Get(i);
    }

    // Accepts any address and model, even ones the serialiser refuses, so that tests can build bad
    // sets. The order of calls matters, because prepared sets follow the server's instrument
    // order.
    TInstrumento* Instrument(std::int32_t address, std::int32_t model)
    {
        auto* instrument = new TInstrumento;
        instrument->Address = address;
        instrument->Model = model;
        server.AddInstrument(instrument);
        return instrument;
    }

    // Appends an active rule; a new rule starts inactive and would be left out of the bytes.
    // Nothing is checked here, so out-of-range types, operations and values reach the serialiser
    // as given. The returned pointer is good only while the rule stays in the set.
    TqvAlarmGprs* Rule(TInstrumento* instrument, std::int32_t type, std::uint8_t position, std::int32_t operation,
                       std::int32_t value1, std::int32_t value2 = 0)
    {
        auto* rule = new TqvAlarmGprs;
        rule->Instrumento = instrument;
        rule->Ativo = true;
        rule->Condicao->TipoDado = type;
        rule->Condicao->PosPacote = position;
        rule->Condicao->Operacao = operation;
        rule->Condicao->ValComp1 = value1;
        rule->Condicao->ValComp2 = value2;
        rules.Add(rule);
        return rule;
    }

    // The returned function keeps a pointer to this set and reads the map at each call, so it must
    // not outlive the set. A model without an entry gives an empty optional, which the serialiser
    // reports as an invalid model number.
    GprsFrameLengthOf FrameLength() const
    {
        return [this](const TInstrumento& instrument) -> std::optional<std::int32_t> {
            const auto it = frameLengths.find(instrument.Model);
            return it == frameLengths.end() ? std::nullopt : std::optional(it->second);
        };
    }

    // Expects success and an empty error, then hands back the bytes. The buffer starts with a
    // stray byte, so a serialiser that appended instead of replacing would show up in the
    // comparisons.
    ByteVector Serialize(std::size_t capacity = GprsAlarmBufferCapacity)
    {
        ByteVector bytes {0xAA}; // replaced
        std::string error;
        EXPECT_TRUE(SerializeAlarms(rules, FrameLength(), bytes, error, capacity)) << error;
        EXPECT_EQ(error, "");
        return bytes;
    }

    // The counterpart for sets that must fail: returns the error text for the caller to compare.
    // The stray byte put in beforehand proves that a failure clears the output.
    std::string Refusal(std::size_t capacity = GprsAlarmBufferCapacity)
    {
        ByteVector bytes {0xAA};
        std::string error;
        EXPECT_FALSE(SerializeAlarms(rules, FrameLength(), bytes, error, capacity));
        EXPECT_TRUE(bytes.empty()) << "a refused set leaves no bytes";
        return error;
    }

    // The module's rule set read back; the parse's rules are the caller's.
    TGprsAlarmParse Parse(const ByteVector& bytes) const { return ParseAlarms(bytes, server); }
};

// A plain copy of the five condition fields that travel in a record, so that one comparison covers
// them all. The sequence number and the decimals are left out because the bytes do not carry them.
struct Condition {
    std::int32_t type, position, operation, value1, value2;
    bool operator==(const Condition&) const = default;
};

Condition ConditionOf(const TqvAlarmGprs& rule)
{
    const TqvAlarmCondicaoGprs& c = *rule.Condicao;
    return {c.TipoDado, c.PosPacote, c.Operacao, c.ValComp1, c.ValComp2};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it a failed comparison would print raw bytes.
void PrintTo(const Condition& c, std::ostream* out)
{
    *out << "{" << c.type << ", " << c.position << ", " << c.operation << ", " << c.value1 << ", " << c.value2 << "}";
}

// Exchanges the two 16-bit halves: 70000 is 0x00011170 and becomes 0x11700001. Applying it twice
// gives the first value back.
std::int32_t SwapHalves(std::int32_t value)
{
    // Shifting as unsigned keeps the sign bit of a negative value from being copied into the upper
    // half.
    const auto bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(bits << 16 | bits >> 16);
}

} // namespace

TEST(AlarmRuleSet, PreparedSetPutsEachInstrumentsPlaceholderFirstAndSerialisesAsTheModuleKeepsIt)
{
    RuleSet set;
    TInstrumento* five = set.Instrument(5, 12);
    TInstrumento* nine = set.Instrument(9, 30);
    TqvAlarmGprs* rule = set.Rule(five, GprsTypeInt16, 12, GprsOpGreater, 75);
    // The list takes plain pointers, so the smart pointer gives up its rule here. Preparing
    // replaces this placeholder with a fresh one, which is why the count below is three and not
    // four.
    set.rules.Add(MakePlaceholderAlarm(nine).release()); // an old placeholder goes

    PrepareAlarmsForSending(set.rules, set.server);

    ASSERT_EQ(set.rules.Count(), 3);
    EXPECT_EQ(set.rules.Get(0)->Instrumento, five);
    EXPECT_EQ(set.rules.Get(0)->Condicao->Operacao, GprsOpPlaceholder);
    // The same object is kept, not a copy, so an editor's pointers to real rules survive the
    // preparation.
    EXPECT_EQ(set.rules.Get(1), rule);
    EXPECT_EQ(set.rules.Get(2)->Instrumento, nine);
    EXPECT_EQ(set.rules.Get(2)->Condicao->Operacao, GprsOpPlaceholder);
    // Rules are numbered from 1 across the whole set, not per instrument, while each condition's
    // own number is 1. Placeholders have to be active too, or they would be left out of the bytes.
    for (std::int32_t i = 0; i < set.rules.Count(); ++i) {
        EXPECT_EQ(set.rules.Get(i)->Sequencia, i + 1);
        EXPECT_EQ(set.rules.Get(i)->Condicao->Sequenc, 1);
        EXPECT_TRUE(set.rules.Get(i)->Ativo);
    }
    EXPECT_EQ(set.rules.Get(0)->MsgErro, "");

    // A header is address, model, frame length and record count: 05 0C 30 02. Then come the
    // placeholder, four zero bytes, and the rule: type 3, position 0x0C, operation 5 and 75 as 00
    // 4B, high byte first. The second instrument follows with its own header and a single
    // placeholder.
    EXPECT_EQ(set.Serialize(), (ByteVector {0x05, 0x0C, 0x30, 0x02, 0x00, 0x00, 0x00, 0x00, 0x03, 0x0C, 0x05, 0x00,
                                            0x4B, 0x09, 0x1E, 0x40, 0x01, 0x00, 0x00, 0x00, 0x00}));

    // Preparing again gives the same set: placeholders are never doubled.
    PrepareAlarmsForSending(set.rules, set.server);
    EXPECT_EQ(set.rules.Count(), 3);
    RemovePlaceholders(set.rules);
    ASSERT_EQ(set.rules.Count(), 1);
    EXPECT_EQ(set.rules.Get(0), rule);
}

TEST(AlarmRuleSet, RulesKeepTheirOrderWithinEachInstrumentInTheServersInstrumentOrder)
{
    // Addresses run 7, 3, 1 and the rules are added alternately, so sorting by address or leaving
    // the list as it was would both fail the checks below.
    RuleSet set;
    TInstrumento* a = set.Instrument(7, 6);
    TInstrumento* b = set.Instrument(3, 6);
    TInstrumento* c = set.Instrument(1, 6);
    TqvAlarmGprs* c1 = set.Rule(c, 0, 1, 1, 1);
    TqvAlarmGprs* a1 = set.Rule(a, 0, 2, 1, 2);
    TqvAlarmGprs* c2 = set.Rule(c, 0, 3, 1, 3);
    TqvAlarmGprs* a2 = set.Rule(a, 0, 4, 1, 4);

    PrepareAlarmsForSending(set.rules, set.server);

    std::vector<const TqvAlarmGprs*> order;
    for (std::int32_t i = 0; i < set.rules.Count(); ++i)
        order.push_back(set.rules.Get(i));
    // Three placeholders and four rules. The instrument at address 3 has no rule of its own and
    // still gets a placeholder.
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(order[0]->Instrumento, a);
    EXPECT_EQ(order[1], a1);
    EXPECT_EQ(order[2], a2);
    EXPECT_EQ(order[3]->Instrumento, b);
    EXPECT_EQ(order[4]->Instrumento, c);
    EXPECT_EQ(order[5], c1);
    EXPECT_EQ(order[6], c2);
    // The first instrument sorts before the second although address 7 is greater than 3, so the
    // comparison follows the server's order and not the address.
    EXPECT_LT(CompareAlarmsByInstrument(order[2], order[3]), 0);
    EXPECT_GT(CompareAlarmsByInstrument(order[5], order[1]), 0);
    EXPECT_EQ(CompareAlarmsByInstrument(order[5], order[5]), 0);
}

TEST(AlarmRuleSet, ARuleLetsGoOfAFreedInstrumentAndIsDroppedBeforeSending)
{
    RuleSet set;
    TInstrumento* kept = set.Instrument(5, 12);
    TInstrumento* freed = set.Instrument(9, 30);
    set.Rule(kept, GprsTypeUInt8, 10, GprsOpEqual, 1);
    TqvAlarmGprs* orphan = set.Rule(freed, GprsTypeUInt8, 11, GprsOpEqual, 2);

    // Deleted while the server and a rule still refer to it. The rule itself survives with a null
    // instrument, which is what later steps use to recognise it.
    delete freed; // leaves the server's list and every rule
    EXPECT_EQ(orphan->Instrumento, nullptr);
    EXPECT_EQ(set.rules.CountOfInstrument(nullptr), 1);
    // Not prepared: serialising skips it rather than reading a freed instrument.
    EXPECT_EQ(set.Serialize(), (ByteVector {0x05, 0x0C, 0x30, 0x01, 0x00, 0x0A, 0x01, 0x01}));

    // From here on the orphan pointer dangles and must not be read. The two rules left are the
    // remaining instrument's placeholder and its own rule.
    PrepareAlarmsForSending(set.rules, set.server); // frees it
    EXPECT_EQ(set.rules.CountOfInstrument(nullptr), 0);
    EXPECT_EQ(set.rules.Count(), 2);
}

TEST(AlarmRuleSet, RecordsWriteEachValueInTheWidthOfItsDataType)
{
    // Each expected record holds type, position and operation, one byte each, then one or two
    // values of 1, 2 or 4 bytes, high byte first. For example -50 as a signed word is FF CE. The
    // last row shows that an unsigned byte takes both 255 and -128, each written as its low eight
    // bits.
    const struct {
        std::int32_t type, operation, value1, value2;
        ByteVector record; // after position 10
    } cases[] = {
        {GprsTypeInt16, GprsOpInsideInclusive, -50, 120, {0x03, 0x0A, 0x09, 0xFF, 0xCE, 0x00, 0x78}},
        {GprsTypeUInt8, GprsOpOff, 4, 0, {0x00, 0x0A, 0x08, 0x04}},
        {GprsTypeUInt8, GprsOpOn, 0x80, 0, {0x00, 0x0A, 0x07, 0x80}},
        {GprsTypeInt8, GprsOpLess, -10, 99, {0x01, 0x0A, 0x03, 0xF6}}, // ValComp2 of a comparison is not sent
        {GprsTypeUInt16, GprsOpGreaterOrEqual, 300, 0, {0x02, 0x0A, 0x06, 0x01, 0x2C}},
        {GprsTypeInt32, GprsOpEqual, 70000, 0, {0x05, 0x0A, 0x01, 0x00, 0x01, 0x11, 0x70}},
        {GprsTypeUInt32, GprsOpOutsideExclusive, -1, 70000,
         {0x04, 0x0A, 0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x11, 0x70}},
        {GprsTypeUInt8, GprsOpOutsideInclusive, 255, -128, {0x00, 0x0A, 0x0B, 0xFF, 0x80}},
    };
    for (const auto& c : cases) {
        RuleSet set;
        set.Rule(set.Instrument(5, 12), c.type, 10, c.operation, c.value1, c.value2);
        // The header is the same for each case: address 5, model 12, frame length 48 and one
        // record. Only the record after it varies.
        ByteVector expected {0x05, 0x0C, 0x30, 0x01};
        expected.insert(expected.end(), c.record.begin(), c.record.end());
        EXPECT_EQ(set.Serialize(), expected) << "type " << c.type << ", operation " << c.operation;
    }
}

TEST(AlarmRuleSet, OnlyActiveRulesAreWrittenAndASetWithoutThemGoesAsTheEndByte)
{
    RuleSet set;
    TInstrumento* five = set.Instrument(5, 12);
    set.Rule(five, GprsTypeUInt8, 10, GprsOpEqual, 1)->Ativo = false;
    // With no active rule the instrument gets no header either, so the result is empty. The single
    // end byte is added by the storing step tested below, not by the serialiser.
    EXPECT_EQ(set.Serialize(), ByteVector {});

    set.Rule(five, GprsTypeUInt8, 11, GprsOpEqual, 2);
    set.Rule(five, GprsTypeUInt8, 12, GprsOpEqual, 3)->Ativo = false;
    // The header counts 1, not 3: inactive rules are left out of the count as well as the records.
    // A count that included them would make a reader run past the block.
    EXPECT_EQ(set.Serialize(), (ByteVector {0x05, 0x0C, 0x30, 0x01, 0x00, 0x0B, 0x01, 0x02}));

    RuleSet none;
    std::string error;
    // Leftovers of a set that was partly sent. Storing has to replace the bytes and also return
    // the position to 0, or sending would start in the middle of the new set.
    none.server.AlarmSendBuffer.Bytes = {1, 2, 3};
    none.server.AlarmSendBuffer.Position = 2;
    ASSERT_TRUE(StoreAlarmsForSending(none.server, none.rules, none.FrameLength(), error)) << error;
    EXPECT_EQ(none.server.AlarmSendBuffer.Bytes, ByteVector {GprsEmptyAlarmSet});
    EXPECT_EQ(none.server.AlarmSendBuffer.Position, 0u);
    EXPECT_TRUE(none.server.ReceiveBuffer.Empty());

    const TGprsAlarmParse parse = none.Parse(ByteVector {GprsEmptyAlarmSet});
    EXPECT_TRUE(parse.Complete);
    EXPECT_TRUE(parse.Rules.empty());
}

TEST(AlarmRuleSet, ARuleThatCannotBeWrittenRefusesTheWholeSet)
{
    // Rows sit just outside a limit: address 248, data type 6, operation 13, value 256 for an
    // unsigned byte and -129 for a signed one. The last row uses an operation with two values, so
    // its second value is checked too.
    const struct {
        std::int32_t address, model, type, operation, value1, value2;
        const char* error;
    } cases[] = {
        {5, 99, 0, 1, 0, 0, "Invalid model number: 99"},
        {0, 12, 0, 1, 0, 0, "Invalid instrument address: 0"},
        {248, 12, 0, 1, 0, 0, "Invalid instrument address: 248"},
        {5, 12, 6, 1, 0, 0, "Invalid data type 6 in an alarm rule of the instrument at address 5"},
        {5, 12, 0, 13, 0, 0, "Invalid operation 13 in an alarm rule of the instrument at address 5"},
        {5, 12, 0, -1, 0, 0, "Invalid operation -1 in an alarm rule of the instrument at address 5"},
        {5, 12, 0, 1, 256, 0, "The compare value 256 does not fit the data type 0 in an alarm rule of the instrument at address 5"},
        {5, 12, 1, 1, -129, 0, "The compare value -129 does not fit the data type 1 in an alarm rule of the instrument at address 5"},
        {5, 12, 3, 9, 0, 65536, "The compare value 65536 does not fit the data type 3 in an alarm rule of the instrument at address 5"},
    };
    for (const auto& c : cases) {
        RuleSet set;
        // A valid rule is placed ahead of the bad one, so that a serialiser which kept the part
        // already written would be caught.
        TInstrumento* good = set.Instrument(9, 30);
        set.Rule(good, GprsTypeUInt8, 10, GprsOpEqual, 1);
        set.Rule(set.Instrument(c.address, c.model), c.type, 10, c.operation, c.value1, c.value2);
        EXPECT_EQ(set.Refusal(), c.error);

        std::string error;
        // An earlier set is waiting in the buffer. A refusal empties it, so the old rules cannot
        // go out in place of the refused ones.
        set.server.AlarmSendBuffer.Bytes = {1, 2, 3};
        EXPECT_FALSE(StoreAlarmsForSending(set.server, set.rules, set.FrameLength(), error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(set.server.AlarmSendBuffer.Empty());
    }
}

TEST(AlarmRuleSet, ASetFillsTheModulesBytesExactlyAndOneByteMoreIsRefused)
{
    // Two instruments of 197 four-byte records each: 2 × 4 + 394 × 4 = 1584.
    RuleSet set;
    TInstrumento* five = set.Instrument(5, 12);
    TInstrumento* nine = set.Instrument(9, 30);
    // 196 rules each, because preparing adds one placeholder per instrument and brings the count
    // to 197. The rules are added alternately and preparing groups them.
    for (std::int32_t i = 0; i < 196; ++i) {
        set.Rule(five, GprsTypeUInt8, 10, GprsOpEqual, i);
        set.Rule(nine, GprsTypeUInt8, 10, GprsOpEqual, i);
    }
    PrepareAlarmsForSending(set.rules, set.server);
    const ByteVector full = set.Serialize();
    ASSERT_EQ(full.size(), GprsAlarmBufferCapacity);
    EXPECT_EQ(full[3], 197);
    // The second header starts after 4 + 788 bytes, so its count byte is at offset 795.
    EXPECT_EQ(full[4 + 197 * 4 + 3], 197);

    // Widening the last rule's value from one byte to two makes its record five bytes long, one
    // more than fits.
    set.rules.Get(set.rules.Count() - 1)->Condicao->TipoDado = GprsTypeUInt16;
    EXPECT_EQ(set.Refusal(), "The alarm rules take 1585 bytes; the module holds at most 1584 bytes");
    // The same set passes with a larger capacity, so the limit comes from the argument. With a
    // capacity of 20 the message still names all 1585 bytes: the size is counted to the end and
    // not cut off at the limit.
    EXPECT_EQ(set.Serialize(2000).size(), 1585u);
    EXPECT_EQ(set.Refusal(20), "The alarm rules take 1585 bytes; the module holds at most 20 bytes");
}

TEST(AlarmRuleSet, OneInstrumentHoldsAtMost255RulesInAHeader)
{
    // 256 four-byte records and a header take 1028 bytes, well under the capacity, so the refusal
    // comes from the one-byte count and not from the size.
    RuleSet set;
    TInstrumento* five = set.Instrument(5, 12);
    for (std::int32_t i = 0; i < 255; ++i)
        set.Rule(five, GprsTypeUInt8, 10, GprsOpEqual, 1);
    EXPECT_EQ(set.Serialize()[3], 255);
    set.Rule(five, GprsTypeUInt8, 10, GprsOpEqual, 1);
    EXPECT_EQ(set.Refusal(), "Too many alarm rules for the instrument at address 5: 256 (at most 255)");
}

TEST(AlarmRuleSet, AModulesRuleSetIsReadRecordByRecord)
{
    struct Expected {
        std::int32_t address;
        Condition condition;
    };
    // Four-byte values come with the low half first: 11 70 00 01 is 0x00011170, or 70000. An
    // unsigned one above the signed range keeps its bits, so 0x80000000 reads as the smallest
    // integer. Records of an unknown address still have to be decoded, because their length
    // depends on type and operation; in that row 4 + 7 + 4 bytes are passed over before the next
    // header at 15.
    const struct {
        const char* what;
        ByteVector bytes;
        std::vector<Expected> rules;
        // A set cut short is not complete, yet the rules read before the cut are kept. An end
        // address counts as a normal end.
        bool complete;
        // Where reading stopped: the end of the bytes, the end address itself, or the start of the
        // header or record that could not be read. In the cut-record row that is 4 + 4 = 8, after
        // the last whole record.
        std::size_t offset;
    } cases[] = {
        {"empty", {}, {}, true, 0},
        {"the empty set", {0xFF}, {}, true, 0},
        {"signed byte", {0x05, 0x0C, 0x30, 0x01, 0x01, 0x0A, 0x01, 0xF6}, {{5, {1, 10, 1, -10, 0}}}, true, 8},
        {"unsigned byte", {0x05, 0x0C, 0x30, 0x01, 0x00, 0x0A, 0x01, 0xF6}, {{5, {0, 10, 1, 246, 0}}}, true, 8},
        {"signed word range", {0x05, 0x0C, 0x30, 0x01, 0x03, 0x0C, 0x09, 0xFF, 0xCE, 0x00, 0x78},
         {{5, {3, 12, 9, -50, 120}}}, true, 11},
        {"unsigned word", {0x05, 0x0C, 0x30, 0x01, 0x02, 0x0C, 0x05, 0xFF, 0xCE}, {{5, {2, 12, 5, 65486, 0}}}, true, 9},
        {"four bytes low half first", {0x05, 0x0C, 0x30, 0x01, 0x05, 0x0C, 0x05, 0x11, 0x70, 0x00, 0x01},
         {{5, {5, 12, 5, 70000, 0}}}, true, 11},
        {"unsigned four bytes fill the integer", {0x05, 0x0C, 0x30, 0x01, 0x04, 0x0C, 0x01, 0x00, 0x00, 0x80, 0x00},
         {{5, {4, 12, 1, std::numeric_limits<std::int32_t>::min(), 0}}}, true, 11},
        {"placeholders and two instruments",
         {0x05, 0x0C, 0x30, 0x02, 0x00, 0x00, 0x00, 0x00, 0x03, 0x0C, 0x05, 0x00, 0x4B, 0x09, 0x1E, 0x40, 0x01, 0x00,
          0x00, 0x00, 0x00},
         {{5, {0, 0, 0, 0, 0}}, {5, {3, 12, 5, 75, 0}}, {9, {0, 0, 0, 0, 0}}}, true, 21},
        {"an unknown address is skipped without losing the next block",
         {0x07, 0x06, 0x28, 0x02, 0x03, 0x0C, 0x09, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01, 0x01, 0x2A, 0x09, 0x1E, 0x40,
          0x01, 0x00, 0x02, 0x03, 0x04},
         {{9, {0, 2, 3, 4, 0}}}, true, 23},
        {"a header without records", {0x05, 0x0C, 0x30, 0x00, 0x09, 0x1E, 0x40, 0x01, 0x00, 0x02, 0x03, 0x04},
         {{9, {0, 2, 3, 4, 0}}}, true, 12},
        {"an end address stops the set", {0x05, 0x0C, 0x30, 0x01, 0x00, 0x01, 0x01, 0x01, 0x00, 0x09, 0x1E, 0x40},
         {{5, {0, 1, 1, 1, 0}}}, true, 8},
        {"an end address 248", {0x05, 0x0C, 0x30, 0x01, 0x00, 0x01, 0x01, 0x01, 0xF8, 0x01}, {{5, {0, 1, 1, 1, 0}}}, true, 8},
        {"a cut header", {0x05, 0x0C, 0x30, 0x01, 0x00, 0x01, 0x01, 0x01, 0x09, 0x1E}, {{5, {0, 1, 1, 1, 0}}}, false, 8},
        {"a cut record", {0x05, 0x0C, 0x30, 0x02, 0x00, 0x01, 0x01, 0x01, 0x03, 0x0C, 0x09, 0xFF, 0xCE, 0x00},
         {{5, {0, 1, 1, 1, 0}}}, false, 8},
        {"fewer records than announced", {0x05, 0x0C, 0x30, 0x03, 0x00, 0x01, 0x01, 0x01}, {{5, {0, 1, 1, 1, 0}}}, false, 8},
        {"a data type that is not a code", {0x05, 0x0C, 0x30, 0x02, 0x00, 0x01, 0x01, 0x01, 0x06, 0x01, 0x01, 0x01},
         {{5, {0, 1, 1, 1, 0}}}, false, 8},
    };
    RuleSet set;
    set.Instrument(5, 12);
    set.Instrument(9, 30);
    set.Instrument(5, 6); // a second instrument at 5 is never chosen
    for (const auto& c : cases) {
        const TGprsAlarmParse parse = set.Parse(c.bytes);
        EXPECT_EQ(parse.Complete, c.complete) << c.what;
        EXPECT_EQ(parse.Offset, c.offset) << c.what;
        EXPECT_EQ(parse.Error.empty(), c.complete) << c.what << ": " << parse.Error;
        // Stops the test on a wrong count, since the loop below indexes the parsed rules by the
        // expected size.
        ASSERT_EQ(parse.Rules.size(), c.rules.size()) << c.what;
        for (std::size_t i = 0; i < c.rules.size(); ++i) {
            const TqvAlarmGprs& rule = *parse.Rules[i];
            EXPECT_EQ(rule.Instrumento, set.server.FindInstrument(c.rules[i].address)) << c.what;
            EXPECT_EQ(ConditionOf(rule), c.rules[i].condition) << c.what << " rule " << i;
            EXPECT_TRUE(rule.Ativo);
            // A module does not send numbers, decimals or messages, so these stay at their zero or
            // empty values. The rules do arrive active, because only active ones are ever written.
            EXPECT_EQ(rule.Id, 0);
            EXPECT_EQ(rule.Sequencia, 0);
            EXPECT_EQ(rule.Condicao->Sequenc, 0);
            EXPECT_EQ(rule.Condicao->CasasDecimais, 0);
            EXPECT_EQ(rule.MsgErro, "");
        }
    }
    EXPECT_EQ(set.Parse(ByteVector {0x05, 0x0C, 0x30, 0x03, 0x00, 0x01, 0x01, 0x01}).Error,
              "The alarm rules of address 5 end after 1 of 3 records at offset 8");
}

TEST(AlarmRuleSet, ASerialisedSetReadsBackAsTheSameRulesInTheSameOrder)
{
    RuleSet set;
    TInstrumento* five = set.Instrument(5, 12);
    TInstrumento* nine = set.Instrument(9, 30);
    // Has no rule, so it adds only a placeholder; the prepared set holds nine rules, six real and
    // three placeholders.
    set.Instrument(20, 6);
    set.Rule(nine, GprsTypeInt16, 12, GprsOpOutsideInclusive, -32768, 32767);
    set.Rule(five, GprsTypeUInt8, 10, GprsOpOn, 4);
    set.Rule(five, GprsTypeInt8, 11, GprsOpLessOrEqual, -128);
    set.Rule(nine, GprsTypeUInt16, 14, GprsOpDifferent, 65535);
    // The first value changes when its halves are exchanged and the second, 0x00050005, does not.
    // That makes the four-byte rule usable for both sides of the difference in half order.
    set.Rule(five, GprsTypeInt32, 16, GprsOpInsideExclusive, -70000, 0x00050005);
    set.Rule(nine, GprsTypeUInt32, 20, GprsOpGreater, 70000);
    PrepareAlarmsForSending(set.rules, set.server);

    TGprsAlarmParse parse = set.Parse(set.Serialize());
    ASSERT_TRUE(parse.Complete) << parse.Error;
    ASSERT_EQ(static_cast<std::int32_t>(parse.Rules.size()), set.rules.Count());
    for (std::int32_t i = 0; i < set.rules.Count(); ++i) {
        const TqvAlarmGprs& sent = *set.rules.Get(i);
        Condition expected = ConditionOf(sent);
        // A comparison with one value sends no second one, so it reads back as 0 whatever the rule
        // held.
        if (!GprsOperationHasSecondValue(expected.operation))
            expected.value2 = 0;
        // The viewer writes four-byte values high half first and reads a
        // module's low half first.
        if (GprsValueWidth(expected.type) == 4) {
            expected.value1 = SwapHalves(expected.value1);
            expected.value2 = SwapHalves(expected.value2);
        }
        EXPECT_EQ(parse.Rules[static_cast<std::size_t>(i)]->Instrumento, sent.Instrumento) << i;
        EXPECT_EQ(ConditionOf(*parse.Rules[static_cast<std::size_t>(i)]), expected) << i;
    }

    // Moving hands the rules from the parse to a list that does not free them. They are then added
    // to the set, whose destructor deletes them; leaving them here would leak.
    TqvAlarmGprsList read;
    EXPECT_EQ(parse.MoveTo(read), set.rules.Count());
    EXPECT_TRUE(parse.Rules.empty());
    for (std::int32_t i = 0; i < read.Count(); ++i)
        set.rules.Add(read.Get(i)); // freed with the set
}

TEST(AlarmRulePages, ASetGoesWholeUpTo264BytesAndInPagesBeyond)
{
    using K = TGprsAlarmPageKind;
    struct Page {
        K kind;
        std::size_t size;
        bool operator==(const Page&) const = default;
    };
    const struct {
        std::size_t length;
        std::vector<Page> pages;
    } cases[] = {
        {1, {{K::Whole, 1}}},
        {200, {{K::Whole, 200}}},
        {264, {{K::Whole, 264}}},
        {265, {{K::First, 264}, {K::Last, 1}}},
        {528, {{K::First, 264}, {K::Last, 264}}},
        {529, {{K::First, 264}, {K::Middle, 264}, {K::Last, 1}}},
        {600, {{K::First, 264}, {K::Middle, 264}, {K::Last, 72}}},
        {1584,
         {{K::First, 264}, {K::Middle, 264}, {K::Middle, 264}, {K::Middle, 264}, {K::Middle, 264}, {K::Last, 264}}},
    };
    for (const auto& c : cases) {
        TGprsByteBuffer buffer;
        // A page starts 264 bytes after the previous one, so its first byte differs by 264 × 7 mod
        // 256 = 56. A page repeated or sent out of order would therefore not match the whole.
        for (std::size_t i = 0; i < c.length; ++i)
            buffer.Bytes.push_back(static_cast<std::uint8_t>(i * 7));
        const ByteVector whole = buffer.Bytes;
        std::vector<Page> pages;
        ByteVector sent;
        // Each call takes one page off the buffer and an empty optional ends the loop. The page's
        // flag is compared after the take, so it has to agree with what is still left to send.
        while (const std::optional<TGprsAlarmPageBytes> page = TakeNextAlarmPage(buffer)) {
            pages.push_back({page->Page.Kind, page->Bytes.size()});
            EXPECT_EQ(page->Page.Size, page->Bytes.size());
            EXPECT_EQ(page->Page.MoreFollow(), !buffer.Empty()) << c.length;
            sent.insert(sent.end(), page->Bytes.begin(), page->Bytes.end());
            // 1584 bytes make exactly six pages. The assertion also ends the loop if the buffer
            // should fail to advance.
            ASSERT_LE(pages.size(), 6u);
        }
        EXPECT_EQ(pages, c.pages) << c.length;
        EXPECT_EQ(sent, whole) << c.length;
        EXPECT_TRUE(buffer.Empty());
    }

    EXPECT_FALSE(NextAlarmPage(0, 0).has_value());
    EXPECT_FALSE(NextAlarmPage(1585, 0).has_value()); // never more than the module holds
    // Nothing is left at 600 of 600 bytes, and 50 is not the start of a page in a set of 100 bytes
    // that goes whole.
    EXPECT_FALSE(NextAlarmPage(600, 600).has_value());
    EXPECT_FALSE(NextAlarmPage(100, 50).has_value());
}
