#pragma once

// A GPRS module server as the main window sets it up: a data file with GPRS
// servers, the server list, the main window's handlers of the manager's and
// the servers' events, and fakes for every neighbour. Spacing is short unless
// a test puts the real one back.
#include "comm/GprsConnThread.h"
#include "comm/GprsServerManager.h"
#include "comm/GprsTimings.h"
#include "core/EstruturaAlarmesGprs.h"
#include "core/ServidorList.h"
#include "platform/Beep.h"
#include "platform/KeyState.h"
#include "tests/comm/GprsTestSupport.h"
#include "tests/core/DataFileSupport.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace gprs {

class GprsServerTest : public datafile::DataFileTest {
protected:
    void SetUp() override
    {
        m_saved = GprsTimings();
        GprsTimings().FirstSpacing = std::chrono::milliseconds(20);
        GprsTimings().Spacing = std::chrono::milliseconds(80);
        OpenFile();
        m_previousBeep = SetBeepHandler([this] { ++beeps; });
        m_previousCtrl = SetCtrlKeyProbe([this] { return ctrlDown; });
        plugins.plugins["p1"] = std::make_unique<FakePlugin>();
        window.defaultPlugin = "p1";
        viewers[12].frameLength = 35;
        viewers[6].frameLength = 35;
        viewers[30].frameLength = 48;

        manager = std::make_unique<TGprsServerManager>();
        manager->SelectLanguage(2);
        manager->SetMainWindow(&window);
        manager->SetDialogs(&dialogs);
        manager->SetPluginHost(&plugins);
        manager->SetMonitor(&monitor);
        manager->SetViewerLookup([this](std::int32_t model) -> IGprsModelViewer* {
            const auto it = viewers.find(model);
            return it == viewers.end() ? nullptr : &it->second;
        });
        // The main window's handlers.
        manager->OnCliConnect = [this](TGprsServerManager*, std::int32_t id) {
            connects.push_back(id);
            if (TServidorGprs* server = ByConnection(id))
                server->SetConnected();
        };
        manager->OnCliDisconnect = [this](TGprsServerManager*, std::int32_t id) {
            disconnects.push_back(id);
            if (TServidorGprs* server = ByConnection(id))
                server->SetConnectionLost();
        };
        manager->OnError = [this](TGprsServerManager*, const std::exception& error, int code, std::int32_t id) {
            errors.push_back(std::to_string(code) + " " + std::to_string(id) + " " + error.what());
        };
        manager->Servers = &servers;
        manager->DataFile = db.get();
        ASSERT_TRUE(manager->Listen(0, QHostAddress::LocalHost));
    }
    void TearDown() override
    {
        manager.reset();
        servers.Clear();
        SetBeepHandler(m_previousBeep);
        SetCtrlKeyProbe(m_previousCtrl);
        GprsTimings() = m_saved;
    }

    // A GPRS server stored in the data file and wired as the main window
    // wires it.
    TServidorGprs* AddServer(const std::string& name, const std::string& imei, const std::string& phone)
    {
        auto* server = new TServidorGprs;
        server->Name = name;
        server->Imei = imei;
        server->Phone = phone;
        // Its module is known to be out of configuration mode: the leave a
        // module not heard of since the file opened gets has tests of its own.
        server->MayBeInConfigMode = false;
        EXPECT_TRUE(db->AddServer(*server)) << db->GetLastError();
        servers.AddUnique(server);
        server->OnConnectRequest = [this](TServidorGprs* sender) { manager->RequestConnection(sender); };
        server->OnDisconnectRequest = [this](TServidorGprs* sender) { manager->DropConnection(sender); };
        return server;
    }
    TInstrumento* AddInstrument(TServidorGprs* server, std::int32_t address, std::int32_t model,
                                const std::string& description)
    {
        auto* instrument = new TInstrumento;
        instrument->Address = address;
        instrument->Model = model;
        instrument->Description = description;
        instrument->Server = server;
        EXPECT_TRUE(db->AddInstrument(*instrument)) << db->GetLastError();
        server->AddInstrument(instrument);
        return instrument;
    }
    // A stored rule; the condition's other fields as given.
    void AddRule(TInstrumento* instrument, std::int32_t sequence, std::int32_t operation, const std::string& message,
                 std::int32_t type = GprsTypeInt8, std::int32_t position = 0, std::int32_t value1 = 0,
                 std::int32_t value2 = 0)
    {
        TqvAlarmGprs rule;
        rule.Instrumento = instrument;
        rule.Sequencia = sequence;
        rule.Ativo = true;
        rule.MsgErro = message;
        rule.Condicao->Sequenc = 1;
        rule.Condicao->Operacao = operation;
        rule.Condicao->TipoDado = type;
        rule.Condicao->PosPacote = static_cast<std::uint8_t>(position);
        rule.Condicao->ValComp1 = value1;
        rule.Condicao->ValComp2 = value2;
        EXPECT_TRUE(db->AddGprsAlarm(rule)) << db->GetLastError();
    }
    TServidorGprs* ByConnection(std::int32_t id)
    {
        for (std::int32_t i = 0; i < servers.Count(); ++i) {
            auto* server = static_cast<TServidorGprs*>(servers.Get(i));
            if (server->ConnectionId == id)
                return server;
        }
        return nullptr;
    }
    // A module of the server, connected and authenticated without a request.
    std::unique_ptr<GprsSim> Connected(TServidorGprs* server, const std::string& scenario = "{}",
                                       QStringList arguments = {})
    {
        server->SetStatus(0);
        arguments << QStringLiteral("--imei") << QString::fromStdString(server->Imei)
                  << QStringLiteral("--scenario-json") << QString::fromStdString(scenario);
        auto sim = std::make_unique<GprsSim>(manager->BoundPort(), arguments);
        EXPECT_TRUE(sim->WaitForViewer(15));
        EXPECT_TRUE(test::WaitUntil([&] { return server->IsConnected(); }));
        return sim;
    }
    // The acknowledgements of its welcome the module has sent.
    static std::size_t WelcomeAcks(GprsSim& sim)
    {
        std::size_t n = 0;
        for (const WirePackage& p : sim.Wire())
            n += !p.FromViewer && p.Command == 49;
        return n;
    }
    // A module that reports CONEX=1, as one woken by the viewer does,
    // connected once the viewer has taken its acknowledgement of the
    // welcome: before anything else goes out, or it would answer the next
    // step.
    std::unique_ptr<GprsSim> ConnectedWoken(TServidorGprs* server, const std::string& scenario = "{}")
    {
        auto sim = Connected(server, scenario, {QStringLiteral("--conex"), QStringLiteral("1")});
        EXPECT_TRUE(test::WaitUntil([&] { return WelcomeAcks(*sim) == 1; }));
        Pump(100);
        return sim;
    }
    FakePlugin& Plugin() { return *plugins.plugins["p1"]; }
    // The texts of the message boxes shown so far.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const TMessageBox& box : boxes.Boxes)
            texts.push_back(box.Text);
        return texts;
    }

    FakeMainWindow window;
    FakeDialogs dialogs;
    FakePluginHost plugins;
    FakeMonitor monitor;
    std::map<std::int32_t, FakeViewer> viewers;
    TServidorList servers;
    std::unique_ptr<TGprsServerManager> manager;
    std::vector<std::int32_t> connects, disconnects;
    std::vector<std::string> errors;
    int beeps = 0;
    bool ctrlDown = false;

private:
    TGprsTimings m_saved;
    std::function<void()> m_previousBeep;
    std::function<bool()> m_previousCtrl;
};

} // namespace gprs
