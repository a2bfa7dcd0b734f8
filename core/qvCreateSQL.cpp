/*
 * Assembles one SQL statement from parts and, apart from that, masks secrets in the text of a
 * statement. A build starts with Select, Insert, Update or Delete, which sets the kind and empties
 * the texts that kind uses; later calls append to them, and GetSql joins them in the order the
 * kind needs. Text values are quoted on the way in, while names, operators and raw expressions go
 * in as given. Masking finds the quoted literals, works out the column of each and replaces those
 * that belong to secrets.
 */
#include "core/qvCreateSQL.h"

#include "platform/Numbers.h"
#include "platform/Win1252.h"

#include <cctype>

namespace {

void AppendItem(std::string& list, const std::string& item)
{
    if (!list.empty())
        list += ", ";
    list += item;
}

} // namespace

// Doubles each apostrophe, which is how SQL writes one inside a literal: D'Avila becomes D''Avila.
// The enclosing quotes are left to the caller.
std::string TqvCreateSql::Quote(const std::string& value)
{
    std::string out;
    out.reserve(value.size() + 2);
    for (char c : value) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

void TqvCreateSql::Start(Kind kind, const std::string& head)
{
    m_kind = kind;
    m_head = head;
    // Parameters of the previous statement must not carry over. The list stays null until AddParam
    // needs it.
    m_params.reset();
}

void TqvCreateSql::Select(const std::string& table)
{
    // The head is the bare table name here, because the field list has to come before "from". The
    // other kinds keep their whole opening in it.
    Start(kSelect, table);
    m_fields.clear();
    m_where.clear();
    m_orderBy.clear();
}

void TqvCreateSql::Insert(const std::string& table)
{
    Start(kInsert, "Insert into " + table);
    // Conditions left from an earlier statement stay in m_where, but GetSql leaves them out of an
    // insert and the other three kinds clear them.
    m_fields.clear();
    m_values.clear();
}

void TqvCreateSql::Update(const std::string& table)
{
    Start(kUpdate, "Update " + table);
    m_fields.clear();
    m_where.clear();
}

void TqvCreateSql::Delete(const std::string& table)
{
    Start(kDelete, "Delete from " + table);
    m_where.clear();
}

void TqvCreateSql::AddField(const std::string& field)
{
    AppendItem(m_fields, field);
}

void TqvCreateSql::AddValue(const std::string& field, const std::string& value)
{
    const std::string quoted = "'" + Quote(value) + "'";
    // An insert keeps names and values in two lists that must grow together, as their places pair
    // them up. An update needs one list of field='value' items, and the other kinds take nothing
    // from this call.
    if (m_kind == kInsert) {
        AppendItem(m_fields, field);
        AppendItem(m_values, quoted);
    } else if (m_kind == kUpdate) {
        AppendItem(m_fields, field + "=" + quoted);
    }
}

void TqvCreateSql::AddCharValue(const std::string& field, std::int64_t value)
{
    // The number is stored as quoted text, '5' and not 5 as AddIntValue would write it.
    AddValue(field, IntToStr(value));
}

void TqvCreateSql::AddIntValue(const std::string& field, std::int64_t value)
{
    if (m_kind == kInsert) {
        AppendItem(m_fields, field);
        AppendItem(m_values, IntToStr(value));
    } else if (m_kind == kUpdate) {
        AppendItem(m_fields, field + "=" + IntToStr(value));
    }
}

void TqvCreateSql::AddParam(const std::string& field, TStream* stream)
{
    if (m_kind == kInsert) {
        AppendItem(m_fields, field);
        AppendItem(m_values, "?");
    } else if (m_kind == kUpdate) {
        AppendItem(m_fields, field + "=?");
    }
    if (!m_params)
        m_params = std::make_unique<std::vector<TStream*>>();
    // Streams are listed in the order of their "?" marks, so they can be bound by position. Only
    // the pointer is kept: the stream has to outlive the use of the list.
    m_params->push_back(stream);
}

void TqvCreateSql::AppendCondition(const std::string& connector, const std::string& condition)
{
    // The first condition brings the "where", so a statement without conditions gets none. The
    // first call passes an empty connector and later ones a word: a='x' followed by "and" with b>3
    // gives " where a='x' and b>3".
    if (m_where.empty())
        m_where = " where ";
    if (!connector.empty())
        m_where += " " + connector + " ";
    m_where += condition;
}

void TqvCreateSql::Where(const std::string& field, const std::string& op, const std::string& value)
{
    AddWhere("", field, op, value);
}

void TqvCreateSql::AddWhere(const std::string& connector, const std::string& field, const std::string& op,
                            const std::string& value)
{
    // No blanks are put around the operator, so one that is a word has to bring its own, as in "
    // like ".
    AppendCondition(connector, field + op + "'" + Quote(value) + "'");
}

void TqvCreateSql::WhereInt(const std::string& field, const std::string& op, std::int64_t value)
{
    AddWhereInt("", field, op, value);
}

void TqvCreateSql::AddWhereInt(const std::string& connector, const std::string& field, const std::string& op,
                               std::int64_t value)
{
    AppendCondition(connector, field + op + IntToStr(value));
}

void TqvCreateSql::WhereRaw(const std::string& field, const std::string& op, const std::string& expression)
{
    AddWhereRaw("", field, op, expression);
}

void TqvCreateSql::AddWhereRaw(const std::string& connector, const std::string& field, const std::string& op,
                               const std::string& expression)
{
    // The expression is not quoted, which lets it be a column or a function call; a plain text
    // value belongs in AddWhere.
    AppendCondition(connector, field + op + expression);
}

void TqvCreateSql::WhereIn(const std::string& field, const std::string& subSelect)
{
    AddWhereIn("", field, subSelect);
}

void TqvCreateSql::AddWhereIn(const std::string& connector, const std::string& field, const std::string& subSelect)
{
    AppendCondition(connector, field + " in (" + subSelect + ")");
}

void TqvCreateSql::OrderBy(const std::string& fields)
{
    // A second call replaces the order instead of adding to it, so all fields have to be passed at
    // once.
    m_orderBy = " order by " + fields;
}

std::string TqvCreateSql::GetSql() const
{
    // Nothing is changed here, so the text can be asked for repeatedly. An insert into T of field
    // a with the text x gives "Insert into T (a) values ('x');", and a select without fields asks
    // for "*".
    switch (m_kind) {
    case kSelect:
        return "Select " + (m_fields.empty() ? std::string("*") : m_fields) + " from " + m_head + m_where +
               m_orderBy + ";";
    case kInsert:
        return m_head + " (" + m_fields + ") values (" + m_values + ");";
    case kUpdate:
        return m_head + " set " + m_fields + m_where + ";";
    case kDelete:
        return m_head + m_where + ";";
    }
    return {};
}

// --- redaction ---

namespace {

// One quoted text found in a statement. The content has its doubled apostrophes reduced to one, so
// it can be shorter than the span from begin to end.
struct Literal {
    std::size_t begin; // the opening quote
    std::size_t end;   // one past the closing quote
    std::string column;
    std::string content;
};

bool IsIdentChar(char c)
{
    // The dot counts as part of a name so that a qualified one is picked up whole; ColumnBefore
    // then cuts off the part before the last dot.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

bool IsSecretName(std::string_view name)
{
    // Part of a name is enough and case does not matter: adm_password and AdmEmail both match.
    const std::string lower = AnsiLowerCase(name);
    return lower.find("senha") != std::string::npos || lower.find("password") != std::string::npos ||
           lower.find("mail") != std::string::npos;
}

// The identifier right before position (skipping blanks and one comparison operator).
std::string ColumnBefore(const std::string& text, std::size_t pos)
{
    // Walks backwards from the quote. For "t.senha = 'x'" it skips the blank, the "=" and the next
    // blank, collects "t.senha" and returns "senha".
    std::size_t i = pos;
    while (i > 0 && text[i - 1] == ' ')
        --i;
    bool sawOperator = false;
    while (i > 0 && (text[i - 1] == '=' || text[i - 1] == '<' || text[i - 1] == '>' || text[i - 1] == '!')) {
        --i;
        sawOperator = true;
    }
    // Without a comparison sign the literal may be an item of a list, so no column is given here;
    // AssignInsertColumns can still supply one.
    if (!sawOperator)
        return {};
    while (i > 0 && text[i - 1] == ' ')
        --i;
    std::size_t end = i;
    while (i > 0 && IsIdentChar(text[i - 1]))
        --i;
    std::string name = text.substr(i, end - i);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(0, dot + 1);
    return name;
}

std::vector<Literal> FindLiterals(const std::string& text)
{
    std::vector<Literal> literals;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\'') {
            ++i;
            continue;
        }
        Literal literal{i, 0, ColumnBefore(text, i), {}};
        std::size_t j = i + 1;
        while (j < text.size()) {
            if (text[j] == '\'') {
                // Two apostrophes in a row are one character of the content, so 'a''b' is a single
                // literal holding a'b.
                if (j + 1 < text.size() && text[j + 1] == '\'') {
                    literal.content += '\'';
                    j += 2;
                    continue;
                }
                break;
            }
            literal.content += text[j++];
        }
        // A literal that is never closed runs to the end of the text, so a statement cut off in
        // the middle can still be masked up to its last character.
        literal.end = j < text.size() ? j + 1 : text.size();
        i = literal.end;
        literals.push_back(std::move(literal));
    }
    return literals;
}

// Insert statements name their columns apart from their values: give each
// literal of the value list the column at its place.
void AssignInsertColumns(const std::string& text, std::vector<Literal>& literals)
{
    const std::string upper = AnsiUpperCase(text);
    if (upper.rfind("INSERT", 0) != 0)
        return;
    const std::size_t open = text.find('(');
    // Each search passes a failed one on as npos, so the single test below covers a missing
    // bracket as well as a missing VALUES.
    const std::size_t close = open == std::string::npos ? open : text.find(')', open);
    const std::size_t values = close == std::string::npos ? close : upper.find("VALUES", close);
    const std::size_t valuesOpen = values == std::string::npos ? values : text.find('(', values);
    if (valuesOpen == std::string::npos)
        return;
    std::vector<std::string> columns;
    std::string current;
    for (std::size_t k = open + 1; k < close; ++k) {
        if (text[k] == ',') {
            columns.push_back(current);
            current.clear();
        } else if (text[k] != ' ') {
            current += text[k];
        }
    }
    columns.push_back(current);
    // Walk the value list counting top-level commas.
    std::size_t place = 0;
    std::size_t next = 0;
    for (std::size_t k = valuesOpen + 1; k < text.size(); ++k) {
        // The literals are in text order, so one index moving forward is enough to find the one
        // that starts at k.
        while (next < literals.size() && literals[next].begin < k)
            ++next;
        if (next < literals.size() && literals[next].begin == k) {
            if (place < columns.size())
                literals[next].column = columns[place];
            // Jumps to the literal's last character and lets the loop step past it, so commas and
            // brackets inside a literal do not count. With (a, senha) values (1, 'x,y') the
            // literal is at place 1 and gets the column senha.
            k = literals[next].end - 1;
            continue;
        }
        if (text[k] == ',')
            ++place;
        else if (text[k] == ')')
            break;
    }
}

} // namespace

