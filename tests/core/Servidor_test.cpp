/*
 * Servers, instruments, lists and groups are driven here without a network. A local server's
 * Connect gets a scripted polling thread, whose reports the test fires by hand, and an event log
 * keeps what the server announces, in order. Taking the log empties it, so each check sees only
 * what happened since the last one. Many tests are about ownership: an owning list or server frees
 * its entries, and other lists must drop an entry that was freed elsewhere. Where a real thread
 * runs, the test waits with qWaitFor, because the reports need the main thread's event loop.
 */
#include "core/GrupoServidor.h"
#include "core/Instrumento.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "core/ViewRoles.h"
#include "platform/Exception.h"
#include "platform/bsSkinPanel.h"
#include "tests/core/FakePollingThread.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using test::ScriptedThread;

// Records the server events in the order they fire.
struct EventLog {
    // The handlers keep a pointer to this log, so the log must outlive the server or at least the
    // last event it fires.
    void Wire(TServidor& server)
    {
        server.OnConnect = [this](TServidor*) { events.push_back("connect"); };
        server.OnDisconnect = [this](TServidor* s) {
            // The count is taken when the event fires: "disconnect:0" means that the instruments
            // had already left the server by then.
            events.push_back("disconnect:" + std::to_string(s->Instruments.Count()));
        };
        server.OnConnectionLost = [this](TServidor*) { events.push_back("lost"); };
        server.OnGroupChange = [this](TServidor*, std::int32_t from, std::int32_t to) {
            events.push_back("group:" + std::to_string(from) + ">" + std::to_string(to));
        };
        server.OnAddInstrument = [this](TServidor*, TInstrumento* i) { events.push_back("add:" + i->Description); };
        server.OnRemoveInstrument = [this](TServidor*, TInstrumento* i) {
            events.push_back("remove:" + i->Description);
        };
    }
    // Hands over the events so far and leaves the log empty, so a later check does not see them
    // again.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// The caller owns the result until a server or an owning list takes it over.
TInstrumento* NewInstrument(const std::string& description, std::int32_t address = 1)
{
    auto* instrument = new TInstrumento;
    instrument->Description = description;
    instrument->Address = address;
    return instrument;
}

class LocalServerTest : public ::testing::Test {
protected:
    LocalServerTest()
    {
        server.Name = "S1";
        server.SetHost("10.0.0.5");
        log.Wire(server);
    }
    // Declared in the order that lets the server's destructor still reach both.
    EventLog log;
    test::ScriptedThreads threads;
    TServidorLocal server;
};

} // namespace

TEST_F(LocalServerTest, ConnectStartsAThreadOnTheServersSharedPart)
{
    EXPECT_EQ(server.Status(), 2);
    EXPECT_FALSE(server.IsConnected());
    server.Id = 7;
    // Set to the opposite first, so that the check below proves that Connect sets it again.
    server.FirstReplyPending = false;
    // Status is 2 with no connection, 0 while connecting and 1 once the thread has reported the
    // link. A local server already counts as connected at 0, as soon as its thread exists.
    EXPECT_TRUE(server.Connect());
    ScriptedThread& thread = threads.Last();
    EXPECT_EQ(server.Status(), 0);
    EXPECT_TRUE(server.IsConnected());
    EXPECT_TRUE(server.FirstReplyPending);
    EXPECT_FALSE(server.Closing());
    EXPECT_EQ(server.Thread(), &thread);
    EXPECT_EQ(thread.starts, 1);
    EXPECT_TRUE(thread.HooksAttached());
    EXPECT_EQ(thread.server, server.Polled());
    // Id and Name are plain fields of the server, while the thread reads them from the shared
    // part. They must have arrived there by the time Connect returns.
    EXPECT_EQ(thread.server->Id(), 7);
    EXPECT_EQ(thread.server->Name(), "S1");
    EXPECT_EQ(thread.server->Host(), "10.0.0.5");
    EXPECT_EQ(thread.server->Port(), 5005);
    // Connect alone announces nothing; the event comes with the thread's own report.
    EXPECT_TRUE(log.Take().empty());

    thread.Connected();
    EXPECT_EQ(server.Status(), 1);
    EXPECT_EQ(log.Take(), Events {"connect"});
}

