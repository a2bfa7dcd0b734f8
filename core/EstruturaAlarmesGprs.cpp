/*
 * Keeps sets of alarm rules tied to instruments, scales their compare values to 32-bit integers,
 * and converts the sets to and from bytes. On the way out, PrepareAlarmsForSending orders the
 * rules, StoreAlarmsForSending serializes them into the server's AlarmSendBuffer, and repeated
 * TakeNextAlarmPage calls empty that buffer. On the way in, ParseAlarms builds rules matched to
 * the server's instruments and MoveTo hands them to a list. Rule lists hold plain pointers, so
 * whoever removes a rule from one must also decide who deletes it. Live rules enter themselves in
 * one locked registry, through which ReleaseInstrument clears their pointers to an instrument.
 */
#include "core/EstruturaAlarmesGprs.h"

#include "core/Instrumento.h"
#include "core/Servidor.h"
#include "core/ServidorGPRS.h"
#include "platform/Exception.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <unordered_set>

namespace {

// Every live rule, so that a freed instrument can be taken out of each.
struct RuleRegistry {
    // Not recursive, and the rule constructor and destructor both take it: code that holds this
    // lock must not create or delete a rule, or it deadlocks.
    std::mutex lock;
    std::unordered_set<TqvAlarmGprs*> rules;
};

RuleRegistry& LiveRules()
{
    // Never freed: rules may outlive static destruction order.
    static auto* registry = new RuleRegistry;
    return *registry;
}

// Upper bound for decimal places in all the scaling functions; 10^9 is the largest power of ten
// that a 32-bit value can still reach.
constexpr std::int32_t MaxDecimals = 9;

// Callers bring the exponent into 0 to MaxDecimals first, so the product stays far below the
// 64-bit limit.
std::int64_t PowerOfTen(std::int32_t exponent)
{
    std::int64_t power = 1;
    for (std::int32_t i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// --- codes ---

std::optional<std::pair<std::int32_t, std::int32_t>> GprsCompareRange(std::int32_t tipoDado)
{
    // The ranges are those of the value as stored, a signed 32-bit integer. That is why the
    // unsigned 32-bit type ends at 2147483647 and not at 4294967295. An unknown type has no range,
    // and CheckCompareValue then uses the full signed one.
    switch (tipoDado) {
    case GprsTypeUInt8:
        return std::pair {0, 255};
    case GprsTypeInt8:
        return std::pair {-128, 127};
    case GprsTypeUInt16:
        return std::pair {0, 65535};
    case GprsTypeInt16:
        return std::pair {-32768, 32767};
    case GprsTypeUInt32:
        return std::pair {0, std::numeric_limits<std::int32_t>::max()};
    case GprsTypeInt32:
        return std::pair {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    default:
        return std::nullopt;
    }
}

// Gives the bytes one compare value takes. Zero doubles as the test for an unknown data type: both
// SerializeAlarms and ParseAlarms stop on it, since the size of the record could not be known.
std::int32_t GprsValueWidth(std::int32_t tipoDado)
{
    switch (tipoDado) {
    case GprsTypeUInt8:
    case GprsTypeInt8:
        return 1;
    case GprsTypeUInt16:
    case GprsTypeInt16:
        return 2;
    case GprsTypeUInt32:
    case GprsTypeInt32:
        return 4;
    default:
        return 0;
    }
}

std::string_view GprsOperationSymbol(std::int32_t operacao)
{
    // On and off tests are shown like an equality. Among the range symbols a trailing "=" marks
    // the inclusive form, and a code without a case gives an empty text.
    switch (operacao) {
    case GprsOpEqual:
    case GprsOpOn:
    case GprsOpOff:
        return "=";
    case GprsOpDifferent:
        return "!=";
    case GprsOpLess:
        return "<";
    case GprsOpLessOrEqual:
        return "<=";
    case GprsOpGreater:
        return ">";
    case GprsOpGreaterOrEqual:
        return ">=";
    case GprsOpInsideInclusive:
        return "><=";
    case GprsOpInsideExclusive:
        return "><";
    case GprsOpOutsideInclusive:
        return "<>=";
    case GprsOpOutsideExclusive:
        return "<>";
    default:
        return "";
    }
}

// --- rules ---

TqvAlarmGprs::TqvAlarmGprs() : Condicao(std::make_unique<TqvAlarmCondicaoGprs>())
{
    RuleRegistry& registry = LiveRules();
    std::lock_guard guard(registry.lock);
    registry.rules.insert(this);
}

TqvAlarmGprs::~TqvAlarmGprs()
{
    RuleRegistry& registry = LiveRules();
    std::lock_guard guard(registry.lock);
    registry.rules.erase(this);
}

// Compares addresses and does not read through the instrument. The rules themselves stay in their
// lists with a null Instrumento; SerializeAlarms skips such rules and PrepareAlarmsForSending
// deletes them.
void TqvAlarmGprs::ReleaseInstrument(const TInstrumento* instrument)
{
    if (!instrument)
        return;
    RuleRegistry& registry = LiveRules();
    std::lock_guard guard(registry.lock);
    for (TqvAlarmGprs* rule : registry.rules)
        if (rule->Instrumento == instrument)
            rule->Instrumento = nullptr;
}

// Makes the rule that gives an instrument a record even when it has no real rules. It must be
// active, have an instrument and carry a valid data type, because SerializeAlarms skips a rule
// without the first two and fails on one without the third.
std::unique_ptr<TqvAlarmGprs> MakePlaceholderAlarm(TInstrumento* instrument)
{
    auto rule = std::make_unique<TqvAlarmGprs>();
    rule->Instrumento = instrument;
    rule->Ativo = true;
    rule->Condicao->TipoDado = GprsTypeUInt8;
    rule->Condicao->Operacao = GprsOpPlaceholder;
    return rule;
}

TqvAlarmGprs* TqvAlarmGprsList::Get(std::int32_t index) const
{
    // The list functions rely on ListIndexError not returning: the access that follows has no
    // check of its own.
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return m_items[static_cast<std::size_t>(index)];
}

std::int32_t TqvAlarmGprsList::Add(TqvAlarmGprs* rule)
{
    m_items.push_back(rule);
    return Count() - 1;
}

void TqvAlarmGprsList::Insert(std::int32_t index, TqvAlarmGprs* rule)
{
    // An index equal to Count() is allowed here and appends the rule.
    if (index < 0 || index > Count())
        ListIndexError(index);
    m_items.insert(m_items.begin() + index, rule);
}

// Takes the pointer out of the list but leaves the rule alive; callers such as RemovePlaceholders
// delete the rule themselves afterwards.
void TqvAlarmGprsList::Delete(std::int32_t index)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    m_items.erase(m_items.begin() + index);
}

TqvAlarmGprs* TqvAlarmGprsList::Extract(TqvAlarmGprs* rule)
{
    const std::int32_t index = IndexOf(rule);
    if (index < 0)
        return nullptr;
    Delete(index);
    return rule;
}

std::int32_t TqvAlarmGprsList::IndexOf(const TqvAlarmGprs* rule) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), rule);
    return it == m_items.end() ? -1 : static_cast<std::int32_t>(it - m_items.begin());
}

