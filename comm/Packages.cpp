#include "comm/Packages.h"

#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/Win1252.h"

namespace {

using namespace package_marker;

constexpr std::string_view kTransac = "TRANSAC";
constexpr std::string_view kTranserr = "TRANSERR";

std::string UpperName(std::string_view name)
{
    std::string upper(name);
    for (char& c : upper)
        c = static_cast<char>(win1252::UpperChar(static_cast<unsigned char>(c)));
    return upper;
}

PackageField MakeField(std::string_view name, std::string_view value)
{
    return PackageField{UpperName(name), std::string(value)};
}

const PackageField* FindField(const std::vector<PackageField>& fields, std::string_view name)
{
    const std::string upper = UpperName(name);
    for (const PackageField& field : fields)
        if (field.Name == upper)
            return &field;
    return nullptr;
}

std::int32_t FieldToInt(const PackageField* field)
{
    if (!field || field->Value.empty())
        return 0;
    return StrToInt(field->Value);
}

void AppendField(std::string& text, const PackageField& field)
{
    text += field.Name;
    text += '=';
    text += field.Value;
    text += FieldEnd;
}

bool Holds(const std::string& text, char c)
{
    return text.find(c) != std::string::npos;
}

// The text up to the first occurrence of c (all of it when there is none);
// rest becomes what follows c.
std::string_view TakeUntil(std::string_view& rest, std::size_t at)
{
    const std::string_view taken = rest.substr(0, at);
    rest.remove_prefix(at + 1);
    return taken;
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
    m_fields.clear();
    m_tables.clear();
    m_rows.clear();
    m_currentRow = nullptr;
    m_tableCursor = nullptr;
}

void Packages::AddField(std::string_view name, std::string_view value)
{
    m_fields.push_back(MakeField(name, value));
}

void Packages::AddFieldInt(std::string_view name, std::int32_t value)
{
    AddField(name, IntToStr(value));
}

std::string Packages::GetField(std::string_view name) const
{
    const PackageField* field = FindField(m_fields, name);
    return field ? field->Value : std::string();
}

std::int32_t Packages::GetFieldInt(std::string_view name) const
{
    return FieldToInt(FindField(m_fields, name));
}

void Packages::AddTable(std::string_view name)
{
    m_tables.push_back(PackageTable{UpperName(name)});
}

PackageTable* Packages::FindTable(const std::string& upperName)
{
    for (PackageTable& table : m_tables)
        if (table.Name == upperName)
            return &table;
    return nullptr;
}

const PackageTable* Packages::FindTable(const std::string& upperName) const
{
    return const_cast<Packages*>(this)->FindTable(upperName);
}

PackageRow* Packages::AddRow(std::string_view tableName)
{
    return AppendRow(FindTable(UpperName(tableName)));
}

PackageRow* Packages::AppendRow(PackageTable* table)
{
    if (!table)
        return nullptr;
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
    if (row)
        row->Fields.push_back(MakeField(name, value));
}

void Packages::Serialize()
{
    m_text.clear();
    m_text += kTransac;
    m_text += '=';
    m_text += m_name;
    m_text += FieldEnd;
    for (const PackageField& field : m_fields)
        AppendField(m_text, field);
    for (const PackageTable& table : m_tables) {
        m_text += TableBegin;
        m_text += "TABELA=";
        m_text += table.Name;
        m_text += RowEnd;
        for (const PackageRow* row = table.FirstRow; row; row = row->Next) {
            for (const PackageField& field : row->Fields)
                AppendField(m_text, field);
            m_text += RowEnd;
        }
        m_text += TableEnd;
    }
}

void Packages::Parse(std::string_view text)
{
    Clear();
    m_text.assign(text);
    std::string_view rest = m_text;

    // Head: elements up to each 0x83, until a table begins.
    for (;;) {
        if (!rest.empty() && rest.front() == TableBegin)
            break;
        const std::size_t end = rest.find(FieldEnd);
        if (end == std::string_view::npos)
            break;
        const std::string_view element = TakeUntil(rest, end);
        const std::size_t eq = element.find('=');
        const std::string_view name = eq == std::string_view::npos ? std::string_view() : element.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? element : element.substr(eq + 1);
        if (name == kTransac)
            m_name.assign(value);
        else if (name == kTranserr)
            m_error.assign(value);
        else
            AddField(name, value);
    }

    // Tables: a header up to its 0xDF (its first byte taken as the 0xAB),
    // then rows until 0xBB.
    for (;;) {
        const std::size_t headerEnd = rest.find(RowEnd);
        if (headerEnd == std::string_view::npos)
            break;
        const std::string_view header = headerEnd == 0 ? std::string_view() : rest.substr(1, headerEnd - 1);
        rest.remove_prefix(headerEnd + 1);
        const std::size_t eq = header.find('=');
        const std::string tableName = UpperName(eq == std::string_view::npos ? header : header.substr(eq + 1));
        m_tables.push_back(PackageTable{tableName});
        // Rows go to the first table of that name, as AddRow does.
        PackageTable* table = FindTable(tableName);

        while (!rest.empty() && rest.front() != TableEnd) {
            PackageRow* row = AppendRow(table);
            while (!rest.empty() && rest.front() != RowEnd) {
                std::string_view fieldText;
                const std::size_t end = rest.find(FieldEnd);
                if (end == std::string_view::npos) {
                    // A last field without its 0x83 loses its last byte.
                    fieldText = rest.substr(0, rest.size() - 1);
                    rest = {};
                } else {
                    fieldText = TakeUntil(rest, end);
                }
                const std::size_t fieldEq = fieldText.find('=');
                if (fieldEq != std::string_view::npos)
                    AddRowField(row, fieldText.substr(0, fieldEq), fieldText.substr(fieldEq + 1));
            }
            if (!rest.empty())
                rest.remove_prefix(1); // the row's 0xDF
        }
        if (!rest.empty())
            rest.remove_prefix(1); // the table's 0xBB
    }
}

void Packages::SelectTable(std::string_view name)
{
    m_tableCursor = FindTable(UpperName(name));
    m_currentRow = m_tableCursor ? m_tableCursor->FirstRow : nullptr;
}

void Packages::NextRow()
{
    if (m_currentRow)
        m_currentRow = m_currentRow->Next;
}

std::string Packages::GetRowField(const PackageRow* row, std::string_view name) const
{
    const PackageField* field = row ? FindField(row->Fields, name) : nullptr;
    return field ? field->Value : std::string();
}

std::int32_t Packages::GetRowFieldInt(const PackageRow* row, std::string_view name) const
{
    return FieldToInt(row ? FindField(row->Fields, name) : nullptr);
}

double Packages::GetRowFieldFloat(const PackageRow* row, std::string_view name) const
{
    const PackageField* field = row ? FindField(row->Fields, name) : nullptr;
    if (!field || field->Value.empty())
        return 0.0;
    // The decimal mark of the process is "."; a value written with "," is
    // read with "," as its mark. A value holding both is not a number.
    if (auto value = TryStrToFloat(field->Value, true))
        return *value;
    throw EConvertError("'" + field->Value + "' is not a valid floating point value");
}

std::string Packages::CarryProblem() const
{
    auto check = [](const PackageField& field) -> std::string {
        if (Holds(field.Name, FieldEnd) || Holds(field.Name, '='))
            return "the field name " + field.Name + " cannot be carried";
        if (Holds(field.Value, FieldEnd))
            return "the value of " + field.Name + " cannot be carried";
        return {};
    };
    for (const PackageField& field : m_fields)
        if (std::string problem = check(field); !problem.empty())
            return problem;
    for (const PackageRow& row : m_rows)
        for (const PackageField& field : row.Fields)
            if (std::string problem = check(field); !problem.empty())
                return problem;
    return {};
}
