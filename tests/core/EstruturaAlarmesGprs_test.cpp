/*
 * Checks the alarm rule and variable types, the two lists that hold them, the code tables and the
 * conversion of compare values. The lists differ in ownership: the rule list borrows its pointers,
 * while the variable list frees what it is given. A compare value is a decimal number stored as a
 * 32-bit integer, scaled by ten for each decimal and cut toward zero. Scaling and range checking
 * lead from text or a double to that integer, and the text and unscale functions lead back. No
 * test leaves state behind for another.
 */
#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

TEST(AlarmRule, StartsAsANewRuleWithItsOwnCondition)
{
    const TqvAlarmGprs rule;
    EXPECT_EQ(rule.Id, 0);
    EXPECT_EQ(rule.Sequencia, 0);
    EXPECT_EQ(rule.Instrumento, nullptr);
    EXPECT_FALSE(rule.Ativo);
    EXPECT_EQ(rule.Descricao, "");
    EXPECT_EQ(rule.MsgErro, "");
    // Fatal on purpose, because the lines after it read through the pointer.
    ASSERT_NE(rule.Condicao, nullptr);
    EXPECT_EQ(rule.Condicao->Sequenc, 0);
    EXPECT_EQ(rule.Condicao->TipoDado, 1);
    EXPECT_EQ(rule.Condicao->PosPacote, 0);
    // A new rule is an "=" comparison on a signed byte. Operation 0 would make it a placeholder,
    // which RemovePlaceholders takes out.
    EXPECT_EQ(rule.Condicao->Operacao, 1);
    EXPECT_EQ(rule.Condicao->ValComp1, 0);
    EXPECT_EQ(rule.Condicao->ValComp2, 0);
    EXPECT_EQ(rule.Condicao->CasasDecimais, 0);
}

TEST(AlarmRuleList, FindsCountsSortsAndExtractsWithoutOwning)
{
    // Declared before the rules that point at them, so the rules are destroyed first.
    TInstrumento a, b;
    std::vector<std::unique_ptr<TqvAlarmGprs>> rules;
    TqvAlarmGprsList list;
    const struct {
        std::int32_t id, sequence;
        // Two rules share sequence 3, one of each instrument, to show whether sorting is stable.
        TInstrumento* instrument;
    } made[] = {{7, 3, &a}, {8, 1, &b}, {9, 3, &b}, {10, 2, &a}};
    for (const auto& m : made) {
        rules.push_back(std::make_unique<TqvAlarmGprs>());
        rules.back()->Id = m.id;
        rules.back()->Sequencia = m.sequence;
        rules.back()->Instrumento = m.instrument;
        list.Add(rules.back().get());
    }
    EXPECT_EQ(list.IndexOfId(9), 2);
    EXPECT_EQ(list.IndexOfId(1), -1);
    EXPECT_EQ(list.CountOfInstrument(&a), 2);
    // Valid indexes are 0 to 3 here; one past the end throws instead of returning null.
    EXPECT_THROW(list.Get(4), Exception);

    list.SortBySequence(); // equal numbers keep their order
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < list.Count(); ++i)
        ids.push_back(list.Get(i)->Id);
    // Sequences 1, 2, 3, 3 give ids 8, 10, 7, 9. Id 7 stays ahead of 9 because it was added first.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{8, 10, 7, 9}));

    // The argument is the rule itself, not its place in the list. Extracting removes it without
    // deleting it, and a second try finds nothing and returns null.
    EXPECT_EQ(list.Extract(rules[0].get()), rules[0].get());
    EXPECT_EQ(list.Extract(rules[0].get()), nullptr);
    list.Insert(0, rules[0].get());
    EXPECT_EQ(list.Get(0), rules[0].get());
    list.Clear(); // the rules stay alive
    EXPECT_EQ(rules[3]->Id, 10);
}

