// TGprsServerManager: the operations on modules, their one begin and end,
// the wire of each link, and the steps. Each step sends one package; the
// dispatcher runs the next when the module answers that package.
#include "comm/CommMonitor.h"
#include "comm/GprsConnThread.h"
#include "comm/GprsMainWindow.h"
#include "comm/GprsPackage.h"
#include "comm/GprsRuleTransfer.h"
#include "comm/GprsServerManager.h"
#include "comm/GprsTimings.h"
#include "comm/IGprsDialogs.h"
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

// The leave of configuration mode the link owes its module.
std::unique_ptr<TGprsPackage> LeavePackage()
{
    auto leave = std::make_unique<TGprsPackage>();
    leave->Build(TGprsCommand::ExitCfgMode, " ");
    return leave;
}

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

void TGprsOperation::ServerFreed()
{
    TGprsServerManager::TEntry entry(m_manager);
    m_manager.EndOperation(*this, TGprsOperationEnd::Dropped);
}

void TGprsServerManager::RunTakenStep(GprsStep& slot, TServidorGprs* server)
{
    const GprsStep step = std::exchange(slot, nullptr);
    if (step)
        step(server);
}

TGprsServerManager::TEntry::~TEntry()
{
    if (--m_manager.m_depth == 0)
        m_manager.FreeEndedOperations();
}

void TGprsServerManager::FreeEndedOperations()
{
    if (m_depth == 0)
        m_endedOperations.clear();
}

// --- the one begin and the one end -------------------------------------------

TGprsOperation& TGprsServerManager::BeginOperation(TServidorGprs* server, std::int32_t code)
{
    auto made = std::make_unique<TGprsOperation>(*this, *server, ++m_operationSerial, code);
    TGprsOperation& operation = *made;
    operation.m_lastActivity = m_clock();
    m_operations.push_back(std::move(made));
    server->m_operation = &operation;
    WatchSteps();
    TellOperationsChanged();
    return operation;
}

void TGprsServerManager::WatchSteps()
{
    if (m_stepWatchTimer.isActive())
        return;
    const auto period = std::clamp<std::chrono::milliseconds::rep>(GprsTimings().PackageTimeout.count() / 4, 10, 1000);
    m_stepWatchTimer.start(static_cast<int>(period));
}

void TGprsServerManager::EndOperation(TGprsOperation& operation, TGprsOperationEnd why)
{
    using End = TGprsOperationEnd;
    TServidorGprs* server = operation.m_server;
    if (!server)
        return;
    const auto it = std::find_if(m_operations.begin(), m_operations.end(),
                                 [&operation](const auto& each) { return each.get() == &operation; });
    if (it == m_operations.end())
        return;
    // From here it runs no more: nothing of it is found again.
    m_endedOperations.push_back(std::move(*it));
    m_operations.erase(it);
    operation.m_server = nullptr;
    server->m_operation = nullptr;
    QTimer::singleShot(0, this, [this] { FreeEndedOperations(); });
    TellOperationsChanged();
    const GprsStep failed = std::exchange(operation.m_stepError, nullptr);
    operation.m_nextStep = nullptr;
    operation.m_pendingAction = nullptr;
    const std::uint64_t serial = operation.Serial();

    // What it made of the server's link state and instrument lists.
    if (operation.m_firstExchange && server->LinkState == 2)
        server->LinkState = server->LinkUp() ? 1 : 0;
    const std::int32_t code = operation.m_code;
    if (code == GprsOperationConnection || code == GprsOperationModuleCall || code == GprsOperationSearch ||
        code == GprsOperationAskingToClose)
        server->NewInstruments.Clear();

    // The wire: what waits of it goes, and so does its request while the
    // connection can still take it back; a request that went out stays for
    // its answer (which then moves nothing).
    TGprsLink* link = LinkOf(server);
    if (link) {
        std::erase_if(link->Waiting, [serial](const TGprsLink::TWaiting& each) { return each.Operation == serial; });
        if (link->Carries(serial) && link->Connection.Withdraw(serial) > 0)
            link->OnWire.reset();
        if (link->ConfigHolder == serial)
            link->ConfigHolder = 0;
    } else if (TGprsLink* ending = KeptLinkOf(server);
               ending && ending->Carries(serial) && ending->Connection.Withdraw(serial) > 0) {
        // A link whose end is yet to be taken in: what still waits in its
        // connection's queue has not gone out, and now never does.
        ending->OnWire.reset();
    }
    // A request of it that commits went out and its answer will not be had:
    // nobody knows what the module took. Once the end of its connection has
    // been taken in, what the connection wrote is known: a request whose
    // write failed never reached the module.
    const TGprsLink* kept = KeptLinkOf(server);
    const bool onWire = kept && kept->Carries(serial) && kept->OnWire->Step == operation.m_step;
    const bool committed = onWire && GprsRequestCommits(kept->OnWire->Command) &&
                           (FindConnection(kept->Connection.ConnectionId()) != nullptr ||
                            kept->Connection.LastSent(serial, kept->OnWire->Command));
    // (A Cancel with the link gone can no longer wait for the answer.)
    if (committed && (why == End::LinkEnded || why == End::Dropped || why == End::Unanswered ||
                      (why == End::Cancelled && !link)))
        why = End::Unconfirmed;
    // A rule set told unconfirmed through its caller needs no telling later;
    // one whose last page went out (or is going, on a live link) as the file
    // or the program closes is told at the module's next call, whenever its
    // connection tells that it wrote it; on a link that has ended, only when
    // the connection did write it (its telling may still be on its way).
    if (why == End::Unconfirmed && kept && CarriesLastPage(*kept, serial))
        NoteRulesUnconfirmed(*server, false);
    else if (why == End::Closed && kept && CarriesLastPage(*kept, serial) &&
             (!kept->Connection.Terminated() || kept->Connection.LastSent(serial, kept->OnWire->Command)))
        NoteRulesUnconfirmed(*server, true);
    const bool awaited = m_awaited == &operation;
    if (awaited) {
        m_awaited = nullptr;
        CloseProgress();
    }
    if (link) {
        if (why == End::Closed) {
            LeaveConfigModeNow(*link);
        } else {
            ServeLink(*link);
            KeepOrGiveUp(*link);
        }
    }

    // Told once, and nothing once the operator closed the file or the program.
    if (why == End::Closed)
        ++m_quietEnds;
    const bool quiet = why == End::Closed || m_destroying.load();
    // Owed by what happened to it, whichever operation holds the wait window.
    const bool tellFailure = why == End::Refused || why == End::Unanswered || why == End::LinkEnded;
    // An end with no answer behind it is no refusal: a clock setting that
    // went out is told not confirmed (a caller tells its own), a search cut
    // by its module's link says so.
    const char* noAnswer = nullptr;
    if (code == GprsOperationClock && why == End::Unconfirmed)
        noAnswer = "RTC_NAO_CONFIRMADO";
    else if (code == GprsOperationSearch && why == End::LinkEnded)
        noAnswer = "PROCURA_INTERROMPIDA";
    const auto ended = std::exchange(operation.m_ended, nullptr);
    if (!quiet && noAnswer)
        Warn(server, Text(noAnswer));
    else if (!quiet && tellFailure && failed)
        failed(server);
    if (ended)
        ended(why);
}

