// The main window's readings and alarm list: the local servers' replies
// drained into instruments, panels and the master alarm list, the list view
// with its acknowledgement, clearing and copying, and the alarm sound.
#include "ui/InterfaceUsuario.h"

#include "comm/PackageQueuedEvent.h"
#include "comm/Packages.h"
#include "components/qvPanelDisplay.h"
#include "components/qvSkinListView.h"
#include "components/qvWavePlayer.h"
#include "core/AlarmeListVwr.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/UdmGlobal.h"
#include "core/ViewRoles.h"
#include "platform/Align.h"
#include "platform/Component.h"
#include "platform/DateTime.h"
#include "platform/ImageList.h"
#include "platform/QtText.h"
#include "platform/ScrollBox.h"
#include "platform/bsSkinExPanel.h"
#include "ui/DadosConfigViewer.h"
#include "viewers/ManipulaModelosVwr.h"
#include "viewers/VwrBaseInstrument.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Replies from the local servers reach the window as a queued event; each server's queue is
// drained, and every reply first updates instruments and their panels, then yields the alarms it
// reports. Those are compared with the master list Alarms, which all servers share: missing ones
// are marked as ended, known ones refreshed, new ones added with a row. Row and alarm point at
// each other, so they are linked and removed in a fixed order. Tree icons, the panel's caption and
// the sound are worked out again from the counts of active alarms after each merge.
Q_LOGGING_CATEGORY(lcReadings, "tavrol.link")

namespace {

// Must match the column order built in CreateAlarmList, where index 3 is the auto-sized column;
// otherwise the strike-out and its repaint land on another cell.
constexpr int kMessageColumn = 3;
// Column 0 of an alarm row: whether its alarm is active.
constexpr int kActiveRole = Qt::UserRole + 20;

// Red for an active alarm, black for an ended one; the message struck out
// once the alarm is acknowledged.
class TAlarmRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base fills palette and font from the item's data, so the changes below have to come
        // after it.
        QStyledItemDelegate::initStyleOption(option, index);
        const QModelIndex first = index.siblingAtColumn(0);
        const QVariant active = first.data(kActiveRole);
        // A row has no active state between its insertion and its first SyncRow; until then it
        // keeps the base's colours.
        if (!active.isValid())
            return;
        option->palette.setColor(QPalette::Text, active.toBool() ? Qt::red : Qt::black);
        option->palette.setColor(QPalette::HighlightedText, active.toBool() ? QColor(255, 200, 200) : Qt::white);
        option->font.setStrikeOut(index.column() == kMessageColumn && first.data(AcknowledgedRole).toBool());
    }
};

// What a date column needs for a whole date and time in the list's font and
// the alarms' display format: the widest of the 28th of each month at
// 23:58:58 (the widest digits of a day and a time, every month's name) and
// 11:58:58 (where the format shows the half of the day), with the margins
// the list's cells keep beside their text.
int DateColumnWidth(const QWidget& list)
{
    const QFontMetrics metrics(list.font());
    const std::string format = SystemAlarmDisplayFormat();
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        for (const int hour : {11, 23})
            widest = std::max(widest, metrics.horizontalAdvance(ToQString(
                                          FormatAlarmTime(format, EncodeDateTime(2026, month, 28, hour, 58, 58)))));
    // With a text 140 wide and a style margin of 2, each side takes 3 and the result is 140 + 6 +
    // 1 = 147, which CreateAlarmList then prefers to its minimum of 122.
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    return widest + 2 * margin + 1;
}

bool ValidModel(std::int32_t model)
{
    // Both ends are included. ProcessPackage uses the same range to decide on panels: an
    // instrument with model 0 or 84 is still added to its server but gets none.
    return model >= 1 && model <= 83;
}

TVwrBaseInstrument* ViewerOf(std::int32_t model)
{
    // The range is tested before the cast, so a negative model never becomes a huge index. Callers
    // must test the result for null.
    return ManipulaModelos && ValidModel(model) ? ManipulaModelos->Viewers()[static_cast<std::size_t>(model)]
                                                : nullptr;
}

