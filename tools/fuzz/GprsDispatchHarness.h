#pragma once

// What the fuzz targets of the module server's dispatch share: the server on
// a temporary data file with one GPRS server, and a module connection that
// has authenticated as that server, without a socket or a running thread.
// Packages go straight to DispatchPackage as the connection hands them over.
// One per process, made on first use (Instance) and freed at its exit, which
// removes the data file.
#include "comm/CommMonitor.h"
#include "comm/GprsConnThread.h"
#include "comm/GprsPackage.h"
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

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
        manager->DispatchPackage(connection.get(), received, reply);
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
    std::unique_ptr<TGprsConnThread> connection;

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
        connection = std::make_unique<TGprsConnThread>(manager.get(), nullptr, nullptr, 1, -1, nullptr);
        // The server takes the connection as it takes an accepted one: its
        // link is made with it.
        manager->AdoptConnection(connection.get());
        connection->SetAuthenticated();
        server->ConnectionId = connection->ConnectionId();
        server->SetConnected();
    }
};

} // namespace gprs_fuzz
