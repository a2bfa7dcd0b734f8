#include "core/Language.h"
#include "core/Languages.h"
#include "core/SkinTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// Cell 0 is the key and cells 1 to 4 hold Portuguese, English, Spanish and French, so a language
// number is also its column. The rows cover a repeated key that differs in case, the untranslated
// marker alone and inside a longer text, empty cells, and a key with an accented letter.
const LanguageTable kTable[] = {
    {{"FRM_CAPTION", "Janela", "Window", "Ventana", "Fen\xEAtre"}},
    {{"VERSAOCOMPILADA", "Vers\xE3o: ", "Version: ", "Versi\xF3n: ", "____fran____"}},
    {{"DUPLA", "primeira", "first", "primera", "premi\xE8re"}},
    {{"dupla", "segunda", "second", "segunda", "seconde"}},
    {{"MARCA_NO_MEIO", "pt", "en", "es", "x ____fran____"}},
    {{"SEM_INGLES", "pt", "", "es", "____fran____"}},
    {{"VAZIO", "", "", "", ""}},
    {{"CONEX\xC3O", "conex\xE3o", "connection", "conexi\xF3n", "connexion"}},
};
// Derived from the array, so a row added above is counted without a second edit.
constexpr std::int32_t kRows = sizeof(kTable) / sizeof(kTable[0]);

} // namespace

TEST(Language, TextFollowsTheLookupRules)
{
    struct Case {
        std::int32_t language;
        const char* key;
        const char* text;
    };
    // Worked example: language 4 with VERSAOCOMPILADA finds a cell equal to the marker and takes
    // column 2, "Version: ". MARCA_NO_MEIO merely contains the marker, so its French cell is
    // returned whole. An unknown or empty key gives an empty text, the same result as an empty
    // cell, so callers cannot tell these apart.
    const Case cases[] = {
        {1, "FRM_CAPTION", "Janela"},
        {2, "frm_caption", "Window"},                  // case does not matter
        {1, "VersaoCompilada", "Vers\xE3o: "},         // mixed case finds the upper-case key
        {3, "DUPLA", "primera"},                       // the first of two equal keys wins
        {4, "Dupla", "premi\xE8re"},
        {4, "VERSAOCOMPILADA", "Version: "},           // the marker falls back to English
        {4, "MARCA_NO_MEIO", "x ____fran____"},        // only a cell that is the marker
        {4, "SEM_INGLES", ""},                         // fallback to an empty English cell
        {2, "VAZIO", ""},
        {1, "NAO_EXISTE", ""},
        {1, "", ""},
        {2, "conex\xE3o", "connection"},               // Windows-1252 case map
        {0, "FRM_CAPTION", "Janela"},                  // outside 1 to 4: Portuguese
        {5, "FRM_CAPTION", "Janela"},
        {-1, "FRM_CAPTION", "Janela"},
    };
    // The object is built anew for each case, so the constructor's handling of 0, 5 and -1 is
    // tested too.
    for (const Case& c : cases) {
        const Language language(kTable, kRows, c.language);
        EXPECT_EQ(language.Text(c.key), c.text) << c.language << " " << c.key;
    }
}

TEST(Language, SetLanguageSwitchesTheColumn)
{
    Language language(kTable, kRows, 2);
    EXPECT_EQ(language.LanguageNumber(), 2);
    language.SetLanguage(3);
    EXPECT_EQ(language.Text("FRM_CAPTION"), "Ventana");
    // 7 is outside 1 to 4 and is stored as 1, so LanguageNumber reports the language really in use
    // and not the number asked for.
    language.SetLanguage(7);
    EXPECT_EQ(language.LanguageNumber(), 1);
    EXPECT_EQ(language.Text("FRM_CAPTION"), "Janela");
}

// Stand-ins for the component classes of ours that form translation knows by
// class name, with the members it writes through.
namespace langfake {

// Caption and Lines are reached by name as properties, and the counter tells how often the text
// was laid out again after a change.
class TqvVistaChooseButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QStringList Lines READ lines WRITE setLines)
public:
    QString caption() const { return m_caption; }
    void setCaption(const QString& c) { m_caption = c; }
    QStringList lines() const { return m_lines; }
    void setLines(const QStringList& l) { m_lines = l; }
    // Q_INVOKABLE lets the method be called by its name through the meta-object, without the
    // caller knowing this class.
    Q_INVOKABLE void AdjustTextPosition() { ++layouts; }
    int layouts = 0;

private:
    // A starting text that no table row contains, so an untouched caption is recognisable.
    QString m_caption = QStringLiteral("design");
    QStringList m_lines;
};

