// TGprsServerManager: the operations the user starts on a module and their
// steps. Each step sends one package; the dispatcher runs the next when the
// module answers.
#include "comm/CommMonitor.h"
#include "comm/GprsConnThread.h"
#include "comm/IGprsDialogs.h"
#include "comm/GprsMainWindow.h"
#include "comm/GprsPackage.h"
#include "comm/GprsRuleTransfer.h"
#include "comm/GprsServerManager.h"
#include "comm/GprsTimings.h"
#include "comm/SmsPlugin.h"
#include "core/EstruturaAlarmesGprs.h"
#include "core/Formata.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/QtText.h"
#include "platform/Secrets.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcGprsOps, "tavrol.gprs.operations")

TGprsCommand PageCommand(TGprsAlarmPageKind kind)
{
    switch (kind) {
    case TGprsAlarmPageKind::First:
        return TGprsCommand::AddAlarmPageBegin;
    case TGprsAlarmPageKind::Middle:
        return TGprsCommand::AddAlarmPage;
    case TGprsAlarmPageKind::Last:
        return TGprsCommand::AddAlarmPageEnd;
    case TGprsAlarmPageKind::Whole:
        break;
    }
    return TGprsCommand::AddAlarm;
}

} // namespace

void TGprsServerManager::TManagerStep::operator()(TServidorGprs* server) const
{
    TStepOwnerScope scope(*Manager, Owner);
    (Manager->*Run)(server);
}

std::function<void(TServidorGprs*)> TGprsServerManager::StepOf(Step step)
{
    return TManagerStep {this, step, m_stepOwner};
}

bool TGprsServerManager::IsStepOf(const std::function<void(TServidorGprs*)>& step, const void* owner)
{
    const TManagerStep* mine = step.target<TManagerStep>();
    return mine && owner && mine->Owner == owner;
}

bool TGprsServerManager::IsBusy(TServidorGprs* server, bool tell)
{
    if (server->CurrentOperation == 0)
        return false;
    if (tell)
        Warn(server, Text("ERRO_PROCESSO_EM_ANDAMENTO"));
    return true;
}

void TGprsServerManager::BeginOperation(TServidorGprs* server, std::int32_t code)
{
    server->CurrentOperation = code;
    if (server->Operation.Serial == 0)
        server->Operation.Serial = ++m_operationSerial;
    server->Operation.LastTraffic = m_clock();
    if (!m_stepWatchTimer.isActive()) {
        const auto period = std::clamp<std::chrono::milliseconds::rep>(GprsTimings().PackageTimeout.count() / 4, 10,
                                                                       1000);
        m_stepWatchTimer.start(static_cast<int>(period));
    }
}

void TGprsServerManager::EndOperation(TServidorGprs* server, TGprsOperationEnd why)
{
    using End = TGprsOperationEnd;
    const TGprsOperationTaken taken = std::exchange(server->Operation, {});
    server->CurrentOperation = 0;
    const GprsStep failed = std::exchange(server->StepError, nullptr);
    server->NextStep = nullptr;
    server->PendingAction = nullptr;
    const bool quiet = why == End::Closed;
    const bool awaited = server == AwaitedServer();
    // Its rule transfers, as they run now: one its error step ends ends by
    // itself; one begun from that step's box is another's.
    std::vector<TGprsRuleTransfer*> transfers;
    for (TGprsRuleTransfer* transfer : m_transfers)
        if (transfer->Server() == server)
            transfers.push_back(transfer);

    // Its packages still queued go with it, unless its last step was
    // answered: what is queued then is what comes after it. A leave of
    // configuration mode is never its to take back (Send).
    TGprsConnection* link = LiveLinkOf(server);
    if (link && why != End::Finished)
        link->Withdraw(taken.Serial);
    // A module that refused to enter configuration mode is not in it; one
    // whose last step was answered, or whose caller keeps it there, is left
    // as it is; a link that ends or is dropped takes nothing more.
    const bool refusedEntry =
        why == End::Refused && taken.LastSent == static_cast<std::uint16_t>(TGprsCommand::SetCfgMode);
    if (link && taken.ConfigMode && !refusedEntry &&
        (why == End::Refused || why == End::Cancelled || why == End::Unanswered))
        Send(server, TGprsCommand::ExitCfgMode, " ");
    if (awaited) {
        SetAwaitedServer(nullptr);
        CloseProgress();
    }
    const bool tell = !quiet && (why == End::Refused || why == End::Unanswered || (why == End::LinkEnded && awaited));
    if (tell && failed)
        failed(server);
    for (TGprsRuleTransfer* transfer : transfers) {
        if (std::find(m_transfers.begin(), m_transfers.end(), transfer) == m_transfers.end())
            continue;
        if (quiet)
            transfer->Release();
        else
            transfer->Abandon(why == End::Cancelled);
    }
}

