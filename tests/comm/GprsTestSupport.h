#pragma once

// What the GPRS module server's tests share: tools/gprs-sim run as a child
// process pointed at the server's listening port, and the server's
// neighbours (main window, dialogs, monitor, SMS plug-ins, viewers) as fakes
// that record what they are asked.
#include "comm/CommMonitor.h"
#include "comm/IGprsDialogs.h"
#include "comm/GprsMainWindow.h"
#include "comm/GprsModelViewer.h"
#include "comm/SmsPlugin.h"
#include "core/AlarmeListVwr.h"
#include "core/InstrumentoList.h"
#include "core/Instrumento.h"
#include "core/ServidorGPRS.h"
#include "platform/DateTime.h"
#include "platform/bsSkinPanel.h"
#include "tests/support/SimProcess.h"

#include <QDateTime>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <set>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gprs {

// Runs the main thread's events for a while (a test never blocks the main
// thread: the connections hand their packages over to it).
inline void Pump(int ms)
{
    test::WaitUntil([] { return false; }, ms);
}

inline std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text.empty() ? "-" : text;
}

// A 45-byte alarm record at the time with the given rule bits set, as hex.
inline std::string AlarmRecord(TDateTime time, std::initializer_list<int> bits)
{
    const QDateTime at = ToQDateTime(time);
    std::string bytes(45, '\0');
    bytes[0] = static_cast<char>(at.date().day());
    bytes[1] = static_cast<char>(at.date().month());
    bytes[2] = static_cast<char>(at.date().year() - 2000);
    bytes[3] = static_cast<char>(at.time().hour());
    bytes[4] = static_cast<char>(at.time().minute());
    for (int bit : bits)
        bytes[25 + bit / 8] = static_cast<char>(bytes[25 + bit / 8] | (1 << (bit % 8)));
    return Hex(bytes);
}

// One package as the simulator saw it.
struct WirePackage {
    bool FromViewer = false; // RECV (the viewer sent it) or SENT (the module did)
    long long Ms = 0;        // the simulator's clock
    int Command = 0;
    std::string Payload; // hex, "-" for none
    bool ChecksumOk = true;
};

class GprsSim : public test::SimProcess {
public:
    // Arguments after --port.
    GprsSim(int port, const QStringList& arguments = {})
        : SimProcess(QStringLiteral("tools/gprs-sim/gprs_sim.py"),
                     QStringList {QStringLiteral("--port"), QString::number(port)} + arguments)
    {
    }

    // Every package on the wire so far, in the order the simulator saw them.
    std::vector<WirePackage> Wire()
    {
        std::vector<WirePackage> wire;
        for (const std::string& line : Lines()) {
            const bool received = line.rfind("RECV ", 0) == 0;
            if (!received && line.rfind("SENT ", 0) != 0)
                continue;
            WirePackage p;
            p.FromViewer = received;
            char payload[70000] = {};
            char status[8] = {};
            std::sscanf(line.c_str() + 5, "%lld %d %69999s %7s", &p.Ms, &p.Command, payload, status);
            p.Payload = payload;
            p.ChecksumOk = std::string(status) != "bad";
            wire.push_back(p);
        }
        return wire;
    }
    // The packages the viewer sent, in order.
    std::vector<WirePackage> FromViewer()
    {
        std::vector<WirePackage> sent;
        for (const WirePackage& p : Wire())
            if (p.FromViewer)
                sent.push_back(p);
        return sent;
    }
    // The commands the viewer sent, in order.
    std::vector<int> ViewerCommands()
    {
        std::vector<int> commands;
        for (const WirePackage& p : FromViewer())
            commands.push_back(p.Command);
        return commands;
    }
    bool WaitForViewer(int command, int count = 1, int timeoutMs = 20000)
    {
        return test::WaitUntil(
            [&] {
                int n = 0;
                for (int c : ViewerCommands())
                    n += c == command;
                return n >= count;
            },
            timeoutMs);
    }
    // The module's configuration mode as it last told it changing (it
    // outlives the module's links): what a viewer that left it there owes.
    bool InConfigMode()
    {
        const std::vector<std::string> changes = With("CONFIG ");
        return !changes.empty() && changes.back() == "1";
    }
};

// tools/gprs-sim as a crowd of connections that send nothing (--idle): it
// holds the viewer's connections the way an idle flood does.
class GprsIdleCrowd : public test::SimProcess {
public:
    GprsIdleCrowd(int port, int count)
        : SimProcess(QStringLiteral("tools/gprs-sim/gprs_sim.py"), {QStringLiteral("--port"), QString::number(port),
                                                                     QStringLiteral("--idle"), QString::number(count)})
    {
    }
    // Waits until the batches so far (the first and each "open n") have been
    // tried; the last one's "<opened> <failed>".
    std::string Batch(int batches = 1)
    {
        if (!WaitForCount("IDLE ", batches))
            return "none";
        return With("IDLE ").back();
    }
    // How many of its connections the viewer has not closed, as the crowd
    // sees it now; -1 when it does not answer.
    int Open()
    {
        const int asked = Count("OPEN ");
        Command("count");
        if (!WaitForCount("OPEN ", asked + 1, 5000))
            return -1;
        return std::stoi(With("OPEN ").back());
    }
};

