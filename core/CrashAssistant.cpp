/*
 * Runs a dialog that leads the user through pages collecting details for a crash report. The
 * assistant makes one form per page name and stacks them; Continue and Skip move forward, and
 * Cancel ends the run. Callers read and write the fields through the object names given to the
 * widgets here, so renaming a widget breaks its lookups. Window title, heading and button captions
 * are copied from the form as its page appears, so a translation has to be in the form before
 * that.
 */
#include "core/CrashAssistant.h"

#include "core/Languages.h"
#include "platform/DialogOwner.h"
#include "platform/QtText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The built-in (English) text of a crash-text key, shown until the program's
// hooks translate the page.
std::string EnglishCrashText(const char* key)
{
    // Built on the first call and shared by all later ones.
    static const Language english(CrashTextTable, CrashTextTableRows, 2);
    return english.Text(key);
}

QLabel* AddLabel(QWidget* page, QLayout* layout, const char* name, const char* key)
{
    auto* label = new QLabel(ToQString(EnglishCrashText(key)), page);
    label->setObjectName(QString::fromLatin1(name));
    // Keeps Qt from guessing the format, so a text that looks like markup is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

void AddEdit(QWidget* page, QFormLayout* layout, const char* labelName, const char* key, const char* editName)
{
    auto* label = new QLabel(ToQString(EnglishCrashText(key)), page);
    // The label is named as well as the edit, so that SetChildText can replace its English text.
    label->setObjectName(QString::fromLatin1(labelName));
    label->setTextFormat(Qt::PlainText);
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(editName));
    layout->addRow(label, edit);
}

} // namespace

TCrashAssistantForm::TCrashAssistantForm(const std::string& name, QWidget* parent) : QWidget(parent)
{
    // The name serves twice: FormByName finds the form by it, and the branches below choose the
    // fields by it. An unknown name gives a page without fields, with only the button captions
    // set.
    setObjectName(ToQString(name));
    ContinueCaption = EnglishCrashText("BTN_CONTINUE");
    SkipCaption = EnglishCrashText("BTN_SKIP");
    CancelCaption = EnglishCrashText("BTN_CANCEL");
    if (name == "ContactForm") {
        Message = EnglishCrashText("CONTACT_CAPTION");
        Title = EnglishCrashText("CONTACT_TITLE");
        auto* layout = new QFormLayout(this);
        AddEdit(this, layout, "Label1", "CONTACT_NAME", "NameEdit");
        AddEdit(this, layout, "Label2", "CONTACT_MAIL", "MailEdit");
        AddEdit(this, layout, "Label3", "CONTACT_COMPANY", "CompanyEdit");
        AddEdit(this, layout, "Label4", "CONTACT_LOCATION", "LocalEdit");
        AddEdit(this, layout, "Label5", "CONTACT_FONE", "FoneEdit");
        auto* remember = new QCheckBox(ToQString(EnglishCrashText("CONTACT_MEM_CHECK")), this);
        remember->setObjectName(QStringLiteral("MemCheck"));
        // Starts ticked, so Checked gives true until the user or SetChecked clears it.
        remember->setChecked(true);
        layout->addRow(remember);
    } else if (name == "DetailsForm") {
        Message = EnglishCrashText("DETAIL_CAPTION");
        Title = EnglishCrashText("DETAIL_TITLE");
        auto* layout = new QVBoxLayout(this);
        AddLabel(this, layout, "Label1", "DETAIL_DESCRIPTION");
        auto* memo = new QPlainTextEdit(this);
        memo->setObjectName(QStringLiteral("DetailsMemo"));
        layout->addWidget(memo);
    } else if (name == "ScrShotForm") {
        Message = EnglishCrashText("IMAGE_CAPTION");
        Title = EnglishCrashText("IMAGE_TITLE");
        auto* layout = new QVBoxLayout(this);
        auto* attach = new QCheckBox(ToQString(EnglishCrashText("IMAGE_ATTACH")), this);
        attach->setObjectName(QStringLiteral("AttachCheck"));
        attach->setChecked(true);
        layout->addWidget(attach);
        AddLabel(this, layout, "Label1", "IMAGE_EDIT");
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("ScrShotImage"));
        // Holds the space open while the label has no picture. Scaled contents then stretch a
        // picture to the label's size without keeping its proportions.
        picture->setMinimumSize(320, 200);
        picture->setScaledContents(true);
        layout->addWidget(picture);
    }
}

std::string TCrashAssistantForm::Name() const
{
    return FromQString(objectName());
}

std::string TCrashAssistantForm::ChildText(const std::string& child) const
{
    // Looked up as a plain QObject because the kind of widget is not known yet. A missing child is
    // null, fails each cast below and ends as an empty text, just like a widget of another kind.
    QObject* object = findChild<QObject*>(ToQString(child));
    if (auto* edit = qobject_cast<QLineEdit*>(object))
        return FromQString(edit->text());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(object))
        return FromQString(memo->toPlainText());
    if (auto* label = qobject_cast<QLabel*>(object))
        return FromQString(label->text());
    if (auto* check = qobject_cast<QCheckBox*>(object))
        return FromQString(check->text());
    return {};
}

