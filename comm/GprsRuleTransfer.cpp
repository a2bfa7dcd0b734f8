#include "comm/GprsRuleTransfer.h"

#include "comm/GprsServerManager.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "platform/QtText.h"

#include <QLoggingCategory>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcGprsRules, "tavrol.gprs.rules")

} // namespace

TGprsRuleTransfer::TGprsRuleTransfer(TGprsServerManager& manager, TServidorGprs& server) : m_manager(manager)
{
    m_server.AddUnique(&server);
    // Its steps went with the server: a transfer under way could never end.
    m_server.OnEntryFreed = [this](const TServidor*) { Abandon(false); };
}

TGprsRuleTransfer::~TGprsRuleTransfer()
{
    // Steps set since by another operation are not ours to clear.
    ClearSteps();
    if (!m_running)
        return;
    // The pages still to go leave with the step that would send them.
    if (TServidorGprs* server = Server(); server && !m_reading)
        server->AlarmSendBuffer.Clear();
    Ended();
}

void TGprsRuleTransfer::TStep::operator()(TServidorGprs* server) const
{
    if (!Owner->m_running)
        return;
    TGprsServerManager::TStepOwnerScope scope(Owner->m_manager, Owner);
    (Owner->*Run)(server);
}

TServidorGprs* TGprsRuleTransfer::Server() const
{
    return m_server.Count() > 0 ? static_cast<TServidorGprs*>(m_server.Get(0)) : nullptr;
}

bool TGprsRuleTransfer::IsOwn(const std::function<void(TServidorGprs*)>& step) const
{
    const TStep* mine = step.target<TStep>();
    return (mine && mine->Owner == this) || TGprsServerManager::IsStepOf(step, this);
}

bool TGprsRuleTransfer::OwnsSteps() const
{
    const TServidorGprs* server = Server();
    if (!server)
        return false;
    const TStep* next = server->NextStep.target<TStep>();
    const TStep* error = server->StepError.target<TStep>();
    return next && next->Owner == this && error && error->Owner == this;
}

bool TGprsRuleTransfer::Orphaned() const
{
    const TServidorGprs* server = Server();
    return m_running && server && !IsOwn(server->NextStep) && !IsOwn(server->PendingAction);
}

void TGprsRuleTransfer::SetSteps(void (TGprsRuleTransfer::*next)(TServidorGprs*))
{
    TServidorGprs* server = Server();
    server->NextStep = TStep {this, next};
    server->StepError = TStep {this, &TGprsRuleTransfer::OperationFailed};
}

void TGprsRuleTransfer::ClearSteps()
{
    TServidorGprs* server = Server();
    if (!server)
        return;
    if (IsOwn(server->NextStep))
        server->NextStep = nullptr;
    if (IsOwn(server->StepError))
        server->StepError = nullptr;
    if (IsOwn(server->PendingAction))
        server->PendingAction = nullptr;
    // While it runs no other operation starts on the server (each asks
    // whether it is busy first), so these are the transfer's own.
    const std::int32_t operation = server->CurrentOperation;
    if (m_running && (operation == GprsOperationConfigMode || operation == (m_reading ? 4 : 5)))
        server->CurrentOperation = 0;
}

void TGprsRuleTransfer::MoveRulesTo(TqvAlarmGprsList& keeper)
{
    if (!m_running || !m_rules || m_rules == &keeper)
        return;
    for (std::int32_t i = 0; i < m_rules->Count(); ++i)
        keeper.Add(m_rules->Get(i));
    m_rules->Clear();
    m_rules = &keeper;
}

bool TGprsRuleTransfer::Send(TqvAlarmGprsList& rules)
{
    return Start(rules, false);
}

bool TGprsRuleTransfer::Read(TqvAlarmGprsList& rules)
{
    return Start(rules, true);
}

bool TGprsRuleTransfer::Start(TqvAlarmGprsList& rules, bool reading)
{
    TServidorGprs* server = Server();
    if (!server || m_running)
        return false;
    if (m_manager.IsBusy(server, true)) {
        Finish(Outcome::Busy, {});
        return false;
    }
    m_rules = &rules;
    m_reading = reading;
    m_storeFailed = false;
    m_reason.clear();
    if (!reading) {
        PrepareAlarmsForSending(rules, *server);
        std::string error;
        // A set the module cannot keep is refused here, before anything goes out.
        if (!StoreAlarmsForSending(*server, rules, m_manager.FrameLengths(), error)) {
            RemovePlaceholders(rules);
            Finish(Outcome::Refused, error);
            return false;
        }
    }
    m_running = true;
    m_manager.TransferStarted(this);
    SetSteps(&TGprsRuleTransfer::ConfigModeEntered);
    TGprsServerManager::TStepOwnerScope scope(m_manager, this);
    m_manager.EnterConfigMode(server);
    return true;
}

