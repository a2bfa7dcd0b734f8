// What the main window does for the GPRS module server: its events, the
// status panel, the wait dialog, the viewers it reaches and the windows it
// opens; the GPRS operations and the instrument actions of the tree.
#include "ui/InterfaceUsuario.h"

#include "comm/GprsModelViewer.h"
#include "comm/GprsServerManager.h"
#include "core/Formata.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/SkinMessage.h"
#include "core/UConfiguracao.h"
#include "core/UdmGlobal.h"
#include "platform/QtText.h"
#include "ui/BarraProgresso.h"
#include "ui/ConfigAlarmesGprs.h"
#include "ui/DadosConfigViewer.h"
#include "ui/GprsDialogs.h"
#include "ui/GprsViewerAdapter.h"
#include "ui/InstrumentosPerdidos.h"
#include "ui/Parametros.h"
#include "ui/TelaMonitor.h"
#include "viewers/ManipulaModelosVwr.h"
#include "viewers/VwrBaseInstrument.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

// Ties the main window to the GPRS module server: the server's events end in the status text, the
// tree's icons or an error box, and the tree's actions pass the selected server or instrument to
// the module server or to a dialog. An event names a connection only by id, so the handlers look
// for the listed server whose ConnectionId matches. The status text is worked out afresh from the
// current state, so a handler needs only to call UpdateGprsStatus once its own changes are made.
// The two install methods use GprsServer unchecked and must run after it exists.
void TForm1::InstallGprsViewers()
{
    m_viewerAdapter = std::make_unique<TGprsViewerAdapter>();
    GprsServer->SetViewerLookup([this](std::int32_t model) -> IGprsModelViewer* {
        TVwrBaseInstrument* viewer = ManipulaModelos ? ManipulaModelos->GetViewer(model) : nullptr;
        // A model without a viewer gives null, and the adapter keeps the viewer it had.
        if (!viewer)
            return nullptr;
        // One adapter serves every model. A pointer got for one model speaks for another viewer
        // after the next lookup, so the caller must finish with it before asking again.
        m_viewerAdapter->Viewer = viewer;
        return m_viewerAdapter.get();
    });
}

namespace {

// A TCP port: what a data file may name for the module server.
bool IsGprsPort(std::int32_t port)
{
    // Both ends are inclusive: 1 and 65535 pass, 0 and 65536 do not. Port 0 is kept out because a
    // socket bound to it gets whatever free port the system picks, which no module would know.
    return port >= 1 && port <= 65535;
}

} // namespace

void TForm1::UpdateGprsStatus()
{
    // Stays empty, and so blanks the panel, unless the database is open and the configuration asks
    // to wait for modules.
    std::string text;
    if (GprsServer && ManipulaDadosDB && ManipulaDadosDB->IsOpen() && Config && Config->WaitGprs) {
        if (GprsServer->IsActive()) {
            // With 3 live connections the text carries "3"; with none it says that the server is
            // waiting.
            const std::int32_t count = GprsServer->LiveConnections();
            text = count > 0 ? FormatText(Text("GPRS_X_CONECTADOS"), {std::to_string(count)}) : Text("GPRS_AGUARDANDO");
        } else if (!IsGprsPort(Config->GprsPort)) {
            // Looked at only while the server is not active, so an invalid port explains why
            // nothing listens.
            text = FormatText(Text("GPRS_PORTA_INVALIDA"), {std::to_string(Config->GprsPort)});
        } else {
            text = Text("GPRS_DESCONECTADO");
        }
    }
    spServidorGPRS->setText(ToQString(text));
}

// Gives true only when the server accepted the port.
bool TForm1::ListenGprs(std::int32_t port)
{
    if (!IsGprsPort(port)) {
        // A bad port, say 70000, also ends listening on an earlier good one, so the server never
        // runs on a port the configuration no longer names.
        if (GprsServer->IsActive())
            GprsServer->Stop();
        return false;
    }
    return GprsServer->Listen(port);
}