void TGprsServerManager::EndOperationsQuietly()
{
    ++m_quietEnds;
    if (Servers)
        for (std::int32_t i = 0; i < Servers->Count(); ++i)
            if (auto* server = dynamic_cast<TServidorGprs*>(Servers->Get(i)))
                EndOperation(server, TGprsOperationEnd::Closed);
    // What remains is of no server of the file any more.
    const std::vector<TGprsRuleTransfer*> running = m_transfers;
    for (TGprsRuleTransfer* transfer : running)
        transfer->Release();
    m_keptTransfers.clear();
    SetAwaitedServer(nullptr);
    CloseProgress();
}

TGprsConnection* TGprsServerManager::LiveLinkOf(const TServidorGprs* server) const
{
    if (server->ConnectionId == -1)
        return nullptr;
    TGprsConnection* thread = FindConnection(server->ConnectionId);
    return thread && !thread->Terminated() ? thread : nullptr;
}

void TGprsServerManager::OnStepWatchTimer()
{
    bool watching = false;
    const auto now = m_clock();
    for (std::int32_t i = 0; Servers && i < Servers->Count(); ++i) {
        auto* server = dynamic_cast<TServidorGprs*>(Servers->Get(i));
        if (!server || server->CurrentOperation == 0)
            continue;
        watching = true;
        // A wait window offers Cancel; a module whose link is down is the
        // connection time-out's.
        const TGprsOperationTaken& taken = server->Operation;
        if (server == AwaitedServer() || !LiveLinkOf(server) || now - taken.LastTraffic < GprsTimings().PackageTimeout)
            continue;
        qCInfo(lcGprsOps) << "The module of" << ToQString(server->Name) << "did not answer after command"
                          << taken.LastSent << "; its operation ends";
        EndOperation(server, TGprsOperationEnd::Unanswered);
    }
    if (!watching)
        m_stepWatchTimer.stop();
}

void TGprsServerManager::CloseProgressOf(TServidorGprs* server)
{
    const TServidorGprs* awaited = AwaitedServer();
    if (!awaited || awaited == server)
        CloseProgress();
}

void TGprsServerManager::RunOrWake(TServidorGprs* server, Step step)
{
    if (server->LinkState == 3) {
        server->PendingAction = StepOf(step);
        RequestConnectionForStep(server);
    } else {
        (this->*step)(server);
    }
}

void TGprsServerManager::RequestConnection(TServidorGprs* server)
{
    if (server->LinkUp()) {
        if (LiveLinkOf(server)) {
            ReadLinkedModule(server);
            return;
        }
        // Its link has ended in its thread, and that end has not come here
        // yet: it is taken in now rather than after this request, which it
        // would undo, and the module is woken as any whose link is down.
        if (TGprsConnection* thread = FindConnection(server->ConnectionId))
            TakeInLinkEnd(thread);
        server->SetConnecting();
    }
    if (!SendWakeSms(server)) {
        DropConnection(server);
        return;
    }
    if (server->Imei.empty()) {
        AwaitInstead(server);
        ShowProgress();
    }
    BeginOperation(server, 1);
    server->PendingAction = StepOf(&TGprsServerManager::RequestInstrumentList);
    server->LinkState = 2;
    m_connectTimer.start();
    server->ConnectionRequested = true;
}

void TGprsServerManager::ReadLinkedModule(TServidorGprs* server)
{
    // What runs on the server is left alone.
    if (server->CurrentOperation != 0 || server->NextStep || server->StepError || server->PendingAction)
        return;
    // As after its call: configuration mode, then the instrument list, the
    // setups of new instruments and the current alarms, and out again. No
    // window waits for it: a step left unanswered ends it by itself.
    BeginOperation(server, 1);
    server->PendingAction = StepOf(&TGprsServerManager::RequestInstrumentList);
    server->LinkState = 2;
    Send(server, TGprsCommand::SetCfgMode, " ");
}

void TGprsServerManager::RequestConnectionForStep(TServidorGprs* server)
{
    if (!SendWakeSms(server)) {
        DropConnection(server);
        return;
    }
    AwaitInstead(server);
    ShowProgress();
    server->ConnectionRequested = true;
}

