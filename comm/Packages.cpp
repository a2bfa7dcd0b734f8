/*
 * Builds and reads the marker-delimited text of a package without giving each name or value a
 * string of its own. Parse records them as offsets into its one copy of the text; fields added by
 * hand and names that need upper-casing go to a second buffer, and the top bit of an offset tells
 * View which buffer to read. Rows are chained per table, while their fields share one vector. A
 * sender sets the transaction, adds fields and tables and calls Serialize before taking the text;
 * a reader calls Parse, then the getters or the row cursor.
 */
#include "comm/Packages.h"

#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/Win1252.h"

#include <array>
#include <cstring>

namespace {

using namespace package_marker;

constexpr std::string_view kTransac = "TRANSAC";
constexpr std::string_view kTranserr = "TRANSERR";

// Built once, on first use. The initialisation of a function-local static is thread-safe in C++,
// so packages on different threads can share the table.
const std::array<unsigned char, 256>& UpperTable()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = win1252::UpperChar(static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

void UpperInPlace(char* bytes, std::size_t length)
{
    const auto& upper = UpperTable();
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(upper[static_cast<unsigned char>(bytes[i])]);
}

// A name asked for, upper-cased, without a heap allocation for the usual
// short names.
class UpperKey {
public:
    // The view points into this object's own buffers, so the key must outlive every use of View
    // and must not be copied. A name of up to 48 bytes fits m_small; a longer one goes to m_large.
    explicit UpperKey(std::string_view name)
    {
        if (name.size() > m_small.size()) {
            m_large.assign(name);
            UpperInPlace(m_large.data(), m_large.size());
            m_view = m_large;
        } else {
            std::memcpy(m_small.data(), name.data(), name.size());
            UpperInPlace(m_small.data(), name.size());
            m_view = std::string_view(m_small.data(), name.size());
        }
    }
    std::string_view View() const { return m_view; }

private:
    std::array<char, 48> m_small;
    std::string m_large;
    std::string_view m_view;
};

// What a byte is to the reading of a row field's name.
constexpr unsigned kPlainByte = 0, kLowerByte = 1, kEqualsByte = 2, kFieldEndByte = 3;

const std::array<unsigned char, 256>& ByteKinds()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)]
                = win1252::UpperChar(static_cast<unsigned char>(b)) != b ? kLowerByte : kPlainByte;
        // Set after the case entries so that these two kinds win. Both are greater than
        // kLowerByte, which lets the name scan in Parse stop on either with one comparison.
        t[static_cast<unsigned char>('=')] = kEqualsByte;
        t[static_cast<unsigned char>(FieldEnd)] = kFieldEndByte;
        return t;
    }();
    return table;
}

// Whether any byte is "a" to "z" or above 0x7F, eight bytes at a time: names
// on the wire are upper-case already, so the exact case map is rarely asked.
bool MayHoldLower(const char* bytes, std::size_t length)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t high = 0x8080808080808080u;
    // Each byte is computed within its own eight bits, without carry or borrow, and its high bit
    // ends up set when it lies in the range. For "a" (0x61), 250 - 97 = 153 and 97 + 31 = 128 both
    // have the high bit, so it is reported. For "_" (0x5F), 95 + 31 = 126 lacks it, and for "{"
    // (0x7B), 250 - 123 = 127 does.
    auto suspect = [](std::uint64_t x) {
        if (x & high)
            return true;
        // Some byte strictly between 0x60 and 0x7B (all bytes below 0x80 here).
        const std::uint64_t between
            = ((ones * (127 + 0x7B) - (x & ones * 127)) & ~x & ((x & ones * 127) + ones * (127 - 0x60))) & high;
        return between != 0;
    };
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (suspect(word))
            return true;
    }
    // The last 0 to 7 bytes are padded with zeros, which are never suspect, so nothing beyond the
    // name is read.
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, length - i);
    return suspect(word);
}

std::size_t Find(std::string_view text, char c)
{
    const void* at = std::memchr(text.data(), c, text.size());
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
}

bool Holds(std::string_view text, char c)
{
    return Find(text, c) != std::string_view::npos;
}

// An offset into m_source. Parse refuses a text of 2^31 bytes or more, so the casts lose nothing
// and the top bit stays clear.
PackageText Slice(std::size_t offset, std::size_t length)
{
    return PackageText{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)};
}

} // namespace

void Packages::SetTransaction(const std::string& name)
{
    m_name = name;
    Clear();
}

void Packages::Clear()
{
    m_error.clear();
    m_store.clear();
    m_fields.clear();
    m_rowFields.clear();
    m_tables.clear();
    m_rows.clear();
    // Both point into the deques just emptied and would dangle if kept.
    m_currentRow = nullptr;
    m_tableCursor = nullptr;
}