// The row's texts as the list sorts them (its sub-items), and its colour.
void SyncRow(TAlarmeItemVwr& item)
{
    auto* row = static_cast<TListItem*>(item.ListItem);
    if (!row)
        return;
    // The sub-items are a snapshot of the cells' present texts, so this has to run after the row
    // is refreshed; AddAlarm and DeactivateAlarm call it last. SelectedAlarmsText copies these
    // same sub-items.
    std::vector<std::string> texts;
    for (int column = AlarmFirstTextColumn; column < AlarmFirstTextColumn + 5; ++column)
        texts.push_back(FromQString(row->text(column)));
    row->SetSubItems(texts);
    // Written on column 0, the cell the delegate reads for the whole row; the change signal it
    // raises is what makes CreateAlarmList's handler repaint the other cells.
    row->setData(0, kActiveRole, item.IsActive);
}

} // namespace

void TForm1::CreateAlarmList()
{
    lvwAlarmes = new TqvSkinListView(panelAlarmes);
    lvwAlarmes->setObjectName(QStringLiteral("lvwAlarmes"));
    lvwAlarmes->setParent(panelAlarmes);
    lvwAlarmes->SetSkinData(dmGlobal ? dmGlobal->bsSkinData.get() : nullptr);
    lvwAlarmes->SetCheckBoxes(true);
    lvwAlarmes->SetMultiSelect(true);
    lvwAlarmes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwAlarmes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwAlarmes->setItemDelegate(new TAlarmRowDelegate(lvwAlarmes));
    // The delegate paints every cell of a row by the state kept on its first
    // cell, while the view repaints only the cell whose data changed: a new
    // state repaints the whole row, or an ended alarm keeps its red in every
    // cell whose text stayed the same.
    connect(lvwAlarmes->model(), &QAbstractItemModel::dataChanged, lvwAlarmes,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                // Only the two roles the delegate reads from the first cell concern the whole row;
                // plain text changes are left to the view's own repaint.
                if (topLeft.column() != 0 || !(roles.contains(kActiveRole) || roles.contains(AcknowledgedRole)))
                    return;
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    lvwAlarmes->viewport()->update(lvwAlarmes->visualItemRect(lvwAlarmes->Item(row)));
            });
    TListColumn check;
    check.Width = 26;
    check.MinWidth = 1;
    lvwAlarmes->AddColumn(check);
    const int dateWidth = std::max(122, DateColumnWidth(*lvwAlarmes));
    // These become columns 1 to 5. The zero marks the message column, which starts at 260 and is
    // the only one sized automatically.
    for (const int width : {90, 120, 0, dateWidth, dateWidth}) {
        TListColumn column;
        column.Width = width == 0 ? 260 : width;
        column.AutoSize = width == 0;
        lvwAlarmes->AddColumn(column);
    }
    lvwAlarmes->SetShowOrderImage(true);
    lvwAlarmes->SetSortColumn(1);
    // The two date columns sort by date and time, the others as text.
    lvwAlarmes->OnCompare = [this](QObject*, TListItem* a, TListItem* b, int, int& result) {
        const int column = lvwAlarmes->SortColumn();
        if (column == 4 || column == 5) {
            // Dates are compared by the numeric key kept beside the text, since their displayed
            // form need not sort in time order.
            const double ta = a->data(column, SortKeyRole).toDouble();
            const double tb = b->data(column, SortKeyRole).toDouble();
            // MinWidth doubles as the column's direction flag: 0 is ascending, anything else
            // descending. With keys 45000.25 and 45000.5 the result is -1 ascending and 1
            // descending; equal keys give 0 either way.
            const bool ascending = lvwAlarmes->Column(column).MinWidth == 0;
            result = ta < tb ? -1 : (ta > tb ? 1 : 0);
            if (!ascending)
                result = -result;
            return;
        }
        lvwAlarmes->CompareGrid(lvwAlarmes, a, b, column, result);
    };
    // By server, descending, until the user clicks a header: the order is
    // the list's own state, which every later Sort applies again (a
    // column's descending flag alone would be turned back by the first).
    lvwAlarmes->setOrderSort(sortOrder::osDecrescent);
    auto* layout = new QVBoxLayout(panelAlarmes);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->addWidget(lvwAlarmes);
    btnAlarmesPopupMenu->raise();
    connect(lvwAlarmes, &QTreeWidget::itemClicked, this, [this] { lvwAlarmesClick(); });
    // A check box changed by the keyboard takes effect as a click does. Only
    // a check state that differs from its alarm's acknowledgement counts: the
    // rows' texts change with every reply, and one pending run covers a burst.
    auto* checkChanged = new QTimer(this);
    checkChanged->setSingleShot(true);
    // A zero interval fires on a later pass of the event loop, so lvwAlarmesClick does not run
    // inside the change that started it.
    checkChanged->setInterval(0);
    connect(checkChanged, &QTimer::timeout, this, [this] { lvwAlarmesClick(); });
    connect(lvwAlarmes, &QTreeWidget::itemChanged, this, [checkChanged](QTreeWidgetItem* changed, int column) {
        auto* row = static_cast<TListItem*>(changed);
        const TAlarmeItemVwr* item = ItemOfRow(row);
        // The item is tested before it is used because a row exists for a moment in AddAlarm
        // before its alarm is attached.
        if (column == 0 && item && row->Checked() != item->Acknowledged() && !checkChanged->isActive())
            checkChanged->start();
    });
    connect(lvwAlarmes, &QTreeWidget::itemDoubleClicked, this, [this] { lvwAlarmesDblClick(); });
    connect(lvwAlarmes, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateAlarmActions(); });
    connect(lvwAlarmes, &QTreeWidget::currentItemChanged, this, [this] { UpdateAlarmActions(); });
    lvwAlarmes->installEventFilter(this);
    panelAlarmes->installEventFilter(this);
}

