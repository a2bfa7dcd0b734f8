#pragma once

#include "core/ServidorList.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class Language;
class QLabel;
class TqvVistaChooseButton;
class TServidorGprs;

// Tells the user that a QVGPRS module asked to connect has not connected in
// time, and offers to keep waiting, to ask again or to stop waiting. Shown
// modeless by the module server's connection check, at most one per awaited
// server; it frees itself when it closes. Main thread.
class TfrmMsgTimeoutConexGprs : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMsgTimeoutConexGprs(QWidget* owner = nullptr);
    ~TfrmMsgTimeoutConexGprs() override;

    // The awaited server, not owned; nil once that server has been freed.
    TServidorGprs* Servidor() const;
    void SetServidor(TServidorGprs* server);

    QLabel* lblHeader = nullptr;
    TqvVistaChooseButton* btnAguardar = nullptr;
    TqvVistaChooseButton* btnConectar = nullptr;
    TqvVistaChooseButton* btnParar = nullptr;

    // Raises without a server.
    void FormShow();
    void btnAguardarClick();
    void btnConectarClick();
    void btnPararClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Handles the keys of the dialog and of its controls alike; true when used.
    bool FormKeyDown(const QKeyEvent& key);
    void Translate();

    TServidorList m_server {false};
    std::int32_t m_shownLanguage = 0;
    std::unique_ptr<Language> m_language;
};

// The last time-out dialog made; cleared when that one closes.
extern TfrmMsgTimeoutConexGprs* frmMsgTimeoutConexGprs;
