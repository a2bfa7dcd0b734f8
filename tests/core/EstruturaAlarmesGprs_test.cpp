#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string_view>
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
    ASSERT_NE(rule.Condicao, nullptr);
    EXPECT_EQ(rule.Condicao->Sequenc, 0);
    EXPECT_EQ(rule.Condicao->TipoDado, 1);
    EXPECT_EQ(rule.Condicao->PosPacote, 0);
    EXPECT_EQ(rule.Condicao->Operacao, 1);
    EXPECT_EQ(rule.Condicao->ValComp1, 0);
    EXPECT_EQ(rule.Condicao->ValComp2, 0);
    EXPECT_EQ(rule.Condicao->CasasDecimais, 0);
}

TEST(AlarmRuleList, FindsCountsSortsAndExtractsWithoutOwning)
{
    TInstrumento a, b;
    std::vector<std::unique_ptr<TqvAlarmGprs>> rules;
    TqvAlarmGprsList list;
    const struct {
        std::int32_t id, sequence;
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
    EXPECT_THROW(list.Get(4), Exception);

    list.SortBySequence(); // equal numbers keep their order
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < list.Count(); ++i)
        ids.push_back(list.Get(i)->Id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{8, 10, 7, 9}));

    EXPECT_EQ(list.Extract(rules[0].get()), rules[0].get());
    EXPECT_EQ(list.Extract(rules[0].get()), nullptr);
    list.Insert(0, rules[0].get());
    EXPECT_EQ(list.Get(0), rules[0].get());
    list.Clear(); // the rules stay alive
    EXPECT_EQ(rules[3]->Id, 10);
}

TEST(AlarmVariables, ConstructorsFillWhatTheyAreGivenAndTheListFindsByPositionAndBit)
{
    TqvAlarmVariaveisGprsList list;
    EXPECT_EQ(list.Add(new TqvAlarmVariavelGprs("Temperatura", GprsTypeInt16, 12, 1)), 0);
    list.Add(new TqvAlarmVariavelGprs("Setpoint", GprsTypeUInt8, 20));
    list.Add(new TqvAlarmVariavelGprs("Compressor", GprsTypeUInt8, 10, 0, 4));
    list.Add(new TqvAlarmVariavelGprs("Degelo", GprsTypeUInt8, 10, 0, 8));
    EXPECT_EQ(list.Add(nullptr), -1);
    ASSERT_EQ(list.Count(), 4);

    const TqvAlarmVariavelGprs* plain = list.Get(1);
    EXPECT_EQ(plain->Nome, "Setpoint");
    EXPECT_EQ(plain->CasasDecimais, 0);
    EXPECT_EQ(plain->Mascara, 0);
    EXPECT_FALSE(plain->IsDigital());
    EXPECT_EQ(list.Get(0)->CasasDecimais, 1);
    EXPECT_TRUE(list.Get(3)->IsDigital());

    EXPECT_EQ(list.IndexOfPosition(10), 2);
    EXPECT_EQ(list.IndexOfPosition(11), -1);
    EXPECT_EQ(list.IndexOfBit(10, 8), 3);
    EXPECT_EQ(list.IndexOfBit(10, 2), -1);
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
    EXPECT_EQ(GprsValueWidth(6), 0);
    EXPECT_EQ(GprsValueWidth(-1), 0);

    const char* symbols[] = {"", "=", "!=", "<", "<=", ">", ">=", "=", "=", "><=", "><", "<>=", "<>", ""};
    for (std::int32_t op = 0; op <= 13; ++op) {
        EXPECT_EQ(GprsOperationSymbol(op), symbols[op]) << op;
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

TEST(CompareValues, DoublesGoThroughTheirShownDigitsAndTextsComeBackUnchanged)
{
    EXPECT_EQ(ScaleCompareValue(0.29, 2), 29);
    EXPECT_EQ(ScaleCompareValue(-0.29, 2), -29);
    EXPECT_EQ(ScaleCompareValue(2.3, 1), 23);
    EXPECT_EQ(ScaleCompareValue(-0.05, 1), 0);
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
    for (const std::int32_t value : values)
        for (std::int32_t decimals = 0; decimals <= 9; ++decimals) {
            EXPECT_EQ(ScaleCompareValue(CompareValueText(value, decimals), decimals), value) << value << "/" << decimals;
            EXPECT_EQ(ScaleCompareValue(UnscaleCompareValue(value, decimals), decimals), value) << value << "/" << decimals;
        }
}