std::int32_t TqvAlarmGprsList::IndexOfId(std::int32_t id) const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [id](const TqvAlarmGprs* r) { return r && r->Id == id; });
    return it == m_items.end() ? -1 : static_cast<std::int32_t>(it - m_items.begin());
}

// Null entries are not counted. A null instrument counts the rules that have lost theirs or never
// had one.
std::int32_t TqvAlarmGprsList::CountOfInstrument(const TInstrumento* instrument) const
{
    return static_cast<std::int32_t>(std::count_if(m_items.begin(), m_items.end(), [instrument](const TqvAlarmGprs* r) {
        return r && r->Instrumento == instrument;
    }));
}

void TqvAlarmGprsList::SortBySequence()
{
    // Reads both rules without a null check, so the list must hold no null entries. The stable
    // sort leaves rules with equal Sequencia in their present order.
    std::stable_sort(m_items.begin(), m_items.end(), [](const TqvAlarmGprs* a, const TqvAlarmGprs* b) {
        return a->Sequencia < b->Sequencia;
    });
}

void TqvAlarmGprsList::SortByInstrument()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TqvAlarmGprs* a, const TqvAlarmGprs* b) { return CompareAlarmsByInstrument(a, b) < 0; });
}

// --- variables ---

TqvAlarmVariavelGprs::TqvAlarmVariavelGprs(std::string nome, std::int32_t tipoDado, std::uint8_t posPacote,
                                           std::int32_t casasDecimais, std::int32_t mascara)
    : Nome(std::move(nome)), TipoDado(tipoDado), PosPacote(posPacote), CasasDecimais(casasDecimais), Mascara(mascara)
{
}