void TGprsServerManager::DropConnection(TServidorGprs* server)
{
    if (TGprsConnection* thread = FindConnection(server->ConnectionId)) {
        Monitor(" dropping " + thread->RemoteAddress());
        thread->Drop();
    }
    // No answer comes on a dropped link, nor does a module come back for a
    // step when it is not asked to: its operation ends now, before a
    // following request (another module awaited instead, the user's
    // reconnection) sets the server's fields anew.
    EndOperation(server, TGprsOperationEnd::Dropped);
}

void TGprsServerManager::FindInstruments(TServidorGprs* server)
{
    if (IsBusy(server, true))
        return;
    BeginOperation(server, 3);
    server->NewInstrumentsFound = false;
    RunOrWake(server, &TGprsServerManager::EnterConfigForSearch);
}

void TGprsServerManager::SendAlarmConfig(TServidorGprs* server)
{
    if (IsBusy(server, true))
        return;
    // A set a module cannot keep, or none at all, never starts a transfer.
    const std::size_t length = server->AlarmSendBuffer.Length();
    if (length == 0 || length > GprsAlarmBufferCapacity) {
        qCWarning(lcGprsOps) << "A rule set of" << length << "bytes was not sent";
        FailStep(server);
        return;
    }
    BeginOperation(server, 5);
    RunOrWake(server, &TGprsServerManager::SendNextAlarmPage);
}

void TGprsServerManager::ReadAlarmConfig(TServidorGprs* server)
{
    if (IsBusy(server, true))
        return;
    BeginOperation(server, 4);
    RunOrWake(server, &TGprsServerManager::DoReadAlarmConfig);
}

void TGprsServerManager::EnterConfigMode(TServidorGprs* server)
{
    if (IsBusy(server, true))
        return;
    // The caller's steps are set already: no other operation may take them
    // while the module wakes or answers.
    BeginOperation(server, GprsOperationConfigMode);
    RunOrWake(server, &TGprsServerManager::DoEnterConfigMode);
}

void TGprsServerManager::ExitConfigMode(TServidorGprs* server)
{
    RunOrWake(server, &TGprsServerManager::DoExitConfigMode);
}

void TGprsServerManager::SyncClock(TServidorGprs* server)
{
    if (IsBusy(server, true))
        return;
    BeginOperation(server, 6);
    RunOrWake(server, &TGprsServerManager::DoSyncClock);
}

void TGprsServerManager::SendFunction(TServidorGprs* server, TGprsFunctionParams params)
{
    SendFunctionPayload(server, params, false);
}

void TGprsServerManager::SendGroupFunction(TServidorGprs* server, TGprsFunctionParams params)
{
    SendFunctionPayload(server, params, true);
}

void TGprsServerManager::SendFunctionPayload(TServidorGprs* server, const TGprsFunctionParams& params, bool group)
{
    if (IsBusy(server, true))
        return;
    BeginOperation(server, 8);
    SetAwaitedServer(server);
    ShowProgressText(server, "ENVIANDO_PARAMETRO");
    Send(server, TGprsCommand::SetFunction, GprsFunctionPayload(params, group));
}

bool TGprsServerManager::SendWakeSms(TServidorGprs* server)
{
    std::string id = server->PluginId;
    if (id.empty() && m_window)
        id = m_window->DefaultSmsPluginId();
    ISmsPlugin* plugin = m_plugins ? m_plugins->FindById(id) : nullptr;
    if (!plugin) {
        Warn(server, Text("ERRO_PLUGIN_NAO_DEFINIDO"));
        return false;
    }
    const bool loaded = plugin->Load();
    if (loaded)
        m_plugins->LoadPluginSettings(*plugin, m_window ? m_window->SettingsStore() : nullptr);
    if (m_window)
        m_window->SetStatusText(Text("ENVIANDO_SMS"));
    const bool sent = loaded && plugin->SendSMS(GprsWakeText(), server->Phone);
    if (m_window)
        m_window->SetStatusText("");
    if (!sent) {
        const std::string reason = loaded ? plugin->GetError() : std::string();
        Warn(server, FormatText(Text("ERRO_ENVIANDO_SMS"), {server->Phone}) + "\n\n" + reason);
    }
    // Every use of a plug-in ends with its unload: the host keeps one
    // library loaded at a time.
    if (loaded)
        plugin->Unload();
    return true;
}

