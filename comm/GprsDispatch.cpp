// TGprsServerManager: what the module sends and what it gets back.
#include "comm/GprsConnThread.h"
#include "comm/GprsMainWindow.h"
#include "comm/GprsPackage.h"
#include "comm/GprsRuleTransfer.h"
#include "comm/GprsServerManager.h"
#include "core/AlarmeListVwr.h"
#include "core/EstruturaAlarmesGprs.h"
#include "core/Formata.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "platform/Exception.h"
#include "platform/KeyState.h"
#include "platform/bsSkinPanel.h"

#include <QLoggingCategory>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcGprsDispatch, "tavrol.gprs.dispatch")


// Frees the rules a load appended, whatever ends the decoding.
class OwnedRules {
public:
    ~OwnedRules()
    {
        for (std::int32_t i = 0; i < list.Count(); ++i)
            delete list.Get(i);
    }
    TqvAlarmGprsList list;
};

} // namespace

void TGprsServerManager::DispatchPackage(QObject* sender, TGprsPackage& received, TGprsPackage& reply)
{
    auto* thread = qobject_cast<TGprsConnThread*>(sender);
    if (!thread)
        throw Exception("Parameter 'Sender' must be a TGprsConnThread class");
    DispatchPackage(*thread, received, reply);
}

void TGprsServerManager::DispatchPackage(TGprsConnection& connection, TGprsPackage& received, TGprsPackage& reply)
{
    TEntry entry(*this);
    const std::uint16_t command = received.GetCommand();
    // What the steps send now goes after the reply, one request at a time.
    TLinkHold hold(*this, connection.ConnectionId());
    if (!connection.Authenticated()) {
        if (command == GprsCode(TGprsCommand::Auth))
            Authenticate(connection, received, reply);
        else
            reply.Build(TGprsCommand::Ack_ERROR, "Need AUTH");
        return;
    }
    TServidorGprs* server = ServerOfConnection(connection.ConnectionId());
    if (!server)
        throw Exception("Should have a connected server! Please inform Quorvel Controls.");
    TGprsLink* link = LinkOf(connection.ConnectionId());
    if (!link)
        return; // the connection is ending: nothing more is taken from it

    // The request this package answers, and the operation it moves: the one
    // that sent it, at the step it sent it for.
    const TGprsLink::TAnswer answer = link->Answer(command, m_clock());
    // The wire is free again: a new operation may go out on it.
    if (answer.Kind == TGprsAnswerKind::End)
        TellOperationsChanged();
    if (answer.Kind == TGprsAnswerKind::Unknown) {
        // Whose refusal this is nobody can tell: the link starts again.
        qCInfo(lcGprsDispatch) << "A refusal that may answer the instrument list asked before; the link is dropped";
        GiveUpLink(*link);
        return;
    }
    TGprsOperation* operation = nullptr;
    if (answer.Kind != TGprsAnswerKind::None) {
        if (answer.Kind == TGprsAnswerKind::End)
            TakeInAnswer(*link, answer.Request, command);
        TGprsOperation* sender = Running({answer.Request.Operation});
        if (sender && sender->m_server == server && sender->m_step == answer.Request.Step) {
            operation = sender;
            operation->m_lastActivity = m_clock();
            // The operator cancelled it while it was on the wire: the answer
            // is taken in, and its end ends the operation. One that commits
            // decides what the module holds: it is taken as it comes.
            if (operation->m_cancelledStep == answer.Request.Step &&
                !GprsRequestCommits(answer.Request.Command)) {
                if (answer.Kind == TGprsAnswerKind::End)
                    EndOperation(*operation, TGprsOperationEnd::Cancelled);
                operation = nullptr;
            }
        }
    }
    const bool answers = answer.Kind != TGprsAnswerKind::None;
    // The module's own packages begin flows of its own on a free server and
    // a free wire.
    const bool free = !OperationOf(server) && link->Free();

    switch (static_cast<TGprsCommand>(command)) {
    case TGprsCommand::KeepAlive:
        reply.Build(TGprsCommand::Ack_OK, "OK");
        break;
    case TGprsCommand::Ack_OK_QVCel:
        if (operation)
            Acknowledged(*operation);
        break;
    case TGprsCommand::Ack_ERROR_QVCel:
    case TGprsCommand::TooManyAlarms:
        if (operation)
            Refused(*operation);
        break;
    case TGprsCommand::GetAlarmCfg:
        // Pieces of an answer no operation waits for are answered too, so
        // that the module comes to the end of it; only the read's own are
        // collected.
        if (received.GetPayloadLength() > 0) {
            if (operation)
                AppendToBuffer(server->ReceiveBuffer, received);
            reply.Build(TGprsCommand::Ack_OK, "OK");
        } else {
            reply.Build(TGprsCommand::Ack_ERROR, "ERROR");
        }
        break;
    case TGprsCommand::GetAlarmCfgEnd:
        if (operation) {
            AppendToBuffer(server->ReceiveBuffer, received);
            FinishStep(*operation);
        }
        break;
    case TGprsCommand::AlarmInfoAppend:
        // The module's records, whoever asked for them, apart from any rule
        // set being read.
        if (received.GetPayloadLength() > 0) {
            AppendToBuffer(server->RecordBuffer, received);
            reply.Build(TGprsCommand::Ack_OK, "OK");
        } else {
            reply.Build(TGprsCommand::Ack_ERROR, "ERROR");
        }
        break;
    case TGprsCommand::AlarmInfoEnd: {
        AppendToBuffer(server->RecordBuffer, received);
        const bool decoded = DecodeAlarmRecords(server);
        if (decoded)
            reply.Build(TGprsCommand::Ack_OK, "OK");
        else
            reply.Build(TGprsCommand::Ack_ERROR, "Error");
        break;
    }
    case TGprsCommand::InstrumentList: {
        // The answer to the operation's request, or the module's own list
        // as it calls: merged either way; a flow follows on a free server.
        // The late answer of an ended operation is merged and moves nothing.
        if (!operation && !answers && free)
            operation = &BeginOperation(server, GprsOperationModuleCall);
        MergeInstrumentList(server, received);
        if (operation)
            operation->m_pendingAction = AfterInstrumentList(server);
        if (operation || (!answers && link->Free())) {
            const auto minutes = static_cast<std::uint16_t>(server->KeepAlive);
            reply.Build(TGprsCommand::SetKeepAlive,
                        std::vector<std::uint8_t> {static_cast<std::uint8_t>(minutes >> 8),
                                                   static_cast<std::uint8_t>(minutes)});
            ReplyAsks(*link, operation, reply);
        }
        break;
    }
    case TGprsCommand::InstrSearch:
        if (!operation)
            break;
        MergeInstrumentList(server, received);
        operation->m_asking = true;
        if (ConfirmLostInstruments(server))
            server->NewInstrumentsFound = true;
        operation->m_asking = false;
        operation->m_lastActivity = m_clock();
        if (!operation->m_server)
            break; // it ended while the question was open
        for (std::int32_t i = 0; i < server->Instruments.Count(); ++i)
            server->NewInstruments.AddUnique(server->Instruments.Get(i));
        if (server->NewInstruments.Count() > 0)
            RequestNextSetup(server);
        else
            FinishSearch(server);
        break;
    case TGprsCommand::GetSetup:
        // An instrument's setup, whoever asked for it.
        HandleSetupReply(server, received);
        if (operation)
            FinishStep(*operation);
        break;
    case TGprsCommand::AskingToClose:
        if (free && server->Instruments.Count() > 0 && CtrlKeyDown()) {
            // The first instrument's setup is read again, in an operation
            // of its own: the module enters configuration mode at the reply.
            TGprsOperation& asking = BeginOperation(server, GprsOperationAskingToClose);
            reply.Build(TGprsCommand::SetCfgMode, " ");
            ReplyAsks(*link, &asking, reply);
            server->NewInstruments.AddUnique(server->Instruments.Get(0));
            asking.m_pendingAction = StepOf(&TGprsServerManager::RequestNextSetup);
        } else {
            reply.Build(TGprsCommand::Ack_OK, "OK");
        }
        break;
    default:
        reply.Build(TGprsCommand::Ack_ERROR, "Unknow command '" + std::to_string(command) + "'");
        break;
    }
}