void TForm1::btnListenGPRSClick()
{
    if (!GprsServer || !Config)
        return;
    // The button goes away only on success; after a failure it stays for another try, and
    // GprsServerError brings it back if the server stops later.
    if (ListenGprs(Config->GprsPort))
        btnListenGPRS->hide();
    UpdateGprsStatus();
}

void TForm1::GprsClientConnected(std::int32_t id)
{
    // Servers of other kinds fail the cast and are passed over; an id that matches none changes
    // only the status text.
    if (Servers)
        for (std::int32_t i = 0; i < Servers->Count(); ++i)
            if (auto* gprs = dynamic_cast<TServidorGprs*>(Servers->Get(i)); gprs && gprs->ConnectionId == id) {
                gprs->SetConnected();
                UpdateActions();
                break;
            }
    UpdateGprsStatus();
}

void TForm1::GprsClientDisconnected(std::int32_t id)
{
    if (Servers)
        for (std::int32_t i = 0; i < Servers->Count(); ++i)
            if (auto* gprs = dynamic_cast<TServidorGprs*>(Servers->Get(i)); gprs && gprs->ConnectionId == id) {
                // Comes before the LinkState test, which must see the state this call leaves.
                gprs->SetConnectionLost();
                // The lost link shows as the alarm icons show it, on the node
                // and on the server's panel alike: 12 with an active alarm,
                // else 15. A module the user disconnected keeps the
                // disconnected image its disconnection gave it.
                if (gprs->LinkState == 3)
                    UpdateAlarmIcons(gprs);
                UpdateActions();
                break;
            }
    UpdateGprsStatus();
}

void TForm1::GprsServerError(QObject* sender, const std::exception& error, int code)
{
    // An error from another sender raises no box here, but the status is still refreshed.
    if (sender && sender == GprsServer) {
        // A port that cannot be bound gets a message naming the port; other errors show their own
        // text.
        if (code == qvErrorPortBind)
            ShowError(FormatText(Text("ERRO_INICIANDO_SERVIDOR_PORTA"), {std::to_string(GprsServer->Port())}),
                      FromQString(windowTitle()));
        else
            ShowError(error.what(), FromQString(windowTitle()));
        // An error that leaves the server listening, such as one on a single link, does not bring
        // the button back.
        if (!GprsServer->IsActive()) {
            btnListenGPRS->show();
            barraBotoesDireita->show();
        }
    }
    UpdateGprsStatus();
}

void TForm1::GprsServerStatus(const std::string& text)
{
    // Lines that arrive while nobody monitors are dropped, not kept for later.
    if (frmTelaMonitor && frmTelaMonitor->IsMonitoring())
        frmTelaMonitor->PostLine(text);
}

void TForm1::SetStatusText(const std::string& text)
{
    StatusPanel->setText(ToQString(text));
}

std::string TForm1::DefaultSmsPluginId()
{
    return Preferences ? Preferences->PluginSMS->PluginPadrao : std::string();
}

std::unique_ptr<IGprsProgress> TForm1::CreateProgress()
{
    // The caller owns the dialog and decides how long it lives; the window is only its parent.
    return std::make_unique<TProgresso>(this);
}

bool TForm1::ConfirmLostInstruments(const TInstrumentoList& instruments, TInstrumentoList& removed)
{
    return ConfirmLostInstrumentsInDialog(this, instruments, removed);
}

// Meant to run once: a second call would connect each action again, and one click would run its
// handler twice.
void TForm1::InstallGprsActions()
{
    m_gprsDialogs = std::make_unique<TGprsDialogs>(this);
    // The server gets a plain pointer while the window keeps ownership, so the dialogs must last
    // as long as the server may use them.
    GprsServer->SetDialogs(m_gprsDialogs.get());
    connect(actServGprsFindInstr, &QAction::triggered, this, [this] { actServGprsFindInstrExecute(); });
    connect(actServGprsConfigAlrms, &QAction::triggered, this, [this] { actServGprsConfigAlrmsExecute(); });
    connect(actServGprsSyncRTC, &QAction::triggered, this, [this] { actServGprsSyncRTCExecute(); });
    connect(mnEnviarFuncao, &QAction::triggered, this, [this] { mnEnviarFuncaoClick(); });
    connect(actDeviceRename, &QAction::triggered, this, [this] { actDeviceRenameExecute(); });
    connect(actDeviceVirtualAlarms, &QAction::triggered, this, [this] { actDeviceVirtualAlarmsExecute(); });
}