std::string RedactSqlSecrets(const std::string& text)
{
    std::vector<Literal> literals = FindLiterals(text);
    // Has to run before any column is tested, because the values of an insert have no comparison
    // sign to find their column by.
    AssignInsertColumns(text, literals);
    bool secretRow = false; // a settings row whose name is a secret's
    // Needs a pass of its own, as the name may come after the value. In "set Value='x' where
    // Name='adm_password'" the second literal marks the row, and the masking then turns the first
    // into '***' and leaves the name readable.
    for (const Literal& literal : literals)
        if (IsSecretName(literal.content) &&
            (AnsiSameText(literal.column, "Name") || AnsiSameText(literal.column, "FIELD")))
            secretRow = true;
    std::string out;
    std::size_t copied = 0;
    for (const Literal& literal : literals) {
        const bool valueColumn = AnsiSameText(literal.column, "Value");
        if (IsSecretName(literal.column) || (secretRow && valueColumn)) {
            // Copies the text between the last masked literal and this one; literals that are not
            // secret are carried along with it.
            out.append(text, copied, literal.begin - copied);
            out += "'***'";
            copied = literal.end;
        }
    }
    // Adds what follows the last masked literal, which is the whole text when nothing was masked.
    out.append(text, copied, std::string::npos);
    return out;
}
