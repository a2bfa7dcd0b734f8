#pragma once

// What the viewer tests share: a global data module in a chosen language,
// reply rows made from field lists, an offscreen instrument panel with
// readers of what it shows, and a virtual-alarm dialog that records how it
// is set up and answers as the test says.

#include "comm/LinkTimings.h"
#include "comm/Packages.h"
#include "comm/ThreadComunica.h"
#include "components/qvLabeledDisplay.h"
#include "core/Instrumento.h"
#include "components/qvOutputShape.h"
#include "components/qvPanelDisplay.h"
#include "core/QtTranslation.h"
#include "core/ServidorLocal.h"
#include "core/UdmGlobal.h"
#include "platform/Component.h"
#include "platform/QtText.h"
#include "tests/comm/MonitorSim.h"
#include "tests/core/IsolatedFolders.h"
#include "viewers/ControlHint.h"
#include "viewers/VirtualAlarmDialog.h"
#include "viewers/VwrBaseInstrument.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <chrono>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test {

// A test with its own global data module in the given interface language.
class ViewerTest : public IsolatedFoldersTest {
protected:
    void SetUp() override
    {
        IsolatedFoldersTest::SetUp();
        UseLanguage(2);
    }
    void TearDown() override
    {
        dmGlobal = nullptr;
        module.reset();
        IsolatedFoldersTest::TearDown();
    }
    void UseLanguage(int language)
    {
        if (!module) {
            module = std::make_unique<TdmGlobal>();
            dmGlobal = module.get();
        }
        module->CurrentLanguage = language;
        // Qt's own texts as the module would have them for that language.
        UseQtTranslation(language);
    }

    std::unique_ptr<TdmGlobal> module;
};

// A viewer test with a local server polled over the server link
// (tools/monitor-sim); the server is disconnected and freed at the end.
class LinkedViewerTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_savedTimings = LinkTimings();
        LinkTimings().LoginPause = std::chrono::milliseconds(0);
        TThreadComunica::Install();
    }
    void TearDown() override
    {
        if (server && server->IsConnected()) {
            QPointer<QObject> thread = dynamic_cast<QObject*>(server->Thread());
            server->Disconnect();
            EXPECT_TRUE(WaitUntil([&] { return thread.isNull(); }));
        }
        server.reset();
        LinkTimings() = m_savedTimings;
        ViewerTest::TearDown();
    }
    // Connects server to the simulator as "operador" and waits until it is.
    // True once the server is connected to sim.
    bool ConnectTo(const MonitorSim& sim)
    {
        server->SetHost("127.0.0.1");
        server->SetPort(sim.Port());
        server->SetUser("operador");
        server->SetPassword("segredo");
        bool connected = false;
        server->OnConnect = [&](TServidor*) { connected = true; };
        server->Connect();
        EXPECT_TRUE(WaitUntil([&] { return connected; }));
        server->OnConnect = nullptr;
        return connected;
    }

    std::unique_ptr<TServidorLocal> server;

private:
    TLinkTimings m_savedTimings;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// One reply of DADOS_INSTR whose only row holds the fields.
class Reply {
public:
    Reply(std::initializer_list<std::pair<std::string, std::string>> fields) : Reply(Fields(fields)) {}
    explicit Reply(const Fields& fields)
    {
        m_package.SetTransaction("DADOS_INSTR");
        m_package.AddTable("DADOS_INSTR");
        m_row = m_package.AddRow("DADOS_INSTR");
        for (const auto& [name, value] : fields)
            m_package.AddRowField(m_row, name, value);
    }
    const Packages* Package() const { return &m_package; }
    const PackageRow* Row() const { return m_row; }

private:
    Packages m_package;
    PackageRow* m_row = nullptr;
};

// An instrument panel as the main window makes it, not shown.
inline std::unique_ptr<TqvPanelDisplay> MakePanel()
{
    auto panel = std::make_unique<TqvPanelDisplay>(nullptr);
    panel->resize(800, 50);
    return panel;
}

template <class Control> Control* Find(const TqvPanelDisplay& panel, const std::string& name)
{
    return qobject_cast<Control*>(panel.FindComponent(name));
}