void TGprsServerManager::EndOperation(TGprsOperationId id, TGprsOperationEnd why)
{
    TEntry entry(*this);
    if (TGprsOperation* operation = Running(id))
        EndOperation(*operation, why);
}

bool TGprsServerManager::Runs(TGprsOperationId id) const
{
    return Running(id) != nullptr;
}

TGprsOperation* TGprsServerManager::Running(TGprsOperationId id) const
{
    if (!id)
        return nullptr;
    for (const auto& operation : m_operations)
        if (operation->Serial() == id.Serial)
            return operation.get();
    return nullptr;
}

TGprsOperation* TGprsServerManager::OperationOf(const TServidorGprs* server) const
{
    return server ? static_cast<TGprsOperation*>(server->m_operation) : nullptr;
}

void TGprsServerManager::LeaveConfigModeNow(TGprsLink& link)
{
    // A leave on the wire, its answer still to come, is the one the module
    // is owed; an entry on the wire that a leave has followed already is
    // owed none.
    const std::optional<TGprsRequest>& wire = link.OnWire;
    const bool leaving = wire && wire->Command == GprsCode(TGprsCommand::ExitCfgMode);
    const bool entering = wire && wire->Command == GprsCode(TGprsCommand::SetCfgMode) && !wire->LeaveFollows;
    if (link.ConfigHolder != 0 || leaving || !(link.ConfigMode || entering))
        return;
    QueueToConnection(link.Connection.ConnectionId(), LeavePackage());
    link.ConfigMode = false;
    if (entering)
        link.OnWire->LeaveFollows = true;
    link.Waiting.clear();
}

void TGprsServerManager::EndOperationsQuietly()
{
    TEntry entry(*this);
    // Nothing told later either, also with no operation running.
    ++m_quietEnds;
    while (!m_operations.empty())
        EndOperation(*m_operations.back(), TGprsOperationEnd::Closed);
    // What an operation ended before left for the module, it gets now.
    for (const auto& [id, link] : m_links)
        if (!link->Connection.Terminated())
            LeaveConfigModeNow(*link);
    m_keptTransfers.clear();
    CloseProgress();
}

bool TGprsServerManager::IsBusy(TServidorGprs* server, bool tell)
{
    if (!OperationOf(server))
        return false;
    if (tell)
        Warn(server, Text("ERRO_PROCESSO_EM_ANDAMENTO"));
    return true;
}

bool TGprsServerManager::TakesNewOperation(const TServidorGprs* server) const
{
    if (!server || OperationOf(server) || !server->LinkUp())
        return false;
    const TGprsLink* link = LinkOf(server);
    if (!link)
        return false;
    const std::optional<TGprsRequest>& wire = link->OnWire;
    return !wire || (!wire->Late && (wire->Operation == 0 || Running({wire->Operation})));
}

// --- the wire ----------------------------------------------------------------