// The cast relies on each row of this list holding a TAlarmeItemVwr or nothing. The pointer does
// not own the alarm, which is why clearing deletes the row before the alarm.
TAlarmeItemVwr* TForm1::ItemOfRow(const TListItem* row)
{
    return row ? static_cast<TAlarmeItemVwr*>(row->Data()) : nullptr;
}

// Returns true for the two window messages it consumes and false for everything else, so the
// caller can pass those on. A ServerId of 0 asks for all servers to be drained, any other value
// for that one alone.
bool TForm1::HandleMessage(QEvent* message)
{
    const int type = static_cast<int>(message->type());
    if (type == WM_NOOP_NOTIFY)
        return true;
    if (message->type() != WM_PACKAGE_QUEUED)
        return false;
    const std::int32_t id = static_cast<TPackageQueuedEvent*>(message)->ServerId;
    if (Servers) {
        if (id != 0) {
            // The event carries an id and not a pointer, so one that arrives after its server left
            // the list finds no index and drains nothing.
            const std::int32_t index = Servers->IndexOfId(id);
            if (index >= 0)
                if (auto* local = dynamic_cast<TServidorLocal*>(Servers->Get(index)))
                    DrainServerQueue(local);
        } else {
            // Servers of other kinds fail the cast and are passed over; only a TServidorLocal has
            // its queue read here.
            for (std::int32_t i = 0; i < Servers->Count(); ++i)
                if (auto* local = dynamic_cast<TServidorLocal*>(Servers->Get(i)))
                    DrainServerQueue(local);
        }
    }
    UpdateAlarmSound();
    return true;
}

// One call empties the whole queue, so a later event for the same server may find nothing left,
// which is harmless because the loop then does not start.
void TForm1::DrainServerQueue(TServidorLocal* server)
{
    // Replies are shown only while their server is connected (its login
    // answered). One queued as the link ended, drained after the user
    // disconnected, is nobody's: shown, it would bring back the
    // instruments, nodes, panels and alarms of the disconnected server.
    if (server->Status() != 1) {
        server->Queue().Clear();
        return;
    }
    while (server->Queue().Count() > 0) {
        // The smart pointer keeps the reply alive for this pass only; ProcessPackage gets a bare
        // pointer and must copy whatever is to outlast it.
        PackagePtr package = server->Queue().Pop();
        // Catches what the per-row handlers in ProcessPackage do not cover, such as a failure
        // during the merge, so the remaining replies are still shown.
        try {
            ProcessPackage(server, package.get());
        } catch (const std::exception& error) {
            qCWarning(lcReadings) << "A reply of" << ToQString(server->Name)
                                  << "could not be shown:" << ToQString(error.what());
        }
    }
}