inline std::string Text(const TqvPanelDisplay& panel, const std::string& name)
{
    const auto* display = Find<TqvLabeledDisplay>(panel, name);
    return display ? display->Caption() : "<no display " + name + ">";
}

inline std::string Unit(const TqvPanelDisplay& panel, const std::string& name)
{
    const auto* display = Find<TqvLabeledDisplay>(panel, name);
    return display ? display->DisplayLabel2()->Caption() : "<no display " + name + ">";
}

inline std::string Hint(const TqvPanelDisplay& panel, const std::string& name)
{
    const auto* display = Find<TqvLabeledDisplay>(panel, name);
    return display ? ControlHint(display) : "<no display " + name + ">";
}

// "on", "off", or what else the lamp is.
inline std::string Lamp(const TqvPanelDisplay& panel, const std::string& name)
{
    const auto* lamp = Find<TqvCustomOutput>(panel, name);
    if (!lamp)
        return "<no lamp " + name + ">";
    switch (lamp->LedStatus()) {
    case TqvLedStatus::qvStatusOn:
        return "on";
    case TqvLedStatus::qvStatusOff:
        return "off";
    default:
        return "other";
    }
}

// The dialog's set-up as a list of calls, and its answer: OnShow runs in
// ShowModal as the user would (set Slots, then Accept).
class FakeDialog : public IVirtualAlarmDialog {
public:
    std::string Caption() const override { return "Virtual Alarms"; }
    void SetupSlot(std::int32_t slot, bool enabled, const std::string& caption, std::int32_t decimals) override
    {
        Calls.push_back("SetupSlot " + std::to_string(slot) + (enabled ? " enabled" : " disabled") + " '" + caption +
                        "' " + std::to_string(decimals));
        if (slot >= 0 && slot < 6)
            Slots[slot].Decimals = decimals;
    }
    void SetUpperLimit(std::int32_t slot, std::int32_t value) override
    {
        Calls.push_back("Upper " + std::to_string(slot) + " " + std::to_string(value));
        if (slot >= 0 && slot < 6)
            Slots[slot].Upper = value;
    }
    void SetLowerLimit(std::int32_t slot, std::int32_t value) override
    {
        Calls.push_back("Lower " + std::to_string(slot) + " " + std::to_string(value));
        if (slot >= 0 && slot < 6)
            Slots[slot].Lower = value;
    }
    void SetExtraSlotsVisible(bool visible) override
    {
        Calls.push_back(std::string("ExtraSlots ") + (visible ? "on" : "off"));
    }
    void SetLimitLabels(std::int32_t slot, const std::string& upper, const std::string& lower) override
    {
        Calls.push_back("Labels " + std::to_string(slot) + " '" + upper + "' '" + lower + "'");
    }
    int ShowModal() override
    {
        ++Shown;
        m_accepted = false;
        if (OnShow)
            OnShow(*this);
        return m_accepted ? 1 : 2;
    }
    bool Accepted() const override { return m_accepted; }
    VirtualAlarmSlot Slot(std::int32_t slot) const override
    {
        return slot >= 0 && slot < 6 ? Slots[slot] : VirtualAlarmSlot {};
    }
    void Accept() { m_accepted = true; }

    std::vector<std::string> Calls;
    VirtualAlarmSlot Slots[6];
    int Shown = 0;
    std::function<void(FakeDialog&)> OnShow;

private:
    bool m_accepted = false;
};

// Installs a maker of fake dialogs for the test's lifetime; the dialogs are
// freed by the viewer, Last is only valid inside ShowModal or through Calls.
class FakeDialogs {
public:
    FakeDialogs()
    {
        SetVirtualAlarmDialogFactory([this] {
            auto dialog = std::make_unique<FakeDialog>();
            dialog->OnShow = [this](FakeDialog& shown) {
                if (OnShow)
                    OnShow(shown);
                calls = shown.Calls;
            };
            ++made;
            return dialog;
        });
    }
    ~FakeDialogs() { SetVirtualAlarmDialogFactory({}); }

    std::function<void(FakeDialog&)> OnShow;
    // The set-up calls of the last dialog shown.
    std::vector<std::string> calls;
    int made = 0;
};

} // namespace test