TEST(AlarmVariables, ConstructorsFillWhatTheyAreGivenAndTheListFindsByPositionAndBit)
{
    // The opposite ownership of the rule list: variables are handed over with a plain new and are
    // not deleted by the test.
    TqvAlarmVariaveisGprsList list;
    EXPECT_EQ(list.Add(new TqvAlarmVariavelGprs("Temperatura", GprsTypeInt16, 12, 1)), 0);
    list.Add(new TqvAlarmVariavelGprs("Setpoint", GprsTypeUInt8, 20));
    list.Add(new TqvAlarmVariavelGprs("Compressor", GprsTypeUInt8, 10, 0, 4));
    list.Add(new TqvAlarmVariavelGprs("Degelo", GprsTypeUInt8, 10, 0, 8));
    // A null is refused with -1 and not stored, so the count stays at four and lookups need not
    // expect empty entries.
    EXPECT_EQ(list.Add(nullptr), -1);
    ASSERT_EQ(list.Count(), 4);

    const TqvAlarmVariavelGprs* plain = list.Get(1);
    EXPECT_EQ(plain->Nome, "Setpoint");
    EXPECT_EQ(plain->CasasDecimais, 0);
    EXPECT_EQ(plain->Mascara, 0);
    EXPECT_FALSE(plain->IsDigital());
    EXPECT_EQ(list.Get(0)->CasasDecimais, 1);
    // A variable with a mask is digital. The two at position 10 share one byte and differ only in
    // their bit, 4 or 8.
    EXPECT_TRUE(list.Get(3)->IsDigital());

    // Two variables sit at position 10 and the first one added is returned.
    EXPECT_EQ(list.IndexOfPosition(10), 2);
    EXPECT_EQ(list.IndexOfPosition(11), -1);
    EXPECT_EQ(list.IndexOfBit(10, 8), 3);
    EXPECT_EQ(list.IndexOfBit(10, 2), -1);
    // Position and mask must both match, so a mask of 0 finds the variable at position 12 that is
    // not digital.
    EXPECT_EQ(list.IndexOfBit(12, 0), 0);
    EXPECT_THROW(list.Get(4), Exception);

    list.Clear(); // frees them (the leak checker would tell)
    EXPECT_EQ(list.Count(), 0);
    list.Add(new TqvAlarmVariavelGprs("Umidade", GprsTypeUInt16, 14, 1)); // freed by the destructor
}

TEST(AlarmCodes, WidthsSymbolsAndSecondValues)
{
    const std::int32_t widths[] = {1, 1, 2, 2, 4, 4};
    for (std::int32_t type = 0; type < 6; ++type)
        EXPECT_EQ(GprsValueWidth(type), widths[type]) << type;
    // A width of 0 marks a code that is no data type, so callers can tell it from the real widths
    // 1, 2 and 4.
    EXPECT_EQ(GprsValueWidth(6), 0);
    EXPECT_EQ(GprsValueWidth(-1), 0);

    // Indexed by operation code. Codes 7 and 8, the bit tests on and off, both show "=", so the
    // symbol alone does not identify an operation.
    const char* symbols[] = {"", "=", "!=", "<", "<=", ">", ">=", "=", "=", "><=", "><", "<>=", "<>", ""};
    for (std::int32_t op = 0; op <= 13; ++op) {
        EXPECT_EQ(GprsOperationSymbol(op), symbols[op]) << op;
        // Code 13 has no symbol but still counts as having a second value, so this function does
        // not tell whether a code is valid.
        EXPECT_EQ(GprsOperationHasSecondValue(op), op >= 9) << op;
    }
}