// The instrument table goes first because the alarm rows are matched to instruments by address,
// and a new instrument may come in the same reply as its alarm. A null reply or one with an error
// is dropped whole: it ends no alarms, unlike a good reply with an empty alarm table.
void TForm1::ProcessPackage(TServidorLocal* server, Packages* package)
{
    if (!package || package->HasError())
        return;
    package->SelectTable("DADOS_INSTR");
    for (PackageRow* row = package->CurrentRow(); row; package->NextRow(), row = package->CurrentRow()) {
        // A field that is not a number ends this instrument's update only;
        // the other rows of the reply still update.
        try {
            const std::int32_t address = package->GetRowFieldInt(row, "endereco");
            const std::int32_t id = package->GetRowFieldInt(row, "id");
            const std::int32_t status = package->GetRowFieldInt(row, "status");
            if (address >= 248 || id < 0)
                continue;
            const std::int32_t index = server->Instruments.IndexOfId(id);
            // Status 5 neither creates an instrument nor touches a known one, so the test has to
            // stand before both.
            if (status == 5)
                continue;
            TInstrumento* instrument = index >= 0 ? server->Instruments.Get(index) : nullptr;
            auto readLimits = [&](TInstrumento& target) {
                // Pair 3, for example, takes its upper limit from alarme3H and its lower from
                // alarme3L. A bad field throws out of the loop, leaving the later pairs as they
                // were.
                for (std::int32_t pair = 1; pair <= 6; ++pair) {
                    TVwrBaseInstrument::UpperLimit(target, pair) =
                        package->GetRowFieldInt(row, "alarme" + std::to_string(pair) + "H");
                    TVwrBaseInstrument::LowerLimit(target, pair) =
                        package->GetRowFieldInt(row, "alarme" + std::to_string(pair) + "L");
                }
            };
            if (!instrument) {
                // Any of the reads below can throw, so the new instrument is held by a smart
                // pointer until it is complete and only then released to the server.
                auto made = std::make_unique<TInstrumento>();
                made->Id = id;
                made->Address = address;
                made->Description = package->GetRowField(row, "descricao");
                made->Model = package->GetRowFieldInt(row, "modelo");
                made->Status = status;
                made->Tipo = package->GetRowFieldInt(row, "tipo");
                made->Tipo2 = package->GetRowFieldInt(row, "tipo2");
                readLimits(*made);
                instrument = made.release();
                // A negative result means the server did not take the instrument; it is still
                // owned here and has to be deleted.
                if (server->AddInstrument(instrument) < 0) {
                    delete instrument;
                    continue;
                }
                if (ValidModel(instrument->Model)) {
                    TbsSkinPanel* serverPanel = GetServerPanel(server);
                    auto* page = new TqvPanelDisplay(serverPanel);
                    page->setParent(serverPanel);
                    page->SetSkinData(dmGlobal ? dmGlobal->bsSkinData.get() : nullptr);
                    // Below the panels already there, however tall they are.
                    page->setGeometry(0, std::max(1000, TopAlignedBottom(serverPanel)), serverPanel->width(), 40);
                    SetAlign(page, TAlign::alTop);
                    page->SetCaptionMargin(25);
                    page->SetCaptionImageList(imgList18.get());
                    page->SetCaption(instrument->Description);
                    page->SetData(instrument);
                    page->OnClick = [this](QObject* sender) { InstrumentPanelClick(sender); };
                    page->show();
                    // The order of the two AddDisplay calls is a contract: display 0 is the panel
                    // on the server's page and display 1 the one on the alarm page. AddAlarm and
                    // DeactivateAlarm find them by these numbers.
                    instrument->AddDisplay(page);
                    // Not shown here: ShowAlarmPagePanel brings it up when the instrument has an
                    // active alarm.
                    auto* alarmPage = new TqvPanelDisplay(ScrollBoxAlarm->Content());
                    alarmPage->SetSkinData(dmGlobal ? dmGlobal->bsSkinData.get() : nullptr);
                    alarmPage->resize(ScrollBoxAlarm->Content()->width(), 40);
                    alarmPage->SetCaption(instrument->Description);
                    alarmPage->SetData(instrument);
                    instrument->AddDisplay(alarmPage);
                    if (TVwrBaseInstrument* viewer = ViewerOf(instrument->Model)) {
                        viewer->BuildPanel(package, row, page);
                        viewer->BuildPanel(package, row, alarmPage);
                    }
                }
            }
            // A newly made instrument falls through to here as well, so its panels get their first
            // readings from the same row.
            instrument->Description = package->GetRowField(row, "descricao");
            instrument->Status = status;
            readLimits(*instrument);
            TVwrBaseInstrument* viewer = ViewerOf(instrument->Model);
            // Without a tree node or a viewer the instrument's own fields are already up to date,
            // but there is nothing to draw.
            if (!instrument->TreeNode || !viewer)
                continue;
            instrument->TreeNode->setText(0, ToQString(instrument->Description));
            // Displays are numbered from 0 without gaps, so the first null ends the loop; with the
            // two panels made above, that is n = 2.
            for (std::int32_t n = 0;; ++n) {
                TqvPanelDisplay* panel = instrument->FindDisplay<TqvPanelDisplay>(n);
                if (!panel)
                    break;
                // Status 0 shows the row's readings, 1, 2 and 4 the no-data display and 3 the
                // not-responding one; any other value leaves the panels as they are.
                switch (status) {
                case 0:
                    viewer->UpdatePanel(package, row, panel);
                    panel->SetCaption(instrument->Description);
                    break;
                case 1:
                case 2:
                case 4:
                    viewer->ShowNoData(panel);
                    panel->SetCaption(instrument->Description);
                    break;
                case 3:
                    viewer->ShowNotResponding(panel);
                    break;
                default:
                    break;
                }
            }
        } catch (const std::exception& error) {
            qCWarning(lcReadings) << "An instrument row of" << ToQString(server->Name)
                                  << "was left unshown:" << ToQString(error.what());
        }
    }

    if (server->FirstReplyPending) {
        // Without a panel the method ends before the alarms and the flag stays set, so the next
        // reply tries again.
        if (!server->Panel)
            return;
        server->Panel->show();
        if (server->Instruments.Count() > 0)
            GoToInstrument(server->Instruments.Get(0));
        server->FirstReplyPending = false;
    }

    // Holds only what this reply reports. AddAlarm copies the entries it needs, because this list
    // ends with the method.
    TAlarmeListVwr current;
    package->SelectTable("DADOS_ALARMES");
    // Read once, so all alarms of one reply carry the same time, and a new alarm starts with equal
    // first and last times.
    const TDateTime now = Now();
    for (PackageRow* row = package->CurrentRow(); row; package->NextRow(), row = package->CurrentRow()) {
        try {
            const std::int32_t address = package->GetRowFieldInt(row, "addr");
            TInstrumento* instrument = server->FindInstrument(address);
            if (!instrument)
                continue;
            auto* item = new TAlarmeItemVwr;
            item->Address = address;
            item->Description = instrument->Description;
            item->Message = package->GetRowField(row, "msg");
            item->Extra = package->GetRowField(row, "extra");
            item->LastTime = now;
            item->FirstTime = now;
            item->Server = server;
            item->Instrument = instrument;
            current.AddUnique(item);
        } catch (const std::exception& error) {
            qCWarning(lcReadings) << "An alarm row of" << ToQString(server->Name)
                                  << "was dropped:" << ToQString(error.what());
        }
    }
    // Called even when the reply lists no alarms, since that is how the last ones of this server
    // come to an end. The time 0 leaves each ended alarm's last time unchanged.
    MergeServerAlarms(server, current, 0);
}