TqvAlarmVariavelGprs* TqvAlarmVariaveisGprsList::Get(std::int32_t index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return m_items[static_cast<std::size_t>(index)].get();
}

// Takes ownership of the variable. Refusing null here is what lets the searches below read every
// entry without a check.
std::int32_t TqvAlarmVariaveisGprsList::Add(TqvAlarmVariavelGprs* variable)
{
    if (!variable)
        return -1;
    m_items.emplace_back(variable);
    return Count() - 1;
}

std::int32_t TqvAlarmVariaveisGprsList::IndexOfPosition(std::int32_t position) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->PosPacote == position)
            return static_cast<std::int32_t>(i);
    return -1;
}

// Variables may share a packet position and differ in their mask, so this search needs both to
// match, where IndexOfPosition settles for the first variable at the position.
std::int32_t TqvAlarmVariaveisGprsList::IndexOfBit(std::int32_t position, std::int32_t mask) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->PosPacote == position && m_items[i]->Mascara == mask)
            return static_cast<std::int32_t>(i);
    return -1;
}

// --- compare values ---

namespace {

// ScaleCompareValue without its 32-bit bound: a number of more than ten
// integer digits once scaled is given as the 64-bit end of its sign, beyond
// every data type's range.
std::optional<std::int64_t> ScaleCompareValueWide(std::string_view text, std::int32_t decimals)
{
    // Refused rather than clamped, unlike in UnscaleCompareValue and CompareValueText, which treat
    // such a count as zero decimals.
    if (decimals < 0 || decimals > MaxDecimals)
        return std::nullopt;
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);

    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits; // integer and fraction digits together
    std::size_t integerDigits = 0;
    while (i < text.size() && IsDigit(text[i]))
        digits += text[i++];
    // Remembers where the decimal separator stood, since the digits are joined without it. Both
    // "5." and ".5" are accepted, and a comma counts as a separator too, so "1,234" reads as
    // 1.234.
    integerDigits = digits.size();
    if (i < text.size() && (text[i] == '.' || text[i] == ','))
        for (++i; i < text.size() && IsDigit(text[i]);)
            digits += text[i++];
    if (digits.empty())
        return std::nullopt;
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i >= text.size() || !IsDigit(text[i]))
            return std::nullopt;
        // The cap keeps a long run of exponent digits from overflowing; an exponent that large
        // already settles the result for text of ordinary length.
        for (; i < text.size() && IsDigit(text[i]); ++i)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000);
        if (negativeExponent)
            exponent = -exponent;
    }
    // Leftover characters make the whole text invalid: "1,234.5" stops at the second separator and
    // is refused.
    if (i != text.size())
        return std::nullopt;

    // The value is 0.digits times 10^point after the scaling; the integer
    // part of that is what is kept (truncation toward zero).
    std::int64_t point = static_cast<std::int64_t>(integerDigits) + exponent + decimals;
    const std::size_t firstSignificant = digits.find_first_not_of('0');
    if (firstSignificant == std::string::npos)
        return 0;
    // Leading zeros must go, and point with them, before the size test below. "0.5" with 3
    // decimals starts as "05" with point 4 and becomes "5" with point 3, which is padded with
    // zeros to 500.
    digits.erase(0, firstSignificant);
    point -= static_cast<std::int64_t>(firstSignificant);
    // No digit is left before the decimal point, so the value truncates to zero: 0.05 with 1
    // decimal ends here with point 0.
    if (point <= 0)
        return 0;
    // The first digit is not zero now, so eleven or more places mean at least 10^10, past every
    // 32-bit range. Stopping here also keeps the loop below short and its sum within 64 bits.
    if (point > 10)
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    std::int64_t magnitude = 0;
    for (std::int64_t d = 0; d < point; ++d)
        magnitude = magnitude * 10 + (d < static_cast<std::int64_t>(digits.size()) ? digits[static_cast<std::size_t>(d)] - '0' : 0);
    return negative ? -magnitude : magnitude;
}

} // namespace

