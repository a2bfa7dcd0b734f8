/*
 * Checks how Packages turns a transaction into marker-separated text and back. A package is filled
 * by the Add calls or by Parse, and Serialize builds the text that GetText returns. Head fields
 * come first, then the tables with their rows; reading goes through lookups by name or a row
 * cursor moved by SelectTable and NextRow. The helpers flatten rows into strings so that whole
 * tables can be compared at once.
 */
#include "comm/Packages.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Marker bytes spelled as in the link's texts.
const std::string F = "\x83"; // ends the transaction element, head and row fields
const std::string T = "\xAB"; // begins a table
const std::string R = "\xDF"; // ends a table header and a row
const std::string E = "\xBB"; // ends a table

// name=value|name=value of a row, to compare rows in one line.
std::string FieldText(const Packages& package, const PackageField& field)
{
    return std::string(package.View(field.Name)) + "=" + std::string(package.View(field.Value));
}

// The bar goes in front of each field but the first, so a row without fields gives an empty
// string. Two fields come out as ENDERECO=1|DESCRICAO=fria.
std::string RowText(const Packages& package, const PackageRow* row)
{
    std::string out;
    for (const PackageField& field : package.RowFields(row))
        out += (out.empty() ? "" : "|") + FieldText(package, field);
    return out;
}

// Moves the package's own row cursor, hence the non-const reference; afterwards no row is current.
// An unknown table and an empty one both give an empty list.
std::vector<std::string> TableRows(Packages& package, const std::string& table)
{
    std::vector<std::string> rows;
    for (package.SelectTable(table); package.CurrentRow(); package.NextRow())
        rows.push_back(RowText(package, package.CurrentRow()));
    return rows;
}

} // namespace

TEST(Packages, RequestTextsAreExact)
{
    Packages poll;
    poll.SetTransaction("DADOS_INSTR");
    poll.Serialize();
    EXPECT_EQ(poll.GetText(), "TRANSAC=DADOS_INSTR" + F);
    // 7 for TRANSAC, 1 for the equals sign, 11 for the name and 1 for the end marker.
    EXPECT_EQ(poll.GetText().size(), 20u);

    Packages login;
    login.SetTransaction("LOGIN");
    login.AddField("user", "Op\xE9rador");
    login.AddFieldInt("pwd", -42);
    login.Serialize();
    EXPECT_EQ(login.GetText(), "TRANSAC=LOGIN" + F + "USER=Op\xE9rador" + F + "PWD=-42" + F);
    EXPECT_EQ(login.GetName(), "LOGIN"); // the transaction name is not upper-cased
}

TEST(Packages, NamesAreUpperCasedAndFoundUnderAnyCase)
{
    Packages package;
    package.AddField("perfil", "7");
    package.AddField("a\xE7\xE3o", "x"); // "ação": accented letters are upper-cased too
    package.AddField("PERFIL", "second");
    EXPECT_EQ(package.View(package.HeadFields()[0].Name), "PERFIL");
    // In this single-byte encoding a lower-case accented letter lies 0x20 above its capital: E7
    // becomes C7 and E3 becomes C3.
    EXPECT_EQ(package.View(package.HeadFields()[1].Name), "A\xC7\xC3O");
    EXPECT_EQ(package.GetField("PeRfIl"), "7"); // the first match wins
    EXPECT_EQ(package.GetFieldInt("perfil"), 7);
    EXPECT_EQ(package.GetField("A\xE7\xC3o"), "x");
    // A missing field reads as an empty string, so GetField cannot tell it from a field that is
    // present with an empty value.
    EXPECT_EQ(package.GetField("missing"), "");
    EXPECT_EQ(package.GetFieldInt("missing"), 0);
}

