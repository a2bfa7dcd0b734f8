#include "core/Language.h"

#include "core/Geral.h"
#include "platform/Component.h"
#include "platform/QtText.h"
#include "platform/Win1252.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QProgressBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <cstring>

Language::Language(const LanguageTable* table, std::int32_t rowCount, std::int32_t languageNumber)
    : m_rows(table, table + rowCount), m_rowCount(rowCount)
{
    SetLanguage(languageNumber);
}

void Language::SetLanguage(std::int32_t languageNumber)
{
    m_language = (languageNumber < 1 || languageNumber > 4) ? 1 : languageNumber;
    m_keys.clear();
    m_keys.reserve(m_rows.size());
    for (const LanguageRow& row : m_rows)
        m_keys.emplace_back(row.cells[0]);
}

std::string Language::Text(const std::string& key) const
{
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (!AnsiSameText(m_keys[i], key))
            continue;
        const LanguageRow& row = m_rows[i];
        const char* cell = row.cells[m_language];
        if (m_language == 4 && std::strcmp(cell, UntranslatedMarker) == 0)
            cell = row.cells[2];
        return cell;
    }
    return {};
}

namespace {

// What the translation sets on a component.
enum class TextPart {
    Caption,      // the caption (label text, button text, group title, menu title, tab text)
    Text,         // the edit text of an edit or combo box
    Lines,        // the lines, split at line breaks
    ProgressText, // the text drawn on a progress bar
    ChooseButton, // caption, then the note lines of "<name>_TEXT", then the layout
};

struct ComponentClass {
    const char* className; // the class of the Qt object standing for it, exact
    TextPart part;
};

// The component classes that form translation knows, first match wins. Each
// control of the original class library is matched by the class that stands
// for it here, compared with metaObject()->className() without its namespace
// and without regard to case; a derived class does not match (a subclass
// declared with Q_OBJECT has a class name of its own). The skin's controls and
// our components keep their T... names, whatever Qt class they derive from.
//
//   TLabel, TStaticText  -> QLabel        TButton         -> QPushButton
//   TRadioButton        -> QRadioButton  TCheckBox       -> QCheckBox
//   TMenuItem (submenu) -> QMenu         TGroupBox       -> QGroupBox
//   TEdit               -> QLineEdit     TComboBox       -> QComboBox
//   TBitBtn, TRadioGroup, TPanel and TStaticText have no Qt class of their
//   own and keep their names for any class of ours that stands for them.
//   A plain menu item is a QAction: the action entry (matched apart, below)
//   covers it, as TCustomAction covers the VCL actions.
//
// Texts reach a class of ours through the Qt property system: a writable
// property "Caption", "Text", "Lines" (QStringList, or QString with line
// breaks) or "ProgressText", or else an invokable "SetCaption(QString)",
// "SetText(QString)", "SetLines(QStringList)" / "SetLines(QString)" or
// "SetProgressText(QString)". Without either the text goes where the Qt base
// class keeps it (QAbstractButton::setText, QLabel::setText,
// QGroupBox::setTitle, QLineEdit::setText, QComboBox::setCurrentText,
// QProgressBar::setFormat, the tab of a page in a QTabWidget). The choose
// button also gets its note through "Lines" and is laid out again by its
// invokable "AdjustTextPosition()".
constexpr ComponentClass kComponentClasses[] = {
    {"QLabel", TextPart::Caption},                // TLabel
    {"TLabel", TextPart::Caption},                // TLabel, our canvas-painted label
    {"TBitBtn", TextPart::Caption},               // TBitBtn
    {"QPushButton", TextPart::Caption},           // TButton
    {"TbsSkinButton", TextPart::Caption},         // TbsSkinButton
    {"TbsSkinMenuButton", TextPart::Caption},     // TbsSkinMenuButton
    {"TStaticText", TextPart::Caption},           // TStaticText
    {"QRadioButton", TextPart::Caption},          // TRadioButton
    {"QCheckBox", TextPart::Caption},             // TCheckBox
    {"QMenu", TextPart::Caption},                 // TMenuItem
    {"QGroupBox", TextPart::Caption},             // TGroupBox
    {"TbsSkinGroupBox", TextPart::Caption},       // TbsSkinGroupBox
    {"TRadioGroup", TextPart::Caption},           // TRadioGroup
    {"QLineEdit", TextPart::Text},                // TEdit
    {"TbsSkinEdit", TextPart::Text},              // TbsSkinEdit
    {"QComboBox", TextPart::Text},                // TComboBox
    {"TbsSkinComboBox", TextPart::Text},          // TbsSkinComboBox
    {"TbsSkinCheckRadioBox", TextPart::Caption},  // TbsSkinCheckRadioBox
    {"TbsSkinStdLabel", TextPart::Caption},       // TbsSkinStdLabel
    {"TbsSkinRadioGroup", TextPart::Caption},     // TbsSkinRadioGroup
    {"TPanel", TextPart::Caption},                // TPanel
    {"TbsSkinTextLabel", TextPart::Lines},        // TbsSkinTextLabel
    {"TbsSkinSpeedButton", TextPart::Caption},    // TbsSkinSpeedButton
    {"TbsSkinButtonLabel", TextPart::Caption},    // TbsSkinButtonLabel
    {"TbsSkinAnimateGauge", TextPart::ProgressText}, // TbsSkinAnimateGauge
    {"TbsSkinTabSheet", TextPart::Caption},       // TbsSkinTabSheet
    {"TqvRelPanel", TextPart::Caption},           // TqvRelPanel
    {"TqvLabel", TextPart::Caption},              // TqvLabel
    {"TqvVistaChooseButton", TextPart::ChooseButton}, // TqvVistaChooseButton
    // Here the VCL table has its action entry: QAction and any class derived
    // from it, matched after every exact class (see ComponentClassOf).
    {"TbsSkinExPanel", TextPart::Caption},        // TbsSkinExPanel
    {"TbsSkinLinkLabel", TextPart::Caption},      // TbsSkinLinkLabel
};
constexpr std::size_t kActionEntry = 28; // the action entry's place in the VCL order

const ComponentClass* ComponentClassOf(const QObject* object)
{
    static constexpr ComponentClass kAction{"QAction", TextPart::Caption};
    const std::string name = ShortClassName(object->metaObject());
    for (std::size_t i = 0; i < std::size(kComponentClasses); ++i) {
        if (i == kActionEntry && qobject_cast<const QAction*>(object))
            return &kAction;
        if (AnsiSameText(name, kComponentClasses[i].className))
            return &kComponentClasses[i];
    }
    return nullptr;
}

QStringList SplitLines(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return unified.split(QLatin1Char('\n'));
}

// Writes a text member of a class of ours: its property, else its invokable
// setter. False when the class offers neither.
bool WriteOwnMember(QObject* object, const char* member, const QString& text)
{
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(member);
    if (index >= 0 && meta->property(index).isWritable()) {
        const QMetaProperty property = meta->property(index);
        if (property.metaType() == QMetaType::fromType<QStringList>())
            return property.write(object, SplitLines(text));
        return property.write(object, text);
    }
    const QByteArray setter = QByteArray("Set") + member;
    if (meta->indexOfMethod((setter + "(QString)").constData()) >= 0)
        return QMetaObject::invokeMethod(object, setter.constData(), Qt::DirectConnection, Q_ARG(QString, text));
    if (meta->indexOfMethod((setter + "(QStringList)").constData()) >= 0)
        return QMetaObject::invokeMethod(object, setter.constData(), Qt::DirectConnection,
                                         Q_ARG(QStringList, SplitLines(text)));
    return false;
}

// The caption where the Qt base class keeps it.
void WriteQtCaption(QObject* object, const QString& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(object))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(object))
        group->setTitle(text);
    else if (auto* menu = qobject_cast<QMenu*>(object))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(object))
        action->setText(text);
    else if (auto* bar = qobject_cast<QProgressBar*>(object))
        bar->setFormat(text);
    else if (auto* page = qobject_cast<QWidget*>(object)) {
        // A tab sheet: its caption is the tab's text in the enclosing tab widget.
        for (QWidget* up = page->parentWidget(); up; up = up->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
                const int tab = tabs->indexOf(page);
                if (tab >= 0)
                    tabs->setTabText(tab, text);
                break;
            }
        }
    }
}

