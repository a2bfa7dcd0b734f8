// What the main window does for the GPRS module server: its events, the
// status panel, the wait dialog and the viewers it reaches.
#include "ui/InterfaceUsuario.h"

#include "comm/GprsModelViewer.h"
#include "comm/GprsServerManager.h"
#include "core/AlarmeListVwr.h"
#include "core/Formata.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/SkinMessage.h"
#include "core/UConfiguracao.h"
#include "core/ViewRoles.h"
#include "platform/QtText.h"
#include "ui/BarraProgresso.h"
#include "ui/GprsViewerAdapter.h"
#include "ui/DadosConfigViewer.h"
#include "ui/TelaMonitor.h"
#include "viewers/ManipulaModelosVwr.h"
#include "viewers/VwrBaseInstrument.h"

#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

void TForm1::InstallGprsViewers()
{
    m_viewerAdapter = std::make_unique<TGprsViewerAdapter>();
    GprsServer->SetViewerLookup([this](std::int32_t model) -> IGprsModelViewer* {
        TVwrBaseInstrument* viewer = ManipulaModelos ? ManipulaModelos->GetViewer(model) : nullptr;
        if (!viewer)
            return nullptr;
        m_viewerAdapter->Viewer = viewer;
        return m_viewerAdapter.get();
    });
}

void TForm1::UpdateGprsStatus()
{
    std::string text;
    if (GprsServer && ManipulaDadosDB && ManipulaDadosDB->IsOpen() && Config && Config->WaitGprs) {
        if (GprsServer->IsActive()) {
            const std::int32_t count = GprsServer->LiveConnections();
            text = count > 0 ? FormatText(Text("GPRS_X_CONECTADOS"), {std::to_string(count)}) : Text("GPRS_AGUARDANDO");
        } else {
            text = Text("GPRS_DESCONECTADO");
        }
    }
    spServidorGPRS->setText(ToQString(text));
}

void TForm1::btnListenGPRSClick()
{
    if (!GprsServer || !Config)
        return;
    if (GprsServer->Listen(Config->GprsPort))
        btnListenGPRS->hide();
    UpdateGprsStatus();
}

void TForm1::GprsClientConnected(std::int32_t id)
{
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
                if (QTreeWidgetItem* node = GetServerNode(gprs->TreeNode)) {
                    const int image = Alarms && Alarms->CountOfServer(gprs, true) > 0 ? 12 : 15;
                    node->setData(0, ImageIndexRole, image);
                    node->setData(0, SelectedImageIndexRole, image);
                }
                gprs->SetConnectionLost();
                break;
            }
    UpdateGprsStatus();
}

void TForm1::GprsServerError(QObject* sender, const std::exception& error, int code)
{
    if (sender && sender == GprsServer) {
        if (code == qvErrorPortBind)
            ShowError(FormatText(Text("ERRO_INICIANDO_SERVIDOR_PORTA"), {std::to_string(GprsServer->Port())}),
                      FromQString(windowTitle()));
        else
            ShowError(error.what(), FromQString(windowTitle()));
        if (!GprsServer->IsActive()) {
            btnListenGPRS->show();
            barraBotoesDireita->show();
        }
    }
    UpdateGprsStatus();
}

void TForm1::GprsServerStatus(const std::string& text)
{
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
    return std::make_unique<TProgresso>(this);
}

bool TForm1::ConfirmLostInstruments(const TInstrumentoList&, TInstrumentoList&)
{
    // The lost-instruments dialog comes with the GPRS actions; until then
    // every instrument is kept.
    return false;
}