PackageText Packages::Store(std::string_view bytes, bool upperCase)
{
    // The copies must stay below 2^31 bytes, or an offset would run into the flag bit. The check
    // precedes the append, so a refusal leaves the buffer as it was.
    if (m_store.size() + bytes.size() >= kOwnCopy)
        throw Exception("The package is too large");
    // An offset is recorded, not a pointer, because the buffer may move when it grows.
    const std::size_t offset = m_store.size();
    m_store.append(bytes);
    if (upperCase)
        UpperInPlace(m_store.data() + offset, bytes.size());
    return PackageText{static_cast<std::uint32_t>(offset) | kOwnCopy, static_cast<std::uint32_t>(bytes.size())};
}

PackageText Packages::SourceName(std::size_t offset, std::size_t length)
{
    const char* name = m_source.data() + offset;
    // The quick test also reports bytes that the case map leaves alone, so the exact table decides
    // before anything is copied.
    if (MayHoldLower(name, length)) {
        const auto& upper = UpperTable();
        for (std::size_t i = 0; i < length; ++i)
            if (upper[static_cast<unsigned char>(name[i])] != static_cast<unsigned char>(name[i]))
                return Store(std::string_view(name, length), true);
    }
    return Slice(offset, length);
}

PackageField Packages::StoreField(std::string_view name, std::string_view value)
{
    PackageField field;
    field.Name = Store(name, true);
    field.Value = Store(value, false);
    return field;
}

const PackageField* Packages::FindField(std::span<const PackageField> fields, std::string_view name) const
{
    const UpperKey key(name);
    const std::string_view upper = key.View();
    for (const PackageField& field : fields)
        if (field.Name.Length == upper.size() && View(field.Name) == upper)
            return &field;
    return nullptr;
}

// Adding never replaces: two fields named USER are both serialized, and GetField returns the
// first.
void Packages::AddField(std::string_view name, std::string_view value)
{
    m_fields.push_back(StoreField(name, value));
}

void Packages::AddFieldInt(std::string_view name, std::int32_t value)
{
    AddField(name, IntToStr(value));
}

std::string Packages::GetField(std::string_view name) const
{
    const PackageField* field = FindField(m_fields, name);
    return field ? std::string(View(field->Value)) : std::string();
}

std::int32_t Packages::GetFieldInt(std::string_view name) const
{
    const PackageField* field = FindField(m_fields, name);
    if (!field || field->Value.Length == 0)
        return 0;
    return StrToInt(View(field->Value));
}

void Packages::AddTable(std::string_view name)
{
    m_tables.push_back(PackageTable{Store(name, true)});
}

// The name must already be upper-cased, as the stored ones are; callers with a raw name go through
// UpperKey first.
PackageTable* Packages::FindTable(std::string_view upperName)
{
    for (PackageTable& table : m_tables)
        if (View(table.Name) == upperName)
            return &table;
    return nullptr;
}

const PackageTable* Packages::FindTable(std::string_view upperName) const
{
    // The other overload changes nothing, so const is cast away only to share its loop.
    return const_cast<Packages*>(this)->FindTable(upperName);
}

PackageRow* Packages::AddRow(std::string_view tableName)
{
    const UpperKey key(tableName);
    return AppendRow(FindTable(key.View()));
}

PackageRow* Packages::AppendRow(PackageTable* table)
{
    if (!table)
        return nullptr;
    // Rows of different tables may alternate in m_rows; the Next chain, not the deque order, says
    // which table a row belongs to. LastRow spares a walk along that chain.
    PackageRow& row = m_rows.emplace_back();
    if (table->LastRow)
        table->LastRow->Next = &row;
    else
        table->FirstRow = &row;
    table->LastRow = &row;
    return &row;
}

void Packages::AddRowField(PackageRow* row, std::string_view name, std::string_view value)
{
    if (!row)
        return;
    // A row's fields stay together: a row that is not the last one to have
    // grown moves its fields to the end first.
    if (row->First + row->Count != m_rowFields.size()) {
        // With row A in slots 0 and 1 and row B in slot 2, a field added to A copies slots 0 and 1
        // to 3 and 4, sets First to 3 and puts the new field in slot 5. The old slots stay unused
        // until Clear.
        const std::size_t first = m_rowFields.size();
        for (std::uint32_t i = 0; i < row->Count; ++i)
            m_rowFields.push_back(m_rowFields[row->First + i]);
        row->First = static_cast<std::uint32_t>(first);
    }
    m_rowFields.push_back(StoreField(name, value));
    ++row->Count;
}

void Packages::Append(const PackageField& field)
{
    m_text += View(field.Name);
    m_text += '=';
    m_text += View(field.Value);
    m_text += FieldEnd;
}

