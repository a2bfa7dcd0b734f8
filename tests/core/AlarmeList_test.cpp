/*
 * Tests the alarm items and the list that owns them. Items point to a server and an instrument
 * they do not own and may have a row in a tree view, which they fill with their texts. The list
 * finds an alarm by server, instrument and message, refreshes the active match and counts alarms
 * by instrument, server or group. Other tests cover copying between item kinds, the date format,
 * and what an item keeps once its server or instrument is freed.
 */
#include "core/AlarmeListVwr.h"
#include "core/Instrumento.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorLocal.h"
#include "core/ViewRoles.h"
#include "platform/Exception.h"

#include <QSignalSpy>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An item that counts how often items of its kind are freed.
struct CountedItem : TAlarmeItemVwr {
    // The counter belongs to the test and must outlive the item, whose destructor adds to it.
    explicit CountedItem(int* freed) : freed(freed) {}
    ~CountedItem() override { ++*freed; }
    int* freed;
};

// The caller owns the new item until a list takes it. Server and instrument are only pointed to,
// and either may be null.
TAlarmeItemVwr* NewAlarm(TServidor* server, TInstrumento* instrument, const std::string& message,
                         bool active = true)
{
    auto* item = new TAlarmeItemVwr;
    item->Server = server;
    item->Instrument = instrument;
    item->Message = message;
    item->IsActive = active;
    return item;
}

// Two servers of groups 1 and 2, two instruments of the first.
class AlarmListTest : public ::testing::Test {
protected:
    AlarmListTest()
    {
        s1.Name = "S1";
        s1.SetGroup(1);
        s2.Name = "S2";
        s2.SetGroup(2);
        i1->Description = "Camara 1";
        i2->Description = "Camara 2";
        // The server takes over the instruments, which is why the fixture never deletes them.
        s1.AddInstrument(i1);
        s1.AddInstrument(i2);
    }
    TServidorGprs s1;
    TServidorGprs s2;
    TInstrumento* i1 = new TInstrumento;
    TInstrumento* i2 = new TInstrumento;
    // Declared last and so destroyed first, while the servers its items point to still exist.
    TAlarmeListVwr list;
};

} // namespace

TEST(AlarmList, AddInsertExtractAndOwnership)
{
    int freed = 0;
    auto* list = new TAlarmeListVwr;
    auto* a = new CountedItem(&freed);
    auto* b = new CountedItem(&freed);
    auto* c = new CountedItem(&freed);
    EXPECT_EQ(list->AddUnique(a), 0);
    EXPECT_EQ(list->AddUnique(b), 1);
    // Adding an item again returns its present index, 0, and leaves the count alone.
    EXPECT_EQ(list->AddUnique(a), 0);
    EXPECT_EQ(list->Count(), 2);
    // The order is now c, a, b.
    list->InsertAt(0, c);
    EXPECT_EQ(list->IndexOf(c), 0);
    list->InsertAt(2, c); // already there: moved to the end
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Get(2), c);
    EXPECT_EQ(list->Get(0), a);
    {
        // This item lives on the stack, so a list that kept it after the failed insert would later
        // free memory that was never allocated on the heap. Index 4 lies past the end of three
        // items.
        TAlarmeItemVwr outside;
        EXPECT_THROW(list->InsertAt(4, &outside), Exception);
        EXPECT_EQ(list->IndexOf(&outside), -1);
    }
    EXPECT_EQ(freed, 0);

    // Extract gives the item back to the caller without freeing it, so the test deletes it itself.
    // A second try finds nothing and returns null.
    EXPECT_EQ(list->Extract(b), b);
    EXPECT_EQ(list->Extract(b), nullptr);
    EXPECT_EQ(list->IndexOf(b), -1);
    EXPECT_THROW(list->Get(2), Exception);
    delete b;
    EXPECT_EQ(freed, 1);

    // Frees the two items left, a and c, taking the counter from 1 to 3; b was already out of the
    // list.
    list->Clear();
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(list->Count(), 0);
    list->AddUnique(new CountedItem(&freed));
    delete list;
    EXPECT_EQ(freed, 4);
}

