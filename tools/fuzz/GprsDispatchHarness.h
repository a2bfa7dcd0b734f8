#pragma once

// What the fuzz targets of the module server's dispatch share: the server on
// a temporary data file with one GPRS server, and a module's connection
// without a socket or a thread (HarnessConnection) on which the module has
// linked as a module does: its Auth went through the dispatch, and it
// answered what the server sent at that first link (the leave of
// configuration mode of a module not heard of since the file opened).
// Packages go straight to DispatchPackage as a connection hands them over;
// what the server queues on the connection waits there for AnswerRequests.
// One per process, made on first use (Instance) and freed at its exit, which
// removes the data file.
#include "comm/CommMonitor.h"
#include "comm/GprsConnection.h"
#include "comm/GprsPackage.h"
#include "tools/GprsModuleAcks.h"
#include "comm/GprsServerManager.h"
#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "core/Language.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace gprs_fuzz {

// A rule that does not hold ends the run, saying which.
inline void Check(bool holds, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "check failed: %s:%d\n", file, line);
    std::abort();
}

// Keeps the last line only; the dispatch writes at most one per package.
class LastLineMonitor : public ICommMonitor {
public:
    bool IsMonitoring() override { return true; }
    void PostLine(const std::string& text) override
    {
        last = text;
        ++lines;
    }
    std::string last;
    int lines = 0;
};

// A module's connection as the dispatch sees it: what the server queues on
// it waits, in order, for the module's answer.
class HarnessConnection : public TGprsConnection {
public:
    std::int32_t ConnectionId() const override { return 1; }
    const std::string& RemoteAddress() const override { return m_address; }
    bool Authenticated() const override { return m_authenticated; }
    void SetAuthenticated() override { m_authenticated = true; }
    bool Terminated() const override { return m_dropped; }
    void QueuePackage(std::unique_ptr<TGprsPackage> package, std::uint64_t tag) override
    {
        Check(package && package->GetPayloadLength() > 0);
        queued.push_back({tag, std::move(package)});
    }
    std::size_t Withdraw(std::uint64_t tag) override
    {
        const std::size_t before = queued.size();
        queued.erase(std::remove_if(queued.begin(), queued.end(), [tag](const Queued& q) { return q.Tag == tag; }),
                     queued.end());
        return before - queued.size();
    }
    // What the server queues is the input's to answer, never written: no
    // package is told sent.
    void SetOnSent(SentEvent) override {}
    bool LastSent(std::uint64_t, std::uint16_t) const override { return false; }
    void Drop() override { m_dropped = true; }

    struct Queued {
        std::uint64_t Tag;
        std::unique_ptr<TGprsPackage> Package;
    };
    std::deque<Queued> queued;

private:
    std::string m_address = "127.0.0.1";
    bool m_authenticated = false;
    bool m_dropped = false;
};

class DispatchHarness {
public:
    static DispatchHarness& Instance()
    {
        static DispatchHarness harness;
        return harness;
    }

    TInstrumento* AddInstrument(std::int32_t address, std::int32_t model)
    {
        auto* instrument = new TInstrumento;
        instrument->Address = address;
        instrument->Model = model;
        instrument->Description = "Instrument " + std::to_string(address);
        instrument->Server = server;
        Check(dataFile->AddInstrument(*instrument));
        server->AddInstrument(instrument);
        return instrument;
    }

    void AddRule(TInstrumento* instrument, std::int32_t sequence, std::int32_t operation, const std::string& message)
    {
        TqvAlarmGprs rule;
        rule.Instrumento = instrument;
        rule.Sequencia = sequence;
        rule.Ativo = true;
        rule.MsgErro = message;
        rule.Condicao->Sequenc = 1;
        rule.Condicao->Operacao = operation;
        Check(dataFile->AddGprsAlarm(rule));
    }

    // One package of the module, as the connection hands it over: its bytes
    // as received, a fresh reply.
    void Dispatch(TGprsCommand command, const std::uint8_t* payload, std::size_t length, TGprsPackage& reply)
    {
        TGprsPackage built;
        built.SetCommand(command);
        built.SetPayload(payload, length);
        TGprsPackage received;
        received.SetRaw(built.Data(), built.Size());
        manager->DispatchPackage(*connection, received, reply);
    }