TEST(Packages, SerializeThenParseGivesBackTheSamePackage)
{
    Packages out;
    out.SetTransaction("DADOS_INSTR");
    out.AddField("versao", "4.13");
    out.AddField("vazio", "");
    out.AddTable("dados_instr");
    // Tables are found under any case: the three spellings used for the rows here all add to the
    // one table.
    PackageRow* first = out.AddRow("DADOS_INSTR");
    out.AddRowField(first, "endereco", "1");
    out.AddRowField(first, "descricao", "C\xE2mara = fria");
    out.AddRow("dados_instr"); // an empty row
    PackageRow* third = out.AddRow("Dados_Instr");
    out.AddRowField(third, "temp", "-3,5");
    out.AddTable("vazia"); // an empty table
    out.AddTable("dados_alarmes");
    out.AddRowField(out.AddRow("dados_alarmes"), "msg", "Alta");
    // Adding a row to a table that was never added gives null and leaves no trace in the text.
    EXPECT_EQ(out.AddRow("none"), nullptr);
    out.Serialize();

    // Each row closes with R after its fields, so in F + R + R the first R ends row one and the
    // second is the whole of the empty row two. An empty table is its header followed at once by
    // E.
    EXPECT_EQ(out.GetText(), "TRANSAC=DADOS_INSTR" + F + "VERSAO=4.13" + F + "VAZIO=" + F
                  + T + "TABELA=DADOS_INSTR" + R + "ENDERECO=1" + F + "DESCRICAO=C\xE2mara = fria" + F + R + R
                  + "TEMP=-3,5" + F + R + E + T + "TABELA=VAZIA" + R + E
                  + T + "TABELA=DADOS_ALARMES" + R + "MSG=Alta" + F + R + E);

    Packages in;
    in.Parse(out.GetText());
    EXPECT_EQ(in.GetName(), "DADOS_INSTR");
    EXPECT_FALSE(in.HasError());
    // The transaction element is kept apart as the name, so just VERSAO and VAZIO count as head
    // fields.
    ASSERT_EQ(in.HeadFields().size(), 2u);
    EXPECT_EQ(in.GetField("versao"), "4.13");
    ASSERT_EQ(in.Tables().size(), 3u);
    EXPECT_EQ(in.View(in.Tables()[1].Name), "VAZIA");
    EXPECT_EQ(TableRows(in, "dados_instr"),
              (std::vector<std::string>{"ENDERECO=1|DESCRICAO=C\xE2mara = fria", "", "TEMP=-3,5"}));
    EXPECT_TRUE(TableRows(in, "vazia").empty());
    EXPECT_EQ(TableRows(in, "DADOS_ALARMES"), std::vector<std::string>{"MSG=Alta"});
    in.Serialize();
    EXPECT_EQ(in.GetText(), out.GetText());
}

TEST(Packages, ParseFollowsTheReadingRules)
{
    struct Case {
        const char* what;
        std::string text;
        std::string name;  // expected transaction name ("KEPT" = the earlier one)
        std::string error;
        std::vector<std::string> head; // NAME=value
        std::vector<std::string> rows; // rows of table X
    };
    const std::string noReply = "Internal server error. No package to return.";
    // In the case without a final 0x83 the reader still takes one byte off the end as if it were
    // the marker: a=123 becomes A=12. A field without = is dropped inside a row, yet in the head
    // it is kept under an empty name.
    const std::vector<Case> cases = {
        {"server without a package", "TRANSAC=" + F + "TRANSERR=" + noReply + F, "", noReply, {}, {}},
        {"lower-case transaction element is a head field", "transac=X" + F + "a=1" + F, "KEPT", "",
         {"TRANSAC=X", "A=1"}, {}},
        {"head element without = has an empty name", "TRANSAC=N" + F + "lonely" + F, "N", "", {"=lonely"}, {}},
        {"two = split at the first", "TRANSAC=N" + F + "k=a=b" + F, "N", "", {"K=a=b"}, {}},
        {"head ends where a table begins", "TRANSAC=N" + F + T + "TABELA=X" + R + "a=1" + F + R + E, "N", "", {},
         {"A=1"}},
        {"row field without = is dropped", "TRANSAC=N" + F + T + "TABELA=X" + R + "junk" + F + "b=2" + F + R + E,
         "N", "", {}, {"B=2"}},
        {"last row field without 0x83 loses its last byte", "TRANSAC=N" + F + T + "TABELA=X" + R + "a=123", "N", "",
         {}, {"A=12"}},
        {"header word before = is ignored", "TRANSAC=N" + F + T + "whatever=X" + R + "a=1" + F + R + E, "N", "", {},
         {"A=1"}},
        {"header without = is the table name", "TRANSAC=N" + F + T + "X" + R + "a=1" + F + R + E, "N", "", {},
         {"A=1"}},
        {"two tables of one name feed the first", "TRANSAC=N" + F + T + "TABELA=x" + R + "a=1" + F + R + E + T
             + "TABELA=X" + R + "a=2" + F + R + E,
         "N", "", {}, {"A=1", "A=2"}},
        {"text without any marker", "plain words", "KEPT", "", {}, {}},
        {"empty text", "", "KEPT", "", {}, {}},
        {"trailing bytes after the last table are ignored", "TRANSAC=N" + F + T + "TABELA=X" + R + E + "tail", "N",
         "", {}, {}},
    };
    // KEPT is set before parsing to show whether Parse replaced the name: an empty TRANSAC element
    // replaces it with nothing, a text without that element leaves it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Packages package;
        package.SetTransaction("KEPT");
        package.Parse(c.text);
        EXPECT_EQ(package.GetName(), c.name);
        EXPECT_EQ(package.GetError(), c.error);
        EXPECT_EQ(package.HasError(), !c.error.empty());
        EXPECT_EQ(package.GetText(), c.text);
        std::vector<std::string> head;
        for (const PackageField& field : package.HeadFields())
            head.push_back(FieldText(package, field));
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(TableRows(package, "x"), c.rows);
    }
}