void TCrashAssistantForm::SetChildText(const std::string& child, const std::string& text)
{
    // A name that matches no child is ignored without an error, so a misspelt one shows up only as
    // a text that did not change.
    QObject* object = findChild<QObject*>(ToQString(child));
    if (auto* edit = qobject_cast<QLineEdit*>(object))
        edit->setText(ToQString(text));
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(object))
        memo->setPlainText(ToQString(text));
    else if (auto* label = qobject_cast<QLabel*>(object))
        label->setText(ToQString(text));
    else if (auto* check = qobject_cast<QCheckBox*>(object))
        check->setText(ToQString(text));
}

bool TCrashAssistantForm::Checked(const std::string& child) const
{
    const auto* check = findChild<QCheckBox*>(ToQString(child));
    // A missing child, or one that is not a check box, reads as unchecked.
    return check && check->isChecked();
}

void TCrashAssistantForm::SetChecked(const std::string& child, bool checked)
{
    if (auto* check = findChild<QCheckBox*>(ToQString(child)))
        check->setChecked(checked);
}

TCrashAssistant::TCrashAssistant(const std::string& name, const std::vector<std::string>& pages, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(ToQString(name));
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setTextFormat(Qt::PlainText);
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    layout->addWidget(m_heading);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    for (const std::string& page : pages) {
        auto* form = new TCrashAssistantForm(page, m_pages);
        // Stack and m_forms are filled in the same order, so one index serves both. The stack is
        // the parent and frees the forms; m_forms only points to them.
        m_pages->addWidget(form);
        m_forms.push_back(form);
    }
    auto* buttons = new QHBoxLayout;
    // The stretch takes the spare width and pushes the buttons to the end of the row.
    buttons->addStretch();
    // The three buttons get no text here; ShowPage sets it for each page.
    m_continue = new QPushButton(this);
    m_skip = new QPushButton(this);
    m_cancel = new QPushButton(this);
    buttons->addWidget(m_continue);
    buttons->addWidget(m_skip);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // Enter in a line edit therefore acts as Continue, while in the details memo it starts a new
    // line.
    m_continue->setDefault(true);
    connect(m_continue, &QPushButton::clicked, this, [this] { Advance(false); });
    connect(m_skip, &QPushButton::clicked, this, [this] { Advance(true); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TCrashAssistant::Name() const
{
    return FromQString(objectName());
}

TCrashAssistantForm* TCrashAssistant::FormByName(const std::string& name) const
{
    // With two pages of the same name the first one is found.
    for (TCrashAssistantForm* form : m_forms) {
        if (form->Name() == name)
            return form;
    }
    return nullptr;
}

bool TCrashAssistant::Skipped(const TCrashAssistantForm* form) const
{
    // Compares addresses, so the answer for a form holds until the next Run clears the list.
    return std::find(m_skipped.begin(), m_skipped.end(), form) != m_skipped.end();
}

bool TCrashAssistant::Run()
{
    // With no pages there is nothing to ask: the run counts as accepted and no window opens.
    if (m_forms.empty())
        return true;
    // A new run forgets the earlier skips but keeps what was typed, since the forms live as long
    // as the dialog.
    m_skipped.clear();
    // Comes before exec so that the window opens with its title and captions in place.
    ShowPage(0);
    // Kept by the crash report, not by the window it is shown from.
    StandAboveDialogOwner(this);
    // Blocks until the dialog closes. Cancel, Escape and closing the window all give false, and
    // pages skipped before that stay recorded.
    return exec() == QDialog::Accepted;
}

void TCrashAssistant::ShowPage(int index)
{
    // Remembered for Advance, which works from the current page; the index must be one of an
    // existing form.
    m_current = index;
    const TCrashAssistantForm* form = Forms(index);
    m_pages->setCurrentIndex(index);
    setWindowTitle(ToQString(form->Title));
    m_heading->setText(ToQString(form->Message));
    m_continue->setText(ToQString(form->ContinueCaption));
    m_skip->setText(ToQString(form->SkipCaption));
    m_cancel->setText(ToQString(form->CancelCaption));
}

void TCrashAssistant::Advance(bool skip)
{
    // Recorded before the page changes, as m_current still names the skipped one. Pages only move
    // forward, so a form is added at most once per run.
    if (skip)
        m_skipped.push_back(Forms(m_current));
    // With three pages, index 0 leads to 1 and 1 to 2; at 2 the test 3 < 3 fails and the dialog is
    // accepted, even when that last page was skipped.
    if (m_current + 1 < FormCount())
        ShowPage(m_current + 1);
    else
        accept();
}