void TGprsServerManager::ShowProgress()
{
    if (!m_progress) {
        if (!m_window)
            return;
        m_progress = m_window->CreateProgress();
        if (!m_progress)
            return;
        m_progress->Prepare(6, 9, true);
        m_progress->SetEndless(true);
        m_progress->OnCancel = [this] { CancelWait(); };
    }
    m_progress->Show();
}

void TGprsServerManager::ShowProgressText(TServidorGprs* server, const char* key)
{
    // The window of another server's operation is that one's.
    if (const TServidorGprs* awaited = AwaitedServer(); awaited && awaited != server)
        return;
    SetAwaitedServer(server);
    ShowProgress();
    if (!m_progress)
        return;
    m_progress->SetCancelVisible(false);
    m_progress->SetMessageKey(-1);
    m_progress->SetMessage(Text(key));
}

void TGprsServerManager::CloseProgress()
{
    if (!m_progress)
        return;
    std::unique_ptr<IGprsProgress> closed = std::move(m_progress);
    closed->Finish(); // no cancel event after this
    // Freed once the event loop is back: this may run inside its own cancel.
    m_closedProgress.push_back(std::move(closed));
    QTimer::singleShot(0, this, [this] { m_closedProgress.clear(); });
}

void TGprsServerManager::CancelWait()
{
    if (TServidorGprs* server = AwaitedServer()) {
        EndOperation(server, TGprsOperationEnd::Cancelled);
        if (server->Status() == 0)
            server->Disconnect();
    }
    SetAwaitedServer(nullptr);
    CloseProgress();
}

void TGprsServerManager::QueueToConnection(std::int32_t connectionId, std::unique_ptr<TGprsPackage> package,
                                           std::uint64_t tag)
{
    // Threads are freed on the main thread only, so the one found stays
    // alive while the package goes out; the list's lock is not held meanwhile.
    TGprsConnection* thread = FindConnection(connectionId);
    if (!thread) {
        qCInfo(lcGprsOps) << "No connection" << connectionId << "for a package; it was discarded";
        return;
    }
    thread->QueuePackage(std::move(package), tag);
}

void TGprsServerManager::Send(TServidorGprs* server, TGprsCommand command, const std::vector<std::uint8_t>& payload)
{
    auto package = std::make_unique<TGprsPackage>();
    package->Build(command, payload);
    Send(server, std::move(package));
}

void TGprsServerManager::Send(TServidorGprs* server, TGprsCommand command, const std::string& text)
{
    auto package = std::make_unique<TGprsPackage>();
    package->Build(command, text);
    Send(server, std::move(package));
}

void TGprsServerManager::Send(TServidorGprs* server, std::unique_ptr<TGprsPackage> package)
{
    // A package sent between the operations a caller chains (the
    // send-function dialog leaving configuration mode as it closes) is
    // nobody's to take back. Nor is a leave of configuration mode: the
    // operation counts it as sent (its end sends no other), and the module
    // is owed it whatever ends the operation before it is on the wire (the
    // dialog closed while the connection takes in the refused entry).
    TGprsOperationTaken& taken = server->Operation;
    const std::uint16_t command = package->GetCommand();
    if (taken.Serial != 0)
        NoteSent(taken, command);
    const bool leave = command == static_cast<std::uint16_t>(TGprsCommand::ExitCfgMode);
    const std::uint64_t tag = server->CurrentOperation != 0 && !leave ? taken.Serial : 0;
    QueueToConnection(server->ConnectionId, std::move(package), tag);
}

void TGprsServerManager::NoteSent(TGprsOperationTaken& taken, std::uint16_t command)
{
    if (command == static_cast<std::uint16_t>(TGprsCommand::SetCfgMode))
        taken.ConfigMode = true;
    else if (command == static_cast<std::uint16_t>(TGprsCommand::ExitCfgMode))
        taken.ConfigMode = false;
    taken.LastSent = command;
    taken.LastTraffic = m_clock();
}

void TGprsServerManager::ShowCommandFailed(TServidorGprs* server)
{
    Warn(server, Text("N\xC3O_PROCESSOU_COMANDO"));
}

void TGprsServerManager::FailStep(TServidorGprs* server)
{
    EndOperation(server, TGprsOperationEnd::Refused);
}

void TGprsServerManager::RequestInstrumentList(TServidorGprs* server)
{
    Send(server, TGprsCommand::InstrumentList, " ");
}

void TGprsServerManager::EnterConfigForSearch(TServidorGprs* server)
{
    server->NextStep = StepOf(&TGprsServerManager::ContinueSearch);
    if (server->CurrentOperation == 3)
        ShowProgressText(server, "ENTRANDO_CONFIGURACAO");
    Send(server, TGprsCommand::SetCfgMode, " ");
}