TEST(AlarmList, LockIsReentrantAcrossOperations)
{
    TAlarmeListVwr list;
    list.Lock();
    // A lock that could not be taken twice by one thread would hang here. Each Lock needs its own
    // Unlock.
    list.Lock();
    list.AddUnique(new TAlarmeItemVwr);
    EXPECT_EQ(list.CountActive(), 1);
    list.Unlock();
    list.Unlock();
}

TEST_F(AlarmListTest, IdentityIsServerInstrumentAndExactMessage)
{
    list.AddUnique(NewAlarm(&s1, i1, "Alta", false));
    // Same server, instrument and message as the first item, yet it is added: AddUnique compares
    // pointers, not alarms.
    list.AddUnique(NewAlarm(&s1, i1, "Alta"));
    list.AddUnique(NewAlarm(&s1, nullptr, "Sem resposta"));
    const std::unique_ptr<TAlarmeItemVwr> probe(NewAlarm(&s1, i1, "Alta"));
    // Description, extra text and address take no part in the identity, so these changes must not
    // hide the match.
    probe->Description = "other";
    probe->Extra = "x";
    probe->Address = 9;
    // With false the search stops at the inactive item at 0; with true it passes over it to the
    // active one at 1.
    EXPECT_EQ(list.IndexOfAlarm(probe.get(), false), 0);
    EXPECT_EQ(list.IndexOfAlarm(probe.get(), true), 1);

    // Case and trailing spaces count in the message, and a null instrument matches only a null
    // instrument.
    const struct {
        TServidor* server;
        TInstrumento* instrument;
        const char* message;
        int found;
    } cases[] = {
        {&s1, i1, "alta", -1},       {&s1, i1, "Alta ", -1},          {&s2, i1, "Alta", -1},
        {&s1, i2, "Alta", -1},       {&s1, nullptr, "Alta", -1},      {&s1, nullptr, "Sem resposta", 2},
        {&s1, i1, "Sem resposta", -1},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<TAlarmeItemVwr> item(NewAlarm(c.server, c.instrument, c.message));
        EXPECT_EQ(list.IndexOfAlarm(item.get(), true), c.found) << c.message;
    }
}

TEST_F(AlarmListTest, RefreshUpdatesTheActiveMatchOnly)
{
    TAlarmeItemVwr* inactive = NewAlarm(&s1, i1, "Alta", false);
    inactive->Extra = "old";
    list.AddUnique(inactive);
    const std::unique_ptr<TAlarmeItemVwr> update(NewAlarm(&s1, i1, "Alta"));
    update->Extra = "8.5";
    update->LastTime = 200;
    // The only match is inactive, so nothing is refreshed and the caller learns it from the false
    // result.
    EXPECT_FALSE(list.Refresh(update.get()));
    EXPECT_EQ(inactive->Extra, "old");
    EXPECT_EQ(inactive->LastTime, 0);

    TAlarmeItemVwr* active = NewAlarm(&s1, i1, "Alta");
    active->Description = "Camara 1";
    active->FirstTime = 100;
    active->LastTime = 100;
    list.AddUnique(active);
    QTreeWidget view;
    active->ListItem = new TSortKeyTreeItem(&view);
    // The new description must come from the instrument, since the update item does not carry this
    // text.
    i1->Description = "Camara Fria";
    EXPECT_TRUE(list.Refresh(update.get()));
    EXPECT_EQ(active->Description, "Camara Fria");
    EXPECT_EQ(active->Extra, "8.5");
    EXPECT_EQ(active->LastTime, 200);
    // A refresh moves the last time from 100 to 200 but keeps the first time, which marks when the
    // alarm began.
    EXPECT_EQ(active->FirstTime, 100);
    EXPECT_EQ(active->Message, "Alta");
    // The row was never updated by the test, so Refresh must have rewritten it.
    EXPECT_EQ(active->ListItem->text(AlarmFirstTextColumn + 2), QStringLiteral("Alta - 8.5"));
    EXPECT_EQ(active->ListItem->text(AlarmFirstTextColumn + 1), QStringLiteral("Camara Fria"));

    // Without an instrument the description stays.
    TAlarmeItemVwr* module = NewAlarm(&s1, nullptr, "Sem resposta");
    module->Description = "Modulo";
    list.AddUnique(module);
    const std::unique_ptr<TAlarmeItemVwr> again(NewAlarm(&s1, nullptr, "Sem resposta"));
    EXPECT_TRUE(list.Refresh(again.get()));
    EXPECT_EQ(module->Description, "Modulo");
}