GprsStep TGprsServerManager::AfterInstrumentList(TServidorGprs* server)
{
    if (server->NewInstruments.Count() == 0)
        return StepOf(&TGprsServerManager::ReadCurrentAlarms);
    if (server->LinkState == 2)
        return StepOf(&TGprsServerManager::RequestNextSetup);
    return StepOf(&TGprsServerManager::EnterConfigForSetup);
}

void TGprsServerManager::Acknowledged(TGprsOperation& operation)
{
    TServidorGprs* server = operation.m_server;
    if (operation.m_pendingAction) {
        RunTakenStep(operation.m_pendingAction, server);
        return;
    }
    // A caller's step is its own to go on from; a value of the dialog's
    // ends with its answer, the dialog's configuration mode kept.
    if (operation.m_caller) {
        if (operation.m_code == GprsOperationFunction)
            operation.m_code = GprsOperationConfigMode;
        operation.m_stepError = nullptr;
        const GprsStep next = std::exchange(operation.m_nextStep, nullptr);
        if (next)
            next(server);
        else if (!operation.m_holding)
            EndOperation(operation, TGprsOperationEnd::Finished);
        CloseWindowWhileHeld(operation);
        return;
    }
    if (operation.m_nextStep) {
        const GprsStep next = operation.m_nextStep;
        next(server);
        return;
    }
    if (operation.m_code == GprsOperationClock)
        ClearClockAlarm(server);
    EndOperation(operation, TGprsOperationEnd::Finished);
}