TEST(CompareValues, TextIsScaledFromItsExactDigitsAndTruncated)
{
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    const struct {
        const char* text;
        std::int32_t decimals;
        // Empty both for text that is no number and for a result outside 32 bits. The limit
        // applies after scaling: 21474836.48 at two decimals would be 2147483648, one too many.
        // Decimals of -1 and 10 are refused as well.
        std::optional<std::int32_t> scaled;
    } cases[] = {
        {"0.29", 2, 29},   // a double product would give 28
        {"-0.29", 2, -29},
        {"2.3", 1, 23},
        {"-0.05", 1, 0},   // truncated toward zero, no minus zero
        {"12.999", 2, 1299},
        {"-12.999", 2, -1299},
        {"0,29", 2, 29},   // the number edits' other decimal key
        {" 75 ", 0, 75},
        {"+7", 1, 70},
        {".5", 1, 5},
        {"5.", 0, 5},
        {"1.5E2", 0, 150},
        {"25e-1", 1, 25},
        {"1e-20", 2, 0},
        {"000.0100", 2, 1},
        {"-0", 3, 0},
        {"2147483647", 0, max},
        {"-2147483648", 0, min},
        {"21474836.47", 2, max},
        {"2147483648", 0, std::nullopt},
        {"-2147483649", 0, std::nullopt},
        {"21474836.48", 2, std::nullopt},
        {"1e400", 0, std::nullopt},
        {"99999999999999999999", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"-", 0, std::nullopt},
        {".", 0, std::nullopt},
        {"1.2.3", 0, std::nullopt},
        {"1e", 0, std::nullopt},
        {"abc", 0, std::nullopt},
        {"inf", 0, std::nullopt},
        {"nan", 0, std::nullopt},
        {"0x10", 0, std::nullopt},
        {"1 2", 0, std::nullopt},
        {"1", -1, std::nullopt},
        {"1", 10, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleCompareValue(std::string_view(c.text), c.decimals), c.scaled) << c.text << " with " << c.decimals;
}

// Every data type holds what both the variable and the stored 32-bit
// integer hold: each end is taken, one step beyond it refused as out of
// range (at the variable's decimals too), and so is any number however far
// beyond; a text that is no number is told apart.
TEST(CompareValues, EveryDataTypeTakesItsRangeToBothEndsAndRefusesOneStepBeyond)
{
    // Kept in 64 bits so that one step below the smallest and one above the largest 32-bit value
    // can be formed without overflow.
    constexpr std::int64_t min32 = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t max32 = std::numeric_limits<std::int32_t>::max();
    // The unsigned 32-bit type ends at the largest signed integer, since the value is stored in a
    // signed one.
    const struct {
        std::int32_t type;
        std::int64_t low, high;
    } cases[] = {
        {GprsTypeUInt8, 0, 255},          {GprsTypeInt8, -128, 127},     {GprsTypeUInt16, 0, 65535},
        {GprsTypeInt16, -32768, 32767},   {GprsTypeUInt32, 0, max32},    {GprsTypeInt32, min32, max32},
    };
    // The scaled value's text at that many decimals, for values beyond the
    // 32-bit integers too.
    const auto text = [](std::int64_t value, int decimals) {
        std::string digits = std::to_string(value < 0 ? -value : value);
        if (decimals > 0) {
            // Pads with zeros so that a digit stands before the point: -1 at one decimal goes from
            // "1" to "01" to "0.1", and the sign makes it "-0.1".
            if (digits.size() < static_cast<std::size_t>(decimals) + 1)
                digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
            digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
        }
        return (value < 0 ? "-" : "") + digits;
    };
    using Kind = GprsCompareValue::Verdict;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto range = GprsCompareRange(c.type);
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(range->first, c.low);
        EXPECT_EQ(range->second, c.high);
        for (const int decimals : {0, 1}) {
            // Each end must be stored exactly, at no decimals and at one; 255 is then typed as
            // "25.5".
            for (const std::int64_t end : {c.low, c.high}) {
                const GprsCompareValue taken = CheckCompareValue(text(end, decimals), decimals, c.type);
                EXPECT_EQ(taken.Kind, Kind::Fits) << text(end, decimals);
                EXPECT_EQ(taken.Stored, end) << text(end, decimals);
            }
            for (const std::int64_t beyond : {c.low - 1, c.high + 1}) {
                const GprsCompareValue refused = CheckCompareValue(text(beyond, decimals), decimals, c.type);
                EXPECT_EQ(refused.Kind, Kind::OutOfRange) << text(beyond, decimals);
                // A refusal carries the limits of the type, so a message can name them without a
                // second lookup.
                EXPECT_EQ(std::pair(std::int64_t {refused.Low}, std::int64_t {refused.High}), std::pair(c.low, c.high));
            }
        }
        // Too large for any integer type, yet still numbers, so they count as out of range and not
        // as unreadable text.
        for (const char* far : {"1e30", "-1e30", "99999999999999999999"})
            EXPECT_EQ(CheckCompareValue(far, 0, c.type).Kind, Kind::OutOfRange) << far;
        EXPECT_EQ(CheckCompareValue("abc", 0, c.type).Kind, Kind::NotANumber);
        EXPECT_EQ(CheckCompareValue("", 0, c.type).Kind, Kind::NotANumber);
    }
    // "-0.1" at one decimal: below an unsigned variable, and as far as the
    // stored integer goes for a code that is no data type.
    EXPECT_EQ(CheckCompareValue("-0.1", 1, GprsTypeUInt32).Kind, Kind::OutOfRange);
    EXPECT_EQ(GprsCompareRange(6), std::nullopt);
    EXPECT_EQ(CheckCompareValue("-0.1", 1, 6).Stored, -1);
    EXPECT_EQ(CheckCompareValue("2147483648", 0, 6).Kind, Kind::OutOfRange);
}