// Has no Caption property, unlike the button above: its text can be set by name through the
// invokable SetCaption.
class TqvLabel : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE void SetCaption(const QString& c) { caption = c; }
    QString caption = QStringLiteral("design");
};

// Takes its text as a list of lines, so a table text has to be split at its line breaks first.
class TbsSkinTextLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ lines WRITE setLines)
public:
    QStringList lines() const { return m_lines; }
    void setLines(const QStringList& l) { m_lines = l; }

private:
    QStringList m_lines;
};

// A skin button of ours that only derives from QPushButton.
class TbsSkinButton : public QPushButton {
    Q_OBJECT
};

// A progress bar has no caption, so the translated text is expected in its format, the text drawn
// on the bar.
class TbsSkinAnimateGauge : public QProgressBar {
    Q_OBJECT
};

class DerivedLabel : public QLabel {
    Q_OBJECT
};

// Inherits the constructors so that a test can give text and parent directly.
class ToolAction : public QAction {
    Q_OBJECT
public:
    using QAction::QAction;
};

} // namespace langfake

namespace {

// Keys are the object names given in the form tests. vcbLocal_TEXT is not an object: the suffix
// marks the note that goes to the Lines of vcbLocal. vcbSoCaption has no such row, and lblVazio
// has a row without text, for the cases where something is left alone.
const LanguageTable kFormTable[] = {
    {{"Label1", "R\xF3tulo", "Label", "Etiqueta", "\xC9tiquette"}},
    {{"Derived1", "derivado", "derived", "derivado", "d\xE9riv\xE9"}},
    {{"btnOk", "Confirmar", "Confirm", "Confirmar", "Confirmer"}},
    {{"chkAtivo", "Ativo", "Active", "Activo", "Actif"}},
    {{"rbUm", "Um", "One", "Uno", "Un"}},
    {{"gbGrupo", "Grupo", "Group", "Grupo", "Groupe"}},
    {{"edtNome", "nome", "name", "nombre", "nom"}},
    {{"cbxTipo", "tipo", "type", "tipo", "type"}},
    {{"mnuArquivo", "&Arquivo", "&File", "&Archivo", "&Fichier"}},
    {{"actSair", "Sair", "Exit", "Salir", "Quitter"}},
    {{"actDerivada", "Derivada", "Derived", "Derivada", "D\xE9riv\xE9" "e"}},
    {{"btnSkin", "Pele", "Skin", "Piel", "Peau"}},
    {{"txtNota", "linha 1\nlinha 2", "line 1\nline 2", "l\xEDnea 1\nl\xEDnea 2", "ligne 1\nligne 2"}},
    {{"gauge", "Aguarde", "Wait", "Espere", "Attendez"}},
    {{"tabPagina", "P\xE1gina", "Page", "P\xE1gina", "Page"}},
    {{"vcbLocal", "Local", "Local", "Local", "Local"}},
    {{"vcbLocal_TEXT", "nota", "note", "nota", "note"}},
    {{"vcbSoCaption", "S\xF3", "Only", "Solo", "Seul"}},
    {{"qvRotulo", "Girado", "Rotated", "Girado", "Tourn\xE9"}},
    {{"lblVazio", "", "", "", ""}},
};

template <typename T>
T* Make(QWidget* parent, const char* name)
{
    auto* object = new T;
    object->setParent(parent);
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace

TEST(Language, TranslateFormSetsEachKnownClassByName)
{
    QDialog form;
    auto* label = Make<QLabel>(&form, "Label1");
    auto* derived = Make<langfake::DerivedLabel>(&form, "Derived1");
    // The fixed text tells a label left alone from one that was emptied or translated.
    derived->setText(QStringLiteral("design"));
    // Without an object name there is no key to look up, so this label must keep its text.
    auto* unnamed = new QLabel(QStringLiteral("design"), &form);
    auto* group = Make<QGroupBox>(&form, "gbGrupo");
    auto* ok = Make<QPushButton>(group, "btnOk"); // nested: owned by the form all the same
    auto* check = Make<QCheckBox>(group, "chkAtivo");
    auto* radio = Make<QRadioButton>(&form, "rbUm");
    auto* edit = Make<QLineEdit>(&form, "edtNome");
    auto* combo = Make<QComboBox>(&form, "cbxTipo");
    // An editable combo box can show a text that is not among its items; this one has no items at
    // all.
    combo->setEditable(true);
    auto* menu = Make<QMenu>(&form, "mnuArquivo");
    // An action is no widget, so the translation has to look beyond the form's child widgets to
    // find it.
    auto* exit = new QAction(QStringLiteral("design"), &form);
    exit->setObjectName(QStringLiteral("actSair"));
    auto* tool = new langfake::ToolAction(QStringLiteral("design"), &form);
    tool->setObjectName(QStringLiteral("actDerivada"));
    auto* skinButton = Make<langfake::TbsSkinButton>(&form, "btnSkin");
    auto* textLabel = Make<langfake::TbsSkinTextLabel>(&form, "txtNota");
    auto* gauge = Make<langfake::TbsSkinAnimateGauge>(&form, "gauge");
    auto* tabs = Make<QTabWidget>(&form, "tabs");
    auto* page = new QWidget;
    // The name has a row in the table, so the tab can keep its "design" text only because the
    // page's class is a plain QWidget.
    page->setObjectName(QStringLiteral("tabPagina"));
    tabs->addTab(page, QStringLiteral("design"));
    auto* pageLabel = Make<QLabel>(page, "tabPagina_nothing");
    pageLabel->setText(QStringLiteral("design"));
    auto* choose = Make<langfake::TqvVistaChooseButton>(&form, "vcbLocal");
    auto* chooseOnly = Make<langfake::TqvVistaChooseButton>(&form, "vcbSoCaption");
    auto* rotated = Make<langfake::TqvLabel>(&form, "qvRotulo");
    auto* empty = Make<QLabel>(&form, "lblVazio");
    empty->setText(QStringLiteral("design"));
    auto* unknownKey = Make<QLabel>(&form, "Label99");
    unknownKey->setText(QStringLiteral("design"));

    // French is used because many of its texts differ from the other columns, so a wrong column
    // shows up.
    Language language(kFormTable, sizeof(kFormTable) / sizeof(kFormTable[0]), 4);
    language.TranslateForm(&form);

    EXPECT_EQ(label->text(), QStringLiteral("\u00c9tiquette"));
    // Derived1 has a row with a French text, so it is the class name that rules it out: widgets
    // are matched by their exact class.
    EXPECT_EQ(derived->text(), QStringLiteral("design")); // a derived class is not its base
    EXPECT_EQ(unnamed->text(), QStringLiteral("design"));
    EXPECT_EQ(group->title(), QStringLiteral("Groupe"));
    EXPECT_EQ(ok->text(), QStringLiteral("Confirmer"));
    EXPECT_EQ(check->text(), QStringLiteral("Actif"));
    EXPECT_EQ(radio->text(), QStringLiteral("Un"));
    EXPECT_EQ(edit->text(), QStringLiteral("nom"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("type"));
    EXPECT_EQ(menu->title(), QStringLiteral("&Fichier"));
    EXPECT_EQ(exit->text(), QStringLiteral("Quitter"));
    EXPECT_EQ(tool->text(), QStringLiteral("D\u00e9riv\u00e9e")); // actions match with their derived classes
    EXPECT_EQ(skinButton->text(), QStringLiteral("Peau"));
    // The cell "ligne 1\nligne 2" becomes two list entries.
    EXPECT_EQ(textLabel->lines(), (QStringList{QStringLiteral("ligne 1"), QStringLiteral("ligne 2")}));
    EXPECT_EQ(gauge->format(), QStringLiteral("Attendez"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("design")); // a plain page is not a tab sheet
    EXPECT_EQ(choose->caption(), QStringLiteral("Local"));
    // The note comes from the row vcbLocal_TEXT, found by adding the suffix to the object's name.
    EXPECT_EQ(choose->lines(), QStringList{QStringLiteral("note")});
    EXPECT_EQ(choose->layouts, 1);
    EXPECT_EQ(chooseOnly->caption(), QStringLiteral("Seul"));
    EXPECT_TRUE(chooseOnly->lines().isEmpty());
    EXPECT_EQ(chooseOnly->layouts, 1); // laid out even without a note
    EXPECT_EQ(rotated->caption, QStringLiteral("Tourn\u00e9"));
    EXPECT_EQ(empty->text(), QStringLiteral("design")); // an empty text changes nothing
    EXPECT_EQ(unknownKey->text(), QStringLiteral("design"));
}

namespace langfake {
// Declared with Q_OBJECT so that its own class name is reported; that name is what separates it
// from the plain page in the test before.
class TbsSkinTabSheet : public QWidget {
    Q_OBJECT
};
} // namespace langfake

TEST(Language, TabSheetCaptionIsItsTabText)
{
    QDialog form;
    // Declared after the form, so it is destroyed first and leaves the form's child list before
    // the form deletes its children.
    QTabWidget tabs(&form);
    auto* sheet = new langfake::TbsSkinTabSheet;
    sheet->setObjectName(QStringLiteral("tabPagina"));
    tabs.addTab(sheet, QStringLiteral("design"));
    // The sheet has no caption of its own, so the translation must find the tab widget that holds
    // it and set the text of that tab.
    Language(kFormTable, sizeof(kFormTable) / sizeof(kFormTable[0]), 1).TranslateForm(&form);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("P\u00e1gina"));
}

namespace {

// An ASSERT inside this helper leaves the helper alone, so a null cell ends the check of one table
// and the caller goes on with the next.
void ExpectWellFormed(const LanguageTable* table, std::int32_t rows, const char* name)
{
    std::set<std::string> keys;
    for (std::int32_t i = 0; i < rows; ++i) {
        // Null cells are ruled out first, because the steps below read the cells as text.
        for (const char* cell : table[i].cells)
            ASSERT_NE(cell, nullptr) << name << " row " << i;
        // insert reports false for a key seen before. A repeated key would be dead weight, as a
        // lookup returns the first row.
        EXPECT_TRUE(keys.insert(table[i].cells[0]).second) << name << " repeats " << table[i].cells[0];
        // The marker is allowed in the French column alone. English is what the marker falls back
        // to, so a marker there would reach the screen.
        for (int column = 1; column <= 3; ++column)
            EXPECT_STRNE(table[i].cells[column], UntranslatedMarker) << name << " " << table[i].cells[0];
    }
}

} // namespace

TEST(LanguageTables, CoreTablesHoldTheirRows)
{
    ExpectWellFormed(SobreTable, SobreTableRows, "SobreTable");
    ExpectWellFormed(CrashTextTable, CrashTextTableRows, "CrashTextTable");
    ExpectWellFormed(SkinTextTable, SkinTextTableRows, "SkinTextTable");
    // The counts are fixed on purpose: adding or removing a row has to be matched here, and in the
    // other tests that expect 44 crash texts or 116 skin texts.
    EXPECT_EQ(CrashTextTableRows, 44);
    EXPECT_EQ(SkinTextTableRows, 116);

    const Language french(SobreTable, SobreTableRows, 4);
    EXPECT_EQ(french.Text("VersaoCompilada"), "Version compil\xE9" "e :");
    EXPECT_EQ(french.Text("FRM_CAPTION"), "\xC0 propos de Tavrol");
    const Language portuguese(SobreTable, SobreTableRows, 1);
    EXPECT_EQ(portuguese.Text("ARQ_LICENCA_NAO_ENC"), "Arquivo de licen\xE7" "a n\xE3o encontrado");
    EXPECT_EQ(portuguese.Text("CONTRATO"), "contrato de licen\xE7" "a.txt");

    const Language crash(CrashTextTable, CrashTextTableRows, 4);
    // \x92 is the Windows-1252 apostrophe. The literal is split after it because the following E
    // would be read as another hexadecimal digit.
    EXPECT_EQ(crash.Text("DETAIL_CAPTION"), "D\xE9tails de l\x92" "Erreur");
    EXPECT_EQ(crash.Text("EXP_ExceptMsg"), "Il y a eu un \xE9v\xE9nement inattendu :\n");
    EXPECT_EQ(Language(CrashTextTable, CrashTextTableRows, 2).Text("EXP_BitFaultMsg"),
              "The file \"%modname%\" seems to be corrupt!");
}

TEST(LanguageTables, SkinTextsPerLanguage)
{
    const std::vector<std::string> portuguese = SkinResourceStrings(1);
    // One KEY=text line is expected for each of the 116 table rows. The check stops the test on a
    // wrong size, since front() needs a list that is not empty.
    ASSERT_EQ(portuguese.size(), 116u);
    EXPECT_EQ(portuguese.front(), "MI_MINCAPTION=Mi&nimizar");
    EXPECT_TRUE(SkinResourceStrings(2).empty()); // English: the skin's own texts
    const std::vector<std::string> spanish = SkinResourceStrings(3);
    // The whole line is compared, so the blank at its end is part of the text and must not be
    // trimmed in the table.
    EXPECT_NE(std::find(spanish.begin(), spanish.end(), "MSG_BTN_RETRY=Intenta&r nuevamente "), spanish.end());
    const std::vector<std::string> french = SkinResourceStrings(4);
    EXPECT_NE(std::find(french.begin(), french.end(), "MSG_BTN_YESTOALL=&Ou&i \xE0 tout"), french.end());
    // English gives an empty list above, yet its texts can be asked for one by one here. Case does
    // not matter, and an unknown name gives an empty text.
    EXPECT_EQ(SkinBuiltInText("msg_btn_no"), "&No");
    EXPECT_EQ(SkinBuiltInText("NOPE"), "");
}

#include "Language_test.moc"