// Gives no value both for text that is not a number and for one that does not fit 32 bits.
// CheckCompareValue tells these two cases apart.
std::optional<std::int32_t> ScaleCompareValue(std::string_view text, std::int32_t decimals)
{
    const std::optional<std::int64_t> wide = ScaleCompareValueWide(text, decimals);
    if (!wide || *wide < std::numeric_limits<std::int32_t>::min() || *wide > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*wide);
}

GprsCompareValue CheckCompareValue(std::string_view text, std::int32_t decimals, std::int32_t tipoDado)
{
    const auto [low, high] = GprsCompareRange(tipoDado).value_or(
        std::pair {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()});
    GprsCompareValue checked;
    // The limits are filled in before the text is read, so a caller can show them whatever the
    // outcome. Unreadable text leaves Kind at its initial value.
    checked.Low = low;
    checked.High = high;
    const std::optional<std::int64_t> wide = ScaleCompareValueWide(text, decimals);
    if (!wide)
        return checked;
    // The test is on the scaled number: "25.6" with 1 decimal becomes 256 and is out of range for
    // an unsigned byte, while "25.5" becomes 255 and fits.
    if (*wide < low || *wide > high) {
        checked.Kind = GprsCompareValue::OutOfRange;
        return checked;
    }
    checked.Kind = GprsCompareValue::Fits;
    checked.Stored = static_cast<std::int32_t>(*wide);
    return checked;
}

std::optional<std::int32_t> ScaleCompareValue(double value, std::int32_t decimals)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buffer[40];
    // Going through text avoids truncating binary rounding noise: 0.29 * 100 is slightly below 29
    // as a double and would be cut to 28, but "0.29" scales to exactly 29. The parser accepts what
    // this format can produce, including exponents and a locale's decimal comma.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return ScaleCompareValue(std::string_view(buffer), decimals);
}

double UnscaleCompareValue(std::int32_t value, std::int32_t decimals)
{
    if (decimals < 0 || decimals > MaxDecimals)
        decimals = 0;
    return static_cast<double>(value) / static_cast<double>(PowerOfTen(decimals));
}

std::string CompareValueText(std::int32_t value, std::int32_t decimals)
{
    if (decimals < 0 || decimals > MaxDecimals)
        decimals = 0;
    // Widened first because the lowest 32-bit value has no positive counterpart in 32 bits.
    const std::int64_t wide = value;
    std::string digits = std::to_string(wide < 0 ? -wide : wide);
    const auto places = static_cast<std::size_t>(decimals);
    // Pads so that at least one digit stands before the point: 5 with 3 decimals becomes "0005"
    // and then "0.005", and -7 with 2 decimals gives "-0.07".
    if (digits.size() < places + 1)
        digits.insert(0, places + 1 - digits.size(), '0');
    if (places > 0)
        digits.insert(digits.size() - places, 1, '.');
    return (wide < 0 ? "-" : "") + digits;
}

// --- preparing and writing a rule set ---

namespace {

// Where a rule's instrument stands in its own server's instrument list; past
// every index when it has none.
std::int64_t InstrumentOrder(const TqvAlarmGprs* rule)
{
    constexpr std::int64_t none = std::numeric_limits<std::int64_t>::max();
    if (!rule || !rule->Instrumento || !rule->Instrumento->Server)
        return none;
    const std::int32_t index = rule->Instrumento->Server->Instruments.IndexOf(rule->Instrumento);
    return index < 0 ? none : index;
}

} // namespace

// Orders by the instrument's place in its server's list, then by Sequencia. Rules without a place
// there come last, and a null rule counts as sequence 0 among them.
int CompareAlarmsByInstrument(const TqvAlarmGprs* a, const TqvAlarmGprs* b)
{
    const std::int64_t orderA = InstrumentOrder(a), orderB = InstrumentOrder(b);
    if (orderA != orderB)
        return orderA < orderB ? -1 : 1;
    const std::int32_t sequenceA = a ? a->Sequencia : 0, sequenceB = b ? b->Sequencia : 0;
    if (sequenceA != sequenceB)
        return sequenceA < sequenceB ? -1 : 1;
    return 0;
}

void RemovePlaceholders(TqvAlarmGprsList& rules)
{
    // Runs backwards so that taking an entry out does not shift those still to be visited.
    for (std::int32_t i = rules.Count() - 1; i >= 0; --i) {
        TqvAlarmGprs* rule = rules.Get(i);
        if (rule && rule->Condicao->Operacao == GprsOpPlaceholder) {
            rules.Delete(i);
            delete rule;
        }
    }
}