TEST_F(AlarmListTest, RowTextsAndDateOrder)
{
    QTreeWidget view;
    // The five text columns are server, description, message, first time and last time, in that
    // order.
    view.setColumnCount(AlarmFirstTextColumn + 5);
    TAlarmeItemVwr* item = NewAlarm(&s1, i1, "Alta temperatura");
    list.AddUnique(item);
    // The byte E2 is an accented a in the single-byte Western encoding; the row must show it as
    // the Unicode character U+00E2.
    item->Description = "C\xE2mara 1";
    item->DisplayFormat = "dd/MM/yy hh:mm:ss";
    item->FirstTime = EncodeDateTime(2024, 1, 5, 8, 30, 0);
    item->LastTime = EncodeDateTime(2024, 1, 5, 9, 1, 2);

    item->UpdateListItem(); // no row yet: nothing
    auto* row = new TSortKeyTreeItem(&view);
    item->ListItem = row;
    item->Server = nullptr;
    item->UpdateListItem(); // no server: nothing
    EXPECT_TRUE(row->text(AlarmFirstTextColumn).isEmpty());

    item->Server = &s1;
    item->UpdateListItem();
    EXPECT_EQ(row->text(AlarmFirstTextColumn), QStringLiteral("S1"));
    EXPECT_EQ(row->text(AlarmFirstTextColumn + 1), QStringLiteral("C\u00e2mara 1"));
    EXPECT_EQ(row->text(AlarmFirstTextColumn + 2), QStringLiteral("Alta temperatura"));
    EXPECT_EQ(row->text(AlarmFirstTextColumn + 3), QStringLiteral("05/01/24 08:30:00"));
    EXPECT_EQ(row->text(AlarmFirstTextColumn + 4), QStringLiteral("05/01/24 09:01:02"));
    item->Extra = "12.5";
    item->UpdateListItem();
    EXPECT_EQ(row->text(AlarmFirstTextColumn + 2), QStringLiteral("Alta temperatura - 12.5"));

    // A later date whose text sorts first: the rows still sort by date.
    TAlarmeItemVwr* older = NewAlarm(&s1, i2, "Baixa");
    list.AddUnique(older);
    older->DisplayFormat = item->DisplayFormat;
    older->FirstTime = EncodeDateTime(2023, 2, 28, 23, 0, 0);
    older->LastTime = older->FirstTime;
    older->ListItem = new TSortKeyTreeItem(&view);
    older->UpdateListItem();
    // As text, 28/02/23 comes after 05/01/24 although it is the earlier date, so sorting by text
    // would put this row last.
    EXPECT_GT(older->ListItem->text(AlarmFirstTextColumn + 3), row->text(AlarmFirstTextColumn + 3));
    view.sortItems(AlarmFirstTextColumn + 3, Qt::AscendingOrder);
    EXPECT_EQ(view.topLevelItem(0), older->ListItem);
    view.sortItems(AlarmFirstTextColumn + 4, Qt::DescendingOrder);
    EXPECT_EQ(view.topLevelItem(0), row);
    // Text columns still sort by text.
    view.sortItems(AlarmFirstTextColumn + 2, Qt::AscendingOrder);
    // Alta temperatura comes before Baixa.
    EXPECT_EQ(view.topLevelItem(0), row);
}

TEST(AlarmItem, AcknowledgingRepaintsOnlyOnChange)
{
    QTreeWidget view;
    TAlarmeItemVwr item;
    item.SetAcknowledged(true); // no row: stored only
    EXPECT_TRUE(item.Acknowledged());
    item.SetAcknowledged(false);
    item.ListItem = new QTreeWidgetItem(&view);
    // The model signals each change to a row's data, so counting the signals shows whether the
    // view was asked to repaint.
    QSignalSpy repaints(view.model(), &QAbstractItemModel::dataChanged);
    item.SetAcknowledged(false);
    EXPECT_EQ(repaints.count(), 0);
    item.SetAcknowledged(true);
    EXPECT_EQ(repaints.count(), 1);
    // The state is stored in column 0 under its own role, apart from the visible texts.
    EXPECT_TRUE(item.ListItem->data(0, AcknowledgedRole).toBool());
    item.SetAcknowledged(true);
    EXPECT_EQ(repaints.count(), 1);

    TAlarmeItemEx plain;
    plain.SetAcknowledged(true);
    EXPECT_TRUE(plain.Acknowledged());
}

