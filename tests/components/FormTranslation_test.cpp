// The language class translates the components of a form by name; these are
// the maker's components and our controls it sets through Qt's meta-object
// system.
#include "components/qvLabel.h"
#include "components/qvRelPanel.h"
#include "components/qvVistaChooseButton.h"
#include "core/Language.h"
#include "platform/Component.h"
#include "platform/Label.h"
#include "platform/bsSkinTextLabel.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Column 0 holds the component's name and the later columns its text in one language apiece. The
// vcbLocal_TEXT row feeds the lines of vcbLocal, a second text beside its caption. Letters outside
// ASCII are single Latin-1 bytes, such as \xC9 for a capital E with an acute accent.
const LanguageRow kTable[] = {
    {{"vcbLocal", "Servidor local", "Local server", "Servidor local", "Serveur local"}},
    {{"vcbLocal_TEXT", "Linha 1\nLinha 2", "Line 1\nLine 2", "L1\nL2", "____fran____"}},
    {{"relLimite", "Limite", "Limit", "L\xEDmite", "Limite"}},
    {{"lblVertical", "Vertical", "Upright", "Vertical", "Vertical"}},
    {{"Label1", "R\xF3tulo", "Caption", "R\xF3tulo", "\xC9tiquette"}},
    {{"txtNota", "a\nb", "first\nsecond", "a\nb", "a\nb"}},
};

// Passing the form to the constructor makes it the component's owner; the object name is then what
// a table row is matched against.
template <class T>
T* Owned(QWidget& form, const char* name)
{
    auto* component = new T(&form);
    component->setObjectName(QString::fromLatin1(name));
    return component;
}

} // namespace

TEST(FormTranslation, SetsTheTextsOfOwnedComponentsByName)
{
    QWidget form;
    auto* choose = Owned<TqvVistaChooseButton>(form, "vcbLocal");
    auto* rel = Owned<TqvRelPanel>(form, "relLimite");
    auto* rotated = Owned<TqvLabel>(form, "lblVertical");
    auto* label = Owned<TLabel>(form, "Label1");
    auto* note = Owned<TbsSkinTextLabel>(form, "txtNota");
    // No row has this name, so the caption set here must survive both translations.
    auto* untouched = Owned<TLabel>(form, "LabelSemChave");
    untouched->SetCaption("keep");
    ASSERT_EQ(OwnedComponents(&form).size(), 6u);

    // Six rows, column 2: the vcbLocal row yields "Local server".
    const Language english(kTable, 6, 2);
    english.TranslateForm(&form);
    EXPECT_EQ(choose->GetCaption(), "Local server");
    EXPECT_EQ(choose->GetLines(), (std::vector<std::string>{"Line 1", "Line 2"}));
    EXPECT_EQ(rel->Caption(), "Limit");
    EXPECT_EQ(rotated->Caption(), "Upright");
    EXPECT_EQ(label->Caption(), "Caption");
    EXPECT_EQ(note->Lines(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(untouched->Caption(), "keep");

    // The same form is translated again, which works because rows are found by object name and not
    // by the text now shown.
    const Language french(kTable, 6, 4);
    french.TranslateForm(&form);
    EXPECT_EQ(choose->GetCaption(), "Serveur local");
    EXPECT_EQ(choose->GetLines(), (std::vector<std::string>{"Line 1", "Line 2"})); // untranslated: English
    EXPECT_EQ(label->Caption(), "\xC9tiquette");
}