TGprsLink* TGprsServerManager::LinkOf(std::int32_t connectionId) const
{
    const auto it = m_links.find(connectionId);
    if (it == m_links.end() || it->second->Connection.Terminated())
        return nullptr;
    return it->second.get();
}

TGprsLink* TGprsServerManager::LinkOf(const TServidorGprs* server) const
{
    return server->ConnectionId == -1 ? nullptr : LinkOf(server->ConnectionId);
}

TGprsLink* TGprsServerManager::KeptLinkOf(const TServidorGprs* server) const
{
    const auto it = m_links.find(server->ConnectionId);
    return it == m_links.end() ? nullptr : it->second.get();
}

void TGprsServerManager::KeepOrGiveUp(TGprsLink& link)
{
    if (!link.OnWire || !link.OnWire->Late || link.Connection.Terminated())
        return;
    TGprsOperation* operation = Running({link.OnWire->Operation});
    const bool current = operation && operation->m_step == link.OnWire->Step;
    // Its window waits with it, and offers Cancel.
    if (current && m_awaited == operation)
        return;
    qCInfo(lcGprsOps) << "The module did not answer command" << link.OnWire->Command
                      << "in time; its link is dropped";
    GiveUpLink(link);
}

void TGprsServerManager::GiveUpLink(TGprsLink& link)
{
    TGprsOperation* operation = link.OnWire ? Running({link.OnWire->Operation}) : nullptr;
    const bool current = operation && operation->m_step == link.OnWire->Step;
    Monitor(" dropping " + link.Connection.RemoteAddress());
    link.Connection.Drop();
    // The link takes nothing more from here, before its end is taken in.
    TellOperationsChanged();
    if (current && Running(operation->Id()))
        EndOperation(*operation, TGprsOperationEnd::Unanswered);
}

TGprsServerManager::TLinkHold::TLinkHold(TGprsServerManager& manager, std::int32_t connectionId)
    : m_manager(manager), m_connectionId(connectionId)
{
    if (TGprsLink* link = m_manager.LinkOf(m_connectionId))
        ++link->Holds;
}

TGprsServerManager::TLinkHold::~TLinkHold()
{
    // Found again: the link may have ended meanwhile.
    const auto it = m_manager.m_links.find(m_connectionId);
    if (it == m_manager.m_links.end())
        return;
    TGprsLink& link = *it->second;
    if (--link.Holds == 0 && !link.Connection.Terminated())
        m_manager.ServeLink(link);
}

void TGprsServerManager::ServeLink(TGprsLink& link)
{
    if (link.Holds > 0 || !link.Free())
        return;
    // A configuration mode nobody holds is left first.
    const bool leaving = std::any_of(link.Waiting.begin(), link.Waiting.end(), [](const TGprsLink::TWaiting& each) {
        return each.Package->GetCommand() == GprsCode(TGprsCommand::ExitCfgMode);
    });
    if (link.ConfigMode && link.ConfigHolder == 0 && !leaving) {
        link.Waiting.push_front({0, 0, LeavePackage()});
    }
    if (link.Waiting.empty())
        return;
    TGprsLink::TWaiting next = std::move(link.Waiting.front());
    link.Waiting.pop_front();
    const std::uint16_t command = next.Package->GetCommand();
    link.Sent({command, next.Operation, next.Step, m_clock()});
    if (TGprsOperation* operation = Running({next.Operation}))
        operation->m_lastActivity = m_clock();
    WatchSteps();
    // A leave of configuration mode is never taken back: whatever ends its
    // operation, the module is owed it.
    const bool leave = command == GprsCode(TGprsCommand::ExitCfgMode);
    QueueToConnection(link.Connection.ConnectionId(), std::move(next.Package), leave ? 0 : next.Operation);
}

void TGprsServerManager::TakeInAnswer(TGprsLink& link, const TGprsRequest& request, std::uint16_t command)
{
    const bool acknowledged = command == GprsCode(TGprsCommand::Ack_OK_QVCel);
    if (request.Command == GprsCode(TGprsCommand::SetCfgMode)) {
        // A refused entry leaves the module as it was; a leave that
        // followed a taken one brings it out.
        if (acknowledged && !request.LeaveFollows)
            link.ConfigMode = true;
        else if (link.ConfigHolder == request.Operation && !link.ConfigMode)
            link.ConfigHolder = 0;
    } else if (request.Command == GprsCode(TGprsCommand::ExitCfgMode)) {
        link.ConfigMode = false;
        if (link.ConfigHolder == request.Operation)
            link.ConfigHolder = 0;
    } else if (request.Command == GprsCode(TGprsCommand::AddAlarm) ||
               request.Command == GprsCode(TGprsCommand::AddAlarmPageEnd)) {
        // The module's answer says what it took.
        if (const TServidorGprs* server = ServerOfConnection(link.Connection.ConnectionId()))
            NoteRulesUnconfirmed(*server, false);
    }
}