// Brings the master list in line with the full set of alarms one server reports. If A and B are
// active and the reply holds B and C, A is marked as ended, B refreshed and C added. Entries of
// other servers are skipped.
void TForm1::MergeServerAlarms(TServidor* server, TAlarmeListVwr& alarms, TDateTime time)
{
    if (!Alarms)
        return;
    // DeactivateAlarm and AddAlarm take the same lock again while it is held here, so it has to be
    // re-entrant.
    Alarms->Lock();
    // Walking forward is possible because DeactivateAlarm only marks an entry and removes none, so
    // the indexes stay put.
    for (std::int32_t i = 0; i < Alarms->Count(); ++i) {
        TAlarmeItemVwr* item = Alarms->Get(i);
        if (item->Server != server || !item->IsActive || alarms.IndexOfAlarm(item, true) >= 0)
            continue;
        if (time > 0)
            item->LastTime = time;
        DeactivateAlarm(server, *item, true);
    }
    for (std::int32_t i = 0; i < alarms.Count(); ++i)
        AddAlarm(server, *alarms.Get(i));
    Alarms->Unlock();
    // AddAlarm puts new rows at index 0 whatever the sort order; one sort after the whole merge
    // moves them into place.
    lvwAlarmes->Sort();
    UpdateAlarmIcons(server);
}

