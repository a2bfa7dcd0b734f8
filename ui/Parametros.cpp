#include "ui/Parametros.h"

#include "comm/GprsConnection.h"
#include "comm/GprsPayloads.h"
#include "comm/GprsServerManager.h"
#include "core/Geral.h"
#include "core/Instrumento.h"
#include "core/ServidorGPRS.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinEdit.h"
#include "ui/FormControls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace {

// The dialog's texts, Portuguese in every interface language.
constexpr const char* kCaption = "Altera\xE7\xE3o de Par\xE2metros";
constexpr const char* kConfigModeFailed = "O sistema n\xE3o conseguiu entrar em modo de configura\xE7\xE3o!";
constexpr const char* kFunctionFailed = "Erro ao enviar valor de par\xE2metro!";
// A value that went out and whose answer will not be had.
constexpr const char* kFunctionUnconfirmed =
    "O QVGPRS n\xE3o confirmou o valor de par\xE2metro enviado: n\xE3o se sabe se o instrumento o recebeu.";
// A value that does not fit its byte or word of the module's command is
// refused rather than cut to its low bits.
constexpr const char* kBadGroup = "Grupo inv\xE1lido! Informe um n\xFAmero inteiro de 0 a 255.";
constexpr const char* kBadFunction = "Fun\xE7\xE3o inv\xE1lida! Informe um n\xFAmero inteiro de 0 a 255.";
constexpr const char* kBadValue = "Valor inv\xE1lido! Informe um n\xFAmero inteiro de -32768 a 32767.";