void TGprsRuleTransfer::ConfigModeEntered(TServidorGprs* server)
{
    if (m_reading) {
        SetSteps(&TGprsRuleTransfer::AlarmConfigRead);
        m_manager.ReadAlarmConfig(server);
    } else {
        SetSteps(&TGprsRuleTransfer::AlarmConfigSent);
        m_manager.SendAlarmConfig(server);
    }
}

void TGprsRuleTransfer::AlarmConfigSent(TServidorGprs* server)
{
    // A rule whose instrument went meanwhile cannot be stored as sent.
    for (std::int32_t i = 0; i < m_rules->Count(); ++i)
        if (!m_rules->Get(i)->Instrumento) {
            m_storeFailed = true;
            m_reason = "An instrument of the rules was deleted during the transfer";
        }
    // The module now evaluates this set, and reports its alarms by the order
    // sent: the data file must hold the same, or the failure is told.
    TManipulaDadosDB* dataFile = m_manager.DataFile;
    if (dataFile && !m_storeFailed && !dataFile->ReplaceGprsAlarms(*server, *m_rules)) {
        m_storeFailed = true;
        m_reason = dataFile->GetLastError();
    }
    RemovePlaceholders(*m_rules);
    SetSteps(&TGprsRuleTransfer::OperationFinished);
    server->ReceiveBuffer.Clear();
    m_manager.ExitConfigMode(server);
}

void TGprsRuleTransfer::AlarmConfigRead(TServidorGprs* server)
{
    for (std::int32_t i = 0; i < m_rules->Count(); ++i)
        delete m_rules->Get(i);
    m_rules->Clear();
    TGprsAlarmParse parsed = ParseAlarms(server->ReceiveBuffer.Bytes, *server);
    if (!parsed.Complete)
        qCWarning(lcGprsRules) << "The rule set of" << ToQString(server->Name) << "ended early at byte"
                               << parsed.Offset << ":" << ToQString(parsed.Error);
    parsed.MoveTo(*m_rules);
    RemovePlaceholders(*m_rules);
    SetSteps(&TGprsRuleTransfer::OperationFinished);
    m_manager.ExitConfigMode(server);
}

void TGprsRuleTransfer::OperationFinished(TServidorGprs* server)
{
    ClearSteps();
    server->ReceiveBuffer.Clear();
    Ended();
    m_manager.EndOperation(server, TGprsOperationEnd::Finished);
    if (m_reading)
        Finish(Outcome::Read, {});
    else if (m_storeFailed)
        Finish(Outcome::StoreFailed, m_reason);
    else
        Finish(Outcome::Sent, {});
}

void TGprsRuleTransfer::OperationFailed(TServidorGprs*)
{
    // Nothing of a failed transfer goes on later.
    (void)Stop();
    Finish(m_reading ? Outcome::ReadFailed : Outcome::SendFailed, m_reason);
}

bool TGprsRuleTransfer::Stop()
{
    if (!m_running)
        return false;
    if (TServidorGprs* server = Server()) {
        // Nothing of it goes out later: no page waits for the module's next
        // acknowledgement, no step for its return after a lost link.
        ClearSteps();
        if (m_reading)
            server->ReceiveBuffer.Clear();
        else
            server->AlarmSendBuffer.Clear();
    }
    if (!m_reading && m_rules)
        RemovePlaceholders(*m_rules);
    Ended();
    return true;
}

void TGprsRuleTransfer::Abandon(bool cancelled)
{
    if (!Stop())
        return;
    const Outcome outcome = cancelled ? Outcome::Cancelled : m_reading ? Outcome::ReadFailed : Outcome::SendFailed;
    // This runs inside what took the steps (a cancel, a dropped link, a
    // server's destructor), which must not meet the handler's boxes halfway.
    // A module server that is ending by then tells no operation's end.
    // So does one whose operations ended quietly meanwhile (the data file
    // closed).
    QTimer::singleShot(0, &m_manager, [this, alive = std::weak_ptr<bool>(m_alive), outcome,
                                       quietEnds = m_manager.m_quietEnds] {
        if (alive.lock() && !m_manager.m_destroying.load() && m_manager.m_quietEnds == quietEnds)
            FireEvent(OnFinished, outcome, std::string());
    });
}

void TGprsRuleTransfer::Release()
{
    (void)Stop();
}

void TGprsRuleTransfer::Ended()
{
    m_running = false;
    m_manager.TransferEnded(this);
}

void TGprsRuleTransfer::Finish(Outcome outcome, const std::string& reason)
{
    if (m_running)
        Ended();
    FireEvent(OnFinished, outcome, reason);
}

TGprsKeptRuleTransfer::~TGprsKeptRuleTransfer()
{
    // The transfer first: its steps leave the server before the rules go.
    Transfer.reset();
    for (std::int32_t i = 0; i < Rules.Count(); ++i)
        delete Rules.Get(i);
}
