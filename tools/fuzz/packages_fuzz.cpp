// Any bytes as a reply's package text: parsing gives a package, the row
// getters give a value or a conversion error, the package writes itself
// again, and nothing grows past the input. The parse is also checked against
// a plain reading of the same rules, step by step on strings, so that the
// fast reader cannot drift from them.
#include "comm/Packages.h"
#include "platform/Exception.h"
#include "platform/Win1252.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What a parse comes to, in plain strings, so that the fast reader's result and the reference's
// can be compared member by member. The name starts as KEPT because the fuzzed package is given
// that name before it parses: a text with no TRANSAC must leave it alone.
struct Reading {
    std::string name = "KEPT", error;
    std::vector<std::string> head;                // NAME=value
    std::vector<std::string> tables;              // names
    // Runs parallel to tables. When a name comes again, its rows join the first table's entry and
    // its own entry stays empty.
    std::vector<std::vector<std::string>> rows;   // per table of the first name: NAME=value|...
};

// A row without fields gives an empty string, which is still pushed and so still counts as a row.
std::string Row(const std::vector<std::string>& fields)
{
    std::string out;
    for (const std::string& f : fields)
        out += f + "|";
    return out;
}

Reading Reference(std::string r)
{
    Reading out;
    std::vector<std::vector<std::string>> rowsOfTable; // index = table
    // The head ends at a leading \xAB or when no \x83 is left.
    while (r.find('\x83') != std::string::npos && !(r.size() && r[0] == '\xAB')) {
        const std::size_t e = r.find('\x83');
        const std::string element = r.substr(0, e);
        r = r.substr(e + 1);
        // An element without '=' is kept under an empty name: "abc" becomes "=abc" in the head.
        const std::size_t eq = element.find('=');
        const std::string name = eq == std::string::npos ? "" : element.substr(0, eq);
        const std::string value = eq == std::string::npos ? element : element.substr(eq + 1);
        // Compared as written, before any upper-casing: "transac=X" is an ordinary head field,
        // TRANSAC=X. A repeated TRANSAC replaces the one before.
        if (name == "TRANSAC")
            out.name = value;
        else if (name == "TRANSERR")
            out.error = value;
        else
            out.head.push_back(AnsiUpperCase(name) + "=" + value);
    }
    while (r.find('\xDF') != std::string::npos) {
        const std::size_t e = r.find('\xDF');
        // The header's first character is dropped whatever it is. At e == 0 there is none, and e -
        // 1 would wrap around.
        const std::string header = e == 0 ? "" : r.substr(1, e - 1);
        r = r.substr(e + 1);
        const std::size_t eq = header.find('=');
        const std::string table = AnsiUpperCase(eq == std::string::npos ? header : header.substr(eq + 1));
        out.tables.push_back(table);
        rowsOfTable.emplace_back();
        // The search needs no bound, since the name was just pushed and is found there at the
        // latest.
        std::size_t first = 0;
        while (out.tables[first] != table)
            ++first;
        while (!r.empty() && r[0] != '\xBB') {
            std::vector<std::string> fields;
            while (!r.empty() && r[0] != '\xDF') {
                std::string text;
                // The search does not stop at the row's end: "A=1\xDFB=2\x83" is one field, A,
                // with the value "1\xDFB=2".
                const std::size_t f = r.find('\x83');
                if (f == std::string::npos) {
                    // An unterminated last field loses its final character and uses up the rest of
                    // the text.
                    text = r.substr(0, r.size() - 1);
                    r.clear();
                } else {
                    text = r.substr(0, f);
                    r = r.substr(f + 1);
                }
                // Unlike in the head, a text without '=' is dropped here.
                const std::size_t fe = text.find('=');
                if (fe != std::string::npos)
                    fields.push_back(AnsiUpperCase(text.substr(0, fe)) + "=" + text.substr(fe + 1));
            }
            rowsOfTable[first].push_back(Row(fields));
            if (!r.empty())
                r.erase(0, 1);
        }
        if (!r.empty())
            r.erase(0, 1);
    }
    out.rows = rowsOfTable;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Packages package;
    package.SetTransaction("KEPT");
    package.Parse(text);

    Reading got;
    got.name = package.GetName();
    got.error = package.GetError();
    // Sums the name and value lengths of head and row fields. A sum above the input size would
    // mean bytes counted twice or made up.
    std::size_t held = 0;
    for (const PackageField& field : package.HeadFields()) {
        held += field.Name.Length + field.Value.Length;
        got.head.push_back(std::string(package.View(field.Name)) + "=" + std::string(package.View(field.Value)));
    }
    for (const PackageTable& table : package.Tables()) {
        got.tables.emplace_back(package.View(table.Name));
        got.rows.emplace_back();
        for (const PackageRow* row = table.FirstRow; row; row = row->Next) {
            std::vector<std::string> fields;
            for (const PackageField& field : package.RowFields(row)) {
                held += field.Name.Length + field.Value.Length;
                const std::string name(package.View(field.Name));
                fields.push_back(name + "=" + std::string(package.View(field.Value)));
                if (package.GetRowField(row, name).size() > size)
                    std::abort();
                // A conversion error is a permitted result for arbitrary text; another kind of
                // exception escapes and fails the run.
                try {
                    (void)package.GetRowFieldInt(row, name);
                } catch (const EConvertError&) {
                }
                try {
                    (void)package.GetRowFieldFloat(row, name);
                } catch (const EConvertError&) {
                }
            }
            got.rows.back().push_back(Row(fields));
        }
    }
    if (held > size || package.GetText() != text)
        std::abort();
    const Reading expected = Reference(text);
    if (got.name != expected.name || got.error != expected.error || got.head != expected.head
        || got.tables != expected.tables || got.rows != expected.rows)
        std::abort();

    package.Serialize();
    // The written form only has to parse without failing; its content is not compared with the
    // first parse.
    Packages again;
    again.Parse(package.GetText());
    (void)package.CarryProblem();
    return 0;
}