TEST(AlarmItem, AssignCopiesByKind)
{
    TServidorGprs server;
    TInstrumento instrument;
    QTreeWidgetItem row;
    TAlarmeItemVwr source;
    source.Address = 3;
    source.Description = "D";
    source.Message = "M";
    source.Extra = "E";
    source.LastTime = 2;
    source.FirstTime = 1;
    source.IsActive = false;
    source.SetAcknowledged(true);
    source.DisplayFormat = "yy";
    source.Server = &server;
    source.Instrument = &instrument;
    source.ListItem = &row;

    TAlarmeItemVwr copy;
    // The default format is noted first, because neither the format nor the acknowledged mark may
    // be copied by Assign.
    const std::string format = copy.DisplayFormat;
    copy.Assign(&source);
    EXPECT_EQ(copy.Address, 3);
    EXPECT_EQ(copy.Description, "D");
    EXPECT_EQ(copy.Message, "M");
    EXPECT_EQ(copy.Extra, "E");
    EXPECT_EQ(copy.LastTime, 2);
    EXPECT_EQ(copy.FirstTime, 1);
    EXPECT_FALSE(copy.IsActive);
    EXPECT_FALSE(copy.Acknowledged());
    EXPECT_EQ(copy.DisplayFormat, format);
    EXPECT_EQ(copy.Server, &server);
    EXPECT_EQ(copy.Instrument, &instrument);
    EXPECT_EQ(copy.ListItem, &row);

    TAlarmeItemEx ex;
    // The viewer item can be assigned to the simpler kind, and the other way round; fields the
    // source lacks, such as the server, then stay as they were.
    ex.Assign(&source);
    EXPECT_EQ(ex.Message, "M");
    TAlarmeItemVwr fromEx;
    fromEx.Assign(&ex);
    EXPECT_EQ(fromEx.Message, "M");
    EXPECT_EQ(fromEx.Server, nullptr);

    TAlarmeItem plain;
    TAlarmeItem other;
    try {
        // The base kind accepts no source at all, and the error names the classes on both sides.
        plain.Assign(&other);
        FAIL() << "no assign error";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "Cannot assign a TAlarmeItem to a TAlarmeItem");
    }
    EXPECT_THROW(ex.Assign(&plain), EConvertError);
    EXPECT_THROW(copy.Assign(nullptr), EConvertError);
}

TEST_F(AlarmListTest, CountsByInstrumentServerAndGroup)
{
    list.AddUnique(NewAlarm(&s1, i1, "A"));
    list.AddUnique(NewAlarm(&s1, i1, "B"));
    list.AddUnique(NewAlarm(&s1, i2, "A", false));
    list.AddUnique(NewAlarm(&s2, nullptr, "A"));
    // An alarm without a server counts as active but belongs to no group, not even group 0.
    list.AddUnique(NewAlarm(nullptr, nullptr, "orphan"));
    EXPECT_EQ(list.CountActive(), 4);
    EXPECT_EQ(list.CountOfInstrument(i1, true), 2);
    EXPECT_EQ(list.CountOfInstrument(i2, true), 0);
    EXPECT_EQ(list.CountOfInstrument(i2, false), 1);
    EXPECT_EQ(list.CountOfServer(&s1, true), 2);
    // Passing false includes the ended alarm of the second instrument, so the count rises from 2
    // to 3.
    EXPECT_EQ(list.CountOfServer(&s1, false), 3);
    EXPECT_EQ(list.CountOfGroup(1, true), 2);
    EXPECT_EQ(list.CountOfGroup(1, false), 3);
    EXPECT_EQ(list.CountOfGroup(2, true), 1);
    EXPECT_EQ(list.CountOfGroup(0, false), 0);

    // One of the instrument's two alarms ends: it still has an active one, so
    // its alarm mark stays; the mark goes with the last.
    list.Get(0)->IsActive = false;
    EXPECT_EQ(list.CountOfInstrument(i1, true), 1);
    list.Get(1)->IsActive = false;
    EXPECT_EQ(list.CountOfInstrument(i1, true), 0);
    // The alarm of the second server and the orphan are still active.
    EXPECT_EQ(list.CountActive(), 2);
}

