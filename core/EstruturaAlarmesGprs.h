#pragma once

// The alarm rules that a QVGPRS module evaluates itself, the variables an
// instrument model offers to them, and the byte form in which a server's rule
// set travels to and from the module (GprsAlarmBuffer). Plain C++: no part of
// it needs an event loop. Main thread only, except where a note says.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TInstrumento;
class TServidor;
class TServidorGprs;
struct TGprsByteBuffer;

// --- codes ---

// What a condition compares (TqvAlarmCondicaoGprs::Operacao). The meaning of
// each comparison is the module's; the viewer stores and transfers the codes.
enum GprsAlarmOperation : std::int32_t {
    // The instrument's own rule: no comparison; its alarm means that the
    // instrument does not answer.
    GprsOpPlaceholder = 0,
    GprsOpEqual = 1,             // "="
    GprsOpDifferent = 2,         // "!="
    GprsOpLess = 3,              // "<"
    GprsOpLessOrEqual = 4,       // "<="
    GprsOpGreater = 5,           // ">"
    GprsOpGreaterOrEqual = 6,    // ">="
    GprsOpOn = 7,                // "=" with "Ligado": the bits of ValComp1 are set
    GprsOpOff = 8,               // "=" with "Desligado": those bits are clear
    GprsOpInsideInclusive = 9,   // "><=": ValComp1 .. ValComp2, limits included
    GprsOpInsideExclusive = 10,  // "><"
    GprsOpOutsideInclusive = 11, // "<>="
    GprsOpOutsideExclusive = 12, // "<>"
};

// Width and sign of a watched value (TipoDado of conditions and variables).
enum GprsAlarmDataType : std::int32_t {
    GprsTypeUInt8 = 0,
    GprsTypeInt8 = 1,
    GprsTypeUInt16 = 2,
    GprsTypeInt16 = 3,
    GprsTypeUInt32 = 4,
    GprsTypeInt32 = 5,
};

// The module's room for a rule set, and the slice that one package carries.
inline constexpr std::size_t GprsAlarmBufferCapacity = 1584;
inline constexpr std::size_t GprsAlarmPageSize = 264;
// A rule set with no active rule goes to the module as this byte alone.
inline constexpr std::uint8_t GprsEmptyAlarmSet = 0xFF;

// Bytes per compare value of a data type: 1, 2 or 4; 0 for a code that is
// not a data type.
std::int32_t GprsValueWidth(std::int32_t tipoDado);
// The compare values a variable of the data type can take, as stored
// (scaled): those both the variable and the stored 32-bit integer hold.
// 0 to 255, -128 to 127, 0 to 65535, -32768 to 32767, 0 to 2147483647 for
// the unsigned 32 bits (the stored integer's positive half), the whole
// 32-bit integer range for the signed; nothing for a code that is not a
// data type.
std::optional<std::pair<std::int32_t, std::int32_t>> GprsCompareRange(std::int32_t tipoDado);
// Only the range operations (9 and above) carry a second compare value.
constexpr bool GprsOperationHasSecondValue(std::int32_t operacao) { return operacao >= GprsOpInsideInclusive; }
// The symbol the rule editor shows for an operation ("=" for 1, 7 and 8,
// "!=", "<", ... "<>"); "" for the placeholder and any other code.
std::string_view GprsOperationSymbol(std::int32_t operacao);

// --- rules ---

// The condition of one GPRS alarm rule: which value of the instrument's
// reading frame the module watches and how it compares it. Compare values are
// the shown values times 10 to the power of CasasDecimais, as integers.
class TqvAlarmCondicaoGprs {
public:
    // Sequence within its rule; every rule has exactly one condition.
    std::int32_t Sequenc = 0;
    // Width and sign of the watched value (GprsAlarmDataType).
    std::int32_t TipoDado = GprsTypeInt8;
    // Byte position of the watched value in the instrument's reading frame.
    std::uint8_t PosPacote = 0;
    // GprsAlarmOperation; 9 and above carry ValComp2.
    std::int32_t Operacao = GprsOpEqual;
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
//
// Every rule is known to a registry of all rules, so that an instrument being
// freed is taken out of every rule that points to it (its destructor calls
// ReleaseInstrument): no rule ever reads a freed instrument. Such a rule keeps
// its texts and condition; it cannot be sent, and PrepareAlarmsForSending
// drops it.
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
    // The instrument whose reading frame the rule watches; not owned. Nil
    // once that instrument has been freed.
    TInstrumento* Instrumento = nullptr;
    // Kept in the data file; nothing edits or shows it.
    std::string Descricao;
    // Owned; made with the rule.
    const std::unique_ptr<TqvAlarmCondicaoGprs> Condicao;
    // Only active rules go to the module.
    bool Ativo = false;
    // The alarm message shown when the module reports the rule.
    std::string MsgErro;

    // Called as an instrument is freed: every rule pointing to it lets go of it.
    static void ReleaseInstrument(const TInstrumento* instrument);
};

