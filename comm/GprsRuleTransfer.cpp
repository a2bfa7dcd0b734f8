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
}

TGprsRuleTransfer::~TGprsRuleTransfer()
{
    *m_alive = false;
    if (!m_running)
        return;
    // Its steps would call this object: its operation ends with it, the
    // pages still to go and the module's configuration mode with it.
    (void)Stop();
    m_manager.EndOperation(m_operation, TGprsOperationEnd::Released);
}

TServidorGprs* TGprsRuleTransfer::Server() const
{
    return m_server.Count() > 0 ? static_cast<TServidorGprs*>(m_server.Get(0)) : nullptr;
}

bool TGprsRuleTransfer::Running() const
{
    return m_running && m_manager.Runs(m_operation);
}

TGprsCallerSteps TGprsRuleTransfer::Steps(void (TGprsRuleTransfer::*next)(TServidorGprs*))
{
    return {[this, next, alive = std::weak_ptr<bool>(m_alive)](TServidorGprs* server) {
                if (alive.lock() && m_running)
                    (this->*next)(server);
            },
            nullptr};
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
    m_decided = false;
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
    m_operation = m_manager.EnterConfigMode(
        server, Steps(&TGprsRuleTransfer::ConfigModeEntered),
        [this, alive = std::weak_ptr<bool>(m_alive)](TGprsOperationEnd why) {
            if (alive.lock())
                OperationEnded(why);
        });
    return true;
}

void TGprsRuleTransfer::ConfigModeEntered(TServidorGprs*)
{
    if (m_reading)
        m_manager.ReadAlarmConfig(m_operation, Steps(&TGprsRuleTransfer::AlarmConfigRead));
    else
        m_manager.SendAlarmConfig(m_operation, Steps(&TGprsRuleTransfer::AlarmConfigSent));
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
    server->ReceiveBuffer.Clear();
    m_decided = true;
    m_manager.ExitConfigMode(m_operation, Steps(&TGprsRuleTransfer::OperationFinished));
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
    m_decided = true;
    m_manager.ExitConfigMode(m_operation, Steps(&TGprsRuleTransfer::OperationFinished));
}

void TGprsRuleTransfer::OperationFinished(TServidorGprs* server)
{
    m_running = false;
    server->ReceiveBuffer.Clear();
    m_manager.EndOperation(m_operation, TGprsOperationEnd::Finished);
    Finish(DecidedOutcome(), m_reason);
}

TGprsRuleTransfer::Outcome TGprsRuleTransfer::DecidedOutcome() const
{
    if (m_reading)
        return Outcome::Read;
    return m_storeFailed ? Outcome::StoreFailed : Outcome::Sent;
}

void TGprsRuleTransfer::OperationEnded(TGprsOperationEnd why)
{
    using End = TGprsOperationEnd;
    switch (why) {
    case End::Finished:
        break; // its own last step
    case End::Closed:
        Release();
        break;
    case End::Refused:
    case End::Cancelled:
    case End::Unanswered:
    case End::LinkEnded:
    case End::Dropped:
    case End::Released:
    case End::Unconfirmed:
        // Only the leave was left: the outcome stands, whatever became of it.
        if (m_decided) {
            if (!Stop())
                break;
            if (why == End::Refused)
                Finish(DecidedOutcome(), m_reason);
            else
                Post(DecidedOutcome(), m_reason);
            break;
        }
        OperationLost(why);
        break;
    }
}

void TGprsRuleTransfer::OperationLost(TGprsOperationEnd why)
{
    using End = TGprsOperationEnd;
    switch (why) {
    case End::Refused:
        // Nothing of a failed transfer goes on later.
        if (Stop())
            Finish(m_reading ? Outcome::ReadFailed : Outcome::SendFailed, m_reason);
        break;
    case End::Cancelled:
        Abandon(true);
        break;
    case End::Unconfirmed:
        if (Stop())
            Post(Outcome::Unconfirmed, {});
        break;
    default:
        Abandon(false);
        break;
    }
}

bool TGprsRuleTransfer::Stop()
{
    if (!m_running)
        return false;
    m_running = false;
    if (TServidorGprs* server = Server()) {
        // Nothing of it goes out later.
        if (m_reading)
            server->ReceiveBuffer.Clear();
        else
            server->AlarmSendBuffer.Clear();
    }
    if (!m_reading && m_rules)
        RemovePlaceholders(*m_rules);
    return true;
}

void TGprsRuleTransfer::Abandon(bool cancelled)
{
    if (!Stop())
        return;
    Post(cancelled ? Outcome::Cancelled : m_reading ? Outcome::ReadFailed : Outcome::SendFailed, {});
}

void TGprsRuleTransfer::Post(Outcome outcome, const std::string& reason)
{
    // This runs inside what ended the operation (a cancel, a dropped link, a
    // server's destructor), which must not meet the handler's boxes halfway.
    // A module server that is ending by then tells no operation's end, nor
    // one whose operations ended quietly meanwhile (the data file closed).
    QTimer::singleShot(0, &m_manager, [this, alive = std::weak_ptr<bool>(m_alive), outcome, reason,
                                       quietEnds = m_manager.m_quietEnds] {
        if (alive.lock() && !m_manager.m_destroying.load() && m_manager.m_quietEnds == quietEnds)
            FireEvent(OnFinished, outcome, reason);
    });
}

void TGprsRuleTransfer::Release()
{
    (void)Stop();
}

void TGprsRuleTransfer::Finish(Outcome outcome, const std::string& reason)
{
    m_running = false;
    FireEvent(OnFinished, outcome, reason);
}

TGprsKeptRuleTransfer::~TGprsKeptRuleTransfer()
{
    // The transfer first: its steps leave the server before the rules go.
    Transfer.reset();
    for (std::int32_t i = 0; i < Rules.Count(); ++i)
        delete Rules.Get(i);
}