void TGprsServerManager::ContinueSearch(TServidorGprs* server)
{
    if (server->CurrentOperation == 3)
        StartInstrumentSearch(server);
}

void TGprsServerManager::StartInstrumentSearch(TServidorGprs* server)
{
    server->StepError = StepOf(&TGprsServerManager::ShowCommandFailed);
    SetAwaitedServer(server);
    ShowProgressText(server, "PROCURANDO_INSTRUMENTOS");
    Send(server, TGprsCommand::InstrSearch, " ");
}

void TGprsServerManager::EnterConfigForSetup(TServidorGprs* server)
{
    server->NextStep = StepOf(&TGprsServerManager::RequestNextSetup);
    if (server->CurrentOperation == 3)
        ShowProgressText(server, "ENTRANDO_CONFIGURACAO");
    Send(server, TGprsCommand::SetCfgMode, " ");
}

void TGprsServerManager::RequestNextSetup(TServidorGprs* server)
{
    if (server->NewInstruments.Count() < 2) {
        server->NextStep = nullptr;
        server->PendingAction = server->LinkState == 2 ? StepOf(&TGprsServerManager::ReadCurrentAlarms)
                                                       : StepOf(&TGprsServerManager::FinishSearch);
    } else {
        server->NextStep = StepOf(&TGprsServerManager::RequestNextSetup);
    }
    if (server->CurrentOperation == 3)
        ShowProgressText(server, "MSG_INFO_NOVOS_INSTRUMENTOS");
    if (server->NewInstruments.Count() == 0)
        return;
    TInstrumento* next = server->NewInstruments.Get(0);
    server->NewInstruments.Extract(next);
    Send(server, TGprsCommand::GetSetup,
         std::vector<std::uint8_t> {static_cast<std::uint8_t>(next->Address), 0x20});
}

void TGprsServerManager::ReadCurrentAlarms(TServidorGprs* server)
{
    server->NextStep = nullptr;
    if (server->CurrentOperation != 1)
        ShowProgressText(server, "LENDO_ALARMES_ATUAIS");
    Send(server, TGprsCommand::GetAlarmInfo, std::vector<std::uint8_t> {0xFF});
}

void TGprsServerManager::FinishSearch(TServidorGprs* server)
{
    bool sendRules = false;
    if (server->CurrentOperation == 3) {
        if (server->NewInstrumentsFound) {
            sendRules = true;
        } else {
            const TbsSkinMessage& box = SkinMessageBox();
            sendRules = box.MessageDlg(Text("MSG_DESEJA_ENVIAR_ALARMES"), Text("ALARMES"), mtWarning,
                                       {mbOK, mbCancel}) == mrOk;
        }
    }
    if (sendRules) {
        server->CurrentOperation = 0;
        server->NextStep = nullptr;
        SendRulesFromEditor(server);
        return;
    }
    server->NextStep = nullptr;
    server->LinkState = 1;
    if (server->CurrentOperation == 3)
        ShowProgressText(server, "SAINDO_CONFIGURACAO");
    Send(server, TGprsCommand::ExitCfgMode, " ");
}

void TGprsServerManager::SendRulesFromEditor(TServidorGprs* server)
{
    if (m_dialogs && m_dialogs->SendRulesFromEditor(server))
        return;
    SendStoredRules(server);
}

void TGprsServerManager::SendStoredRules(TServidorGprs* server)
{
    if (!DataFile) {
        qCWarning(lcGprsOps) << "No data file: the rules of" << ToQString(server->Name) << "were not sent";
        ExitConfigMode(server);
        return;
    }
    auto send = std::make_unique<TGprsKeptRuleTransfer>();
    send->Transfer = std::make_unique<TGprsRuleTransfer>(*this, *server);
    // A set that did not load whole would go out as less than the stored
    // one and then replace it in the data file too. The data file has shown
    // its error.
    if (!DataFile->LoadGprsAlarmsOfServer(*server, send->Rules)) {
        qCWarning(lcGprsOps) << "The rules of" << ToQString(server->Name) << "did not load; they were not sent";
        ExitConfigMode(server);
        return;
    }
    RemovePlaceholders(send->Rules);
    TGprsKeptRuleTransfer* sending = send.get();
    sending->Transfer->OnFinished = [this, sending](TGprsRuleTransfer::Outcome outcome, const std::string& reason) {
        using Outcome = TGprsRuleTransfer::Outcome;
        // A failure is told; a busy server's box has told it already.
        TServidorGprs* sent = sending->Transfer->Server();
        if (outcome == Outcome::SendFailed)
            ShowCommandFailed(sent);
        else if (outcome == Outcome::Refused || outcome == Outcome::StoreFailed)
            Warn(sent, reason);
        else if (outcome == Outcome::Sent && sent)
            qCInfo(lcGprsOps) << "The stored rules of" << ToQString(sent->Name) << "were sent";
    };
    Keep(std::move(send));
    // The search left the module in configuration mode; a set that does not
    // go does not keep it there.
    if (!sending->Transfer->Send(sending->Rules))
        ExitConfigMode(server);
}