// The rule that stands for an instrument itself in a rule set sent to the
// module (operation 0, data type 0, position 0, values 0, active, no message).
std::unique_ptr<TqvAlarmGprs> MakePlaceholderAlarm(TInstrumento* instrument);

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
    // Rules whose Instrumento is that instrument (nil counts the rules whose
    // instrument was freed).
    std::int32_t CountOfInstrument(const TInstrumento* instrument) const;
    // By ascending Sequencia; rules with equal numbers keep their order.
    void SortBySequence();
    // By CompareAlarmsByInstrument; equal rules keep their order.
    void SortByInstrument();
    // Empties the list; frees nothing.
    void Clear() { m_items.clear(); }

private:
    std::vector<TqvAlarmGprs*> m_items;
};

// --- variables ---

// One value of an instrument model's reading frame that a rule may watch;
// every viewer lists its model's. A variable with a non-zero Mascara is
// digital: its rules use only the on/off operations.
class TqvAlarmVariavelGprs {
public:
    // (name, type, position) for a whole numeric value, (..., decimals) for a
    // numeric one, (..., decimals, mask) for a digital one; fields not given are 0.
    TqvAlarmVariavelGprs(std::string nome, std::int32_t tipoDado, std::uint8_t posPacote, std::int32_t casasDecimais = 0,
                         std::int32_t mascara = 0);

    // Shown untranslated in the rule editor.
    std::string Nome;
    std::int32_t TipoDado = GprsTypeUInt8;
    // Index of the value's first byte in the reading frame (byte 0 the
    // address, byte 1 the model code).
    std::uint8_t PosPacote = 0;
    // Compare values are the shown value times 10^CasasDecimais.
    std::int32_t CasasDecimais = 0;
    // 0 for a numeric variable; the bit mask of one on/off bit otherwise.
    std::int32_t Mascara = 0;

    bool IsDigital() const { return Mascara != 0; }
};

// The alarm variables of one instrument, in the order the rule editor offers
// them; owns its variables (Clear and the destructor free them).
class TqvAlarmVariaveisGprsList {
public:
    TqvAlarmVariaveisGprsList() = default;
    ~TqvAlarmVariaveisGprsList() = default;
    TqvAlarmVariaveisGprsList(const TqvAlarmVariaveisGprsList&) = delete;
    TqvAlarmVariaveisGprsList& operator=(const TqvAlarmVariaveisGprsList&) = delete;

    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    // Raises Exception "List index out of bounds (n)" outside 0 to Count - 1.
    TqvAlarmVariavelGprs* Get(std::int32_t index) const;
    // Takes over a variable made with new; its index (-1 for nil).
    std::int32_t Add(TqvAlarmVariavelGprs* variable);
    // The first variable at that position of the frame, or -1.
    std::int32_t IndexOfPosition(std::int32_t position) const;
    // The first variable at that position with exactly that mask, or -1.
    std::int32_t IndexOfBit(std::int32_t position, std::int32_t mask) const;
    // Frees every variable, then empties the list.
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TqvAlarmVariavelGprs>> m_items;
};

// --- compare values ---

// A compare value from the text the user typed: the exact decimal value
// times 10^decimals, truncated toward zero ("0.29" with 2 decimals is 29,
// "-0.29" is -29, "-0.05" with 1 is 0). The text is digits with an optional
// sign, one optional "." or "," and an optional exponent ("1.5E2"), blanks
// around it ignored. Nothing for any other text, for decimals outside 0 to 9
// and for a result outside the 32-bit integer range.
std::optional<std::int32_t> ScaleCompareValue(std::string_view text, std::int32_t decimals);
// The same for a value held as a double: taken at 15 significant digits (the
// digits it shows), so that 0.29 gives 29 as its text does.
std::optional<std::int32_t> ScaleCompareValue(double value, std::int32_t decimals);
// A compare value typed for a variable, checked against what its data type
// holds (GprsCompareRange; the 32-bit integer range for a code that is not
// a data type): it fits, with its stored value; it is a number beyond that
// range, however far; or it is no number (ScaleCompareValue's text rules).
struct GprsCompareValue {
    enum Verdict { Fits, OutOfRange, NotANumber };
    Verdict Kind = NotANumber;
    // The stored value when it fits.
    std::int32_t Stored = 0;
    // The range it was checked against, as stored.
    std::int32_t Low = 0;
    std::int32_t High = 0;
};
GprsCompareValue CheckCompareValue(std::string_view text, std::int32_t decimals, std::int32_t tipoDado);
// A compare value as the user sees it: the integer divided by 10^decimals.
double UnscaleCompareValue(std::int32_t value, std::int32_t decimals);
// Its exact text with that many decimals ("0.29", "-0.5", "75"); scaling that
// text again gives the value back. Decimals outside 0 to 9 count as 0.
std::string CompareValueText(std::int32_t value, std::int32_t decimals);

// --- preparing and writing a rule set ---

// Order of a prepared rule set: negative when a goes before b. Rules of
// different instruments by their instrument's index in its own server's
// instrument list; rules of one instrument by Sequencia. A rule whose
// instrument is gone or belongs to no server goes after the others (by
// Sequencia among them), so that the order is a strict one.
int CompareAlarmsByInstrument(const TqvAlarmGprs* a, const TqvAlarmGprs* b);