void TForm1::ShowAlarmPagePanel(TqvPanelDisplay* panel, bool show)
{
    if (!panel)
        return;
    if (show) {
        // The newest alarmed instrument goes first on the page.
        for (QObject* object : ScrollBoxAlarm->Content()->children())
            if (auto* other = qobject_cast<TqvPanelDisplay*>(object); other && other != panel)
                other->move(other->x(), other->y() + 10);
        // Changing a widget's parent hides it in Qt, so show has to come after this.
        panel->setParent(ScrollBoxAlarm->Content());
        panel->setGeometry(0, 0, ScrollBoxAlarm->Content()->width(), panel->height());
        SetAlign(panel, TAlign::alTop);
        panel->show();
        AlignControls(ScrollBoxAlarm->Content());
    } else {
        panel->hide();
        // The panel is detached, not deleted: the instrument's display list still reaches it, and
        // the next alarm puts it back on the page.
        panel->setParent(nullptr);
    }
}

void TForm1::AddAlarm(TServidor*, const TAlarmeItemVwr& item)
{
    if (!Alarms)
        return;
    Alarms->Lock();
    // An alarm already listed only has its entry and row refreshed; the caption mark and the place
    // on the alarm page stay as they are.
    const std::int32_t found = Alarms->IndexOfAlarm(&item, true);
    if (found >= 0) {
        Alarms->Refresh(&item);
        SyncRow(*Alarms->Get(found));
        Alarms->Unlock();
        return;
    }
    auto* copy = new TAlarmeItemVwr;
    copy->Assign(&item);
    // The copy must not keep a row pointer taken over from its source; it gets its own row below.
    copy->ListItem = nullptr;
    Alarms->AddUnique(copy);
    TListItem* row = lvwAlarmes->InsertItem(0);
    // The alarm is attached before the check box is set, so the itemChanged handler can compare
    // the two. The link back in ListItem must be in place before UpdateListItem and SyncRow, which
    // work through it.
    row->SetData(copy);
    row->SetChecked(false);
    copy->ListItem = row;
    copy->UpdateListItem();
    SyncRow(*copy);
    Alarms->Unlock();
    if (copy->Instrument) {
        if (auto* first = copy->Instrument->FindDisplay<TqvPanelDisplay>(0))
            first->SetCaptionImageIndex(0);
        ShowAlarmPagePanel(copy->Instrument->FindDisplay<TqvPanelDisplay>(1), true);
    }
}