void TGprsServerManager::KeepRuleTransfer(std::unique_ptr<TGprsRuleTransfer> transfer)
{
    if (!transfer || !transfer->Running())
        return;
    auto kept = std::make_unique<TGprsKeptRuleTransfer>();
    kept->Transfer = std::move(transfer);
    kept->Transfer->MoveRulesTo(kept->Rules);
    Keep(std::move(kept));
}

void TGprsServerManager::Keep(std::unique_ptr<TGprsKeptRuleTransfer> kept)
{
    TGprsKeptRuleTransfer* held = kept.get();
    held->Transfer->OnFinished = [this, held, finished = std::move(held->Transfer->OnFinished)](
                                     TGprsRuleTransfer::Outcome outcome, const std::string& reason) {
        FireEvent(finished, outcome, reason);
        // Freed once the event loop is back: this runs inside the transfer.
        QTimer::singleShot(0, this, [this, held] {
            std::erase_if(m_keptTransfers, [held](const auto& each) { return each.get() == held; });
        });
    };
    m_keptTransfers.push_back(std::move(kept));
}

void TGprsServerManager::TransferStarted(TGprsRuleTransfer* transfer)
{
    if (std::find(m_transfers.begin(), m_transfers.end(), transfer) == m_transfers.end())
        m_transfers.push_back(transfer);
}

void TGprsServerManager::TransferEnded(TGprsRuleTransfer* transfer)
{
    std::erase(m_transfers, transfer);
}

bool TGprsServerManager::KeepsRuleTransferOf(TServidorGprs* server, bool tell)
{
    const bool kept = std::any_of(m_keptTransfers.begin(), m_keptTransfers.end(), [server](const auto& each) {
        return each->Transfer->Running() && each->Transfer->Server() == server;
    });
    if (kept && tell)
        Warn(server, Text("ERRO_PROCESSO_EM_ANDAMENTO"));
    return kept;
}

void TGprsServerManager::SendNextAlarmPage(TServidorGprs* server)
{
    SetAwaitedServer(server);
    ShowProgressText(server, "ENVIANDO_ALARME");
    const std::optional<TGprsAlarmPageBytes> next = TakeNextAlarmPage(server->AlarmSendBuffer);
    if (!next) {
        // Nothing left to send: the step fails rather than send nothing.
        FailStep(server);
        return;
    }
    if (next->Page.MoreFollow())
        server->PendingAction = StepOf(&TGprsServerManager::SendNextAlarmPage);
    Send(server, PageCommand(next->Page.Kind), next->Bytes);
}

void TGprsServerManager::DoReadAlarmConfig(TServidorGprs* server)
{
    SetAwaitedServer(server);
    ShowProgressText(server, "RECEBENDO_ALARME");
    Send(server, TGprsCommand::GetAlarmCfg, std::vector<std::uint8_t> {0xFF});
    server->ReceiveBuffer.Clear();
}

void TGprsServerManager::DoEnterConfigMode(TServidorGprs* server)
{
    SetAwaitedServer(server);
    ShowProgressText(server, "ENTRANDO_CONFIGURACAO");
    Send(server, TGprsCommand::SetCfgMode, " ");
}

void TGprsServerManager::DoExitConfigMode(TServidorGprs* server)
{
    SetAwaitedServer(server);
    ShowProgressText(server, "SAINDO_CONFIGURACAO");
    Send(server, TGprsCommand::ExitCfgMode, " ");
}

void TGprsServerManager::DoSyncClock(TServidorGprs* server)
{
    server->StepError = StepOf(&TGprsServerManager::ShowCommandFailed);
    server->NextStep = nullptr;
    SetAwaitedServer(server);
    ShowProgressText(server, "SINCRONIZANDO_RTC");
    Send(server, TGprsCommand::SetRTC, GprsClockPayload(Now()));
    server->ReceiveBuffer.Clear();
}