void Packages::Serialize()
{
    // From here GetText returns m_text. The text is not built in m_source, because parsed fields
    // may still point there and Append reads them below.
    m_textIsSource = false;
    m_text.clear();
    // LOGIN with the field USER set to "x" becomes TRANSAC=LOGIN 0x83 USER=x 0x83.
    m_text += kTransac;
    m_text += '=';
    m_text += m_name;
    m_text += FieldEnd;
    for (const PackageField& field : m_fields)
        Append(field);
    for (const PackageTable& table : m_tables) {
        m_text += TableBegin;
        m_text += "TABELA=";
        m_text += View(table.Name);
        m_text += RowEnd;
        for (const PackageRow* row = table.FirstRow; row; row = row->Next) {
            for (const PackageField& field : RowFields(row))
                Append(field);
            m_text += RowEnd;
        }
        m_text += TableEnd;
    }
}

void Packages::Parse(std::string_view text)
{
    // The transaction name survives Clear, so a text without a TRANSAC element leaves the previous
    // name in place.
    Clear();
    if (text.size() >= kOwnCopy)
        throw Exception("The package is too large");
    // Names and values point into this one copy of the text; the part not
    // read yet (R) begins at "at".
    m_source.assign(text);
    m_textIsSource = true;
    // m_source must not change from here on, since this view and the slices depend on it;
    // upper-cased names go to m_store instead.
    const std::string_view all(m_source);
    std::size_t at = 0;
    auto rest = [&] { return all.substr(at); };

    // Head: elements up to each 0x83, until a table begins.
    for (;;) {
        const std::string_view r = rest();
        // The 0xAB is left unread, because the table loop expects it as the first byte of a
        // header.
        if (!r.empty() && r.front() == TableBegin)
            break;
        const std::size_t end = Find(r, FieldEnd);
        if (end == std::string_view::npos)
            break;
        // In TRANSAC=X 0x83 PERFIL=2 0x83 the second element starts at 10 with end 8 and eq 6: its
        // name is 6 bytes at 10, its value 1 byte at 17, and reading goes on at 19.
        const std::string_view element = r.substr(0, end);
        const std::size_t eq = Find(element, '=');
        if (eq == std::string_view::npos) {
            // No "=": an empty name, the whole element as value.
            m_fields.push_back(PackageField{Slice(at, 0), Slice(at, end)});
        } else {
            const std::string_view name = element.substr(0, eq);
            const std::string_view value = element.substr(eq + 1);
            // Compared byte for byte, so "transac" becomes an ordinary field. When either element
            // is repeated, the last one counts.
            if (name == kTransac)
                m_name.assign(value);
            else if (name == kTranserr)
                m_error.assign(value);
            else
                m_fields.push_back(PackageField{SourceName(at, eq), Slice(at + eq + 1, end - eq - 1)});
        }
        at += end + 1;
    }

    // Tables: a header up to its 0xDF (its first byte taken as the 0xAB),
    // then rows until 0xBB.
    m_rowFields.reserve(all.size() / 16);
    const auto& kinds = ByteKinds();
    for (;;) {
        const std::size_t headerEnd = Find(rest(), RowEnd);
        if (headerEnd == std::string_view::npos)
            break;
        // For 0xAB TABELA=INSTR 0xDF read from 0, headerEnd is 13, the header starts at 1 and the
        // name is the 5 bytes from 8. If the 0xDF comes first, there is no byte to skip and the
        // name is empty.
        const std::size_t headerStart = headerEnd == 0 ? at : at + 1;
        const std::string_view header = all.substr(headerStart, at + headerEnd - headerStart);
        const std::size_t eq = Find(header, '=');
        const std::size_t nameStart = eq == std::string_view::npos ? headerStart : headerStart + eq + 1;
        const PackageText tableName = SourceName(nameStart, at + headerEnd - nameStart);
        at += headerEnd + 1;
        m_tables.push_back(PackageTable{tableName});
        // Rows go to the first table of that name, as AddRow does.
        PackageTable* table = FindTable(View(tableName));

        // table is not null, since one of that name was just added, so AppendRow gives a row each
        // time. An 0xBB counts only where a row would start and an 0xDF only where a field would
        // start, so a value may contain either.
        while (at < all.size() && all[at] != TableEnd) {
            PackageRow* row = AppendRow(table);
            // Rows are read one at a time, so the fields of each land side by side without the
            // move that AddRowField may need.
            row->First = static_cast<std::uint32_t>(m_rowFields.size());
            while (at < all.size() && all[at] != RowEnd) {
                // One pass over the field, byte by byte (fields are short):
                // the name up to its "=", noting a byte that needs
                // upper-casing, then the value up to its 0x83.
                const char* const begin = all.data() + at;
                const char* const stop = all.data() + all.size();
                const char* p = begin;
                unsigned lower = 0;
                unsigned kind = 0;
                while (p != stop && (kind = kinds[static_cast<unsigned char>(*p)]) <= kLowerByte) {
                    lower |= kind;
                    ++p;
                }
                const char* equals = kind == kEqualsByte && p != stop ? p : nullptr;
                // Without an "=" the scan has stopped at the 0x83 or at the end of the text;
                // unlike in the head, such a piece is skipped and gives no field.
                if (equals)
                    while (p != stop && *p != FieldEnd)
                        ++p;
                // For V=12 and its 0x83, length is 4 and consumed is 5, which steps over the
                // marker.
                std::size_t length = static_cast<std::size_t>(p - begin);
                std::size_t consumed = length + 1;
                // At least one byte remains here, so the subtraction cannot wrap. consumed covers
                // the rest of the text, which ends the loops.
                if (p == stop) {
                    // No 0x83 left: the last field loses its last byte.
                    length = static_cast<std::size_t>(stop - begin) - 1;
                    consumed = length + 1;
                }
                // The "=" must lie within length, or length - eqAt - 1 would wrap. A text that
                // ends in "V=" has length 1 and eqAt 1, so it gives no field.
                if (equals && static_cast<std::size_t>(equals - begin) < length) {
                    const std::size_t eqAt = static_cast<std::size_t>(equals - begin);
                    const PackageText name = lower ? Store(std::string_view(begin, eqAt), true) : Slice(at, eqAt);
                    m_rowFields.push_back(PackageField{name, Slice(at + eqAt + 1, length - eqAt - 1)});
                    ++row->Count;
                }
                at += consumed;
            }
            if (at < all.size())
                ++at; // the row's 0xDF
        }
        if (at < all.size())
            ++at; // the table's 0xBB
    }
    // Whatever remains is ignored.
}

