#pragma once

#include "core/InstrumentoList.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class Language;
class QLabel;
class TbsSkinButton;
class TbsSkinLinkLabel;
class TqvSkinListView;

// The instruments a GPRS server still has in the data file but its module no
// longer reported in an instrument search, all ticked, for the user to
// choose which to remove. The dialog removes and frees nothing: the module
// server does, with what ToRemove holds after OK. Modal; made for one use
// and freed by its caller. Main thread.
class TfrmInstrumentosPerdidos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInstrumentosPerdidos(QWidget* owner = nullptr);
    // Lets go of what ToRemove holds without freeing it.
    ~TfrmInstrumentosPerdidos() override;

    // The instruments to offer, set by the caller before showing; not owned.
    const TInstrumentoList* Instrumentos = nullptr;
    // The ticked instruments, in row order, after OK; not owned. An
    // instrument freed meanwhile leaves it by itself.
    TInstrumentoList ToRemove {false};

    QLabel* Label1 = nullptr;
    TqvSkinListView* lvwInstrumentos = nullptr;
    TbsSkinLinkLabel* lblInverteSelecao = nullptr;
    TbsSkinButton* btnRemover = nullptr;
    TbsSkinButton* btnCancelar = nullptr;

    // Raises without Instrumentos.
    void FormShow();
    void btnRemoverClick();
    void lblInverteSelecaoClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Translate();

    std::int32_t m_shownLanguage = 0;
    std::unique_ptr<Language> m_language;
};

// The lost-instrument question of the module server (IGprsMainWindow's
// ConfirmLostInstruments) answered by the dialog over owner: true with the
// instruments the user left ticked in removed when the user confirms.
bool ConfirmLostInstrumentsInDialog(QWidget* owner, const TInstrumentoList& instruments, TInstrumentoList& removed);