void TGprsServerManager::Refused(TGprsOperation& operation)
{
    // A refused value of the send-function dialog is told, and the dialog
    // keeps its configuration mode; anything else refused ends its
    // operation, told through its error step.
    if (operation.m_holding && operation.m_code == GprsOperationFunction) {
        operation.m_code = GprsOperationConfigMode;
        CloseProgressOf(operation);
        operation.m_nextStep = nullptr;
        RunTakenStep(operation.m_stepError, operation.m_server);
        return;
    }
    EndOperation(operation, TGprsOperationEnd::Refused);
}

void TGprsServerManager::FinishStep(TGprsOperation& operation)
{
    TServidorGprs* server = operation.m_server;
    if (operation.m_pendingAction) {
        RunTakenStep(operation.m_pendingAction, server);
        return;
    }
    const GprsStep next = operation.m_caller ? std::exchange(operation.m_nextStep, nullptr) : operation.m_nextStep;
    if (next)
        next(server);
    else
        EndOperation(operation, TGprsOperationEnd::Finished);
    if (operation.m_caller)
        CloseWindowWhileHeld(operation);
}

void TGprsServerManager::LoadInstrumentsOf(TServidorGprs* server)
{
    if (DataFile && server->Instruments.Count() == 0) {
        (void)DataFile->LoadInstruments(*server); // shows its own failure
        if (const std::string skipped = DataFile->TakeSkippedRowsText(); !skipped.empty())
            Warn(server, skipped);
    }
}

void TGprsServerManager::MergeInstrumentList(TServidorGprs* server, TGprsPackage& package)
{
    LoadInstrumentsOf(server);
    m_lostInstruments.Clear();
    for (std::int32_t i = 0; i < server->Instruments.Count(); ++i)
        m_lostInstruments.AddUnique(server->Instruments.Get(i));
    TbsSkinPanel* panel = m_window ? m_window->GetServerPanel(server) : nullptr;

    const std::uint8_t* pairs = package.GetPayload();
    const std::size_t length = package.GetPayloadLength();
    // A module may report many new instruments at once: they are stored in
    // one transaction rather than one write of the file each, committed
    // however the loop ends.
    struct Saves {
        TManipulaDadosDB* file;
        ~Saves()
        {
            if (file && !file->CommitSaves())
                qCWarning(lcGprsDispatch) << "The found instruments were not stored:" << file->GetLastError().c_str();
        }
    } saves{DataFile && DataFile->BeginSaves() ? DataFile : nullptr};
    for (std::size_t i = 0; pairs && i + 1 < length; i += 2) {
        const std::int32_t address = pairs[i];
        const std::int32_t reported = pairs[i + 1];
        if (address == 0 || address >= 248)
            continue;
        const std::int32_t model = reported == 7 ? 6 : reported;
        TInstrumento* instrument = server->FindInstrument(address);
        if (!instrument) {
            auto made = std::make_unique<TInstrumento>();
            made->Id = -1;
            made->Address = address;
            made->Description = FormatText(Text("ESTA\xC7\xC3O"), {std::to_string(address)});
            made->Model = model;
            made->Status = 0;
            made->Tipo = reported == 7 ? 1 : -1;
            made->Tipo2 = -1;
            made->Server = server;
            instrument = made.release();
            server->AddInstrument(instrument);
            if (!DataFile)
                throw Exception("'ManipulaDadosDB' is not set! Please inform Quorvel Controls.");
            if (!DataFile->AddInstrument(*instrument))
                qCWarning(lcGprsDispatch) << "A found instrument was not stored:" << DataFile->GetLastError().c_str();
            server->NewInstruments.AddUnique(instrument);
            server->NewInstrumentsFound = true;
        } else if (instrument->Model == model) {
            m_lostInstruments.Extract(instrument);
        }
    }
    if (panel)
        panel->setVisible(true);
    if (m_window)
        m_window->UpdateAlarmIcons(server);
}

bool TGprsServerManager::ConfirmLostInstruments(TServidorGprs* server)
{
    if (m_lostInstruments.Count() == 0)
        return false;
    TInstrumentoList shown {false};
    for (std::int32_t i = 0; i < m_lostInstruments.Count(); ++i)
        shown.AddUnique(m_lostInstruments.Get(i));
    TInstrumentoList removed {false};
    if (!m_window || !m_window->ConfirmLostInstruments(shown, removed))
        return true;
    if (removed.Count() > 0 && !DataFile)
        throw Exception("'ManipulaDadosDB' is not set! Please inform Quorvel Controls.");
    for (std::int32_t i = removed.Count() - 1; i >= 0; --i) {
        TInstrumento* instrument = removed.Get(i);
        if (!DataFile->DeleteInstrument(instrument->Id)) {
            Warn(server, DataFile->GetLastError());
            return false;
        }
        delete server->RemoveInstrument(instrument);
    }
    return true;
}