// Changes the list in place and deletes the rules it drops, so no one else may still hold or own
// them. Afterwards each instrument's rules stand together, led by a fresh placeholder.
void PrepareAlarmsForSending(TqvAlarmGprsList& rules, const TServidor& server)
{
    RemovePlaceholders(rules);
    for (std::int32_t i = rules.Count() - 1; i >= 0; --i) {
        TqvAlarmGprs* rule = rules.Get(i);
        if (!rule || !rule->Instrumento) {
            rules.Delete(i);
            delete rule;
        }
    }
    for (std::int32_t i = 0; i < server.Instruments.Count(); ++i)
        rules.Insert(0, MakePlaceholderAlarm(server.Instruments.Get(i)).release());
    // Numbers by list position, overwriting earlier sequences, so every placeholder is below the
    // real rules. With instruments A and B and one rule r on A, the list B*, A*, r gets 1, 2, 3;
    // sorting then gives A*, r, B*, which the loop below renumbers 1, 2, 3.
    for (std::int32_t i = 0; i < rules.Count(); ++i)
        rules.Get(i)->Sequencia = i + 1;
    rules.SortByInstrument();
    for (std::int32_t i = 0; i < rules.Count(); ++i) {
        rules.Get(i)->Sequencia = i + 1;
        rules.Get(i)->Condicao->Sequenc = 1;
    }
}

namespace {

bool Sendable(const TqvAlarmGprs* rule)
{
    return rule && rule->Ativo && rule->Instrumento;
}

// A value fits a width when one of its signed or unsigned ranges holds it.
bool FitsWidth(std::int32_t value, std::int32_t width)
{
    switch (width) {
    case 1:
        return value >= -128 && value <= 255;
    case 2:
        return value >= -32768 && value <= 65535;
    default:
        return true;
    }
}

// High byte first in every width.
void PutValue(std::vector<std::uint8_t>& out, std::int32_t value, std::int32_t width)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::int32_t shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

std::string RuleOf(const TInstrumento& instrument)
{
    return " in an alarm rule of the instrument at address " + std::to_string(instrument.Address);
}

} // namespace

bool SerializeAlarms(const TqvAlarmGprsList& rules, const GprsFrameLengthOf& frameLength,
                     std::vector<std::uint8_t>& bytes, std::string& error, std::size_t capacity)
{
    // Output is built in a local buffer and handed over at the end, so on any failure the caller
    // finds bytes empty and error set.
    bytes.clear();
    error.clear();
    std::vector<std::uint8_t> out;
    const TInstrumento* current = nullptr;
    for (std::int32_t i = 0; i < rules.Count(); ++i) {
        const TqvAlarmGprs* rule = rules.Get(i);
        if (!Sendable(rule))
            continue;
        const TInstrumento& instrument = *rule->Instrumento;
        // A new header starts whenever the instrument changes, so rules in the order A, B, A would
        // give two headers for A. Sorting by instrument beforehand avoids that.
        if (&instrument != current) {
            const std::optional<std::int32_t> length = frameLength ? frameLength(instrument) : std::nullopt;
            if (!length) {
                error = "Invalid model number: " + std::to_string(instrument.Model);
                return false;
            }
            // The limits match the reader: ParseAlarms takes an address of 0 or from 248 up as the
            // end of the set.
            if (instrument.Address < 1 || instrument.Address > 247) {
                error = "Invalid instrument address: " + std::to_string(instrument.Address);
                return false;
            }
            // The records that follow: this run of the instrument's active rules.
            std::int32_t records = 0;
            // The count stands in the header before its records, so the run is counted ahead.
            // Inactive rules are passed over without ending it, just as the outer loop skips them;
            // the two tests must stay the same or the count would be wrong.
            for (std::int32_t j = i; j < rules.Count(); ++j) {
                const TqvAlarmGprs* next = rules.Get(j);
                if (!Sendable(next))
                    continue;
                if (next->Instrumento != &instrument)
                    break;
                ++records;
            }
            if (records > 255) {
                error = "Too many alarm rules for the instrument at address " + std::to_string(instrument.Address) + ": "
                        + std::to_string(records) + " (at most 255)";
                return false;
            }
            out.push_back(static_cast<std::uint8_t>(instrument.Address));
            out.push_back(static_cast<std::uint8_t>(instrument.Model));
            out.push_back(static_cast<std::uint8_t>(*length));
            out.push_back(static_cast<std::uint8_t>(records));
            current = &instrument;
        }
        const TqvAlarmCondicaoGprs& condition = *rule->Condicao;
        const std::int32_t width = GprsValueWidth(condition.TipoDado);
        if (width == 0) {
            error = "Invalid data type " + std::to_string(condition.TipoDado) + RuleOf(instrument);
            return false;
        }
        if (condition.Operacao < GprsOpPlaceholder || condition.Operacao > GprsOpOutsideExclusive) {
            error = "Invalid operation " + std::to_string(condition.Operacao) + RuleOf(instrument);
            return false;
        }
        const bool range = GprsOperationHasSecondValue(condition.Operacao);
        for (const std::int32_t value : {condition.ValComp1, condition.ValComp2}) {
            if (!FitsWidth(value, width)) {
                error = "The compare value " + std::to_string(value) + " does not fit the data type "
                        + std::to_string(condition.TipoDado) + RuleOf(instrument);
                return false;
            }
            // The second value is checked only when it will be written, so a leftover ValComp2
            // cannot make a single-value rule fail.
            if (!range)
                break;
        }
        out.push_back(static_cast<std::uint8_t>(condition.TipoDado));
        out.push_back(condition.PosPacote);
        out.push_back(static_cast<std::uint8_t>(condition.Operacao));
        PutValue(out, condition.ValComp1, width);
        if (range)
            PutValue(out, condition.ValComp2, width);
    }
    if (out.size() > capacity) {
        error = "The alarm rules take " + std::to_string(out.size()) + " bytes; the module holds at most "
                + std::to_string(capacity) + " bytes";
        return false;
    }
    bytes = std::move(out);
    return true;
}