void TGprsServerManager::ReplyAsks(TGprsLink& link, TGprsOperation* operation, const TGprsPackage& reply)
{
    const std::uint16_t command = reply.GetCommand();
    const std::uint64_t serial = operation ? operation->Serial() : 0;
    const std::uint32_t step = operation ? ++operation->m_step : 0;
    if (command == GprsCode(TGprsCommand::SetCfgMode))
        link.ConfigHolder = serial;
    if (operation)
        operation->m_lastActivity = m_clock();
    link.Sent({command, serial, step, m_clock()});
}

void TGprsServerManager::OnStepWatchTimer()
{
    TEntry entry(*this);
    const auto now = m_clock();
    const std::chrono::milliseconds wait = GprsTimings().PackageTimeout;
    bool watching = !m_operations.empty();
    std::vector<std::int32_t> ids;
    for (const auto& [id, link] : m_links)
        ids.push_back(id);
    for (std::int32_t id : ids) {
        if (TGprsLink* link = LinkOf(id); link && link->Expire(now, wait)) {
            TellOperationsChanged();
            // An entry unanswered may have been taken (and left, when a
            // leave followed it).
            if (link->OnWire->Command == GprsCode(TGprsCommand::SetCfgMode) && !link->OnWire->LeaveFollows)
                link->ConfigMode = true;
            KeepOrGiveUp(*link);
        }
        if (const TGprsLink* link = LinkOf(id))
            watching = watching || !link->Free();
    }
    // An operation left with nothing of its own on the wire, nothing waiting
    // and no window ends too, unless its caller holds it or it waits for its
    // module's call.
    std::vector<TGprsOperation*> stuck;
    for (const auto& operation : m_operations) {
        const TGprsLink* link = LinkOf(operation->m_server);
        if (operation->m_holding || operation->m_asking || (operation->m_connectionRequested && !link) ||
            m_awaited == operation.get() || now - operation->m_lastActivity < wait)
            continue;
        const std::uint64_t serial = operation->Serial();
        const bool pending =
            link && (link->Carries(serial) ||
                     std::any_of(link->Waiting.begin(), link->Waiting.end(),
                                 [serial](const TGprsLink::TWaiting& each) { return each.Operation == serial; }));
        if (!pending)
            stuck.push_back(operation.get());
    }
    for (TGprsOperation* operation : stuck)
        if (Running(operation->Id()))
            EndOperation(*operation, TGprsOperationEnd::Unanswered);
    if (!watching && m_operations.empty())
        m_stepWatchTimer.stop();
}

void TGprsServerManager::Send(TGprsOperation* operation, TServidorGprs* server, TGprsCommand command,
                              const std::vector<std::uint8_t>& payload)
{
    auto package = std::make_unique<TGprsPackage>();
    package->Build(command, payload);
    Send(operation, server, std::move(package));
}

void TGprsServerManager::Send(TGprsOperation* operation, TServidorGprs* server, TGprsCommand command,
                              const std::string& text)
{
    auto package = std::make_unique<TGprsPackage>();
    package->Build(command, text);
    Send(operation, server, std::move(package));
}

void TGprsServerManager::Send(TGprsOperation* operation, TServidorGprs* server,
                              std::unique_ptr<TGprsPackage> package)
{
    TGprsLink* link = LinkOf(server);
    if (!link) {
        qCInfo(lcGprsOps) << "No connection for a package of" << ToQString(server->Name) << "; it was discarded";
        return;
    }
    const std::uint64_t serial = operation ? operation->Serial() : 0;
    const std::uint32_t step = operation ? ++operation->m_step : 0;
    // An entry into configuration mode is its operation's from now on, so
    // that nothing leaves it under the operation's feet.
    if (package->GetCommand() == GprsCode(TGprsCommand::SetCfgMode))
        link->ConfigHolder = serial;
    if (operation)
        operation->m_lastActivity = m_clock();
    link->Waiting.push_back({serial, step, std::move(package)});
    ServeLink(*link);
}

void TGprsServerManager::QueueToConnection(std::int32_t connectionId, std::unique_ptr<TGprsPackage> package,
                                           std::uint64_t tag)
{
    // Threads are freed on the main thread only, so the one found stays
    // alive while the package goes out; the list's lock is not held meanwhile.
    TGprsConnection* connection = FindConnection(connectionId);
    if (!connection) {
        qCInfo(lcGprsOps) << "No connection" << connectionId << "for a package; it was discarded";
        return;
    }
    connection->QueuePackage(std::move(package), tag);
}

// --- the wait window ---------------------------------------------------------

TServidorGprs* TGprsServerManager::AwaitedServer() const
{
    return m_awaited ? m_awaited->m_server : nullptr;
}