TEST(AlarmItem, FreedServerAndInstrumentAreLetGo)
{
    TAlarmeListVwr master;
    auto* server = new TServidorLocal;
    server->Name = "S";
    server->SetGroup(5);
    auto* instrument = new TInstrumento;
    instrument->Description = "I";
    server->AddInstrument(instrument);
    auto* other = new TInstrumento;
    server->AddInstrument(other);
    QTreeWidget view;
    TAlarmeItemVwr* item = NewAlarm(server, instrument, "Alta");
    item->Description = "I";
    item->Extra = "x";
    item->ListItem = new QTreeWidgetItem(&view);
    master.AddUnique(item);
    item->UpdateListItem();
    // Being in no list, this item can be reached only through its own link to the server and
    // instrument, not by a walk over a list.
    TAlarmeItemVwr* loose = NewAlarm(server, other, "Baixa"); // in no list
    master.AddUnique(NewAlarm(server, nullptr, "Sem resposta"));

    // The instrument goes first (a Disconnect frees it), then the server.
    delete server->RemoveInstrument(instrument);
    EXPECT_EQ(item->Instrument, nullptr);
    EXPECT_EQ(item->Server, server);
    // Also frees the other instrument, which the server still owns, so the loose item loses both
    // pointers.
    delete server;
    EXPECT_EQ(item->Server, nullptr);
    EXPECT_EQ(loose->Server, nullptr);
    EXPECT_EQ(loose->Instrument, nullptr);
    EXPECT_EQ(item->Description, "I");
    EXPECT_EQ(item->Message, "Alta");
    EXPECT_EQ(item->Extra, "x");
    // The row keeps the server name it was last given, because losing the server does not rewrite
    // it.
    EXPECT_EQ(item->ListItem->text(AlarmFirstTextColumn), QStringLiteral("S"));

    // Nothing reads the freed objects afterwards.
    item->UpdateListItem();
    EXPECT_EQ(master.CountOfGroup(5, false), 0);
    // The first item now has null server and instrument as well, so only the message tells the two
    // apart.
    EXPECT_EQ(master.IndexOfAlarm(loose, false), -1);
    EXPECT_FALSE(master.Refresh(loose));
    EXPECT_EQ(master.CountActive(), 2);
    // No list owns this item, so the test frees it.
    delete loose;
}

TEST(AlarmDisplayFormat, ShortDateWithTwoDigitYearThenLongTime)
{
    // Only the first four-digit year outside quotes is cut to two digits, in either case of the
    // letter; a second one or a quoted one stays. The time format follows unchanged after a space.
    const struct {
        const char* date;
        const char* time;
        const char* format;
    } cases[] = {
        {"dd/MM/yyyy", "hh:mm:ss", "dd/MM/yy hh:mm:ss"},
        {"dd/MM/YYYY", "HH:mm:ss", "dd/MM/yy HH:mm:ss"},
        {"M/d/yy", "h:mm:ss AP", "M/d/yy h:mm:ss AP"},
        {"yyyy-MM-dd yyyy", "HH:mm", "yy-MM-dd yyyy HH:mm"},
        {"'yyyy' dd.MM.yyyy", "HH:mm", "'yyyy' dd.MM.yy HH:mm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeAlarmDisplayFormat(c.date, c.time), c.format) << c.date;

    EXPECT_EQ(FormatAlarmTime("dd/MM/yy hh:mm:ss", EncodeDateTime(2009, 12, 31, 23, 59, 58)), "31/12/09 23:59:58");
    const std::string system = TAlarmeItemEx().DisplayFormat;
    EXPECT_EQ(system.find("yyyy"), std::string::npos) << system;
    // In Qt formats a t stands for the time zone, which the system's long time format may contain
    // and the alarm format must not.
    EXPECT_EQ(system.find('t'), std::string::npos) << system;
}