TEST_F(LocalServerTest, ConnectWhileConnectedDisconnectsFirst)
{
    server.Connect();
    ScriptedThread& first = threads.Last();
    first.Connected();
    // Gives the first connection something to lose: the instrument must not survive into the
    // second one.
    server.AddInstrument(NewInstrument("A"));
    log.Take();

    // The whole disconnect happens inside this call, before the new thread is started. Closing is
    // therefore false again at the end, although the disconnect had set it.
    server.Connect();
    ScriptedThread& second = threads.Last();
    EXPECT_NE(&first, &second);
    EXPECT_EQ(log.Take(), Events {"disconnect:0"});
    EXPECT_EQ(server.Instruments.Count(), 0);
    EXPECT_FALSE(first.HooksAttached());
    EXPECT_EQ(first.stops, 1);
    EXPECT_EQ(first.wakes, 1);
    EXPECT_EQ(server.Thread(), &second);
    EXPECT_EQ(second.starts, 1);
    EXPECT_EQ(server.Status(), 0);
    EXPECT_FALSE(server.Closing());

    // The first thread's late reports reach nothing.
    first.Connected();
    first.LinkLost();
    first.Terminated();
    EXPECT_EQ(server.Status(), 0);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(LocalServerTest, LostLinkDisconnectsThenReportsLost)
{
    server.Connect();
    ScriptedThread& thread = threads.Last();
    thread.Connected();
    server.AddInstrument(NewInstrument("A"));
    log.Take();

    // The order matters to the handlers: when the loss is announced, the server is already
    // disconnected and its instruments are gone.
    thread.LinkLost();
    EXPECT_EQ(log.Take(), (Events {"disconnect:0", "lost"}));
    EXPECT_EQ(server.Status(), 2);
    EXPECT_FALSE(server.IsConnected());
    EXPECT_TRUE(server.Closing());
    EXPECT_EQ(thread.stops, 1);

    // The disconnect has detached this thread's hooks, so its end does not cause a second
    // disconnect event.
    thread.Terminated();
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(LocalServerTest, ThreadEndWithoutDisconnectDisconnects)
{
    server.Connect();
    ScriptedThread& thread = threads.Last();
    // A thread that ends on its own gets the same clean-up as a call to Disconnect, but no "lost"
    // event.
    thread.Terminated();
    EXPECT_EQ(log.Take(), Events {"disconnect:0"});
    EXPECT_EQ(server.Status(), 2);
    EXPECT_EQ(server.Thread(), nullptr);
}

TEST_F(LocalServerTest, FailedLoginIsShownThenTheEndDisconnects)
{
    // Collects the message boxes so that the test can look at them, and must exist before the
    // error is reported.
    TMessageScript boxes;
    server.Connect();
    ScriptedThread& thread = threads.Last();
    thread.LinkError("Usu\xE1rio ou senha inv\xE1lidos");
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Type, mtError);
    EXPECT_EQ(boxes.Boxes[0].Title, "S1");
    EXPECT_EQ(boxes.Boxes[0].Text, "Usu\xE1rio ou senha inv\xE1lidos");
    ASSERT_EQ(boxes.Boxes[0].Buttons.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Buttons[0].Result, mrOk);
    // The error only shows a box. The server stays at 0, still connecting, until the end of the
    // thread disconnects it.
    EXPECT_EQ(server.Status(), 0);
    EXPECT_TRUE(log.Take().empty());

    thread.Terminated();
    EXPECT_EQ(log.Take(), Events {"disconnect:0"});
    EXPECT_EQ(server.Status(), 2);
    // A stopped thread's error goes nowhere.
    thread.LinkError("late");
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

TEST_F(LocalServerTest, ReportsQueuedBeforeDisconnectDoNothing)
{
    server.Connect();
    ScriptedThread& thread = threads.Last();
    // These reports wait in the event loop and are delivered by processEvents, after Disconnect. A
    // report therefore has to find its hooks gone when it is delivered, not when it is queued.
    thread.Queue(&ScriptedThread::Connected);
    thread.Queue(&ScriptedThread::LinkLost);
    thread.Queue(&ScriptedThread::Terminated);
    server.Disconnect();
    EXPECT_EQ(log.Take(), Events {"disconnect:0"});

    QCoreApplication::processEvents();
    EXPECT_EQ(server.Status(), 2);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(LocalServerTest, DisconnectStopsWithoutWaitingAndFreesInstruments)
{
    server.Connect();
    ScriptedThread& thread = threads.Last();
    thread.Connected();
    int destroyed = 0;
    for (const char* name : {"A", "B"}) {
        TInstrumento* instrument = NewInstrument(name);
        // Counts the destructor calls, as the pointers themselves cannot be looked at once the
        // instruments are freed.
        instrument->OnDestroy = [&destroyed](TInstrumento*) { ++destroyed; };
        server.AddInstrument(instrument);
    }
    log.Take();

    server.Disconnect();
    // Both instruments are freed by the time Disconnect returns, while the thread has only been
    // told to stop.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(log.Take(), Events {"disconnect:0"});
    EXPECT_EQ(thread.stops, 1);
    EXPECT_EQ(thread.wakes, 1);
    EXPECT_FALSE(thread.HooksAttached());
    EXPECT_TRUE(server.Closing());
    // A second Disconnect has no thread to stop but still reports.
    server.Disconnect();
    EXPECT_EQ(thread.stops, 1);
    EXPECT_EQ(log.Take(), Events {"disconnect:0"});
}

TEST_F(LocalServerTest, FreeingAConnectedServerDisconnectsIt)
{
    // Made with new and not taken from the fixture, because the destructor is what is being
    // tested.
    auto* doomed = new TServidorLocal;
    int disconnects = 0;
    doomed->OnDisconnect = [&disconnects](TServidor*) { ++disconnects; };
    doomed->Connect();
    ScriptedThread& thread = threads.Last();
    delete doomed;
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(thread.stops, 1);
    EXPECT_FALSE(thread.HooksAttached());
    // The thread still holds the shared part and may report; nothing happens.
    thread.server->SetProfile(3);
    thread.Terminated();
}

TEST(LocalServer, ConnectWithoutAThreadFactoryRaises)
{
    // Uses no fixture, so no thread factory is set. This relies on other tests taking theirs away
    // when they end.
    TServidorLocal server;
    EXPECT_THROW(server.Connect(), Exception);
    EXPECT_FALSE(server.IsConnected());
}

TEST(LocalServer, FreedRightAfterDisconnectWhileItsThreadStillRuns)
{
    std::atomic<int> threadsFreed {0};
    test::ReadingThread* thread = nullptr;
    // The lambda refers to locals of this test, which is why the factory is cleared at the end.
    SetPollingThreadFactory([&](std::shared_ptr<PolledServer> polled) {
        thread = new test::ReadingThread(std::move(polled), std::chrono::milliseconds(150), &threadsFreed);
        return thread;
    });
    test::FakePackagesFreed = 0;

    auto* server = new TServidorLocal;
    server->Name = "S";
    server->SetHost("h");
    int connects = 0;
    server->OnConnect = [&connects](TServidor*) { ++connects; };
    server->Connect();
    // Waiting for more than five polls makes sure that the disconnect below meets a thread in the
    // middle of its reading. The wait also runs the event loop that OnConnect needs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return connects == 1 && thread->polls > 5; }, 5000));
    // A weak pointer, so that the test can see when the shared part goes without keeping it alive
    // itself.
    std::weak_ptr<PolledServer> polled = server->Polled();

    server->Disconnect();
    delete server;
    // The thread reads on for a while, fills the queue, then reports its end.
    EXPECT_FALSE(polled.expired());
    ASSERT_TRUE(QTest::qWaitFor([&] { return threadsFreed == 1; }, 5000));
    // The server went long before, so the thread held the last reference, and the shared part goes
    // with it.
    EXPECT_TRUE(polled.expired());
    // Packages read after the server was deleted still have to be freed, along with the queue that
    // holds them.
    EXPECT_GT(test::FakePackagesFreed.load(), 0);
    EXPECT_EQ(connects, 1);
    SetPollingThreadFactory({});
}

TEST(LocalServer, HintSameAsAndAssign)
{
    TServidorLocal a;
    a.Name = "S1";
    a.SetHost("10.0.0.5");
    EXPECT_EQ(a.GetHint(), "S1\n10.0.0.5");

    a.SetPort(5010);
    a.SetUser("admin");
    a.SetPassword("pw");
    TServidorLocal b;
    b.Assign(&a);
    EXPECT_TRUE(b.SameAs(&a));
    // User names are compared with case, and in a password a trailing space counts, so each of
    // these changes alone makes the servers differ.
    b.SetUser("Admin");
    EXPECT_FALSE(b.SameAs(&a));
    b.SetUser("admin");
    b.SetPassword("pw ");
    EXPECT_FALSE(b.SameAs(&a));
    EXPECT_FALSE(b.SameAs(nullptr));
    TServidorGprs gprs;
    // A server of the other kind is not the same, whatever its fields hold.
    EXPECT_FALSE(a.SameAs(&gprs));

    QTreeWidgetItem node;
    a.Id = 4;
    a.SetGroup(9);
    a.SetProfile(3);
    a.SetPollPeriod(15);
    a.TreeNode = &node;
    a.Active = true;
    // Status, instruments and handlers belong to one live connection. They are set here to show
    // that Assign leaves them behind.
    a.SetStatus(1);
    a.AddInstrument(NewInstrument("I"));
    a.OnConnect = [](TServidor*) {};
    TServidorLocal copy;
    std::vector<std::string> groupChanges;
    // Set before the Assign, so it sees the group change from 0 to 9: the group is not copied
    // silently.
    copy.OnGroupChange = [&groupChanges](TServidor*, std::int32_t from, std::int32_t to) {
        groupChanges.push_back(std::to_string(from) + ">" + std::to_string(to));
    };
    copy.Assign(&a);
    EXPECT_EQ(groupChanges, Events {"0>9"});
    EXPECT_EQ(copy.Id, 4);
    EXPECT_EQ(copy.GroupId(), 9);
    EXPECT_EQ(copy.Name, "S1");
    EXPECT_EQ(copy.Host(), "10.0.0.5");
    EXPECT_EQ(copy.Port(), 5010);
    EXPECT_EQ(copy.User(), "admin");
    EXPECT_EQ(copy.Password(), "pw");
    EXPECT_EQ(copy.Profile(), 3);
    EXPECT_EQ(copy.PollPeriod(), 15);
    EXPECT_EQ(copy.TreeNode, &node);
    EXPECT_TRUE(copy.Active);
    // The source is at status 1 with one instrument and a handler, yet the copy is still
    // unconnected, empty and without a handler.
    EXPECT_EQ(copy.Status(), 2);
    EXPECT_EQ(copy.Instruments.Count(), 0);
    EXPECT_FALSE(copy.OnConnect);

    try {
        // The message names the source class first and then the target. The name checked
        // afterwards shows that the refused Assign did not touch the target.
        copy.Assign(&gprs);
        FAIL() << "no assign error";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "Cannot assign a TServidorGprs to a TServidorLocal");
    }
    EXPECT_EQ(copy.Name, "S1");
    EXPECT_THROW(gprs.Assign(&copy), EConvertError);
    EXPECT_THROW(gprs.Assign(nullptr), EConvertError);
}

TEST(Server, OwnsTheLinkTextsInTheInterfaceLanguage)
{
    TServidorGprs server; // no global data module: Portuguese
    EXPECT_EQ(server.Lang().LanguageNumber(), 1);
    EXPECT_EQ(server.Lang().Text("TEMPO_ESGOTADO"), "Tempo de espera esgotado");
}

TEST(Server, SetGroupFiresOnlyOnChange)
{
    TServidorGprs server;
    EventLog log;
    log.Wire(server);
    // A new server is already in group 0, so setting 0 again is no change and fires nothing.
    server.SetGroup(0);
    EXPECT_TRUE(log.Take().empty());
    server.SetGroup(3);
    server.SetGroup(3);
    server.SetGroup(0);
    EXPECT_EQ(log.Take(), (Events {"group:0>3", "group:3>0"}));
}

TEST(Server, AddFindAndRemoveInstruments)
{
    TServidorGprs server;
    EventLog log;
    log.Wire(server);
    TInstrumento* a = NewInstrument("A", 5);
    TInstrumento* b = NewInstrument("B", 5);
    EXPECT_EQ(server.AddInstrument(a), 0);
    EXPECT_EQ(server.AddInstrument(b), 1);
    // An instrument that is already there is refused with -1, and no second "add" event follows.
    EXPECT_EQ(server.AddInstrument(a), -1);
    EXPECT_EQ(a->Server, &server);
    // Both instruments have address 5, and the search returns the one added first.
    EXPECT_EQ(server.FindInstrument(5), a);
    EXPECT_EQ(server.FindInstrument(6), nullptr);
    EXPECT_EQ(log.Take(), (Events {"add:A", "add:B"}));

    // Lives on the stack and was never added: removing it must give null and leave it alone.
    TInstrumento stranger;
    EXPECT_EQ(server.RemoveInstrument(&stranger), nullptr);
    // Removing hands the instrument back to the caller without freeing it, hence the delete at the
    // end. The other one stays with the server.
    EXPECT_EQ(server.RemoveInstrument(a), a);
    EXPECT_EQ(a->Server, nullptr);
    EXPECT_EQ(server.Instruments.Count(), 1);
    EXPECT_EQ(log.Take(), Events {"remove:A"});
    delete a;
}

TEST(Server, ImageGoesToTreeNodeAndPanel)
{
    TServidorGprs server;
    server.SetImageIndex(3); // neither set: nothing to do
    QTreeWidget tree;
    auto* node = new QTreeWidgetItem(&tree);
    TbsSkinPanel panel;
    server.TreeNode = node;
    server.Panel = &panel;
    // One call sets three places. The tree node gets the index for both its normal and its
    // selected state, so the picture does not change when the node is selected.
    server.SetImageIndex(14);
    EXPECT_EQ(node->data(0, ImageIndexRole).toInt(), 14);
    EXPECT_EQ(node->data(0, SelectedImageIndexRole).toInt(), 14);
    EXPECT_EQ(panel.CaptionImageIndex(), 14);
}

TEST(GprsServer, ConnectNeedsAConnectRequestHandler)
{
    TServidorGprs server;
    // Set beforehand to show what a refused Connect does: it clears the user's disconnect but
    // leaves the link state, the status and the request time as they were.
    server.UserDisconnected = true;
    server.LinkState = 3;
    EXPECT_FALSE(server.Connect());
    EXPECT_FALSE(server.UserDisconnected);
    EXPECT_EQ(server.Status(), 2);
    EXPECT_EQ(server.LinkState, 3);
    EXPECT_EQ(server.RequestTime, 0);

    int requests = 0;
    server.OnConnectRequest = [&](TServidorGprs* sender) {
        // Checked inside the handler, because the state must already be reset when the request
        // goes out. LinkState was 3 until then.
        EXPECT_EQ(sender->Status(), 0);
        EXPECT_EQ(sender->LinkState, 0);
        ++requests;
    };
    const TDateTime before = Now();
    EXPECT_TRUE(server.Connect());
    EXPECT_EQ(requests, 1);
    EXPECT_GE(server.RequestTime, before);
    EXPECT_EQ(server.Status(), 0);
    // Unlike a local server, this one does not count as connected at status 0. It has only asked
    // for a connection.
    EXPECT_FALSE(server.IsConnected());
}

TEST(GprsServer, DisconnectOrder)
{
    TServidorGprs server;
    EventLog log;
    log.Wire(server);
    // Writes down the status and the connection id as the handler sees them. "request:1:12" shows
    // that the request goes out while both are still valid, and only then are the instruments
    // freed and the id set to -1.
    server.OnDisconnectRequest = [&log](TServidorGprs* s) {
        log.events.push_back("request:" + std::to_string(s->Status()) + ":" + std::to_string(s->ConnectionId));
    };
    server.ConnectionId = 12;
    server.SetConnected();
    server.AddInstrument(NewInstrument("A"));
    log.Take();

    server.Disconnect();
    EXPECT_EQ(log.Take(), (Events {"request:1:12", "disconnect:0"}));
    EXPECT_EQ(server.Status(), 2);
    EXPECT_EQ(server.ConnectionId, -1);
    EXPECT_TRUE(server.UserDisconnected);
    EXPECT_TRUE(server.Closing());
}

TEST(GprsServer, AuthenticationKeepsARequestedConnectionRequested)
{
    // Only state 2 survives the authentication; 0, 1, 3 and 4 all become 1.
    const struct {
        std::int32_t before, after;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 1}, {4, 1}};
    for (const auto& c : cases) {
        TServidorGprs server;
        EventLog log;
        log.Wire(server);
        server.LinkState = c.before;
        server.UserDisconnected = true;
        // Leaves the server closing and marked as disconnected by the user, so the checks below
        // show that SetConnected clears both. Its events are thrown away by the Take that follows.
        server.Disconnect();
        log.Take();
        server.SetConnected();
        EXPECT_EQ(server.LinkState, c.after) << c.before;
        EXPECT_EQ(server.Status(), 1);
        EXPECT_TRUE(server.IsConnected());
        EXPECT_FALSE(server.Closing());
        EXPECT_FALSE(server.UserDisconnected);
        EXPECT_GT(server.LastContact, 0);
        EXPECT_EQ(log.Take(), Events {"connect"});
    }
}

TEST(GprsServer, LostLinkWithAndWithoutUserDisconnect)
{
    TServidorGprs server;
    EventLog log;
    log.Wire(server);
    server.ConnectionId = 5;
    server.SetConnected();
    // Half-read input from the old link: it is worthless on a new one, so both the bytes and the
    // position must go.
    server.ReceiveBuffer.Bytes = {1, 2, 3};
    server.ReceiveBuffer.Position = 2;
    server.AlarmSendBuffer.Bytes.assign(600, 7); // a rule set cut after its first page
    server.AlarmSendBuffer.Position = 264;
    log.Take();

    // Without a disconnect by the user the server waits for the link to return. It stays connected
    // at status 1 and fires no event, and only LinkState 3 and the id -1 show the loss.
    server.SetConnectionLost();
    EXPECT_EQ(server.AlarmSendBuffer.Length(), 600u); // kept, to go again from its first page
    EXPECT_EQ(server.AlarmSendBuffer.Position, 0u);
    EXPECT_EQ(server.Status(), 1);
    EXPECT_TRUE(server.IsConnected());
    EXPECT_EQ(server.LinkState, 3);
    EXPECT_EQ(server.ConnectionId, -1);
    EXPECT_TRUE(server.ReceiveBuffer.Empty());
    EXPECT_EQ(server.ReceiveBuffer.Position, 0u);
    EXPECT_TRUE(log.Take().empty());

    server.ConnectionId = 6;
    server.SetConnected();
    server.Disconnect();
    log.Take();
    // After a disconnect by the user the same call gives LinkState 4, not 3. The status stays at
    // 2, and the disconnect is not announced again.
    server.SetConnectionLost();
    EXPECT_EQ(server.LinkState, 4);
    EXPECT_EQ(server.ConnectionId, -1);
    EXPECT_EQ(server.Status(), 2);
    EXPECT_TRUE(log.Take().empty());
}

TEST(GprsServer, HintSameAsAndAssign)
{
    TServidorGprs a;
    a.Name = "G";
    a.Phone = "+5511999";
    EXPECT_EQ(a.GetHint(), "G\n+5511999");
    a.Id = 2;
    a.SetGroup(4);
    a.KeepAlive = 10;
    a.Imei = "3569";
    a.PluginId = "lyra";
    a.ConnectionId = 8;
    // More than 32 bits wide, so a copy through a narrower type would show.
    a.Version = 0x0002000A00000007ull;
    a.Active = true;
    a.LinkState = 3;

    TServidorGprs b;
    b.Assign(&a);
    EXPECT_TRUE(b.SameAs(&a));
    EXPECT_EQ(b.Id, 2);
    EXPECT_EQ(b.GroupId(), 4);
    EXPECT_EQ(b.Name, "G");
    EXPECT_EQ(b.PluginId, "lyra");
    EXPECT_EQ(b.ConnectionId, 8);
    EXPECT_EQ(b.Version, a.Version);
    EXPECT_TRUE(b.Active);
    // The source had 3 here. The state of the link is not copied, although the connection id is.
    EXPECT_EQ(b.LinkState, 0);
    EXPECT_EQ(b.CurrentOperation(), 0);
    // The plus sign turns each lambda into a plain function pointer, since a braced list needs one
    // common type. Each function changes a single field, to show that every one of the three
    // counts in SameAs.
    for (auto change : {+[](TServidorGprs& s) { s.Phone += "0"; }, +[](TServidorGprs& s) { s.KeepAlive = 6; },
                        +[](TServidorGprs& s) { s.Imei = "x"; }}) {
        TServidorGprs c;
        c.Assign(&a);
        change(c);
        EXPECT_FALSE(c.SameAs(&a));
    }
}

TEST(GprsServer, FreeingFreesEachInstrumentOnce)
{
    int destroyed = 0;
    auto* server = new TServidorGprs;
    for (const char* name : {"A", "B", "C"}) {
        TInstrumento* instrument = NewInstrument(name);
        instrument->OnDestroy = [&destroyed](TInstrumento*) { ++destroyed; };
        server->AddInstrument(instrument);
        // The instruments now stand in two lists of the server, and only one of them may free
        // them.
        server->NewInstruments.AddUnique(instrument);
    }
    // The instrument is removed, so freeing it is up to the test. The other list must drop it on
    // its own, which leaves 2 there. Freeing the server adds the last two: 1 + 2 = 3.
    delete server->RemoveInstrument(server->Instruments.Get(0));
    EXPECT_EQ(server->NewInstruments.Count(), 2);
    delete server;
    EXPECT_EQ(destroyed, 3);
}

TEST(InstrumentList, EntriesLeaveWhenFreedElsewhere)
{
    TInstrumentoList owning;
    // The argument false makes a list that only points to its entries and does not free them.
    TInstrumentoList borrowed(false);
    TInstrumento* a = NewInstrument("A");
    TInstrumento* b = NewInstrument("B");
    a->Id = 10;
    b->Id = 11;
    EXPECT_EQ(owning.AddUnique(a), 0);
    EXPECT_EQ(owning.AddUnique(b), 1);
    // Adding an entry again returns the index it already has, here 0, while a server's
    // AddInstrument answers -1.
    EXPECT_EQ(owning.AddUnique(a), 0);
    borrowed.AddUnique(b);
    EXPECT_EQ(owning.IndexOfId(11), 1);
    EXPECT_EQ(owning.IndexOfId(12), -1);

    // Freed directly and not through a list, yet both lists must let go of it, or the owning one
    // would free it a second time.
    delete b;
    EXPECT_EQ(owning.Count(), 1);
    EXPECT_EQ(borrowed.Count(), 0);
    EXPECT_EQ(owning.IndexOf(a), 0);

    // Extract gives the entry up without freeing it, so it can be added again below. For an entry
    // that is not there it returns null.
    EXPECT_EQ(owning.Extract(a), a);
    EXPECT_EQ(owning.Extract(a), nullptr);
    owning.AddUnique(a);
    // One entry means that 0 is the only valid index; 1 raises an exception.
    EXPECT_THROW(owning.Get(1), Exception);

    // Put into an owning list frees the instrument it replaces.
    int destroyed = 0;
    a->OnDestroy = [&destroyed](TInstrumento*) { ++destroyed; };
    owning.Put(0, NewInstrument("C"));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(owning.Get(0)->Description, "C");
}

TEST(InstrumentList, ClearFreesFromTheEnd)
{
    auto* list = new TInstrumentoList;
    std::vector<std::string> seen;
    for (const char* name : {"A", "B", "C"}) {
        TInstrumento* instrument = NewInstrument(name);
        // Notes the list's length while the instrument is being destroyed. "C2" means that the
        // last entry went first and had already left the list, so a handler does not find a dying
        // instrument there.
        instrument->OnDestroy = [&seen, list](TInstrumento* i) {
            seen.push_back(i->Description + std::to_string(list->Count()));
        };
        list->AddUnique(instrument);
    }
    list->Clear();
    EXPECT_EQ(seen, (Events {"C2", "B1", "A0"}));
    list->AddUnique(NewInstrument("D"));
    delete list; // frees D too (the sanitizer build checks it)
}

TEST(Instrument, DisplaysFoundByClassAndFreedWithIt)
{
    auto* instrument = new TInstrumento;
    QWidget page;
    auto* panelOnPage = new TbsSkinPanel(&page);
    auto* label = new QLabel;
    auto* panelOnAlarms = new TbsSkinPanel;
    instrument->AddDisplay(panelOnPage);
    instrument->AddDisplay(label);
    instrument->AddDisplay(panelOnAlarms);
    // The index counts only the displays that match the class, in the order they were added. The
    // label in between is skipped, so the second panel has index 1.
    EXPECT_EQ(instrument->FindDisplay(TbsSkinPanel::staticMetaObject, 0), panelOnPage);
    EXPECT_EQ(instrument->FindDisplay<TbsSkinPanel>(1), panelOnAlarms);
    EXPECT_EQ(instrument->FindDisplay<TbsSkinPanel>(2), nullptr);
    // Derived classes match too: all three displays are widgets, and the label is the second of
    // them.
    EXPECT_EQ(instrument->FindDisplay<QWidget>(1), label);
    EXPECT_EQ(instrument->FindDisplay<QLabel>(0), label);

    // The instrument must forget a display that is deleted elsewhere, or it would delete it again
    // later. The remaining panel moves up to index 0.
    delete panelOnPage; // freed with its page elsewhere
    EXPECT_EQ(instrument->DisplayCount(), 2);
    EXPECT_EQ(instrument->FindDisplay<TbsSkinPanel>(0), panelOnAlarms);

    // A QPointer becomes null when its object is deleted, so the test can check the label after
    // the instrument has gone.
    QPointer<QLabel> watch(label);
    delete instrument;
    EXPECT_TRUE(watch.isNull());
}

TEST(ServerList, OwningListFreesAndGroupsLoseFreedMembers)
{
    TServidorList all;
    TServidorList group(false);
    auto* a = new TServidorGprs;
    auto* b = new TServidorLocal;
    a->Id = 1;
    b->Id = 2;
    EXPECT_EQ(all.AddUnique(a), 0);
    EXPECT_EQ(all.AddUnique(b), 1);
    EXPECT_EQ(all.AddUnique(a), 0);
    group.AddUnique(a);
    group.AddUnique(b);
    EXPECT_EQ(all.IndexOfId(2), 1);
    EXPECT_EQ(all.IndexOfId(3), -1);
    EXPECT_EQ(group.IndexOf(b), 1);

    int disconnects = 0;
    a->OnDisconnect = [&disconnects](TServidor*) { ++disconnects; };
    EXPECT_EQ(group.Remove(a), 0); // not owning: stays alive
    EXPECT_EQ(all.Get(0), a);
    group.AddUnique(a);
    // The owning list frees the server here, and the group, which only points to it, loses the
    // entry without being asked.
    all.Remove(b); // frees it; the group lets go of it
    EXPECT_EQ(all.Count(), 1);
    EXPECT_EQ(group.Count(), 1);
    EXPECT_EQ(group.Get(0), a);
    all.Clear();
    EXPECT_EQ(group.Count(), 0);
    // The server was never connected, so freeing it announces no disconnect.
    EXPECT_EQ(disconnects, 0);
}

TEST(ServerList, AListIsToldOfAnEntryFreedElsewhereOnceItLeftAndMayGoThen)
{
    TServidorList all;
    auto watching = std::make_unique<TServidorList>(false);
    std::vector<const TServidor*> told;
    // The entry must have left the list before the handler runs, as the first check in it shows.
    // The pointer passed in is good for comparing only, since the server is being freed.
    watching->OnEntryFreed = [&](const TServidor* freed) {
        EXPECT_EQ(watching->IndexOf(freed), -1);
        told.push_back(freed);
        if (told.size() == 2)
            watching.reset();
    };
    auto* a = new TServidorGprs;
    auto* b = new TServidorGprs;
    auto* c = new TServidorGprs;
    for (TServidor* server : {static_cast<TServidor*>(a), static_cast<TServidor*>(b), static_cast<TServidor*>(c)}) {
        all.AddUnique(server);
        watching->AddUnique(server);
    }
    // Let go of, it is not freed: nothing to tell.
    watching->Extract(c);
    all.Remove(c);
    EXPECT_EQ(told, std::vector<const TServidor*> {});
    all.Remove(a);
    EXPECT_EQ(told, std::vector<const TServidor*> {a});
    // The handler frees the list while it is told.
    all.Remove(b);
    // Both servers are freed by now; the stored pointers are compared but not followed.
    EXPECT_EQ(told, (std::vector<const TServidor*> {a, b}));
    EXPECT_EQ(watching, nullptr);
}

namespace {

// A thread that makes one error report and keeps what came back.
class ReportingThread : public QThread, public TPollingThread {
public:
    void Start() override { start(); }
    void Stop() override {}
    void Wake() override {}
    void Silence() override {}
    ClManipulaDados* ManipulaDados() override { return nullptr; }
    // Locked because the test calls this from the main thread, while run writes the text on the
    // other one.
    std::string Caught()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_caught;
    }

protected:
    // The report does not return until the handler has run on the main thread. What the handler
    // throws comes out of the call here, on the reporting thread, and is kept for the test.
    void run() override
    {
        try {
            ReportLinkError(std::runtime_error("Login refused"));
        } catch (const std::exception& error) {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_caught = error.what();
        }
    }

private:
    // Read by the test after the thread ended; QThread's own end is no
    // ordering a thread checker can see.
    std::mutex m_lock;
    std::string m_caught;
};

} // namespace

