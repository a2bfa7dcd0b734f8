/*
 * Shows a modeless dialog with three ways to go on when a GPRS server's module has not connected.
 * The caller creates it, passes the server to SetServidor and then shows it; showing runs
 * FormShow, which translates the texts and puts in the server's name. Each button acts on the
 * server if it still exists and closes the dialog, which then deletes itself. Escape takes the
 * same path as the stop button.
 */
#include "ui/MsgTimeoutConexGprs.h"

#include "components/qvVistaChooseButton.h"
#include "core/Language.h"
#include "core/ServidorGPRS.h"
#include "core/UdmGlobal.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "ui/Languages_gprs.h"

#include <QKeyEvent>
#include <QLabel>

TfrmMsgTimeoutConexGprs* frmMsgTimeoutConexGprs = nullptr;

TfrmMsgTimeoutConexGprs::TfrmMsgTimeoutConexGprs(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmMsgTimeoutConexGprs"));
    // No border icons: the dialog ends only by its choices.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Closing deletes the object, so it must be created with new and not used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(470, 290);

    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setTextFormat(Qt::PlainText);
    lblHeader->setWordWrap(true);
    lblHeader->setGeometry(16, 12, 438, 40);

    auto makeButton = [this](const char* name, int top) {
        auto* button = new TqvVistaChooseButton(this);
        button->setParent(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(16, top, 438, 66);
        return button;
    };
    btnAguardar = makeButton("btnAguardar", 64);
    btnConectar = makeButton("btnConectar", 136);
    btnParar = makeButton("btnParar", 208);
    btnAguardar->OnClick = [this](QObject*) { btnAguardarClick(); };
    btnConectar->OnClick = [this](QObject*) { btnConectarClick(); };
    btnParar->OnClick = [this](QObject*) { btnPararClick(); };

    // The dialog sees every key before the control that has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    m_language =
        std::make_unique<Language>(MsgTimeoutConexGprsTable, MsgTimeoutConexGprsTableRows, CurrentLanguageNumber());
    frmMsgTimeoutConexGprs = this;
}

TfrmMsgTimeoutConexGprs::~TfrmMsgTimeoutConexGprs()
{
    // A newer dialog may have taken over the global pointer, so only the one it names clears it.
    if (frmMsgTimeoutConexGprs == this)
        frmMsgTimeoutConexGprs = nullptr;
}

TServidorGprs* TfrmMsgTimeoutConexGprs::Servidor() const
{
    return m_server.Count() > 0 ? static_cast<TServidorGprs*>(m_server.Get(0)) : nullptr;
}

// Clearing first keeps at most one server in the list, the one Servidor reads at index 0. Call it
// before showing the dialog, as FormShow throws without a server.
void TfrmMsgTimeoutConexGprs::SetServidor(TServidorGprs* server)
{
    m_server.Clear();
    m_server.AddUnique(server);
}

void TfrmMsgTimeoutConexGprs::Translate()
{
    ApplyFormLanguage(*m_language, m_shownLanguage, CurrentLanguageNumber(), this, false, true);
}

void TfrmMsgTimeoutConexGprs::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmMsgTimeoutConexGprs::FormShow()
{
    Translate();
    TServidorGprs* server = Servidor();
    if (!server)
        throw Exception("Parameter 'Servidor' must be implemented. Please inform Quorvel.");
    // The server's name goes in as it is: it is never read as a format.
    QString header = ToQString(m_language->Text("lblHeader"));
    // Done on a fresh copy of the translated text at each show, so the placeholder is there again
    // if the dialog is shown anew.
    header.replace(QStringLiteral("%s"), ToQString(server->Name));
    lblHeader->setText(header);
    // Fits the label to its wrapped text, which grows with the language and the length of the
    // name.
    lblHeader->setFixedHeight(lblHeader->heightForWidth(lblHeader->width()));
}

void TfrmMsgTimeoutConexGprs::btnAguardarClick()
{
    // The wait for the module starts again.
    if (TServidorGprs* server = Servidor())
        server->RequestTime = Now();
    close();
}

void TfrmMsgTimeoutConexGprs::btnConectarClick()
{
    // The result is ignored: the dialog closes whether or not the request succeeds.
    if (TServidorGprs* server = Servidor())
        (void)server->Connect();
    close();
}

void TfrmMsgTimeoutConexGprs::btnPararClick()
{
    if (TServidorGprs* server = Servidor())
        server->Disconnect();
    close();
}

bool TfrmMsgTimeoutConexGprs::FormKeyDown(const QKeyEvent& key)
{
    if (key.key() != Qt::Key_Escape)
        return false;
    // Only Shift, Ctrl and Alt count, so other flags, such as the keypad's, do not stop Escape
    // from working.
    const Qt::KeyboardModifiers held = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (held == Qt::NoModifier)
        btnPararClick();
    // Esc with a modifier does nothing, not even close the dialog.
    return true;
}

void TfrmMsgTimeoutConexGprs::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyDown(*event))
        QDialog::keyPressEvent(event);
}

// Returning true ends the event here, so a handled Escape reaches neither the focused control nor
// keyPressEvent and acts once.
bool TfrmMsgTimeoutConexGprs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && FormKeyDown(*static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}
