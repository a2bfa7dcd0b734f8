#pragma once

#include "comm/GprsOperation.h"
#include "comm/GprsPayloads.h"
#include "core/InstrumentoList.h"
#include "core/ServidorList.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class QLabel;
class TbsSkinButton;
class TbsSkinCheckRadioBox;
class TbsSkinEdit;
class TInstrumento;
class TServidorGprs;

// Sends one function code with one value to an instrument, or to a group of
// instruments, through its GPRS module, which the dialog keeps in
// configuration mode from its showing until it closes: one operation of the
// module server, each value one step of it. Once that operation has ended
// otherwise (a value not confirmed, a cancelled wait, the module's link
// lost), Enviar is offered whenever a value can go out: nothing else runs
// on the server, its module's link is up and knows whose answer comes next
// (TGprsServerManager::TakesNewOperation); the value then enters
// configuration mode again, in a new operation, and goes out. From a
// value's click until its answer, its refusal, its Cancel before it went
// out or the operation's end, Enviar is off. Portuguese only.
// Shown modally by the main window's send-function command, then freed.
// Main thread.
class TfrmParametros : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParametros(QWidget* owner = nullptr);
    ~TfrmParametros() override;

    // The instrument the function goes to, not owned; nil once it has been freed.
    TInstrumento* Instrumento() const;
    void SetInstrumento(TInstrumento* instrument);

    QLabel* Label1 = nullptr;
    TbsSkinEdit* edtNomeInstrumento = nullptr;
    TbsSkinCheckRadioBox* ckGrupo = nullptr;
    TbsSkinEdit* edtGrupo = nullptr;
    QLabel* Label2 = nullptr;
    TbsSkinEdit* edtFuncao = nullptr;
    QLabel* Label3 = nullptr;
    TbsSkinEdit* edtValor = nullptr;
    TbsSkinButton* btnEnviar = nullptr;

    // Raises without an instrument.
    void FormShow();
    void ckGrupoClick();
    void btnEnviarClick();
    void ConfigModeEntered();
    void ConfigModeFailed();
    void FunctionSent();
    void FunctionFailed();

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The instrument's GPRS server, taken when shown; nil for another kind.
    TServidorGprs* GprsServerOfInstrument() const;
    // The step callbacks, for this dialog while it lives.
    TGprsCallerSteps Steps(void (TfrmParametros::*next)(), void (TfrmParametros::*failed)());
    // Enters configuration mode for the dialog, in an operation of its own.
    void BeginOperation();
    // Whether a value can go out now: inside the configuration mode the
    // dialog holds, or, with no operation of its own, through a new one.
    bool CanSend() const;
    void UpdateEnviar();
    void Send(const TGprsFunctionParams& params, bool group);
    // Its operation ended, by the dialog's own close or by anything else.
    void OperationEnded(TGprsOperationEnd why);
    void EndOperation();
    // The field's integer when it lies in the range; otherwise the warning
    // is shown, the field takes the focus and nothing is given.
    std::optional<std::int32_t> Field(TbsSkinEdit* edit, std::int32_t low, std::int32_t high, const char* message);
    void Tell(const std::string& text, bool error);

    // Hold the one instrument and its GPRS server; each leaves by itself when freed.
    TInstrumentoList m_instrument {false};
    TServidorList m_server {false};
    // The operation that holds configuration mode for the dialog, begun at
    // its first showing.
    TGprsOperationId m_operation;
    bool m_shown = false;
    // Its first operation was begun (or refused).
    bool m_begun = false;
    // Its operation holds configuration mode.
    bool m_entered = false;
    // The value that goes out once configuration mode is entered again;
    // group or not.
    std::optional<std::pair<TGprsFunctionParams, bool>> m_pending;
    // The module server's telling of what runs on its modules.
    QMetaObject::Connection m_toldChanges;
};