TEST(PollingThread, ReportsRunOnTheMainThreadAndCarryExceptionsBack)
{
    ReportingThread thread;
    QThread* ranOn = nullptr;
    std::string message;
    TPollingHooks hooks;
    // Throws after noting its thread and the message, so one report tests both directions: the
    // login error going out and the handler's own error coming back.
    hooks.OnLinkError = [&](const std::exception& error) {
        ranOn = QThread::currentThread();
        message = error.what();
        throw Exception("handler failed");
    };
    // Attached before the start, because the thread reports as soon as it runs.
    thread.AttachHooks(std::move(hooks));
    thread.Start();
    // This wait keeps the event loop running. Blocking the main thread until the other one ends
    // would hang, as the report itself needs the main thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread.isFinished(); }, 5000));
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(message, "Login refused");
    EXPECT_EQ(thread.Caught(), "handler failed");
}

TEST(ServerGroup, ViewsFollowNameAndImageAndAreFreed)
{
    QTreeWidget tree;
    QTabWidget pages;
    auto* node = new QTreeWidgetItem(&tree);
    auto* sheet = new QWidget;
    pages.addTab(sheet, QStringLiteral("old"));
    auto* scroll = new QScrollArea(sheet);
    // Neither a tree node nor a page, to show that FreeViews deletes any other object given as a
    // view as well.
    QPointer<QObject> other(new QObject);
    QPointer<QWidget> watchSheet(sheet);

    TGrupoServidor group;
    EXPECT_FALSE(group.OwnsObjects());
    EXPECT_EQ(group.GetTreeNode(), nullptr);
    EXPECT_EQ(group.GetTabSheet(), nullptr);
    group.AddView(other);
    group.AddTabSheet(sheet);
    group.AddTreeNode(node);
    group.ScrollBox = scroll;
    EXPECT_EQ(group.GetTreeNode(), node);
    EXPECT_EQ(group.GetTabSheet(), sheet);

    // The name is held in Windows-1252, where byte E2 is the letter that the views must show as
    // U+00E2. Both the node and the tab take the new text.
    group.SetName("C\xE2maras");
    EXPECT_EQ(node->text(0), QStringLiteral("C\u00e2maras"));
    EXPECT_EQ(pages.tabText(0), QStringLiteral("C\u00e2maras"));
    // A marker put in by hand: if the second SetName wrote to the views again, it would be lost.
    node->setText(0, QStringLiteral("edited"));
    group.SetName("C\xE2maras"); // unchanged: views untouched
    EXPECT_EQ(node->text(0), QStringLiteral("edited"));

    group.SetImageIndex(9);
    EXPECT_EQ(node->data(0, ImageIndexRole).toInt(), 9);
    EXPECT_EQ(node->data(0, SelectedImageIndexRole).toInt(), 9);
    // The page only carries its image index as a property, while the tree node keeps it in its
    // item data.
    EXPECT_EQ(sheet->property(TabImageIndexProperty).toInt(), 9);

    // Members are only pointed to.
    TServidorList all;
    auto* member = new TServidorGprs;
    all.AddUnique(member);
    group.AddUnique(member);

    // Deleting the views also takes them out of the tree and the tab widget. The scroll area goes
    // as a child of its page, and the group's pointer to it becomes null.
    group.FreeViews();
    EXPECT_TRUE(group.Views.empty());
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(pages.count(), 0);
    EXPECT_TRUE(watchSheet.isNull());
    EXPECT_TRUE(group.ScrollBox.isNull());
    EXPECT_TRUE(other.isNull());
    // The views are gone but the member is not: the group still points to it, and the other list
    // still owns it.
    EXPECT_EQ(group.Count(), 1);
    EXPECT_EQ(all.Count(), 1);
}
