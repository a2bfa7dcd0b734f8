#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One transaction package of the server link: a request or a reply, carried as
// one text with marker bytes and no escaping:
//
//   "TRANSAC=" name 0x83, then per head field  name "=" value 0x83,
//   then per table  0xAB "TABELA=" name 0xDF, its rows, 0xBB,
//   a row being its fields (name "=" value 0x83 each) and 0xDF.
//
// Names of fields and tables are kept upper-cased (Windows-1252 case map) and
// every name asked for is upper-cased before the lookup, so lookups ignore case;
// values are kept byte for byte. Lists keep insertion order and a lookup takes
// the first match. One thread uses a package at a time.

// A name or value: a slice of its package's bytes (read it with
// Packages::View). Parsing keeps the reply's text once and points into it;
// only names that need upper-casing and fields added later are copied.
struct PackageText {
    std::uint32_t Offset = 0; // the top bit selects the package's own copies
    std::uint32_t Length = 0;
};

struct PackageField {
    PackageText Name;
    PackageText Value;
};

// A row's fields are Count fields of its package from First on (read them
// with Packages::RowFields).
struct PackageRow {
    std::uint32_t First = 0;
    std::uint32_t Count = 0;
    PackageRow* Next = nullptr; // the next row of the same table
};

struct PackageTable {
    PackageText Name;
    PackageRow* FirstRow = nullptr;
    PackageRow* LastRow = nullptr;
};

namespace package_marker {
inline constexpr char FieldEnd = '\x83';
inline constexpr char TableBegin = '\xAB';
inline constexpr char RowEnd = '\xDF'; // also ends a table's header
inline constexpr char TableEnd = '\xBB';
} // namespace package_marker

class Packages {
public:
    Packages() = default;
    Packages(const Packages&) = delete;
    Packages& operator=(const Packages&) = delete;

    // Sets the name unchanged, then Clear.
    void SetTransaction(const std::string& name);
    // Empties the error text, the head fields and the tables; keeps the
    // transaction name and the text. Row handles become invalid.
    void Clear();

    void AddField(std::string_view name, std::string_view value);
    void AddFieldInt(std::string_view name, std::int32_t value);
    // "" when there is no such head field.
    std::string GetField(std::string_view name) const;
    // 0 when absent or empty; otherwise a decimal 32-bit integer, or
    // EConvertError; the package is unchanged by a failure.
    std::int32_t GetFieldInt(std::string_view name) const;

    void AddTable(std::string_view name);
    // Appends an empty row to the first table of that name; nullptr when none.
    PackageRow* AddRow(std::string_view tableName);
    void AddRowField(PackageRow* row, std::string_view name, std::string_view value);

    // Rebuilds the text from the name, head fields and tables (the error text
    // is not written). Writes whatever it holds: see CarryProblem.
    void Serialize();
    const std::string& GetText() const { return m_textIsSource ? m_source : m_text; }
    // Clears the package and reads the text; never fails, a malformed text
    // gives whatever the reading rules make of it.
    void Parse(std::string_view text);

    const std::string& GetName() const { return m_name; }
    const std::string& GetError() const { return m_error; }
    bool HasError() const { return !m_error.empty(); }

    // The first table of that name becomes the cursor and its first row the
    // current row (none for a missing or empty table).
    void SelectTable(std::string_view name);
    PackageRow* CurrentRow() const { return m_currentRow; }
    void NextRow();

    // The row getters: "" / 0 / 0.0 for an absent or empty field; the number
    // getters raise EConvertError for a value that is not a number. The float
    // getter reads "," or "." as the decimal mark.
    std::string GetRowField(const PackageRow* row, std::string_view name) const;
    std::int32_t GetRowFieldInt(const PackageRow* row, std::string_view name) const;
    double GetRowFieldFloat(const PackageRow* row, std::string_view name) const;

    // Why the package cannot be sent as it stands (a name or value holding
    // 0x83, a name holding "="), or "" when it can: the text has no escaping,
    // so such a package would reach the server as other fields.
    std::string CarryProblem() const;

    const std::vector<PackageField>& HeadFields() const { return m_fields; }
    const std::deque<PackageTable>& Tables() const { return m_tables; }

    // The bytes of a name or value; valid until the package changes.
    std::string_view View(PackageText text) const
    {
        if (text.Offset & kOwnCopy)
            return std::string_view(m_store).substr(text.Offset & ~kOwnCopy, text.Length);
        return std::string_view(m_source).substr(text.Offset, text.Length);
    }
    std::span<const PackageField> RowFields(const PackageRow* row) const
    {
        return row ? std::span<const PackageField>(m_rowFields).subspan(row->First, row->Count)
                   : std::span<const PackageField>();
    }

private:
    static constexpr std::uint32_t kOwnCopy = 0x80000000u;

    PackageText Store(std::string_view bytes, bool upperCase);
    // A name of the parsed text: pointed to when already upper-case, copied
    // upper-cased otherwise.
    PackageText SourceName(std::size_t offset, std::size_t length);
    PackageField StoreField(std::string_view name, std::string_view value);
    const PackageField* FindField(std::span<const PackageField> fields, std::string_view name) const;
    PackageTable* FindTable(std::string_view upperName);
    const PackageTable* FindTable(std::string_view upperName) const;
    PackageRow* AppendRow(PackageTable* table);
    void Append(const PackageField& field);

    std::string m_name;
    std::string m_source; // the text last given to Parse
    std::string m_text;   // the text last built by Serialize
    bool m_textIsSource = false;
    std::string m_error;
    std::string m_store;  // names and values the package holds copies of
    std::vector<PackageField> m_fields;
    std::vector<PackageField> m_rowFields; // every row's fields
    // Deques keep every table and row at its address while others are added,
    // so that row handles stay valid until the package is cleared.
    std::deque<PackageTable> m_tables;
    std::deque<PackageRow> m_rows;
    PackageRow* m_currentRow = nullptr;
    const PackageTable* m_tableCursor = nullptr;
};
