#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TInstrumento;

// The condition of one GPRS alarm rule: which value of the instrument's
// reading frame the module watches and how it compares it. Compare values are
// the shown values times 10 to the power of CasasDecimais, as integers.
class TqvAlarmCondicaoGprs {
public:
    // Sequence within its rule; every rule has exactly one condition.
    std::int32_t Sequenc = 0;
    // Width and sign of the watched value (0 to 5).
    std::int32_t TipoDado = 1;
    // Byte position of the watched value in the instrument's reading frame.
    std::uint8_t PosPacote = 0;
    // 0 placeholder of an instrument, 1 to 12 the comparisons; 9 and above
    // carry ValComp2.
    std::int32_t Operacao = 1;
    // Set to 0 whenever the rule editor stores the condition; never read.
    std::uint8_t Reserved = 0;
    // First compare value, or the bit mask of an on/off rule.
    std::int32_t ValComp1 = 0;
    // Second compare value of the range operations.
    std::int32_t ValComp2 = 0;
    // Decimals of the watched variable; not kept in the data file.
    std::int32_t CasasDecimais = 0;
};

// One alarm rule that a GPRS module evaluates itself. Main thread only.
class TqvAlarmGprs {
public:
    TqvAlarmGprs();
    ~TqvAlarmGprs();
    TqvAlarmGprs(const TqvAlarmGprs&) = delete;
    TqvAlarmGprs& operator=(const TqvAlarmGprs&) = delete;

    // Database id; 0 until the data file stores the rule (it writes the new id here).
    std::int32_t Id = 0;
    // 1-based position of the rule in its server's rule set as sent to the
    // module, which reports alarms by it; 0 for a new rule.
    std::int32_t Sequencia = 0;
    // The instrument whose reading frame the rule watches; not owned.
    TInstrumento* Instrumento = nullptr;
    // Kept in the data file; nothing edits or shows it.
    std::string Descricao;
    // Owned; made with the rule.
    const std::unique_ptr<TqvAlarmCondicaoGprs> Condicao;
    // Only active rules go to the module.
    bool Ativo = false;
    // The alarm message shown when the module reports the rule.
    std::string MsgErro;
};

// A list of rules that does not own them: whoever fills it frees each rule
// before freeing or clearing the list. Main thread only.
class TqvAlarmGprsList {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    // Raises Exception "List index out of bounds (n)" outside 0 to Count - 1.
    TqvAlarmGprs* Get(std::int32_t index) const;
    // Appends; the new entry's index.
    std::int32_t Add(TqvAlarmGprs* rule);
    // Inserts before the index (Count appends); raises like Get outside 0 to Count.
    void Insert(std::int32_t index, TqvAlarmGprs* rule);
    // Takes the entry at the index out without freeing it.
    void Delete(std::int32_t index);
    // Takes the rule out without freeing it; nil when it is not held.
    TqvAlarmGprs* Extract(TqvAlarmGprs* rule);
    std::int32_t IndexOf(const TqvAlarmGprs* rule) const;
    // The first rule with that Id, or -1.
    std::int32_t IndexOfId(std::int32_t id) const;
    std::int32_t CountOfInstrument(const TInstrumento* instrument) const;
    // By ascending Sequencia; rules with equal numbers keep their order.
    void SortBySequence();
    // Empties the list; frees nothing.
    void Clear() { m_items.clear(); }

private:
    std::vector<TqvAlarmGprs*> m_items;
};