TEST(Packages, TwoTablesOfOneNameBothExistAndTheSecondStaysEmpty)
{
    Packages package;
    package.Parse("TRANSAC=N" + F + T + "TABELA=X" + R + "a=1" + F + R + E + T + "TABELA=X" + R + "a=2" + F + R + E);
    ASSERT_EQ(package.Tables().size(), 2u);
    // The first row's successor being the last row means two rows: those of both tables were
    // linked into the first.
    EXPECT_EQ(package.Tables()[0].FirstRow->Next, package.Tables()[0].LastRow);
    EXPECT_EQ(package.Tables()[1].FirstRow, nullptr);
}

TEST(Packages, RowCursor)
{
    Packages package;
    package.Parse("TRANSAC=N" + F + T + "TABELA=X" + R + "a=1" + F + R + E);
    EXPECT_EQ(package.CurrentRow(), nullptr); // nothing is current before SelectTable
    package.SelectTable("missing");
    EXPECT_EQ(package.CurrentRow(), nullptr);
    package.NextRow(); // does nothing
    EXPECT_EQ(package.CurrentRow(), nullptr);
    package.SelectTable("X");
    ASSERT_NE(package.CurrentRow(), nullptr);
    package.NextRow();
    // Stepping past the last row leaves none current, which is what ends a loop over CurrentRow.
    EXPECT_EQ(package.CurrentRow(), nullptr);
    package.SelectTable("X");
    package.Clear();
    EXPECT_EQ(package.CurrentRow(), nullptr);
    EXPECT_EQ(package.GetText().empty(), false); // Clear keeps the text and the name
    EXPECT_EQ(package.GetName(), "N");
}

TEST(Packages, RowGettersConvertOrRaise)
{
    Packages package;
    package.Parse("TRANSAC=N" + F + T + "TABELA=X" + R + "i=-17" + F + "e=" + F + "f=2.5" + F + "c=-2,5" + F
                  + "d=1.5" + F + "both=1.000,5" + F + "word=abc" + F + "x=1e3" + F + R + E);
    package.SelectTable("x");
    // The getters take the row itself, so nothing below depends on the cursor staying here. A null
    // row reads like an absent field.
    const PackageRow* row = package.CurrentRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(package.GetRowField(row, "I"), "-17");
    EXPECT_EQ(package.GetRowField(row, "absent"), "");
    EXPECT_EQ(package.GetRowField(nullptr, "i"), "");
    EXPECT_EQ(package.GetRowFieldInt(row, "i"), -17);
    EXPECT_EQ(package.GetRowFieldInt(row, "absent"), 0);
    EXPECT_EQ(package.GetRowFieldInt(row, "e"), 0);
    // A whole number is required: 1.5 is refused and not cut to 1. Absent and empty fields give 0,
    // so an exception means text that is there but cannot be converted.
    EXPECT_THROW(package.GetRowFieldInt(row, "d"), EConvertError);
    EXPECT_THROW(package.GetRowFieldInt(row, "word"), EConvertError);
    EXPECT_DOUBLE_EQ(package.GetRowFieldFloat(row, "f"), 2.5);
    // Either a point or a comma may mark the decimals, so -2,5 reads as -2.5; 1.000,5 holds both
    // and is refused.
    EXPECT_DOUBLE_EQ(package.GetRowFieldFloat(row, "c"), -2.5);
    EXPECT_DOUBLE_EQ(package.GetRowFieldFloat(row, "e"), 0.0);
    EXPECT_DOUBLE_EQ(package.GetRowFieldFloat(row, "absent"), 0.0);
    EXPECT_THROW(package.GetRowFieldFloat(row, "both"), EConvertError);
    EXPECT_THROW(package.GetRowFieldFloat(row, "word"), EConvertError);
    // The package is unchanged by a failed conversion, and "." stays the mark.
    EXPECT_EQ(package.GetRowField(row, "both"), "1.000,5");
    EXPECT_DOUBLE_EQ(package.GetRowFieldFloat(row, "d"), 1.5);
    Packages head;
    head.AddField("n", "2147483648");
    EXPECT_THROW(head.GetFieldInt("n"), EConvertError); // beyond 32 bits
}

TEST(Packages, CarryProblemNamesWhatTheTextCannotHold)
{
    const struct {
        const char* name;
        std::string value;
        // True when the field can travel in the text and come back the same. An equals sign is
        // fine in a value because reading splits at the first one; in a name, US=ER with value x
        // would come back as US with value ER=x. The 0x83 marker is refused in both, as it would
        // end the field early.
        bool carried;
    } cases[] = {
        {"USER", "plain", true},       {"USER", "a=b", true},    {"USER", "a\x83" "b", false},
        {"US=ER", "x", false},         {"US\x83", "x", false},   {"USER", "", true},
    };
    for (const auto& c : cases) {
        Packages package;
        package.SetTransaction("LOGIN");
        package.AddField(c.name, c.value);
        EXPECT_EQ(package.CarryProblem().empty(), c.carried) << c.name << " " << c.value;
    }
}