void TGprsServerManager::AppendToBuffer(TGprsByteBuffer& buffer, TGprsPackage& package)
{
    const std::uint8_t* payload = package.GetPayload();
    const std::size_t length = package.GetPayloadLength();
    if (payload && length > 0)
        buffer.Bytes.insert(buffer.Bytes.end(), payload, payload + length);
}

bool TGprsServerManager::DecodeAlarmRecords(TServidorGprs* server)
{
    TGprsByteBuffer& buffer = server->RecordBuffer;
    if (buffer.Empty())
        return false;
    if (buffer.Length() < GprsAlarmRecordSize) {
        buffer.Clear();
        return false;
    }
    OwnedRules rules;
    if (!DataFile || !DataFile->LoadGprsAlarmsOfServer(*server, rules.list))
        return false;
    rules.list.SortBySequence();
    for (std::size_t at = 0; at + GprsAlarmRecordSize <= buffer.Length(); at += GprsAlarmRecordSize) {
        if (buffer.Bytes[at] == 0xFF)
            break;
        DecodeAlarmRecord(server, rules.list, buffer.Bytes.data() + at);
    }
    buffer.Clear();
    return true;
}

void TGprsServerManager::DecodeAlarmRecord(TServidorGprs* server, TqvAlarmGprsList& rules,
                                           const std::uint8_t* bytes)
{
    const TGprsAlarmRecord record = DecodeGprsAlarmRecord(bytes, Now());
    TAlarmeListVwr alarms;
    for (int i = 0; i < GprsAlarmFlagCount; ++i) {
        if (!record.FlagSet(i))
            continue;
        if (i >= rules.Count())
            break;
        const TqvAlarmGprs* rule = rules.Get(i);
        if (!rule->Instrumento)
            continue;
        auto item = std::make_unique<TAlarmeItemVwr>();
        item->Address = rule->Instrumento->Address;
        item->Description = rule->Instrumento->Description;
        item->Message = rule->Condicao->Operacao == 0 ? Text("FALHA_INSTRUMENTO") : rule->MsgErro;
        item->FirstTime = item->LastTime = record.Time;
        item->Server = server;
        item->Instrument = rule->Instrumento;
        alarms.InsertAt(0, item.release());
    }
    if (record.ClockInvalid) {
        auto item = std::make_unique<TAlarmeItemVwr>();
        item->Message = Text("RTC_INV\xC1LIDO");
        item->FirstTime = item->LastTime = Now();
        item->Server = server;
        alarms.InsertAt(0, item.release());
    }
    if (!m_window)
        return;
    m_window->MergeServerAlarms(server, alarms, record.ClockInvalid ? 0 : record.Time);
    m_window->UpdateAlarmSound();
}

void TGprsServerManager::HandleSetupReply(TServidorGprs* server, TGprsPackage& package)
{
    const std::uint8_t* frame = package.GetPayload();
    const std::size_t length = package.GetPayloadLength();
    const std::optional<TGprsSetupHead> head = GprsSetupHead(frame, length);
    if (!head)
        return;
    TInstrumento* instrument = server->FindInstrument(head->Address);
    if (!instrument || instrument->Model != head->Model) {
        Monitor(" modelo diferente!");
        return;
    }
    IGprsModelViewer* viewer = m_viewers ? m_viewers(head->Model) : nullptr;
    if (!viewer) {
        Monitor(" modelo n\xE3o implementado!");
        return;
    }
    const std::int32_t frameLength = viewer->GetGprsFrameLength(*instrument);
    if (!GprsSetupSumMatches(frame, length, frameLength)) {
        Monitor(" CheckSum inv\xE1lido!");
        return;
    }
    // The viewer reads fixed bytes of the model's frame: a shorter one would
    // be read past its end.
    if (frameLength > 0 && length < static_cast<std::size_t>(frameLength)) {
        qCWarning(lcGprsDispatch) << "A setup frame of" << length << "bytes, shorter than the model's" << frameLength
                                  << ", was ignored";
        return;
    }
    viewer->ApplyGprsFrame(*instrument, frame, length);
}

void TGprsServerManager::ClearClockAlarm(TServidorGprs* server)
{
    if (!m_window)
        return;
    TAlarmeItemVwr item;
    item.Message = Text("RTC_INV\xC1LIDO");
    item.FirstTime = item.LastTime = Now();
    item.Server = server;
    m_window->DeactivateAlarm(server, item, true);
    m_window->UpdateAlarmSound();
}