TServidorGprs* TForm1::SelectedGprsServer() const
{
    // Null when nothing is selected and also when the selected server is of another kind, so
    // callers need one test.
    return dynamic_cast<TServidorGprs*>(SelectedServer());
}

void TForm1::actServGprsFindInstrExecute()
{
    if (TServidorGprs* server = SelectedGprsServer(); server && GprsServer)
        GprsServer->FindInstruments(server);
}

void TForm1::actServGprsSyncRTCExecute()
{
    if (TServidorGprs* server = SelectedGprsServer(); server && GprsServer)
        GprsServer->SyncClock(server);
}

void TForm1::actServGprsConfigAlrmsExecute()
{
    QTreeWidgetItem* node = SelectedNode();
    TServidorGprs* server = SelectedGprsServer();
    if (!node || !server)
        return;
    // An editor closed while it sent left the set under way with the module
    // server: one opened now would show the set that is about to go.
    if (GprsServer && GprsServer->KeepsRuleTransferOf(server, true))
        return;
    const TInstrumento* instrument = InstrumentOfNode(node);
    TfrmConfigAlarmesGprs editor(this);
    editor.SetServidor(server);
    // Address 0 tells the editor that the selected node is not an instrument.
    editor.EnderecoInstrumento = instrument ? instrument->Address : 0;
    // Loaded before it is shown, so that a missing data file is told here
    // rather than escaping from its show event.
    try {
        editor.FormShow(&editor);
    } catch (const std::exception& error) {
        ShowError(error.what(), FromQString(windowTitle()));
        return;
    }
    editor.exec();
}

void TForm1::mnEnviarFuncaoClick()
{
    TInstrumento* instrument = InstrumentOfNode(SelectedNode());
    if (!instrument)
        return;
    TfrmParametros dialog(this);
    dialog.SetInstrumento(instrument);
    dialog.exec();
}

void TForm1::actDeviceRenameExecute()
{
    TInstrumento* instrument = InstrumentOfNode(SelectedNode());
    if (!instrument || !ManipulaDadosDB)
        return;
    // Stands in when the shared skinned dialog does not exist, so renaming works without it.
    const TbsSkinInputDialog unskinned(nullptr);
    const TbsSkinInputDialog& input = dmGlobal && dmGlobal->SkinQueryInput ? *dmGlobal->SkinQueryInput : unskinned;
    std::string name = instrument->Description;
    if (!input.InputQuery(Text("actDeviceRename"), Text("RENOMEAR_INSTRUMENTO"), name))
        return;
    const std::string old = instrument->Description;
    // Cut to 30 bytes: a name of 35 loses its last 5, a shorter one is kept whole.
    instrument->Description = name.substr(0, 30);
    // The save takes the name from the instrument itself, so the new one is set first and the old
    // one put back on failure. The tree changes only after a successful save.
    if (ManipulaDadosDB->SaveInstrument(*instrument)) {
        if (instrument->TreeNode)
            instrument->TreeNode->setText(0, ToQString(instrument->Description));
    } else {
        ShowError(ManipulaDadosDB->GetLastError(), Text("actDeviceRename"));
        instrument->Description = old;
    }
}

void TForm1::actDeviceVirtualAlarmsExecute()
{
    TInstrumento* instrument = InstrumentOfNode(SelectedNode());
    if (!instrument || !ManipulaModelos)
        return;
    if (const TVwrBaseInstrument* viewer = ManipulaModelos->GetViewer(instrument->Model))
        viewer->EditVirtualAlarms(instrument);
}