bool StoreAlarmsForSending(TServidorGprs& server, const TqvAlarmGprsList& rules, const GprsFrameLengthOf& frameLength,
                           std::string& error)
{
    // Cleared first, so a failed attempt leaves no earlier rule set waiting to be sent.
    server.AlarmSendBuffer.Clear();
    std::vector<std::uint8_t> bytes;
    if (!SerializeAlarms(rules, frameLength, bytes, error))
        return false;
    // An empty set still has to be sent as one marker byte, because NextAlarmPage has no page for
    // length 0.
    if (bytes.empty())
        bytes.push_back(GprsEmptyAlarmSet);
    server.AlarmSendBuffer.Bytes = std::move(bytes);
    return true;
}

// --- pages ---

std::optional<TGprsAlarmPage> NextAlarmPage(std::size_t length, std::size_t position)
{
    if (length == 0 || length > GprsAlarmBufferCapacity || position >= length)
        return std::nullopt;
    if (length <= GprsAlarmPageSize)
        return position == 0 ? std::optional(TGprsAlarmPage {TGprsAlarmPageKind::Whole, 0, length}) : std::nullopt;
    if (position == 0)
        return TGprsAlarmPage {TGprsAlarmPageKind::First, 0, GprsAlarmPageSize};
    // Strictly greater, so a remainder of exactly one page is the Last page: a set of two full
    // pages gives First and Last with no Middle.
    if (length - position > GprsAlarmPageSize)
        return TGprsAlarmPage {TGprsAlarmPageKind::Middle, position, GprsAlarmPageSize};
    return TGprsAlarmPage {TGprsAlarmPageKind::Last, position, length - position};
}

std::optional<TGprsAlarmPageBytes> TakeNextAlarmPage(TGprsByteBuffer& buffer)
{
    const std::optional<TGprsAlarmPage> page = NextAlarmPage(buffer.Length(), buffer.Position);
    if (!page)
        return std::nullopt;
    const auto first = buffer.Bytes.begin() + static_cast<std::ptrdiff_t>(page->Offset);
    // The bytes are copied before the buffer may be cleared below, since the iterator points into
    // the buffer's own storage.
    TGprsAlarmPageBytes taken {*page, std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(page->Size))};
    buffer.Position = page->Offset + page->Size;
    if (buffer.Position >= buffer.Length())
        buffer.Clear();
    // Taking a page moves the position at once, so a caller that may need to send the page again
    // must keep this copy.
    return taken;
}

// --- reading a module's rule set ---

