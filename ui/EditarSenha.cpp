/*
 * Builds the dialog that changes a data file's password and checks what is typed in it. The
 * constructor places the controls, translates them and only then fits the edits to the captions.
 * The caller sets the current and the provisional password before showing it. OK checks the old
 * password, the new one's length and its repetition in that order; a refusal keeps the dialog
 * open, and success ends it with mrOk. Nothing is stored here: the caller fetches the new password
 * afterwards.
 */
#include "ui/EditarSenha.h"

#include "core/Geral.h"
#include "core/Language.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinPasswordEdit.h"
#include "ui/FormControls.h"
#include "ui/Languages_viewer.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

TfrmEditarSenha* frmEditarSenha = nullptr;

namespace {

// A password shorter than this is refused.
constexpr std::size_t kMinPasswordLength = 4;

} // namespace

TfrmEditarSenha::TfrmEditarSenha(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmEditarSenha"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(327, 156);

    // The label starts 3 pixels below its edit's top so that the caption lines up with the text in
    // the taller edit.
    auto row = [this](const char* labelName, const char* editName, int top, QLabel*& label,
                      TbsSkinPasswordEdit*& edit) {
        label = MakeLabel(this, labelName, 12, top + 3, 140);
        edit = MakePasswordEdit(this, editName, 156, top, 159, 0);
    };
    row("Label1", "edtOldPassword", 14, Label1, edtOldPassword);
    row("Label2", "edtNewPassword", 44, Label2, edtNewPassword);
    row("Label3", "edtRetypePassword", 74, Label3, edtRetypePassword);

    Button1 = MakeButton(this, "Button1", "OK", 82, 116, 75, 25, true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Button2 = MakeButton(this, "Button2", "Cancelar", 170, 116, 75, 25, false);
    connect(Button2, &QPushButton::clicked, this, [this] { reject(); });

    m_language = std::make_unique<Language>(EditarSenhaTable, EditarSenhaTableRows, CurrentLanguageNumber());
    // Translated once, at construction.
    std::int32_t shown = 0;
    ApplyFormLanguage(*m_language, shown, CurrentLanguageNumber(), this, true, true);
    // Has to follow the translation, because it measures the captions as they then read.
    PlaceEditsAfterLabels();
    SetCurrentPassword({});
}

// Clears the global pointer only if it names this instance, so destroying another one leaves it
// intact.
TfrmEditarSenha::~TfrmEditarSenha()
{
    if (frmEditarSenha == this)
        frmEditarSenha = nullptr;
}

void TfrmEditarSenha::PlaceEditsAfterLabels()
{
    // A caption wider than its label's place pushes the three edits right;
    // they keep their right edge, so the dialog keeps its size.
    int labelsEnd = 0;
    for (QLabel* label : {Label1, Label2, Label3})
        labelsEnd = std::max(labelsEnd, label->x() + QFontMetrics(label->font()).horizontalAdvance(label->text()));
    for (QLabel* label : {Label1, Label2, Label3})
        label->resize(std::max(label->width(), labelsEnd - label->x()), label->height());
    for (TbsSkinPasswordEdit* edit : {edtOldPassword, edtNewPassword, edtRetypePassword}) {
        const QRect place = edit->geometry();
        const int left = std::max(place.left(), labelsEnd + 4);
        // QRect::right() is left + width - 1, hence the + 1. With a caption 160 wide at x 12,
        // labelsEnd is 172: the edit moves from 156 to 176 and narrows from 159 to 139, still
        // ending at 315. A caption 120 wide ends at 132 and moves nothing.
        edit->setGeometry(left, place.top(), place.right() + 1 - left, place.height());
    }
}

// The enabled state set here is what OK and showEvent go by, so this must be called before the
// dialog is shown.
void TfrmEditarSenha::SetCurrentPassword(const std::string& password)
{
    m_currentPassword = password;
    Label1->setEnabled(!password.empty());
    edtOldPassword->setEnabled(!password.empty());
}

std::string TfrmEditarSenha::NewPassword() const
{
    return edtNewPassword->Text();
}

void TfrmEditarSenha::Refuse(const char* key, QWidget* field)
{
    SkinMessageBox().MessageDlg(m_language->Text(key), m_language->Text("TIT_AVISO"), mtError, {mbOK});
    field->setFocus();
}

void TfrmEditarSenha::Button1Click()
{
    // Exact, case-sensitive comparisons; the first failing check speaks.
    if (edtOldPassword->isEnabled()) {
        const std::string old = edtOldPassword->Text();
        // An empty provisional password is ruled out first; otherwise an old-password field left
        // blank would match it and pass.
        const bool provisional = !ProvisionalPassword.empty() && old == ProvisionalPassword;
        if (old != m_currentPassword && !provisional) {
            Refuse("MSG_CODIGO_INV", edtOldPassword);
            return;
        }
    }
    const std::string typed = edtNewPassword->Text();
    // size() counts the bytes of the string: "abc" is refused, "abcd" accepted.
    if (typed.size() < kMinPasswordLength) {
        Refuse("MSG_NOVA_SENHA_INVALIDA", edtNewPassword);
        return;
    }
    if (edtRetypePassword->Text() != typed) {
        Refuse("MSG_CODIGO_DIFERENTES", edtRetypePassword);
        return;
    }
    done(mrOk);
}

void TfrmEditarSenha::showEvent(QShowEvent* event)
{
    CentreOnOwner(this);
    QDialog::showEvent(event);
    // A disabled edit can't take the focus, so without a current password typing starts in the new
    // one.
    if (edtOldPassword->isEnabled())
        edtOldPassword->setFocus();
    else
        edtNewPassword->setFocus();
}

void TfrmEditarSenha::reject()
{
    // QDialog's own reject would end with its Rejected code instead of the mrCancel that callers
    // compare with.
    done(mrCancel);
}