// Marks the matching alarm as ended and returns false if there is none. The entry and its row stay
// listed until the user clears them.
bool TForm1::DeactivateAlarm(TServidor*, const TAlarmeItemVwr& item, bool copyTime)
{
    if (!Alarms)
        return false;
    Alarms->Lock();
    const std::int32_t index = Alarms->IndexOfAlarm(&item, true);
    if (index < 0) {
        Alarms->Unlock();
        return false;
    }
    TAlarmeItemVwr* found = Alarms->Get(index);
    if (copyTime)
        found->LastTime = item.LastTime;
    if (found->ListItem)
        Alarms->Refresh(found);
    found->IsActive = false;
    SyncRow(*found);
    TInstrumento* instrument = found->Instrument;
    // Counted after the entry was marked as ended, so it is no longer included: with two active
    // alarms on an instrument, ending the first leaves 1 and keeps the mark, ending the second
    // gives 0 and removes it.
    const bool stillAlarmed = instrument && Alarms->CountOfInstrument(instrument, true) > 0;
    Alarms->Unlock();
    if (instrument) {
        // The mark goes with the instrument's last active alarm.
        if (!stillAlarmed) {
            if (auto* first = instrument->FindDisplay<TqvPanelDisplay>(0))
                first->SetCaptionImageIndex(-1);
            ShowAlarmPagePanel(instrument->FindDisplay<TqvPanelDisplay>(1), false);
        }
    }
    return true;
}

void TForm1::UpdateAlarmIcons(TServidor* server)
{
    if (!Alarms || !server)
        return;
    for (std::int32_t i = 0; i < server->Instruments.Count(); ++i) {
        TInstrumento* instrument = server->Instruments.Get(i);
        if (!instrument->TreeNode)
            continue;
        if (Alarms->CountOfInstrument(instrument, true) > 0) {
            instrument->TreeNode->setData(0, ImageIndexRole, 7);
            instrument->TreeNode->setData(0, SelectedImageIndexRole, 7);
        } else {
            // Without an alarm the node goes back to the picture for the status stored by the last
            // reply.
            SetInstrumentNodeImage(instrument->TreeNode, instrument->Status);
        }
    }
    const bool alarmed = Alarms->CountOfServer(server, true) > 0;
    // An alarm outranks the link state: a GPRS server with LinkState 3 shows image 12 while
    // alarmed and 15 after its last alarm has ended.
    if (auto* gprs = dynamic_cast<TServidorGprs*>(server))
        server->SetImageIndex(alarmed ? 12 : (gprs->LinkState == 3 ? 15 : 11));
    else
        server->SetImageIndex(alarmed ? 1 : 0);
    // Done after the server's own image is set; a GroupId of 0 means the server stands outside any
    // group.
    if (server->GroupId() > 0)
        RefreshGroupImage(server->GroupId());
    if (server->Panel && FitPanelHeight(server->Panel) && server->Panel->parentWidget())
        server->Panel->parentWidget()->update();
    // Counts active alarms of all servers, not rows: five listed alarms of which two have ended
    // show as (3).
    panelAlarmes->SetCaption(Text("panelAlarmes") + " (" + std::to_string(Alarms->CountActive()) + ")");
    // Every change of the active alarms, the GPRS modules' included, starts
    // or stops the sound at once.
    UpdateAlarmSound();
}

// Works the state out afresh from the preference, the mute button and the count of active alarms,
// so code that changes one of them only has to call this. If one of the objects does not exist
// yet, the player is left alone.
void TForm1::UpdateAlarmSound()
{
    if (!Alarms || !Preferences || !WavePlayer)
        return;
    WavePlayer->SetActive(Preferences->Sonoro->EmitirSom && !Muted && Alarms->CountActive() > 0);
}

void TForm1::btnMuteClick()
{
    Muted = !Muted;
    // The picture is flipped from its own property and not derived from Muted, so both have to be
    // changed together, as here.
    const int image = btnMute->property("ImageIndex").toInt() == 0 ? 1 : 0;
    btnMute->setProperty("ImageIndex", image);
    btnMute->setIcon(QIcon(QPixmap(imgListLateral->Image(image))));
    UpdateAlarmSound();
}

void TForm1::UpdateAlarmActions()
{
    const bool file = ManipulaDadosDB && ManipulaDadosDB->IsOpen();
    const int selected = static_cast<int>(lvwAlarmes->selectedItems().size());
    actListaAlarmesCheck->setEnabled(file && selected > 0);
    actListaAlarmesClearInactive->setEnabled(file);
    actListaAlarmesGoTo->setEnabled(file && selected == 1);
}