std::int32_t TGprsAlarmParse::MoveTo(TqvAlarmGprsList& list)
{
    const auto moved = static_cast<std::int32_t>(Rules.size());
    for (std::unique_ptr<TqvAlarmGprs>& rule : Rules)
        list.Add(rule.release());
    Rules.clear();
    return moved;
}

namespace {

// One compare value at p, of a width the caller has checked is there. A
// module gives four-byte values low half first, each half high byte first.
std::int32_t GetValue(const std::uint8_t* p, std::int32_t tipoDado)
{
    switch (GprsValueWidth(tipoDado)) {
    case 1:
        return tipoDado == GprsTypeInt8 ? static_cast<std::int8_t>(p[0]) : p[0];
    case 2: {
        const auto bits = static_cast<std::uint16_t>(p[0] << 8 | p[1]);
        return tipoDado == GprsTypeInt16 ? static_cast<std::int16_t>(bits) : bits;
    }
    default: {
        const std::uint32_t low = static_cast<std::uint32_t>(p[0]) << 8 | p[1];
        const std::uint32_t high = static_cast<std::uint32_t>(p[2]) << 8 | p[3];
        return std::bit_cast<std::int32_t>(high << 16 | low);
    }
    }
}

} // namespace

// Rules read before an error stay in the result, so a caller must look at Complete before treating
// them as the full set.
TGprsAlarmParse ParseAlarms(std::span<const std::uint8_t> bytes, const TServidor& server)
{
    TGprsAlarmParse parse;
    const std::size_t count = bytes.size();
    std::size_t offset = 0;
    // Called while offset still points at the start of the header or record that failed, which is
    // the place reported.
    const auto stop = [&](std::string why) {
        parse.Complete = false;
        parse.Error = std::move(why) + " at offset " + std::to_string(offset);
        parse.Offset = offset;
        return std::move(parse);
    };
    while (offset < count) {
        const std::uint8_t address = bytes[offset];
        if (address == 0 || address >= 248)
            break; // the end of the set (the empty set is 0xFF alone)
        // offset stays at or below count throughout, so this unsigned subtraction cannot wrap.
        if (count - offset < 4)
            return stop("The alarm rules end inside a header");
        // The two header bytes between address and record count, model and frame length, are
        // stepped over unread.
        const std::uint8_t records = bytes[offset + 3];
        TInstrumento* instrument = server.FindInstrument(address);
        offset += 4;
        for (std::uint32_t r = 0; r < records; ++r) {
            if (count - offset < 3)
                return stop("The alarm rules of address " + std::to_string(address) + " end after " + std::to_string(r)
                            + " of " + std::to_string(records) + " records");
            const std::uint8_t tipoDado = bytes[offset];
            const std::uint8_t posPacote = bytes[offset + 1];
            const std::uint8_t operacao = bytes[offset + 2];
            const std::int32_t width = GprsValueWidth(tipoDado);
            if (width == 0)
                return stop("Invalid data type " + std::to_string(tipoDado) + " in the alarm rules");
            const bool range = GprsOperationHasSecondValue(operacao);
            // Type, position and operation take 3 bytes, then one or two values follow: a two-byte
            // range record is 3 + 2 * 2 = 7 bytes long.
            const std::size_t size = 3 + static_cast<std::size_t>(width) * (range ? 2 : 1);
            if (count - offset < size)
                return stop("The alarm rules end inside a record of address " + std::to_string(address));
            // Records for an address the server does not know are still measured and stepped over,
            // which keeps offset right for the next header; they just produce no rule.
            if (instrument) {
                auto rule = std::make_unique<TqvAlarmGprs>();
                rule->Instrumento = instrument;
                rule->Ativo = true;
                TqvAlarmCondicaoGprs& condition = *rule->Condicao;
                condition.TipoDado = tipoDado;
                condition.PosPacote = posPacote;
                condition.Operacao = operacao;
                condition.ValComp1 = GetValue(&bytes[offset + 3], tipoDado);
                condition.ValComp2 = range ? GetValue(&bytes[offset + 3 + static_cast<std::size_t>(width)], tipoDado) : 0;
                parse.Rules.push_back(std::move(rule));
            }
            offset += size;
        }
    }
    // After an end marker this is the marker's own position, and whatever follows it is not read.
    parse.Offset = offset;
    return parse;
}
