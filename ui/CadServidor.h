#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

class Language;
class QLabel;
class TbsSkinButton;
class TbsSkinComboBox;
class TbsSkinEdit;
class TbsSkinGroupBox;
class TbsSkinNotebook;
class TbsSkinPasswordEdit;
class TbsSkinSpinEdit;
class TServidorGprs;
class TServidorLocal;

// Registers or edits one server: a local monitoring server (page 0) or a
// QVGPRS module (page 1). The caller sets EditMode and exactly one of
// Servidor and ServidorGprs (not owned), picks the page with SetPage and runs
// ShowModal. The server object is written only by an OK whose checks all
// passed; a failed check shows its warning, keeps the dialog open and puts
// the focus on the field at fault. Storing and applying the server are the
// caller's. The login password is typed into a masked field.
class TfrmCadServidor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCadServidor(QWidget* owner = nullptr);
    ~TfrmCadServidor() override;

    TbsSkinNotebook* bsSkinNotebook1 = nullptr;
    // Page 0, a local server.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    TbsSkinEdit* edtNome = nullptr;
    TbsSkinEdit* edtIP = nullptr;
    TbsSkinSpinEdit* edtPorta = nullptr;
    TbsSkinSpinEdit* edtTempoVarredura = nullptr;
    TbsSkinGroupBox* bsSkinGroupBox1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    TbsSkinEdit* edtLogin = nullptr;
    TbsSkinPasswordEdit* edtSenha = nullptr;
    // Page 1, a GPRS module.
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* lblPlugins = nullptr;
    TbsSkinEdit* edNomeGPRS = nullptr;
    TbsSkinEdit* edNumTel = nullptr;
    TbsSkinSpinEdit* edKeepAlive = nullptr;
    TbsSkinEdit* edIMEI = nullptr;
    TbsSkinComboBox* cmbPlugins = nullptr;
    TbsSkinButton* btnOk = nullptr;
    TbsSkinButton* btnCancelar = nullptr;

    TServidorLocal* Servidor = nullptr;
    TServidorGprs* ServidorGprs = nullptr;
    bool EditMode = false;

    // Shows page n when it is one of the two; other values change nothing.
    void SetPage(int n);
    // Raises Exception "Parameter 'Servidor' must be implemented" without a
    // server; else fills the fields and runs the dialog.
    int ShowModal();
    // Translates, then fills the fields from the server (the same check).
    void FormShow();
    void btnOkClick();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmbPluginsChange();
    // Shows the key's warning, focuses the field and gives false.
    bool Refuse(const char* key, QWidget* field);

    std::unique_ptr<Language> m_language;
    std::int32_t m_shownLanguage = 0;
    bool m_pluginsListed = false;
};

extern TfrmCadServidor* frmCadServidor;