void TForm1::lvwAlarmesClick()
{
    // Handling pending events can add or remove rows, so no row or alarm pointer may be held
    // across this call.
    QApplication::processEvents();
    for (int i = 0; i < lvwAlarmes->ItemCount(); ++i) {
        TListItem* row = lvwAlarmes->Item(i);
        TAlarmeItemVwr* item = ItemOfRow(row);
        // The check box decides and the alarm follows. All rows are compared, so one call also
        // picks up several boxes changed together.
        if (item && row->Checked() != item->Acknowledged()) {
            item->SetAcknowledged(row->Checked());
            lvwAlarmes->update(lvwAlarmes->indexFromItem(row, kMessageColumn));
        }
    }
    lvwAlarmes->viewport()->update();
}

void TForm1::lvwAlarmesDblClick()
{
    lvwAlarmesClick();
    // A disabled action ignores trigger, so nothing happens unless UpdateAlarmActions found
    // exactly one selected row and an open file.
    actListaAlarmesGoTo->trigger();
}

void TForm1::actListaAlarmesCheckExecute()
{
    const QList<QTreeWidgetItem*> selected = lvwAlarmes->selectedItems();
    if (selected.isEmpty())
        return;
    for (int i = 0; i < lvwAlarmes->ItemCount(); ++i) {
        TListItem* row = lvwAlarmes->Item(i);
        // Each row flips its own state, so a mixed selection stays mixed with the states swapped;
        // lvwAlarmesClick then carries them to the alarms.
        if (row->isSelected())
            row->SetChecked(!row->Checked());
    }
    lvwAlarmesClick();
}

void TForm1::actListaAlarmesClearInactiveExecute()
{
    if (!Alarms)
        return;
    Alarms->Lock();
    // Goes backwards because extracting an entry shifts those behind it.
    for (std::int32_t i = Alarms->Count() - 1; i >= 0; --i) {
        TAlarmeItemVwr* item = Alarms->Get(i);
        if (item->IsActive)
            continue;
        // The row goes before its alarm, whose pointer it holds. Its index is asked for at this
        // moment, as rows are sorted differently from the list and move with each deletion.
        if (auto* row = static_cast<TListItem*>(item->ListItem))
            lvwAlarmes->DeleteItem(row->Index());
        item->ListItem = nullptr;
        // Extract only takes the entry out of the list; deleting it is left to this method.
        delete Alarms->Extract(item);
    }
    Alarms->Unlock();
}

void TForm1::actListaAlarmesGoToExecute()
{
    const QList<QTreeWidgetItem*> selected = lvwAlarmes->selectedItems();
    if (selected.size() != 1)
        return;
    if (TAlarmeItemVwr* item = ItemOfRow(static_cast<TListItem*>(selected.front())); item && item->Instrument)
        GoToInstrument(item->Instrument);
}

void TForm1::panelAlarmesClose()
{
    // Unchecking an action from code does not emit triggered, so the matching method is called
    // directly to apply it.
    actViewAlarmes->setChecked(false);
    actViewAlarmesExecute();
}

// Builds tab-separated lines, a heading and then the selected rows in displayed order. With no
// selection only the heading is returned.
QString TForm1::SelectedAlarmsText() const
{
    std::string text = "Checked\t";
    for (int column = 1; column < lvwAlarmes->ColumnCount(); ++column)
        text += lvwAlarmes->Column(column).Caption + "\t";
    text += "\r\n";
    for (int i = 0; i < lvwAlarmes->ItemCount(); ++i) {
        TListItem* row = lvwAlarmes->Item(i);
        if (!row->isSelected())
            continue;
        // An unchecked row still starts with a tab, so its empty first field keeps the others
        // under their headings.
        text += row->Checked() ? "Y\t" : "\t";
        for (const std::string& sub : row->SubItems())
            text += sub + "\t";
        text += "\r\n";
    }
    return ToQString(text);
}