// Holds a connection's thread at a point of its work until the test has
// done what it checks there.
class ThreadGate {
public:
    // The thread: waits there (20 s at most).
    void Pass()
    {
        std::unique_lock lock(m_lock);
        m_reached = true;
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
    }
    bool Reached()
    {
        std::lock_guard guard(m_lock);
        return m_reached;
    }
    void Open()
    {
        {
            std::lock_guard guard(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

class FakeMonitor : public ICommMonitor {
public:
    bool IsMonitoring() override { return monitoring; }
    // Runs on the posting thread for each line before it is kept; it may
    // hold that thread (a connection posts a package it read before it
    // hands it over).
    void SetOnLine(std::function<void(const std::string& line)> onLine)
    {
        std::lock_guard guard(m_lock);
        m_onLine = std::move(onLine);
    }
    void PostLine(const std::string& text) override
    {
        std::function<void(const std::string&)> onLine;
        {
            std::lock_guard guard(m_lock);
            onLine = m_onLine;
        }
        if (onLine)
            onLine(text);
        // A slow monitor takes its time to write what was sent.
        if (const int ms = slowSentLineMs.load(); ms > 0 && text.rfind(" --> ", 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard guard(m_lock);
            m_lines.push_back(text);
            m_times.push_back(now);
        }
        // A slow monitor holds the connection that writes what it received.
        if (const int ms = slowReceivedLineMs.load(); ms > 0 && text.rfind(" <-- ", 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard guard(m_lock);
        return m_lines;
    }
    // When the lines that start with the prefix were posted. A connection
    // posts each package as it has read or sent it, so that the time between
    // such lines is the spacing it keeps (to the few microseconds a line
    // takes), free of the simulator's own delays in reading and writing.
    std::vector<std::chrono::steady_clock::time_point> Times(const std::string& prefix) const
    {
        std::lock_guard guard(m_lock);
        std::vector<std::chrono::steady_clock::time_point> times;
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].rfind(prefix, 0) == 0)
                times.push_back(m_times[i]);
        return times;
    }
    bool Contains(const std::string& text) const
    {
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::atomic<bool> monitoring {true};
    // Milliseconds each line of a received package takes to be written.
    std::atomic<int> slowReceivedLineMs {0};
    // Milliseconds each line of a sent package takes before it is written.
    std::atomic<int> slowSentLineMs {0};

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::vector<std::chrono::steady_clock::time_point> m_times;
    std::function<void(const std::string&)> m_onLine;
};

// The wait dialog: what it was told, in a log shared with the main window.
class FakeProgress : public IGprsProgress {
public:
    explicit FakeProgress(std::vector<std::string>& log) : m_log(log) {}
    ~FakeProgress() override { m_log.push_back("freed"); }
    void Prepare(int message, int caption, bool cancel) override
    {
        m_log.push_back("prepare " + std::to_string(message) + " " + std::to_string(caption) + " " +
                        (cancel ? "cancel" : "nocancel"));
    }
    void SetEndless(bool on) override { m_log.push_back(on ? "endless" : "steps"); }
    void SetCancelVisible(bool visible) override { m_log.push_back(visible ? "cancel shown" : "cancel hidden"); }
    void SetMessageKey(int n) override { m_log.push_back("key " + std::to_string(n)); }
    void SetMessage(const std::string& text) override
    {
        message = text;
        m_log.push_back("message " + text);
    }
    void Show() override { m_log.push_back("show"); }
    void Finish() override { m_log.push_back("finish"); }
    // The user presses Cancel.
    void Cancel()
    {
        if (OnCancel)
            OnCancel();
    }
    std::string message;

private:
    std::vector<std::string>& m_log;
};

class FakeMainWindow : public IGprsMainWindow {
public:
    ~FakeMainWindow() override { panels.clear(); }
    void AddAlarm(TServidor* server, const TAlarmeItemVwr& item) override
    {
        if (alarms.Refresh(&item))
            return;
        auto* copy = new TAlarmeItemVwr;
        copy->Assign(&item);
        alarms.AddUnique(copy);
    }
    bool DeactivateAlarm(TServidor* server, const TAlarmeItemVwr& item, bool copyTime) override
    {
        const std::int32_t index = alarms.IndexOfAlarm(&item, true);
        if (index < 0)
            return false;
        if (copyTime)
            alarms.Get(index)->LastTime = item.LastTime;
        alarms.Get(index)->IsActive = false;
        return true;
    }
    void MergeServerAlarms(TServidor* server, TAlarmeListVwr& list, TDateTime time) override
    {
        ++merges;
        for (std::int32_t i = 0; i < alarms.Count(); ++i) {
            TAlarmeItemVwr* item = alarms.Get(i);
            if (item->Server == server && item->IsActive && list.IndexOfAlarm(item, true) < 0) {
                if (time > 0)
                    item->LastTime = time;
                item->IsActive = false;
            }
        }
        for (std::int32_t i = 0; i < list.Count(); ++i)
            AddAlarm(server, *list.Get(i));
        mergeTimes.push_back(time);
    }
    void UpdateAlarmIcons(TServidor*) override { ++iconUpdates; }
    void UpdateAlarmSound() override { ++soundUpdates; }
    TbsSkinPanel* GetServerPanel(TServidor* server) override
    {
        auto& panel = panels[server];
        if (!panel) {
            panel = std::make_unique<TbsSkinPanel>();
            panel->hide();
        }
        return panel.get();
    }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    std::string DefaultSmsPluginId() override { return defaultPlugin; }
    TqvSqliteStorage* SettingsStore() override { return settingsStore; }
    std::unique_ptr<IGprsProgress> CreateProgress() override
    {
        ++progressMade;
        auto made = std::make_unique<FakeProgress>(progressLog);
        lastProgress = made.get();
        return made;
    }
    bool ConfirmLostInstruments(const TInstrumentoList& instruments, TInstrumentoList& removed) override
    {
        lostOffered.clear();
        for (std::int32_t i = 0; i < instruments.Count(); ++i)
            lostOffered.push_back(instruments.Get(i)->Address);
        if (!confirmLost)
            return false;
        for (std::int32_t i = 0; i < instruments.Count(); ++i)
            removed.AddUnique(instruments.Get(i));
        return true;
    }

    // Active alarms of the master list with that message.
    int ActiveWith(const std::string& message) const
    {
        int n = 0;
        for (std::int32_t i = 0; i < alarms.Count(); ++i)
            n += alarms.Get(i)->IsActive && alarms.Get(i)->Message == message;
        return n;
    }

    TAlarmeListVwr alarms;
    std::map<TServidor*, std::unique_ptr<TbsSkinPanel>> panels;
    std::vector<std::string> statusTexts;
    std::vector<std::string> progressLog;
    std::vector<TDateTime> mergeTimes;
    std::vector<std::int32_t> lostOffered;
    std::string defaultPlugin;
    TqvSqliteStorage* settingsStore = nullptr;
    FakeProgress* lastProgress = nullptr;
    bool confirmLost = false;
    int merges = 0, iconUpdates = 0, soundUpdates = 0, progressMade = 0;
};

class FakeDialogs : public IGprsDialogs {
public:
    bool HasConnectTimeoutDialog(TServidorGprs* server) override { return open.count(server) > 0; }
    void ShowConnectTimeoutDialog(TServidorGprs* server) override
    {
        ++shown;
        open.insert(server);
    }
    void CloseConnectTimeoutDialog(TServidorGprs* server) override { open.erase(server); }
    bool SendRulesFromEditor(TServidorGprs* server) override
    {
        ++rulesSent;
        if (OnSendRules)
            OnSendRules(server);
        return hasEditor;
    }
    std::set<TServidorGprs*> open;
    std::function<void(TServidorGprs*)> OnSendRules;
    // False: no editor, the module server sends the stored rules itself.
    bool hasEditor = true;
    int shown = 0, rulesSent = 0;
};

class FakePlugin : public ISmsPlugin {
public:
    bool Load() override
    {
        ++loads;
        loaded = loadWorks;
        return loaded;
    }
    bool SendSMS(const std::string& text, const std::string& phone) override
    {
        EXPECT_TRUE(loaded);
        messages.push_back({text, phone});
        if (OnSend)
            OnSend();
        return sendWorks;
    }
    std::string GetError() override { return loaded ? error : std::string(); }
    void Unload() override
    {
        ++unloads;
        loaded = false;
    }
    std::vector<std::pair<std::string, std::string>> messages;
    std::function<void()> OnSend;
    std::string error = "gateway down";
    bool loadWorks = true, sendWorks = true, loaded = false;
    int loads = 0, unloads = 0;
};

class FakePluginHost : public ISmsPluginHost {
public:
    ISmsPlugin* FindById(const std::string& id) override
    {
        asked.push_back(id);
        const auto it = plugins.find(id);
        return it == plugins.end() ? nullptr : it->second.get();
    }
    void LoadPluginSettings(ISmsPlugin&, TqvSqliteStorage*) override { ++settingsLoaded; }
    std::map<std::string, std::unique_ptr<FakePlugin>> plugins;
    std::vector<std::string> asked;
    int settingsLoaded = 0;
};

class FakeViewer : public IGprsModelViewer {
public:
    std::int32_t GetGprsFrameLength(const TInstrumento&) override { return frameLength; }
    void ApplyGprsFrame(TInstrumento& instrument, const std::uint8_t* frame, std::size_t length) override
    {
        applied.push_back(instrument.Address);
        frames.emplace_back(frame, frame + length);
    }
    std::int32_t frameLength = 35;
    std::vector<std::int32_t> applied;
    std::vector<std::vector<std::uint8_t>> frames;
};

} // namespace gprs