void Packages::SelectTable(std::string_view name)
{
    const UpperKey key(name);
    m_tableCursor = FindTable(key.View());
    m_currentRow = m_tableCursor ? m_tableCursor->FirstRow : nullptr;
}

void Packages::NextRow()
{
    // Past the last row the current row stays null, so a loop can call NextRow until CurrentRow
    // gives null, and further calls do nothing.
    if (m_currentRow)
        m_currentRow = m_currentRow->Next;
}

std::string Packages::GetRowField(const PackageRow* row, std::string_view name) const
{
    // A null row is accepted, so the result of CurrentRow can be passed on unchecked. The string
    // returned is a copy and, unlike a View, outlives changes to the package.
    const PackageField* field = row ? FindField(RowFields(row), name) : nullptr;
    return field ? std::string(View(field->Value)) : std::string();
}

std::int32_t Packages::GetRowFieldInt(const PackageRow* row, std::string_view name) const
{
    const PackageField* field = row ? FindField(RowFields(row), name) : nullptr;
    // An absent field, an empty one and a written 0 all give 0; GetRowField tells the written 0
    // apart, as it gives "" for the other two.
    if (!field || field->Value.Length == 0)
        return 0;
    return StrToInt(View(field->Value));
}

double Packages::GetRowFieldFloat(const PackageRow* row, std::string_view name) const
{
    const PackageField* field = row ? FindField(RowFields(row), name) : nullptr;
    if (!field || field->Value.Length == 0)
        return 0.0;
    // The decimal mark of the process is "."; a value written with "," is
    // read with "," as its mark. A value holding both is not a number.
    const std::string_view value = View(field->Value);
    if (auto number = TryStrToFloat(value, true))
        return *number;
    throw EConvertError("'" + std::string(value) + "' is not a valid floating point value");
}

std::string Packages::CarryProblem() const
{
    auto check = [this](const PackageField& field) -> std::string {
        const std::string_view name = View(field.Name);
        if (Holds(name, FieldEnd) || Holds(name, '='))
            return "the field name " + std::string(name) + " cannot be carried";
        // An "=" in a value is allowed, because reading splits at the first one: A=b=c gives the
        // name A and the value b=c.
        if (Holds(View(field.Value), FieldEnd))
            return "the value of " + std::string(name) + " cannot be carried";
        return {};
    };
    for (const PackageField& field : m_fields)
        if (std::string problem = check(field); !problem.empty())
            return problem;
    // m_rows holds the rows of every table, so no table has to be walked. The first problem found
    // is the one reported, head fields before rows.
    for (const PackageRow& row : m_rows)
        for (const PackageField& field : RowFields(&row))
            if (std::string problem = check(field); !problem.empty())
                return problem;
    return {};
}