void TGprsServerManager::AwaitInstead(TGprsOperation& operation)
{
    if (m_awaited && m_awaited != &operation) {
        TServidorGprs* other = m_awaited->m_server;
        DropConnection(other);
    }
    m_awaited = &operation;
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

void TGprsServerManager::ShowProgressText(TGprsOperation& operation, const char* key)
{
    // The window of another server's operation is that one's.
    if (m_awaited && m_awaited != &operation)
        return;
    m_awaited = &operation;
    ShowProgress();
    if (!m_progress)
        return;
    // Cancel stays there while the window waits, whatever the step.
    m_progress->SetCancelVisible(true);
    m_progress->SetMessageKey(-1);
    m_progress->SetMessage(Text(key));
}

void TGprsServerManager::CloseProgressOf(TGprsOperation& operation)
{
    if (m_awaited == &operation)
        CloseProgress();
}

void TGprsServerManager::CloseWindowWhileHeld(TGprsOperation& operation)
{
    if (m_awaited != &operation || !operation.m_holding || operation.m_pendingAction || !operation.m_server)
        return;
    const std::uint64_t serial = operation.Serial();
    if (const TGprsLink* link = LinkOf(operation.m_server);
        link && (link->Carries(serial) || std::any_of(link->Waiting.begin(), link->Waiting.end(),
                                                      [serial](const auto& each) { return each.Operation == serial; })))
        return;
    CloseProgress();
}

void TGprsServerManager::CloseProgress()
{
    m_awaited = nullptr;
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
    TEntry entry(*this);
    TGprsOperation* operation = m_awaited;
    if (!operation) {
        CloseProgress();
        return;
    }
    TServidorGprs* server = operation->m_server;
    const std::uint64_t serial = operation->Serial();
    // What has not gone out (a page behind the spacing, a package behind
    // another's request) is taken back: nothing of it goes out later.
    TGprsLink* link = LinkOf(server);
    if (link) {
        std::erase_if(link->Waiting, [serial](const TGprsLink::TWaiting& each) { return each.Operation == serial; });
        if (link->Carries(serial) && link->Connection.Withdraw(serial) > 0)
            link->OnWire.reset();
    }
    if (link && link->Carries(serial)) {
        // What went out cannot be taken back: its answer is awaited in the
        // open window, which says so; a second Cancel stops waiting.
        if (operation->m_cancelledStep != link->OnWire->Step) {
            operation->m_cancelledStep = link->OnWire->Step;
            if (m_progress) {
                m_progress->SetCancelVisible(true);
                m_progress->SetMessageKey(-1);
                m_progress->SetMessage(Text("AGUARDANDO_RESPOSTA"));
            }
            return;
        }
        EndOperation(*operation, GprsRequestCommits(link->OnWire->Command) ? TGprsOperationEnd::Unconfirmed
                                                                           : TGprsOperationEnd::Cancelled);
        return;
    }
    // A value of the send-function dialog that had not gone out is given
    // up; the dialog keeps its configuration mode, and is told that a value
    // may go again.
    if (operation->m_holding && operation->m_code == GprsOperationFunction) {
        operation->m_code = GprsOperationConfigMode;
        operation->m_nextStep = nullptr;
        operation->m_stepError = nullptr;
        CloseProgress();
        TellOperationsChanged();
        return;
    }
    EndOperation(*operation, TGprsOperationEnd::Cancelled);
    if (server->Status() == 0)
        server->Disconnect();
    CloseProgress();
}

// --- operations --------------------------------------------------------------

GprsStep TGprsServerManager::StepOf(Step step)
{
    return [this, step](TServidorGprs* server) { (this->*step)(server); };
}

void TGprsServerManager::SetSteps(TGprsOperation& operation, TGprsCallerSteps steps)
{
    operation.m_nextStep = std::move(steps.Next);
    operation.m_stepError = std::move(steps.Failed);
}

void TGprsServerManager::RunOrWake(TGprsOperation& operation, Step step)
{
    TServidorGprs* server = operation.m_server;
    if (server->LinkState == 3) {
        operation.m_pendingAction = StepOf(step);
        RequestConnectionForStep(operation);
    } else {
        (this->*step)(server);
    }
}

void TGprsServerManager::RequestConnection(TServidorGprs* server)
{
    TEntry entry(*this);
    if (server->LinkUp()) {
        if (LinkOf(server)) {
            ReadLinkedModule(server);
            return;
        }
        // Its link has ended in its thread, and that end has not come here
        // yet: it is taken in now rather than after this request, which it
        // would undo, and the module is woken as any whose link is down.
        if (TGprsConnection* connection = FindConnection(server->ConnectionId))
            TakeInLinkEnd(connection);
        server->SetConnecting();
    }
    // An operation waiting for its module's call goes on with the call,
    // which is asked for again.
    if (TGprsOperation* running = OperationOf(server)) {
        if (running->m_connectionRequested) {
            if (!SendWakeSms(server)) {
                DropConnection(server);
                return;
            }
            m_connectTimer.start();
        }
        return;
    }
    if (!SendWakeSms(server)) {
        DropConnection(server);
        return;
    }
    TGprsOperation& operation = BeginOperation(server, GprsOperationConnection);
    if (server->Imei.empty()) {
        AwaitInstead(operation);
        ShowProgress();
    }
    operation.m_pendingAction = StepOf(&TGprsServerManager::RequestInstrumentList);
    server->LinkState = 2;
    operation.m_firstExchange = true;
    m_connectTimer.start();
    operation.m_connectionRequested = true;
}

void TGprsServerManager::ReadLinkedModule(TServidorGprs* server)
{
    // What runs on the server is left alone.
    if (OperationOf(server))
        return;
    // As after its call: configuration mode, then the instrument list, the
    // setups of new instruments and the current alarms, and out again. No
    // window waits for it: a step left unanswered ends it by itself.
    TGprsOperation& operation = BeginOperation(server, GprsOperationConnection);
    operation.m_pendingAction = StepOf(&TGprsServerManager::RequestInstrumentList);
    server->LinkState = 2;
    operation.m_firstExchange = true;
    Send(&operation, server, TGprsCommand::SetCfgMode, " ");
}

void TGprsServerManager::RequestConnectionForStep(TGprsOperation& operation)
{
    TServidorGprs* server = operation.m_server;
    if (!SendWakeSms(server)) {
        DropConnection(server);
        return;
    }
    AwaitInstead(operation);
    ShowProgress();
    operation.m_connectionRequested = true;
}

void TGprsServerManager::DropConnection(TServidorGprs* server)
{
    TEntry entry(*this);
    // No answer comes on a dropped link, nor does a module come back for a
    // step when it is not asked to: its operation ends now, before a
    // following request (another module awaited instead, the user's
    // reconnection) begins anew, and what it had not sent is taken back
    // before the connection sends what it queued and closes.
    if (TGprsOperation* operation = OperationOf(server))
        EndOperation(*operation, TGprsOperationEnd::Dropped);
    // The server lets go of the link: what it knows of the module's
    // configuration mode stays with the server, for the module's next call.
    if (const TGprsLink* link = KeptLinkOf(server))
        NoteConfigModeLeft(*server, *link);
    if (TGprsConnection* connection = FindConnection(server->ConnectionId)) {
        Monitor(" dropping " + connection->RemoteAddress());
        connection->Drop();
        TellOperationsChanged();
    }
}

void TGprsServerManager::FindInstruments(TServidorGprs* server)
{
    TEntry entry(*this);
    if (IsBusy(server, true))
        return;
    TGprsOperation& operation = BeginOperation(server, GprsOperationSearch);
    server->NewInstrumentsFound = false;
    RunOrWake(operation, &TGprsServerManager::EnterConfigForSearch);
}

void TGprsServerManager::SyncClock(TServidorGprs* server)
{
    TEntry entry(*this);
    if (IsBusy(server, true))
        return;
    TGprsOperation& operation = BeginOperation(server, GprsOperationClock);
    // Its failure is told from the start: also a setting whose link ends
    // while its woken module's call is still being welcomed, before the
    // SetRTC went out.
    operation.m_stepError = StepOf(&TGprsServerManager::ShowCommandFailed);
    RunOrWake(operation, &TGprsServerManager::DoSyncClock);
}

void TGprsServerManager::ExitConfigMode(TServidorGprs* server)
{
    Send(nullptr, server, TGprsCommand::ExitCfgMode, " ");
}

TGprsOperationId TGprsServerManager::EnterConfigMode(TServidorGprs* server, TGprsCallerSteps steps,
                                                     std::function<void(TGprsOperationEnd why)> ended, bool holding)
{
    TEntry entry(*this);
    if (IsBusy(server, true))
        return {};
    TGprsOperation& operation = BeginOperation(server, GprsOperationConfigMode);
    operation.m_caller = true;
    operation.m_holding = holding;
    operation.m_ended = std::move(ended);
    SetSteps(operation, std::move(steps));
    const TGprsOperationId id = operation.Id();
    RunOrWake(operation, &TGprsServerManager::DoEnterConfigMode);
    return id;
}

bool TGprsServerManager::SendAlarmConfig(TGprsOperationId id, TGprsCallerSteps steps)
{
    TEntry entry(*this);
    TGprsOperation* operation = Running(id);
    if (!operation)
        return false;
    operation->m_code = GprsOperationSendRules;
    SetSteps(*operation, std::move(steps));
    // A set a module cannot keep, or none at all, never goes.
    const std::size_t length = operation->m_server->AlarmSendBuffer.Length();
    if (length == 0 || length > GprsAlarmBufferCapacity) {
        qCWarning(lcGprsOps) << "A rule set of" << length << "bytes was not sent";
        EndOperation(*operation, TGprsOperationEnd::Refused);
        return false;
    }
    RunOrWake(*operation, &TGprsServerManager::SendNextAlarmPage);
    return true;
}

bool TGprsServerManager::ReadAlarmConfig(TGprsOperationId id, TGprsCallerSteps steps)
{
    TEntry entry(*this);
    TGprsOperation* operation = Running(id);
    if (!operation)
        return false;
    operation->m_code = GprsOperationReadRules;
    SetSteps(*operation, std::move(steps));
    RunOrWake(*operation, &TGprsServerManager::DoReadAlarmConfig);
    return true;
}

bool TGprsServerManager::ExitConfigMode(TGprsOperationId id, TGprsCallerSteps steps)
{
    TEntry entry(*this);
    TGprsOperation* operation = Running(id);
    if (!operation)
        return false;
    SetSteps(*operation, std::move(steps));
    RunOrWake(*operation, &TGprsServerManager::DoExitConfigMode);
    return true;
}

bool TGprsServerManager::SendFunction(TGprsOperationId id, TGprsFunctionParams params, TGprsCallerSteps steps)
{
    return SendFunctionPayload(id, params, false, std::move(steps));
}

bool TGprsServerManager::SendGroupFunction(TGprsOperationId id, TGprsFunctionParams params, TGprsCallerSteps steps)
{
    return SendFunctionPayload(id, params, true, std::move(steps));
}

bool TGprsServerManager::SendFunctionPayload(TGprsOperationId id, const TGprsFunctionParams& params, bool group,
                                             TGprsCallerSteps steps)
{
    TEntry entry(*this);
    TGprsOperation* operation = Running(id);
    if (!operation)
        return false;
    TServidorGprs* server = operation->m_server;
    // One value at a time, inside the configuration mode its caller holds.
    if (operation->m_code != GprsOperationConfigMode || operation->m_nextStep || operation->m_pendingAction) {
        Warn(server, Text("ERRO_PROCESSO_EM_ANDAMENTO"));
        return false;
    }
    operation->m_code = GprsOperationFunction;
    SetSteps(*operation, std::move(steps));
    ShowProgressText(*operation, "ENVIANDO_PARAMETRO");
    Send(operation, server, TGprsCommand::SetFunction, GprsFunctionPayload(params, group));
    return true;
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

// --- the steps ---------------------------------------------------------------

void TGprsServerManager::ShowCommandFailed(TServidorGprs* server)
{
    Warn(server, Text("N\xC3O_PROCESSOU_COMANDO"));
}

void TGprsServerManager::RequestInstrumentList(TServidorGprs* server)
{
    Send(OperationOf(server), server, TGprsCommand::InstrumentList, " ");
}

void TGprsServerManager::EnterConfigForSearch(TServidorGprs* server)
{
    TGprsOperation& operation = *OperationOf(server);
    operation.m_nextStep = StepOf(&TGprsServerManager::ContinueSearch);
    if (operation.m_code == GprsOperationSearch)
        ShowProgressText(operation, "ENTRANDO_CONFIGURACAO");
    Send(&operation, server, TGprsCommand::SetCfgMode, " ");
}

void TGprsServerManager::ContinueSearch(TServidorGprs* server)
{
    if (server->CurrentOperation() == GprsOperationSearch)
        StartInstrumentSearch(server);
}

void TGprsServerManager::StartInstrumentSearch(TServidorGprs* server)
{
    TGprsOperation& operation = *OperationOf(server);
    operation.m_stepError = StepOf(&TGprsServerManager::ShowCommandFailed);
    ShowProgressText(operation, "PROCURANDO_INSTRUMENTOS");
    Send(&operation, server, TGprsCommand::InstrSearch, " ");
}

void TGprsServerManager::EnterConfigForSetup(TServidorGprs* server)
{
    TGprsOperation& operation = *OperationOf(server);
    operation.m_nextStep = StepOf(&TGprsServerManager::RequestNextSetup);
    if (operation.m_code == GprsOperationSearch)
        ShowProgressText(operation, "ENTRANDO_CONFIGURACAO");
    Send(&operation, server, TGprsCommand::SetCfgMode, " ");
}

void TGprsServerManager::RequestNextSetup(TServidorGprs* server)
{
    TGprsOperation& operation = *OperationOf(server);
    if (server->NewInstruments.Count() < 2) {
        operation.m_nextStep = nullptr;
        operation.m_pendingAction = server->LinkState == 2 ? StepOf(&TGprsServerManager::ReadCurrentAlarms)
                                                           : StepOf(&TGprsServerManager::FinishSearch);
    } else {
        operation.m_nextStep = StepOf(&TGprsServerManager::RequestNextSetup);
    }
    if (operation.m_code == GprsOperationSearch)
        ShowProgressText(operation, "MSG_INFO_NOVOS_INSTRUMENTOS");
    if (server->NewInstruments.Count() == 0)
        return;
    TInstrumento* next = server->NewInstruments.Get(0);
    server->NewInstruments.Extract(next);
    Send(&operation, server, TGprsCommand::GetSetup,
         std::vector<std::uint8_t> {static_cast<std::uint8_t>(next->Address), 0x20});
}

void TGprsServerManager::ReadCurrentAlarms(TServidorGprs* server)
{
    TGprsOperation& operation = *OperationOf(server);
    operation.m_nextStep = nullptr;
    // The module's own flows read them with no window: they end by
    // themselves.
    const std::int32_t code = operation.m_code;
    if (code != GprsOperationConnection && code != GprsOperationModuleCall && code != GprsOperationAskingToClose)
        ShowProgressText(operation, "LENDO_ALARMES_ATUAIS");
    // The user's connection leaves configuration mode once the module has
    // acknowledged the request; its window stays until then. (The records
    // coming meanwhile may be the module's own report: they move nothing.)
    if (code == GprsOperationConnection)
        operation.m_pendingAction = StepOf(&TGprsServerManager::FinishSearch);
    Send(&operation, server, TGprsCommand::GetAlarmInfo, std::vector<std::uint8_t> {0xFF});
}

void TGprsServerManager::FinishSearch(TServidorGprs* server)
{
    TGprsOperation& operation = *OperationOf(server);
    bool sendRules = false;
    if (operation.m_code == GprsOperationSearch) {
        if (server->NewInstrumentsFound) {
            sendRules = true;
        } else {
            const TbsSkinMessage& box = SkinMessageBox();
            operation.m_asking = true;
            sendRules = box.MessageDlg(Text("MSG_DESEJA_ENVIAR_ALARMES"), Text("ALARMES"), mtWarning,
                                       {mbOK, mbCancel}) == mrOk;
            operation.m_asking = false;
            operation.m_lastActivity = m_clock();
            if (!operation.m_server)
                return; // it ended while the question was open
        }
    }
    if (sendRules) {
        // The search ends, and the rules go in a transfer of their own on
        // the configuration mode it leaves: nothing goes out between.
        TLinkHold handOver(*this, server->ConnectionId);
        EndOperation(operation, TGprsOperationEnd::Finished);
        SendRulesFromEditor(server);
        return;
    }
    operation.m_nextStep = nullptr;
    server->LinkState = 1;
    if (operation.m_code == GprsOperationSearch)
        ShowProgressText(operation, "SAINDO_CONFIGURACAO");
    Send(&operation, server, TGprsCommand::ExitCfgMode, " ");
}

void TGprsServerManager::SendRulesFromEditor(TServidorGprs* server)
{
    if (m_dialogs && m_dialogs->SendRulesFromEditor(server))
        return;
    SendStoredRules(server);
}

void TGprsServerManager::SendStoredRules(TServidorGprs* server)
{
    // A set that does not go leaves the module's configuration mode to
    // nobody: the link brings it out.
    if (!DataFile) {
        qCWarning(lcGprsOps) << "No data file: the rules of" << ToQString(server->Name) << "were not sent";
        return;
    }
    auto send = std::make_unique<TGprsKeptRuleTransfer>();
    send->Transfer = std::make_unique<TGprsRuleTransfer>(*this, *server);
    // A set that did not load whole would go out as less than the stored
    // one and then replace it in the data file too. The data file has shown
    // its error.
    if (!DataFile->LoadGprsAlarmsOfServer(*server, send->Rules)) {
        qCWarning(lcGprsOps) << "The rules of" << ToQString(server->Name) << "did not load; they were not sent";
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
        else if (outcome == Outcome::Unconfirmed)
            Warn(sent, Text("ALARMES_NAO_CONFIRMADOS"));
        else if (outcome == Outcome::Refused || outcome == Outcome::StoreFailed)
            Warn(sent, reason);
        else if (outcome == Outcome::Sent && sent)
            qCInfo(lcGprsOps) << "The stored rules of" << ToQString(sent->Name) << "were sent";
    };
    Keep(std::move(send));
    (void)sending->Transfer->Send(sending->Rules);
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
    TGprsOperation& operation = *OperationOf(server);
    ShowProgressText(operation, "ENVIANDO_ALARME");
    const std::optional<TGprsAlarmPageBytes> next = TakeNextAlarmPage(server->AlarmSendBuffer);
    if (!next) {
        // Nothing left to send: the step fails rather than send nothing.
        EndOperation(operation, TGprsOperationEnd::Refused);
        return;
    }
    if (next->Page.MoreFollow())
        operation.m_pendingAction = StepOf(&TGprsServerManager::SendNextAlarmPage);
    Send(&operation, server, PageCommand(next->Page.Kind), next->Bytes);
}

void TGprsServerManager::DoReadAlarmConfig(TServidorGprs* server)
{
    TGprsOperation& operation = *OperationOf(server);
    ShowProgressText(operation, "RECEBENDO_ALARME");
    server->ReceiveBuffer.Clear();
    Send(&operation, server, TGprsCommand::GetAlarmCfg, std::vector<std::uint8_t> {0xFF});
}

void TGprsServerManager::DoEnterConfigMode(TServidorGprs* server)
{
    TGprsOperation& operation = *OperationOf(server);
    ShowProgressText(operation, "ENTRANDO_CONFIGURACAO");
    Send(&operation, server, TGprsCommand::SetCfgMode, " ");
}

void TGprsServerManager::DoExitConfigMode(TServidorGprs* server)
{
    TGprsOperation& operation = *OperationOf(server);
    ShowProgressText(operation, "SAINDO_CONFIGURACAO");
    Send(&operation, server, TGprsCommand::ExitCfgMode, " ");
}

void TGprsServerManager::DoSyncClock(TServidorGprs* server)
{
    TGprsOperation& operation = *OperationOf(server);
    operation.m_stepError = StepOf(&TGprsServerManager::ShowCommandFailed);
    operation.m_nextStep = nullptr;
    ShowProgressText(operation, "SINCRONIZANDO_RTC");
    Send(&operation, server, TGprsCommand::SetRTC, GprsClockPayload(Now()));
    server->ReceiveBuffer.Clear();
}