    // The module answers what the server queued, in order, as
    // tools/gprs-sim's module does: the settings it takes (configuration
    // mode, clock, function, keep-alive period, rules) are acknowledged.
    // Anything else would need a scenario: the run stops there.
    void AnswerRequests()
    {
        while (!connection->queued.empty()) {
            const std::uint16_t command = connection->queued.front().Package->GetCommand();
            connection->queued.pop_front();
            if (!GprsModuleAcknowledges(static_cast<TGprsCommand>(command))) {
                std::fprintf(stderr, "the harness's module has no answer to command %u\n", command);
                std::abort();
            }
            const std::uint8_t blank = ' ';
            TGprsPackage reply;
            Dispatch(TGprsCommand::Ack_OK_QVCel, &blank, 1, reply);
            Check(!reply.IsValid()); // an acknowledgement gets no reply
        }
    }

    // A reply holds exactly that command and text.
    static bool Replied(const TGprsPackage& reply, TGprsCommand command, const std::string& text)
    {
        return reply.IsValid() && reply.GetCommand() == static_cast<std::uint16_t>(command) &&
               reply.GetPayloadText() == text;
    }

    // Members in the order of making; freed in reverse: the connection, the
    // manager, the servers, the data file, then its folder.
    QTemporaryDir folder;
    Language texts;
    std::unique_ptr<TManipulaDadosDB> dataFile;
    LastLineMonitor monitor;
    TServidorList servers;
    TServidorGprs* server = nullptr;
    std::unique_ptr<TGprsServerManager> manager;
    std::unique_ptr<HarnessConnection> connection;
    // The server's leaves of configuration mode the module answered at its
    // first link.
    int firstLinkLeaves = 0;

    ~DispatchHarness()
    {
        // The link ends before its connection is freed.
        manager->ConnectionEnded(connection.get());
    }

private:
    static constexpr LanguageTable kNoTexts[] = {{{"", "", "", "", ""}}};

    DispatchHarness() : texts(kNoTexts, 1, 2)
    {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv); // kept to the end of the process
        // Dropped frames and records are logged; thousands a second would
        // only slow the run.
        QLoggingCategory::setFilterRules(QStringLiteral("tavrol.*.warning=false"));
        Check(folder.isValid());
        dataFile = std::make_unique<TManipulaDadosDB>(&texts);
        Check(dataFile->Open(folder.filePath(QStringLiteral("fuzz.vwr")).toStdString()));
        server = new TServidorGprs;
        server->Name = "Fuzz";
        server->Imei = "356938035643809";
        server->Phone = "5551999990000";
        Check(dataFile->AddServer(*server));
        servers.AddUnique(server);

        manager = std::make_unique<TGprsServerManager>();
        manager->SelectLanguage(2);
        manager->SetMonitor(&monitor);
        manager->Servers = &servers;
        manager->DataFile = dataFile.get();
        // As the main window takes a module's link.
        manager->OnCliConnect = [this](TGprsServerManager*, std::int32_t id) {
            if (server->ConnectionId == id)
                server->SetConnected();
        };
        connection = std::make_unique<HarnessConnection>();
        // The server takes the connection as it takes an accepted one: its
        // link is made with it.
        manager->AdoptConnection(connection.get());
        // The module links as a module does: it authenticates, is welcomed,
        // and answers what the server sends it then.
        server->SetStatus(0);
        const std::string auth = server->Imei + ";1.4.0.12;CONEX=0;ALARM=1;";
        TGprsPackage welcome;
        Dispatch(TGprsCommand::Auth, reinterpret_cast<const std::uint8_t*>(auth.data()), auth.size(), welcome);
        Check(Replied(welcome, TGprsCommand::AuthOK, "WELCOME"));
        Check(connection->Authenticated() && server->ConnectionId == connection->ConnectionId());
        Check(server->IsConnected());
        for (const auto& queued : connection->queued)
            firstLinkLeaves += queued.Package->GetCommand() == GprsCode(TGprsCommand::ExitCfgMode);
        Check(firstLinkLeaves == 1);
        AnswerRequests();
        Check(!connection->Terminated());
    }
};

} // namespace gprs_fuzz
