#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <memory>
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
