/*
 * Turns message and prompt requests into boxes with skin texts and brings each to an answer
 * through one shared service. MessageDlg and InputQuery fill a TMessageBox and pass it to Show,
 * which prefers an installed presenter, then Qt's dialogs, then standard error. The call returns
 * only once there is an answer. CancelAnswer decides what an unanswered message returns; the Qt,
 * console and scripted paths share it, so closing a box means the same in each.
 */
#include "core/SkinMessage.h"

#include "core/SkinTexts.h"
#include "platform/DialogOwner.h"
#include "platform/QtText.h"
#include "platform/TitleBar.h"
#include "platform/Win1252.h"
#include "platform/bsSkinData.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <cstdio>

namespace {

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

// Qt places buttons by role, following the platform's layout, so the role affects position only;
// the answer is taken from the button's own Result. OK, Retry and Ignore fall to the accept role.
QMessageBox::ButtonRole RoleOf(int result)
{
    switch (result) {
    case mrYes:
    case mrYesToAll:
    case mrAll:
        return QMessageBox::YesRole;
    case mrNo:
    case mrNoToAll:
        return QMessageBox::NoRole;
    case mrCancel:
    case mrClose:
    case mrAbort:
        return QMessageBox::RejectRole;
    case mrHelp:
        return QMessageBox::HelpRole;
    default:
        return QMessageBox::AcceptRole;
    }
}

// The message-box buttons as Qt's standard buttons name them (their source
// texts in Qt's own translations).
constexpr struct {
    const char* key;
    // Must match Qt's source text exactly, "&" included: it is the lookup key, and a text without
    // a translation comes back unchanged.
    const char* qtText;
} kQtButtonTexts[] = {
    {"MSG_BTN_YES", "&Yes"},
    {"MSG_BTN_NO", "&No"},
    {"MSG_BTN_OK", "OK"},
    {"MSG_BTN_CANCEL", "Cancel"},
    {"MSG_BTN_ABORT", "Abort"},
    {"MSG_BTN_RETRY", "Retry"},
    {"MSG_BTN_IGNORE", "Ignore"},
    {"MSG_BTN_NOTOALL", "N&o to All"},
    {"MSG_BTN_YESTOALL", "Yes to &All"},
    {"MSG_BTN_HELP", "Help"},
    {"MSG_BTN_OPEN", "Open"},
    {"MSG_BTN_SAVE", "Save"},
    {"MSG_BTN_CLOSE", "Close"},
};

// The skin's translated text of a key, or its built-in English text. A box
// without a skin is the class library's plain box: its buttons are named as
// Qt names its standard buttons, in the language of Qt's own translation.
std::string SkinTextOf(const TbsSkinData* skin, const char* key)
{
    // Keys absent from the table, such as MSG_BTN_ALL and the MSG_CAP_ titles, fall through to the
    // built-in English text even without a skin.
    if (!skin) {
        for (const auto& button : kQtButtonTexts) {
            if (AnsiSameText(button.key, key))
                return FromQString(QCoreApplication::translate("QPlatformTheme", button.qtText));
        }
    }
    const std::string builtIn = SkinBuiltInText(key);
    return skin ? skin->ResourceString(key, builtIn) : builtIn;
}

// Widens a box to the width its title bar needs for the whole title (a box
// of a short message and a long title would show it cut in the middle). A
// message box sizes itself to what its layout needs whenever it shows, so
// the width is a strut across its layout, inside its margins, put in once
// the box is set up.
void HoldTitle(QDialog& box)
{
    QLayout* layout = box.layout();
    if (!layout)
        return;
    const QMargins margins = layout->contentsMargins();
    // The margins lie outside the strut and are subtracted: a title bar needing 300 with margins
    // of 10 on both sides gives a strut of 280. The layout takes ownership of it.
    auto* strut = new QSpacerItem(TitleBarWidth(&box) - margins.left() - margins.right(), 0, QSizePolicy::Fixed,
                                  QSizePolicy::Minimum);
    // A new last row across all the columns, so no single column is stretched by the title's
    // width.
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addItem(strut, grid->rowCount(), 0, 1, grid->columnCount());
    else
        layout->addItem(strut);
}

bool OnMainThread()
{
    // Widgets may be used only on the application object's thread; with no application object the
    // answer is false.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

TMessageAnswer TMessageService::Show(const TMessageBox& box)
{
    Presenter presenter;
    {
        // Only the copy is made under the lock. The presenter runs outside it because it may show
        // another box or change the presenter, and this mutex can't be locked twice by one thread.
        std::lock_guard lock(m_mutex);
        presenter = m_presenter;
    }
    if (presenter)
        return presenter(box);
    if (OnMainThread() && DisplayAvailable())
        return QtPresenter(box);
    return ConsolePresenter(box);
}

TMessageService::Presenter TMessageService::SetPresenter(Presenter presenter)
{
    std::lock_guard lock(m_mutex);
    // After the swap the parameter holds the previous presenter, which the caller keeps to put
    // back later.
    std::swap(m_presenter, presenter);
    return presenter;
}

bool TMessageService::DisplayAvailable()
{
    // A console-only application, or none at all, fails this cast, so the platform name is read
    // only when a GUI application exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

TMessageAnswer TMessageService::CancelAnswer(const TMessageBox& box)
{
    if (box.BoxKind == TMessageBox::Kind::Input)
        return {mrCancel, box.Value};
    // Zero counts as a set result, so mrNone can be asked for explicitly.
    if (box.EscapeResult >= 0)
        return {box.EscapeResult, {}};
    // The order of preference decides, not the order of the buttons: Close, No, Yes gives mrNo,
    // because there is no Cancel and No is tried before Close.
    for (int wanted : {mrCancel, mrNo, mrClose}) {
        for (const TMessageButton& button : box.Buttons) {
            if (button.Result == wanted)
                return {wanted, {}};
        }
    }
    // OK and Retry, for instance, give mrRetry; a box without buttons gives mrNone.
    return {box.Buttons.empty() ? mrNone : box.Buttons.back().Result, {}};
}

TMessageAnswer TMessageService::ConsolePresenter(const TMessageBox& box)
{
    const TMessageAnswer answer = CancelAnswer(box);
    std::string buttons;
    for (const TMessageButton& button : box.Buttons)
        buttons += (buttons.empty() ? "" : " | ") + button.Caption;
    std::fprintf(stderr, "[%s] %s [%s]\n", win1252::ToUtf8(box.Title).c_str(), win1252::ToUtf8(box.Text).c_str(),
                 win1252::ToUtf8(buttons).c_str());
    return answer;
}

TMessageAnswer TMessageService::QtPresenter(const TMessageBox& box)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    // Each box stands above the window it is shown from, but is not that
    // window's: one that goes meanwhile (a dialog that closes by itself)
    // leaves the box open to be answered.
    if (box.BoxKind == TMessageBox::Kind::Input) {
        QInputDialog dialog;
        dialog.setFont(font);
        dialog.setWindowTitle(ToQString(box.Title));
        dialog.setLabelText(ToQString(box.Text));
        dialog.setTextValue(ToQString(box.Value));
        // Captions are taken by position, confirming button first and cancelling one second; their
        // Result values aren't read here.
        if (box.Buttons.size() > 0)
            dialog.setOkButtonText(ToQString(box.Buttons[0].Caption));
        if (box.Buttons.size() > 1)
            dialog.setCancelButtonText(ToQString(box.Buttons[1].Caption));
        HoldTitle(dialog);
        StandAboveDialogOwner(&dialog);
        if (dialog.exec() != QDialog::Accepted)
            return {mrCancel, box.Value};
        return {mrOk, FromQString(dialog.textValue())};
    }

    QMessageBox dialog;
    dialog.setFont(font);
    dialog.setIcon(IconOf(box.Type));
    dialog.setWindowTitle(ToQString(box.Title));
    dialog.setTextFormat(Qt::PlainText);
    dialog.setText(ToQString(box.Text));
    // Worked out before the buttons are added, so that the matching one can be made Qt's escape
    // button in the loop.
    const int escape = CancelAnswer(box).Result;
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (const TMessageButton& button : box.Buttons) {
        QPushButton* pushButton = dialog.addButton(ToQString(button.Caption), RoleOf(button.Result));
        buttons.emplace_back(pushButton, button.Result);
        if (buttons.size() == 1)
            dialog.setDefaultButton(pushButton);
        if (button.Result == escape)
            dialog.setEscapeButton(pushButton);
    }
    HoldTitle(dialog);
    StandAboveDialogOwner(&dialog);
    dialog.exec();
    // Buttons are matched by pointer, since exec's return value doesn't identify custom buttons.
    // If none of them was clicked, the escape result stands.
    for (const auto& [pushButton, result] : buttons) {
        if (dialog.clickedButton() == pushButton)
            return {result, {}};
    }
    return {escape, {}};
}

TMessageService& MessageService()
{
    // Created on first use, so it is ready even for callers that run during static initialisation.
    static TMessageService service;
    return service;
}

TMessageScript::TMessageScript()
{
    // The presenter captures this, so the script must stay at its address while installed. Nested
    // scripts must end in reverse order, as each puts back the presenter it found.
    m_previous = MessageService().SetPresenter([this](const TMessageBox& box) { return Present(box); });
}

TMessageScript::~TMessageScript()
{
    MessageService().SetPresenter(std::move(m_previous));
}

void TMessageScript::Answer(int result, const std::string& value)
{
    m_answers.push_back({result, value});
}

TMessageAnswer TMessageScript::Present(const TMessageBox& box)
{
    // Recorded before OnBox runs, so the handler already finds the box in Boxes. The queue is
    // looked at afterwards, which lets the handler call Answer for this very box.
    Boxes.push_back(box);
    if (OnBox)
        OnBox(box);
    if (m_answers.empty())
        return TMessageService::CancelAnswer(box);
    TMessageAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::string TbsSkinMessage::SkinText(const char* key) const
{
    return SkinTextOf(m_skin, key);
}

std::string TbsSkinMessage::ButtonCaption(TMsgDlgBtn button) const
{
    // Indexed by the enum's value, so the order must follow TMsgDlgBtn: mbAll is 7 and picks
    // MSG_BTN_ALL. A new button needs its key at the same position.
    static constexpr const char* kKeys[] = {"MSG_BTN_YES",      "MSG_BTN_NO",       "MSG_BTN_OK",      "MSG_BTN_CANCEL",
                                            "MSG_BTN_ABORT",    "MSG_BTN_RETRY",    "MSG_BTN_IGNORE",  "MSG_BTN_ALL",
                                            "MSG_BTN_NOTOALL",  "MSG_BTN_YESTOALL", "MSG_BTN_HELP",    "MSG_BTN_CLOSE"};
    return SkinText(kKeys[button]);
}

std::string TbsSkinMessage::TypeCaption(TMsgDlgType type) const
{
    switch (type) {
    case mtWarning:
        return SkinText("MSG_CAP_WARNING");
    case mtError:
        return SkinText("MSG_CAP_ERROR");
    case mtInformation:
        return SkinText("MSG_CAP_INFORMATION");
    case mtConfirmation:
        return SkinText("MSG_CAP_CONFIRM");
    case mtCustom:
        break;
    }
    return {};
}

int TbsSkinMessage::MessageDlg(const std::string& message, const std::string& caption, TMsgDlgType type,
                               TMsgDlgButtons buttons, int helpContext) const
{
    // Fixes the order of the buttons, since the set keeps none: {mbNo, mbYes} still gives Yes,
    // then No, and Yes becomes the default as the first one.
    static constexpr struct {
        TMsgDlgBtn button;
        int result;
    } kOrder[] = {{mbYes, mrYes},       {mbNo, mrNo},         {mbOK, mrOk},         {mbCancel, mrCancel},
                  {mbAbort, mrAbort},   {mbRetry, mrRetry},   {mbIgnore, mrIgnore}, {mbAll, mrAll},
                  {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll}, {mbHelp, mrHelp}, {mbClose, mrClose}};
    TMessageBox box;
    box.Type = type;
    box.Title = caption.empty() ? TypeCaption(type) : caption;
    box.Text = message;
    box.HelpContext = helpContext;
    for (const auto& entry : kOrder) {
        if (buttons.Contains(entry.button))
            box.Buttons.push_back({entry.result, ButtonCaption(entry.button)});
    }
    // An empty set still gets a button to close the box with; closing it otherwise then gives mrOk
    // too.
    if (box.Buttons.empty())
        box.Buttons.push_back({mrOk, ButtonCaption(mbOK)});
    return MessageService().Show(box).Result;
}

bool TbsSkinInputDialog::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) const
{
    TMessageBox box;
    box.BoxKind = TMessageBox::Kind::Input;
    box.Type = mtCustom;
    box.Title = caption;
    box.Text = prompt;
    box.Value = value;
    // OK must come first, because the Qt prompt assigns the captions by position.
    box.Buttons = {{mrOk, SkinTextOf(m_skin, "MSG_BTN_OK")}, {mrCancel, SkinTextOf(m_skin, "MSG_BTN_CANCEL")}};
    const TMessageAnswer answer = MessageService().Show(box);
    // The caller's value is written only on mrOk; a confirmed empty text still counts as an answer
    // and returns true.
    if (answer.Result != mrOk)
        return false;
    value = answer.Value;
    return true;
}