void WriteCaption(QObject* object, const QString& text)
{
    if (!WriteOwnMember(object, "Caption", text))
        WriteQtCaption(object, text);
}

void WriteText(QObject* object, const QString& text)
{
    if (WriteOwnMember(object, "Text", text))
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(object))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(object))
        combo->setCurrentText(text);
    else
        WriteQtCaption(object, text);
}

} // namespace

void Language::TranslateForm(QObject* form) const
{
    if (!form)
        return;
    // The form's components: those it owns by name (in the order it got them),
    // then the Qt children placed in it that no owner holds.
    std::vector<QObject*> components = OwnedComponents(form);
    for (QObject* child : form->findChildren<QObject*>())
        if (std::find(components.begin(), components.end(), child) == components.end())
            components.push_back(child);
    for (QObject* component : components) {
        const QString name = component->objectName();
        if (name.isEmpty())
            continue;
        const ComponentClass* kind = ComponentClassOf(component);
        if (!kind)
            continue;
        const std::string key = FromQString(name);
        const std::string text = Text(key);
        switch (kind->part) {
        case TextPart::Caption:
            if (!text.empty())
                WriteCaption(component, ToQString(text));
            break;
        case TextPart::Text:
            if (!text.empty())
                WriteText(component, ToQString(text));
            break;
        case TextPart::Lines:
            if (!text.empty() && !WriteOwnMember(component, "Lines", ToQString(text)))
                WriteCaption(component, ToQString(text));
            break;
        case TextPart::ProgressText:
            if (!text.empty() && !WriteOwnMember(component, "ProgressText", ToQString(text)))
                WriteQtCaption(component, ToQString(text));
            break;
        case TextPart::ChooseButton: {
            if (!text.empty())
                WriteCaption(component, ToQString(text));
            const std::string note = Text(key + "_TEXT");
            if (!note.empty())
                WriteOwnMember(component, "Lines", ToQString(note));
            if (component->metaObject()->indexOfMethod("AdjustTextPosition()") >= 0)
                QMetaObject::invokeMethod(component, "AdjustTextPosition", Qt::DirectConnection);
            break;
        }
        }
    }
}

bool ApplyFormLanguage(Language& language, std::int32_t& shownLanguage, std::int32_t languageNumber, QWidget* form,
                       bool force, bool withCaption)
{
    if (languageNumber == shownLanguage && !force)
        return false;
    shownLanguage = languageNumber;
    language.SetLanguage(languageNumber);
    if (withCaption)
        form->setWindowTitle(ToQString(language.Text("FRM_CAPTION")));
    language.TranslateForm(form);
    return true;
}