TEST(CompareValues, DoublesGoThroughTheirShownDigitsAndTextsComeBackUnchanged)
{
    EXPECT_EQ(ScaleCompareValue(0.29, 2), 29);
    EXPECT_EQ(ScaleCompareValue(-0.29, 2), -29);
    EXPECT_EQ(ScaleCompareValue(2.3, 1), 23);
    EXPECT_EQ(ScaleCompareValue(-0.05, 1), 0);
    // Ten thousand million exceeds 32 bits. This and the two values below give an empty result
    // instead of a wrapped or undefined conversion.
    EXPECT_EQ(ScaleCompareValue(1e10, 0), std::nullopt);
    EXPECT_EQ(ScaleCompareValue(std::numeric_limits<double>::quiet_NaN(), 0), std::nullopt);
    EXPECT_EQ(ScaleCompareValue(std::numeric_limits<double>::infinity(), 0), std::nullopt);

    EXPECT_EQ(CompareValueText(29, 2), "0.29");
    EXPECT_EQ(CompareValueText(-5, 1), "-0.5");
    EXPECT_EQ(CompareValueText(75, 0), "75");
    EXPECT_EQ(CompareValueText(-1299, 2), "-12.99");
    EXPECT_DOUBLE_EQ(UnscaleCompareValue(29, 2), 0.29);
    EXPECT_DOUBLE_EQ(UnscaleCompareValue(-50, 1), -5.0);

    // A value saved again unedited comes back unchanged.
    const std::int32_t values[] = {0, 1, -1, 29, -29, 28, 999, -1000, std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min()};
    // Covers each value at 0 to 9 decimals, the smallest integer at nine being "-2.147483648". A
    // 32-bit value has at most ten digits, within the fifteen a double preserves, so the way
    // through a double loses nothing either.
    for (const std::int32_t value : values)
        for (std::int32_t decimals = 0; decimals <= 9; ++decimals) {
            EXPECT_EQ(ScaleCompareValue(CompareValueText(value, decimals), decimals), value) << value << "/" << decimals;
            EXPECT_EQ(ScaleCompareValue(UnscaleCompareValue(value, decimals), decimals), value) << value << "/" << decimals;
        }
}