// A label as wide as its caption.
QLabel* MakeCaptionLabel(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    auto* label = new QLabel(ToQString(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    return label;
}

} // namespace

TfrmParametros::TfrmParametros(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmParametros"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(ToQString(kCaption));
    setFixedSize(300, 196);

    Label1 = MakeCaptionLabel(this, "Label1", "Instrumento:", 12, 10);
    edtNomeInstrumento = MakeEdit(this, this, "edtNomeInstrumento", 12, 28, 276, 0);
    edtNomeInstrumento->setReadOnly(true);
    ckGrupo = MakeCheck(this, this, "ckGrupo", 12, 60, 70, 21);
    ckGrupo->SetCaption("Grupo");
    ckGrupo->OnClick = [this](QObject*) { ckGrupoClick(); };
    edtGrupo = MakeEdit(this, this, "edtGrupo", 88, 60, 60, 0);
    edtGrupo->setEnabled(false);
    Label2 = MakeCaptionLabel(this, "Label2", "Fun\xE7\xE3o:", 12, 92);
    edtFuncao = MakeEdit(this, this, "edtFuncao", 12, 110, 100, 0);
    Label3 = MakeCaptionLabel(this, "Label3", "Valor (sem decimal):", 130, 92);
    edtValor = MakeEdit(this, this, "edtValor", 130, 110, 158, 0);
    btnEnviar = MakeButton(this, "btnEnviar", "Enviar", 108, 150, 84, 27, false);
    btnEnviar->setEnabled(false);
    connect(btnEnviar, &QPushButton::clicked, this, [this] { btnEnviarClick(); });
}

TfrmParametros::~TfrmParametros()
{
    // Its steps point to this dialog; its operation goes with it however it
    // ends.
    EndOperation();
}

TInstrumento* TfrmParametros::Instrumento() const
{
    return m_instrument.Count() > 0 ? m_instrument.Get(0) : nullptr;
}

void TfrmParametros::SetInstrumento(TInstrumento* instrument)
{
    m_instrument.Clear();
    m_instrument.AddUnique(instrument);
}

TServidorGprs* TfrmParametros::GprsServerOfInstrument() const
{
    return m_server.Count() > 0 ? static_cast<TServidorGprs*>(m_server.Get(0)) : nullptr;
}

void TfrmParametros::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the desktop.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Shown again (restored, or hidden and shown) it goes on with the
    // operation it began.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmParametros::FormShow()
{
    TInstrumento* instrument = Instrumento();
    if (!instrument)
        throw Exception("Parameter 'Instrumento' must be filled. Please inform Quorvel.");
    edtNomeInstrumento->SetText(instrument->Description);
    auto* server = dynamic_cast<TServidorGprs*>(instrument->Server);
    m_server.Clear();
    if (!server || !GprsServer)
        return; // nothing to send through: the button stays disabled
    m_server.AddUnique(server);
    disconnect(m_toldChanges);
    m_toldChanges = connect(GprsServer, &TGprsServerManager::OperationsChanged, this, [this] { UpdateEnviar(); });
    BeginOperation();
}

void TfrmParametros::BeginOperation()
{
    TServidorGprs* server = GprsServerOfInstrument();
    if (!server || !GprsServer)
        return;
    // An operation under way on the server (a rule transfer kept after its
    // editor closed, say) refuses the dialog's with the busy box: its
    // configuration mode is not the dialog's to leave when it closes.
    m_begun = true;
    m_entered = false;
    QPointer<TfrmParametros> self(this);
    m_operation = GprsServer->EnterConfigMode(
        server, Steps(&TfrmParametros::ConfigModeEntered, &TfrmParametros::ConfigModeFailed),
        [self](TGprsOperationEnd why) {
            if (self)
                self->OperationEnded(why);
        },
        true);
    if (!m_operation)
        m_pending.reset();
    UpdateEnviar();
}

bool TfrmParametros::CanSend() const
{
    const TServidorGprs* server = GprsServerOfInstrument();
    if (!server || !GprsServer)
        return false;
    // Inside its operation, one value at a time: none waits for configuration
    // mode, and none waits for the module's answer (the value under way
    // makes the operation's code the function's until its answer, its
    // refusal or its Cancel before it went out); and only on a link that
    // still takes it (one dropped or ended keeps the operation running until
    // its end is taken in).
    if (GprsServer->Runs(m_operation)) {
        const TGprsConnection* connection = GprsServer->FindConnection(server->ConnectionId);
        return m_entered && !m_pending && server->CurrentOperation() == GprsOperationConfigMode && connection &&
               !connection->Terminated();
    }
    return m_begun && GprsServer->TakesNewOperation(server);
}

void TfrmParametros::UpdateEnviar()
{
    btnEnviar->setEnabled(CanSend());
}

TGprsCallerSteps TfrmParametros::Steps(void (TfrmParametros::*next)(), void (TfrmParametros::*failed)())
{
    QPointer<TfrmParametros> self(this);
    return {[self, next](TServidorGprs*) {
                if (self)
                    (self->*next)();
            },
            [self, failed](TServidorGprs*) {
                if (self)
                    (self->*failed)();
            }};
}

void TfrmParametros::ConfigModeEntered()
{
    // Configuration mode holds until the dialog closes; a value that waited
    // for it goes out now.
    m_entered = true;
    if (m_pending) {
        const auto [params, group] = *std::exchange(m_pending, std::nullopt);
        Send(params, group);
    }
    UpdateEnviar();
}

void TfrmParametros::ConfigModeFailed()
{
    m_pending.reset();
    btnEnviar->setEnabled(false);
    Tell(kConfigModeFailed, true);
    UpdateEnviar();
}

void TfrmParametros::OperationEnded(TGprsOperationEnd why)
{
    // Enviar follows what the module server tells from here on (a link
    // that ends with the operation is told once it has ended).
    m_operation = {};
    m_entered = false;
    m_pending.reset();
    btnEnviar->setEnabled(false);
    if (why == TGprsOperationEnd::Unconfirmed)
        Tell(kFunctionUnconfirmed, true);
    UpdateEnviar();
}

void TfrmParametros::EndOperation()
{
    const TGprsOperationId operation = std::exchange(m_operation, {});
    if (operation && GprsServer)
        GprsServer->EndOperation(operation, TGprsOperationEnd::Released);
}

void TfrmParametros::ckGrupoClick()
{
    edtGrupo->setEnabled(ckGrupo->Checked());
}

std::optional<std::int32_t> TfrmParametros::Field(TbsSkinEdit* edit, std::int32_t low, std::int32_t high,
                                                  const char* message)
{
    const std::optional<std::int32_t> value = TryStrToInt(edit->Text());
    if (value && *value >= low && *value <= high)
        return value;
    Tell(message, false);
    edit->setFocus();
    edit->selectAll();
    return std::nullopt;
}

void TfrmParametros::btnEnviarClick()
{
    TServidorGprs* server = GprsServerOfInstrument();
    TInstrumento* instrument = Instrumento();
    if (!server || !instrument || !GprsServer)
        return;
    const bool group = ckGrupo->Checked();
    TGprsFunctionParams params;
    params.Address = static_cast<std::uint8_t>(instrument->Address);
    if (group) {
        const auto number = Field(edtGrupo, 0, 255, kBadGroup);
        if (!number)
            return;
        params.Group = static_cast<std::uint8_t>(*number);
    } else {
        // Not sent without the group command; filled as the module's record has it.
        params.Group = static_cast<std::uint8_t>(TryStrToInt(edtGrupo->Text()).value_or(0) & 0xFF);
    }
    const auto function = Field(edtFuncao, 0, 255, kBadFunction);
    if (!function)
        return;
    params.Function = static_cast<std::uint8_t>(*function);
    const auto value = Field(edtValor, -32768, 32767, kBadValue);
    if (!value)
        return;
    params.Values[0] = static_cast<std::int16_t>(*value);
    params.Count = 1;
    params.Command = group ? 'A' : '@';

    if (GprsServer->Runs(m_operation)) {
        Send(params, group);
        // Off from the click: a second click, of a double click too, sends
        // nothing.
        UpdateEnviar();
        return;
    }
    // Its operation has ended: configuration mode is entered again, and the
    // value goes out once it is.
    if (!CanSend())
        return;
    m_pending.emplace(params, group);
    BeginOperation();
}

void TfrmParametros::Send(const TGprsFunctionParams& params, bool group)
{
    const TGprsCallerSteps steps = Steps(&TfrmParametros::FunctionSent, &TfrmParametros::FunctionFailed);
    if (group)
        GprsServer->SendGroupFunction(m_operation, params, steps);
    else
        GprsServer->SendFunction(m_operation, params, steps);
}

void TfrmParametros::FunctionSent()
{
    // The next value may go: the dialog's operation goes on.
    UpdateEnviar();
}

void TfrmParametros::FunctionFailed()
{
    UpdateEnviar();
    Tell(kFunctionFailed, true);
}

void TfrmParametros::done(int result)
{
    // However the dialog closes, its operation ends: the module leaves
    // configuration mode, reached or not.
    EndOperation();
    QDialog::done(result);
}

void TfrmParametros::keyPressEvent(QKeyEvent* event)
{
    // Esc closes only while the window itself has the focus: the fields
    // keep their own keys.
    if (event->key() == Qt::Key_Escape) {
        QWidget* focused = focusWidget();
        if (!focused || focused == this)
            done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmParametros::Tell(const std::string& text, bool error)
{
    (void)SkinMessageBox().MessageDlg(text, FromQString(windowTitle()), error ? mtError : mtWarning, {mbOK});
}
