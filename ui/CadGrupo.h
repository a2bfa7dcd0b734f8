#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>

class Language;
class QLabel;
class TbsSkinButton;
class TbsSkinEdit;
class TbsSkinGroupBox;
class TbsSkinListBox;
class TbsSkinSpeedButton;
class TGrupoServidor;
class TServidor;
class TServidorList;

// Registers or edits a server group: its name and which servers belong to it
// (left list) and which stay out (right list). The caller sets GrupoServidor
// (not owned) and fills AvailableServers; after OK the group has its name and
// GroupMembers and NonMembers hold the two lists' servers in list order, for
// the caller to store. Nothing is written before the name check passed.
class TfrmCadGrupo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCadGrupo(QWidget* owner = nullptr);
    ~TfrmCadGrupo() override;

    QLabel* Label1 = nullptr;
    TbsSkinEdit* edtNome = nullptr;
    TbsSkinGroupBox* bsSkinGroupBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    TbsSkinListBox* DstList = nullptr;
    TbsSkinListBox* SrcList = nullptr;
    TbsSkinSpeedButton* IncludeBtn = nullptr;
    TbsSkinSpeedButton* ExcludeBtn = nullptr;
    TbsSkinSpeedButton* IncAllBtn = nullptr;
    TbsSkinSpeedButton* ExAllBtn = nullptr;
    TbsSkinButton* btnOk = nullptr;
    TbsSkinButton* btnCancelar = nullptr;

    // The three lists do not own their servers.
    std::unique_ptr<TServidorList> AvailableServers;
    std::unique_ptr<TServidorList> GroupMembers;
    std::unique_ptr<TServidorList> NonMembers;
    TGrupoServidor* GrupoServidor = nullptr;

    // Raises Exception "Parameter 'GrupoServidor' must be implemented"
    // without a group; else fills the lists and runs the dialog.
    int ShowModal();
    void FormShow();
    void btnOkClick();

public slots:
    void reject() override;

private:
    // The selected items of from, last selected first, to the end of to.
    void MoveSelected(TbsSkinListBox* from, TbsSkinListBox* to);
    void MoveAll(TbsSkinListBox* from, TbsSkinListBox* to);
    void SetButtons();

    std::unique_ptr<Language> m_language;
    std::int32_t m_shownLanguage = 0;
};

extern TfrmCadGrupo* frmCadGrupo;