// For the owner of the rules: takes every placeholder (operation 0) out of
// the list, from the last to the first, and frees it.
void RemovePlaceholders(TqvAlarmGprsList& rules);

// Puts a server's rules in the order in which they are sent and stored: the
// placeholders go, one new placeholder per instrument of the server leads its
// rules, the list is sorted by CompareAlarmsByInstrument, Sequencia becomes
// index + 1 and every condition's Sequenc 1. For the owner of the rules: the
// placeholders taken out, and the rules whose instrument was freed, are freed
// (a rule's row in the editor must not outlive it).
void PrepareAlarmsForSending(TqvAlarmGprsList& rules, const TServidor& server);

// The length of the reading frame of the instrument's model, as its viewer
// gives it (TVwrBaseInstrument::GetGprsFrameLength); nothing when no viewer
// serves the instrument's model code.
using GprsFrameLengthOf = std::function<std::optional<std::int32_t>(const TInstrumento& instrument)>;

// Writes the active rules, in list order, in the module's byte form: per run
// of rules of one instrument a 4-byte header (address, model code, frame
// length, number of records), then one record per rule (data type, position,
// operation, ValComp1 and, for a range, ValComp2, each in the width of the
// data type: high byte first). Inactive rules and rules whose instrument was
// freed are skipped.
//
// True with the bytes (none when no rule is active: then GprsEmptyAlarmSet
// goes alone). False with the reason in error and no bytes when the set does
// not fit in capacity bytes, or a rule cannot be written: its model code has
// no viewer ("Invalid model number: N"), its address lies outside 1 to 247,
// its data type or operation is not a code, a compare value does not fit its
// width, or one instrument has more than 255 rules. A set is never cut.
[[nodiscard]] bool SerializeAlarms(const TqvAlarmGprsList& rules, const GprsFrameLengthOf& frameLength,
                                   std::vector<std::uint8_t>& bytes, std::string& error,
                                   std::size_t capacity = GprsAlarmBufferCapacity);

// SerializeAlarms into the server's outgoing AlarmSendBuffer (the single byte
// GprsEmptyAlarmSet when no rule is active), ready to go from its first page.
// False with the reason and the buffer emptied when the set cannot be sent.
[[nodiscard]] bool StoreAlarmsForSending(TServidorGprs& server, const TqvAlarmGprsList& rules,
                                         const GprsFrameLengthOf& frameLength, std::string& error);

// --- pages ---

// Which package carries a slice of a rule set: a set of at most 264 bytes
// goes whole in AddAlarm; a longer one in AddAlarmPageBegin (First), as many
// AddAlarmPage (Middle) as needed and AddAlarmPageEnd (Last).
enum class TGprsAlarmPageKind { Whole, First, Middle, Last };

struct TGprsAlarmPage {
    TGprsAlarmPageKind Kind = TGprsAlarmPageKind::Whole;
    // The slice of the buffer, as raw bytes without page numbers.
    std::size_t Offset = 0;
    std::size_t Size = 0;
    // Another page follows once the module has acknowledged this one.
    bool MoreFollow() const { return Kind == TGprsAlarmPageKind::First || Kind == TGprsAlarmPageKind::Middle; }
};

// The next page of a rule set of length bytes of which position have gone
// out; nothing when nothing is left, or when length exceeds the module's
// 1584 bytes or position lies past it.
std::optional<TGprsAlarmPage> NextAlarmPage(std::size_t length, std::size_t position);

// The next page of the outgoing buffer with its bytes; moves the buffer's
// Position past it and empties the buffer after the last page. Nothing when
// NextAlarmPage gives nothing.
struct TGprsAlarmPageBytes {
    TGprsAlarmPage Page;
    std::vector<std::uint8_t> Bytes;
};
std::optional<TGprsAlarmPageBytes> TakeNextAlarmPage(TGprsByteBuffer& buffer);

// --- reading a module's rule set ---

// The rules read from a module's rule set, in the module's order,
// placeholders included; each has its instrument (the server's first with
// the block's address), Ativo true and the condition's data type, position,
// operation and compare values; the rest as a new rule. Records of an address
// the server has no instrument for are read and dropped.
struct TGprsAlarmParse {
    std::vector<std::unique_ptr<TqvAlarmGprs>> Rules;
    // True when the bytes ended cleanly: after a whole block, or at an end
    // address (0 or 248 and above, as the empty set 0xFF). False when they
    // stopped inside a header or a record, or a record had a data type that is
    // not a code; Rules then holds what came before, Error says why and
    // Offset where.
    bool Complete = true;
    std::size_t Offset = 0;
    std::string Error;

    // Appends the rules to the list, whose owner then frees them; their count.
    std::int32_t MoveTo(TqvAlarmGprsList& list);
};

// Reads any bytes: never past their end, never raising.
TGprsAlarmParse ParseAlarms(std::span<const std::uint8_t> bytes, const TServidor& server);
