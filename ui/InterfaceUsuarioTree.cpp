// The main window's server tree, its pages and server panels, and the
// handlers it binds to every server's events.
#include "ui/InterfaceUsuario.h"

#include "comm/GprsServerManager.h"
#include "components/qvPanelDisplay.h"
#include "core/AlarmeListVwr.h"
#include "core/Formata.h"
#include "core/GrupoServidor.h"
#include "core/GrupoServidorList.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "core/ViewRoles.h"
#include "platform/Align.h"
#include "platform/Component.h"
#include "platform/ImageList.h"
#include "platform/QtText.h"
#include "platform/ScrollBox.h"
#include "platform/bsSkinData.h"
#include "platform/bsSkinExPanel.h"
#include "ui/TelaMonitor.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The pointer is kept in the item as a plain integer, so nothing checks T against what was stored:
// test the node's kind first. A null node, or one with no object set, gives null.
template <class T> T* NodeObject(const QTreeWidgetItem* node)
{
    return node ? reinterpret_cast<T*>(node->data(0, NodeObjectRole).value<quintptr>()) : nullptr;
}

// Pass the same static type that is read back. ServerOfNode reads a TServidor*, so a module's
// server must be stored through its TServidor pointer, because the round trip through an integer
// cannot adjust between base and derived addresses.
void SetNodeObject(QTreeWidgetItem* node, const void* object)
{
    node->setData(0, NodeObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

// Both roles get the same number, so the two never disagree. The kind tests below read
// ImageIndexRole alone.
void SetNodeImage(QTreeWidgetItem* node, int image)
{
    if (!node)
        return;
    node->setData(0, ImageIndexRole, image);
    node->setData(0, SelectedImageIndexRole, image);
}

// A null server gives false, which lets UpdateActions call this with nothing selected.
bool IsGprs(const TServidor* server)
{
    return dynamic_cast<const TServidorGprs*>(server) != nullptr;
}

} // namespace

// The image number doubles as the node's kind. A null node gives -1, outside every range tested
// below, while a node without image data reads as 0, which is in the server range.
int TForm1::NodeImage(const QTreeWidgetItem* node)
{
    return node ? node->data(0, ImageIndexRole).toInt() : -1;
}

// Image 8 is a group without counted alarms and 9 one with them, as RefreshGroupImage chooses. A
// new group image has to be added here too, or its nodes stop being groups.
bool TForm1::IsGroupNode(const QTreeWidgetItem* node)
{
    const int image = NodeImage(node);
    return node && (image == 8 || image == 9);
}

// The handlers here use 0, 2 and 4 for a local server that is connected, connecting or
// disconnected, and 11, 13 and 14 for the same states of a module's server. 3 and 10 belong to no
// server, and 5 to 9 are instruments and groups.
bool TForm1::IsServerNode(const QTreeWidgetItem* node)
{
    const int image = NodeImage(node);
    return node && ((image >= 0 && image <= 2) || image == 4 || (image >= 11 && image <= 15));
}

// SetInstrumentNodeImage stays within 5 to 7, so a change of status never changes the node's kind.
bool TForm1::IsInstrumentNode(const QTreeWidgetItem* node)
{
    const int image = NodeImage(node);
    return node && image >= 5 && image <= 7;
}

// The search starts at the node itself and climbs: a server node returns itself, an instrument
// returns its server, and a group or a null node returns null.
QTreeWidgetItem* TForm1::GetServerNode(QTreeWidgetItem* node)
{
    for (; node; node = node->parent())
        if (IsServerNode(node))
            return node;
    return nullptr;
}

// Climbs in the same way, so it gives null for a server at the top level and for that server's
// instruments.
QTreeWidgetItem* TForm1::GetGroupNode(QTreeWidgetItem* node)
{
    for (; node; node = node->parent())
        if (IsGroupNode(node))
            return node;
    return nullptr;
}

TGrupoServidor* TForm1::GetGroupOfNode(QTreeWidgetItem* node) const
{
    QTreeWidgetItem* group = GetGroupNode(node);
    return group ? NodeObject<TGrupoServidor>(group) : nullptr;
}

// The kind test guards the untyped pointer: a group or instrument node gives null instead of its
// object being read as a server.
TServidor* TForm1::ServerOfNode(const QTreeWidgetItem* node)
{
    return IsServerNode(node) ? NodeObject<TServidor>(node) : nullptr;
}

TInstrumento* TForm1::InstrumentOfNode(const QTreeWidgetItem* node)
{
    return IsInstrumentNode(node) ? NodeObject<TInstrumento>(node) : nullptr;
}

QTreeWidgetItem* TForm1::SelectedNode() const
{
    return tvwServidores->currentItem();
}

// With an instrument selected this is the server that owns it; with a group selected, or nothing,
// it is null.
TServidor* TForm1::SelectedServer() const
{
    return ServerOfNode(GetServerNode(SelectedNode()));
}

// A null parent puts the server at the top level of the tree, where servers without a group stand.
// The tree owns the node; the server only keeps a pointer to it.
QTreeWidgetItem* TForm1::AddServerNode(QTreeWidgetItem* parent, TServidor* server)
{
    auto* node = new QTreeWidgetItem;
    node->setText(0, ToQString(server->Name));
    SetNodeObject(node, server);
    if (parent) {
        parent->addChild(node);
        // Only the first child opens the parent, so a group the user has collapsed stays collapsed
        // as more servers join it.
        if (parent->childCount() == 1)
            parent->setExpanded(true);
    } else {
        tvwServidores->addTopLevelItem(node);
    }
    server->TreeNode = node;
    // The handlers capture this form and not the node, so they go on working when the node moves
    // to another group, but they must not be called once the form is gone.
    server->OnConnect = [this](TServidor* s) { ServerConnected(s); };
    server->OnDisconnect = [this](TServidor* s) { ServerDisconnected(s); };
    server->OnConnectionLost = [this](TServidor* s) { ServerConnectionLost(s); };
    server->OnGroupChange = [this](TServidor* s, std::int32_t oldId, std::int32_t newId) {
        ServerGroupChanged(s, oldId, newId);
    };
    server->OnAddInstrument = [this](TServidor* s, TInstrumento* i) { InstrumentAdded(s, i); };
    server->OnRemoveInstrument = [this](TServidor* s, TInstrumento* i) { InstrumentRemoved(s, i); };
    // Only a module's server has the two request events. The images set here, 14 and 4, are the
    // disconnected ones that ServerDisconnected also uses.
    if (auto* gprs = dynamic_cast<TServidorGprs*>(server)) {
        gprs->OnConnectRequest = [this](TServidorGprs* s) { GprsConnectRequest(s); };
        gprs->OnDisconnectRequest = [this](TServidorGprs* s) { GprsDisconnectRequest(s); };
        SetNodeImage(node, 14);
    } else {
        SetNodeImage(node, 4);
    }
    return node;
}

// Returns null and leaves the instrument's TreeNode as it was when the server has no node, so the
// server must be in the tree first.
QTreeWidgetItem* TForm1::AddInstrumentNode(TServidor* server, TInstrumento* instrument)
{
    if (!server->TreeNode)
        return nullptr;
    auto* node = new QTreeWidgetItem;
    node->setText(0, ToQString(instrument->Description));
    SetNodeObject(node, instrument);
    SetNodeImage(node, 5);
    server->TreeNode->addChild(node);
    instrument->TreeNode = node;
    if (server->TreeNode->childCount() == 1)
        server->TreeNode->setExpanded(true);
    return node;
}

// Matches by Id and not by address, and returns the first match. The result is also null when the
// instrument is listed but has no node.
QTreeWidgetItem* TForm1::FindInstrumentNode(TServidor* server, std::int32_t id) const
{
    for (std::int32_t i = 0; i < server->Instruments.Count(); ++i)
        if (server->Instruments.Get(i)->Id == id)
            return server->Instruments.Get(i)->TreeNode;
    return nullptr;
}

// The instrument, or one with the same Id, must still be in the server's list, since the node is
// looked up there.
void TForm1::DeleteInstrumentNode(TServidor* server, TInstrumento* instrument)
{
    if (QTreeWidgetItem* node = FindInstrumentNode(server, instrument->Id)) {
        // Every instrument that points at the node is cleared before it is deleted, because the
        // lookup by Id may have found the node through another object than the one passed in.
        for (std::int32_t i = 0; i < server->Instruments.Count(); ++i)
            if (server->Instruments.Get(i)->TreeNode == node)
                server->Instruments.Get(i)->TreeNode = nullptr;
        // Deleting the item also takes it out of its parent, so no removeChild is needed.
        delete node;
    }
}

TGrupoServidor* TForm1::FindGroup(std::int32_t id) const
{
    if (!Groups)
        return nullptr;
    const std::int32_t index = Groups->IndexOfId(id);
    return index < 0 ? nullptr : Groups->Get(index);
}

// The connecting image is set only when Connect succeeded and Status is 0, the state in which
// UpdateActions offers to disconnect; Status 2 is the one in which it offers to connect.
void TForm1::ConnectServer(TServidor* server)
{
    // A module whose link is up stays connected, and shown so.
    if (server->Connect() && server->TreeNode && server->Status() == 0)
        server->SetImageIndex(IsGprs(server) ? 13 : 2);
}

// Builds the group's node and its page and hands both to the group, which is where
// RemoveGroupViews has them freed from.
void TForm1::AddGroupViews(TGrupoServidor* group)
{
    auto* node = new QTreeWidgetItem;
    node->setText(0, ToQString(group->Name));
    SetNodeObject(node, group);
    tvwServidores->addTopLevelItem(node);
    group->AddTreeNode(node);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsGrupo%1").arg(group->Id));
    // PgCtrlGruposChange finds the group again through this property, so it must hold the group's
    // Id.
    page->setProperty("Tag", group->Id);
    // Inserting at the alarm page's index pushes that page right, so it stays after the group
    // pages.
    PgCtrlGrupos->insertTab(PgCtrlGrupos->indexOf(tsAlarmes), page, ToQString(group->Name));
    page->installEventFilter(this);
    group->AddTabSheet(page);
    group->ScrollBox = CreateGroupPage(page);
    group->SetImageIndex(8);
}

// The box has to be in the panel before tsGeralResize runs, because that method finds the panel by
// looking for a scroll area inside the page.
TScrollBox* TForm1::CreateGroupPage(QWidget* page)
{
    auto* panel = new TbsSkinPanel(page);
    panel->setGeometry(PanelScroll->x(), 0, kPagePanelWidth, page->height());
    TScrollBox* box = FillPagePanel(panel);
    tsGeralResize(page);
    return box;
}

TScrollBox* TForm1::FillPagePanel(TbsSkinPanel* panel)
{
    panel->SetSkinData(dmGlobal ? dmGlobal->bsSkinData.get() : nullptr);
    panel->SetBorderStyle(TbsSkinBorderStyle::bvLowered);
    auto* box = new TScrollBox(panel);
    box->SetColor(Qt::white);
    auto* layout = new QVBoxLayout(panel);
    // tsGeralResize subtracts these margins when it works out the width of the panel column.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(box);
    return box;
}

// The tabs are counted in UpdateGeneralTab, so it comes last, once the group's views are freed and
// the group is off the list.
void TForm1::RemoveGroupViews(TGrupoServidor* group)
{
    group->FreeViews();
    Groups->Remove(group);
    UpdateGeneralTab();
}

// Decides which of the two fixed pages show. Call it after a change in the group pages or in the
// servers' group numbers.
void TForm1::UpdateGeneralTab()
{
    const int general = PgCtrlGrupos->indexOf(tsGeral);
    // Hidden tabs count too, so 2 means the general and alarm pages alone. The general page then
    // shows even when empty, so that a page is left to look at.
    if (PgCtrlGrupos->count() == 2) {
        PgCtrlGrupos->setTabVisible(general, true);
        PgCtrlGrupos->setCurrentIndex(general);
    } else {
        bool ungrouped = false;
        // One server without a group is enough: with group ids 3, 0 and 5 the loop ends at the
        // second server and the general page shows.
        if (Servers)
            for (std::int32_t i = 0; i < Servers->Count() && !ungrouped; ++i)
                ungrouped = Servers->Get(i)->GroupId() <= 0;
        PgCtrlGrupos->setTabVisible(general, ungrouped);
    }
    PgCtrlGrupos->setTabVisible(PgCtrlGrupos->indexOf(tsAlarmes), actViewGrupoAlarmes->isChecked());
}

void TForm1::RefreshGroupImage(std::int32_t groupId)
{
    RefreshGroupImage(FindGroup(groupId));
}

void TForm1::RefreshGroupImage(TGrupoServidor* group)
{
    if (!group)
        return;
    // The image is 9 with at least one alarm counted and 8 with none, or while there is no alarm
    // list. Both keep the node a group for IsGroupNode.
    group->SetImageIndex(Alarms && Alarms->CountOfGroup(group->Id, true) > 0 ? 9 : 8);
}

// Statuses 1, 2 and 4 give image 6, statuses 3 and 6 give 7, and the rest, 0 and 5 among them,
// give 5.
void TForm1::SetInstrumentNodeImage(QTreeWidgetItem* node, std::int32_t status)
{
    switch (status) {
    case 1:
    case 2:
    case 4:
        SetNodeImage(node, 6);
        break;
    case 3:
    case 6:
        SetNodeImage(node, 7);
        break;
    default:
        SetNodeImage(node, 5);
        break;
    }
}

// The general page's box is the fallback for a server without a group, for a group id that is not
// found and for a group without a usable box.
TScrollBox* TForm1::ScrollBoxOfServer(const TServidor* server) const
{
    if (server->GroupId() > 0)
        if (TGrupoServidor* group = FindGroup(server->GroupId()); group && group->ScrollBox)
            if (auto* box = qobject_cast<TScrollBox*>(group->ScrollBox.data()))
                return box;
    return ScrollBox;
}

// Creates the panel at the first request and returns the same one afterwards. A new panel starts
// hidden, so the caller shows it when its contents are ready.
TbsSkinPanel* TForm1::GetServerPanel(TServidor* server)
{
    if (server->Panel)
        return server->Panel;
    TbsSkinExPanel* panel = CreateServerPanel(ScrollBoxOfServer(server), server->Name);
    panel->hide();
    server->Panel = panel;
    return panel;
}

TbsSkinExPanel* TForm1::CreateServerPanel(TScrollBox* box, const std::string& caption)
{
    auto* panel = new TbsSkinExPanel(box->Content());
    panel->SetCaption(caption);
    panel->SetSkinData(dmGlobal ? dmGlobal->bsSkinData.get() : nullptr);
    QFont bold = panel->font();
    bold.setBold(true);
    panel->setFont(bold);
    panel->SetCaptionImageList(imgListTreeView.get());
    panel->SetCaptionImageIndex(-1);
    // Below the server panels already there, however tall they are.
    panel->setGeometry(0, std::max(2000, TopAlignedBottom(box->Content())), box->Content()->width(),
                       TbsSkinExPanel::CaptionHeight + 2);
    SetAlign(panel, TAlign::alTop);
    panel->OnDblClick = [this, panel](QObject*) { ServerPanelDblClick(panel); };
    panel->OnRollChanged = [box] { box->FitContent(); };
    return panel;
}

// Only ever makes the panel taller, and returns true when it did, so a caller can tell whether the
// layout around it has to follow.
bool TForm1::FitPanelHeight(TbsSkinPanel* panel)
{
    int bottom = panel->height();
    // A rolled-up panel's current height is not its real one, so the unrolled height is compared
    // and set instead.
    if (auto* ex = qobject_cast<TbsSkinExPanel*>(panel))
        bottom = ex->FullHeight();
    int fitted = bottom;
    // Testing isHidden rather than isVisible still counts the children of a panel that is itself
    // hidden. With a height of 100, a child at y 90 that is 40 high gives 90 + 40 + 1 = 131.
    for (QObject* object : panel->children())
        if (auto* child = qobject_cast<QWidget*>(object); child && !child->isHidden() && GetAlign(child) != TAlign::alNone)
            fitted = std::max(fitted, child->y() + child->height() + 1);
    if (fitted == bottom)
        return false;
    if (auto* ex = qobject_cast<TbsSkinExPanel*>(panel))
        ex->SetFullHeight(fitted);
    else
        panel->resize(panel->width(), fitted);
    return true;
}

void TForm1::MovePanelTo(TbsSkinPanel* panel, TScrollBox* box)
{
    // Qt hides a widget when its parent changes, so the state is read first and restored below.
    // isHidden tells the panel's own state, even while its page is not in front.
    const bool visible = !panel->isHidden();
    SetOwner(panel, box->Content());
    panel->setParent(box->Content());
    // The position puts the panel below those already in the new box: with their bottom at 300 it
    // goes to 2000, with 2600 it goes to 2600, and AlignControls then closes the gap.
    panel->move(0, std::max(2000, TopAlignedBottom(box->Content())));
    panel->setVisible(visible);
    AlignControls(box->Content());
}

void TForm1::ServerConnected(TServidor* sender)
{
    if (!sender)
        return;
    // A module's server keeps its panel while its link is lost: the panel's
    // caption comes back with the node.
    if (QTreeWidgetItem* node = GetServerNode(sender->TreeNode)) {
        sender->SetImageIndex(IsGprs(sender) ? 11 : 0);
        node->setExpanded(true);
    }
    // The link came up: what the selected server allows follows.
    UpdateActions();
}

void TForm1::ServerDisconnected(TServidor* sender)
{
    if (!sender)
        return;
    if (Alarms) {
        TAlarmeListVwr none;
        // The server's alarms are merged with an empty list before RefreshGroupImage counts the
        // group's alarms further down.
        MergeServerAlarms(sender, none, 0);
    }
    if (sender->TreeNode) {
        SetNodeImage(sender->TreeNode, IsGprs(sender) ? 14 : 4);
        // takeChildren detaches the instrument nodes without freeing them, so they are deleted
        // here.
        qDeleteAll(sender->TreeNode->takeChildren());
    }
    RefreshGroupImage(sender->GroupId());
    delete sender->Panel;
    // With the pointer cleared, GetServerPanel builds a new panel the next time one is asked for.
    sender->Panel = nullptr;
    // Whatever ended the link or the attempt (a refused connection or
    // login, a lost link, the operator), nothing runs any more: what the
    // selected server allows follows, the selection left where it was.
    UpdateActions();
}

void TForm1::ServerConnectionLost(TServidor* sender)
{
    if (!sender)
        return;
    // The link ended: its server disconnected first, so the actions
    // followed before the box waits for the user.
    const std::string text = FormatText(Text("MSG_DISCONNECTED"), {sender->Name});
    ShowError(text, sender->Name);
}

// Moves the server's node and panel to the new group, or to the top level and the general page
// when newId matches no group.
void TForm1::ServerGroupChanged(TServidor* sender, std::int32_t oldId, std::int32_t newId)
{
    if (!sender)
        return;
    if (TGrupoServidor* old = FindGroup(oldId))
        old->Extract(sender);
    // A node that moves keeps the selection of it or of one of its
    // instruments, as the user left it; taking it out would move it away.
    QTreeWidgetItem* selected = tvwServidores->currentItem();
    // A selection elsewhere in the tree is dropped here, so the setCurrentItem calls below cannot
    // disturb it.
    if (GetServerNode(selected) != sender->TreeNode)
        selected = nullptr;
    // Neither call frees the node. Until it is added again the tree does not own it, so each
    // detach is followed at once by an add.
    auto detach = [this](QTreeWidgetItem* node) {
        if (QTreeWidgetItem* parent = node->parent())
            parent->removeChild(node);
        else
            tvwServidores->takeTopLevelItem(tvwServidores->indexOfTopLevelItem(node));
    };
    if (TGrupoServidor* group = FindGroup(newId)) {
        group->AddUnique(sender);
        QTreeWidgetItem* groupNode = group->GetTreeNode();
        if (sender->TreeNode && groupNode) {
            detach(sender->TreeNode);
            groupNode->addChild(sender->TreeNode);
            groupNode->setExpanded(true);
            if (selected)
                tvwServidores->setCurrentItem(selected);
        }
        if (sender->Panel && group->ScrollBox)
            MovePanelTo(sender->Panel, qobject_cast<TScrollBox*>(group->ScrollBox.data()));
    } else if (sender->TreeNode) {
        // A node already at the top level is left alone and keeps its place among its neighbours.
        if (sender->TreeNode->parent()) {
            detach(sender->TreeNode);
            tvwServidores->addTopLevelItem(sender->TreeNode);
            if (selected)
                tvwServidores->setCurrentItem(selected);
        }
        if (sender->Panel)
            MovePanelTo(sender->Panel, ScrollBox);
    }
    // The server takes its active alarms along: the alarm mark of the group
    // it left and of the one it joined follow now, not at their next alarm.
    RefreshGroupImage(oldId);
    RefreshGroupImage(newId);
}

void TForm1::InstrumentAdded(TServidor* sender, TInstrumento* instrument)
{
    if (!sender || !instrument)
        return;
    // Bound even when the server has no node, because the alarm list may point at the instrument
    // all the same.
    instrument->OnDestroy = [this](TInstrumento* i) { InstrumentDestroyed(i); };
    AddInstrumentNode(sender, instrument);
}

void TForm1::InstrumentRemoved(TServidor* sender, TInstrumento* instrument)
{
    if (sender && instrument)
        DeleteInstrumentNode(sender, instrument);
}

// Alarms outlive their instrument: they stay in the list with a null pointer, so code that reads
// Instrument has to allow for null.
void TForm1::InstrumentDestroyed(TInstrumento* instrument)
{
    if (!Alarms)
        return;
    // The lock covers the count as well as the entries, so the list cannot change length during
    // the loop for others that take the same lock.
    Alarms->Lock();
    for (std::int32_t i = 0; i < Alarms->Count(); ++i)
        if (Alarms->Get(i)->Instrument == instrument)
            Alarms->Get(i)->Instrument = nullptr;
    Alarms->Unlock();
}

void TForm1::GprsConnectRequest(TServidorGprs* server)
{
    if (GprsServer && server)
        GprsServer->RequestConnection(server);
}

void TForm1::GprsDisconnectRequest(TServidorGprs* server)
{
    if (GprsServer && server)
        GprsServer->DropConnection(server);
}

void TForm1::PgCtrlGruposChange()
{
    QWidget* page = PgCtrlGrupos->currentWidget();
    // The two fixed pages belong to no group, so switching to them leaves the tree's selection
    // where it was.
    if (!page || page == tsGeral || page == tsAlarmes)
        return;
    if (TGrupoServidor* group = FindGroup(page->property("Tag").toInt()))
        if (QTreeWidgetItem* node = group->GetTreeNode())
            tvwServidores->setCurrentItem(node);
}

void TForm1::tsGeralResize(QWidget* page)
{
    // The page's panel is centred across the page. On a page narrower than
    // the panel it starts at the page's left edge and takes the page's width,
    // with its scroll bars in view, and its box scrolls sideways across the
    // column of panels the full panel shows (scroll bar included).
    for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
        QWidget* panel = area->parentWidget();
        // Only a scroll area whose parent sits directly on the page marks the page's own panel;
        // areas nested deeper are passed over, and the loop stops at the first match.
        if (!panel || panel->parentWidget() != page)
            continue;
        // A page 200 pixels wider than the panel puts it at x 100; on a narrower page x is held at
        // 0.
        panel->setGeometry(std::max(0, (page->width() - kPagePanelWidth) / 2), 0,
                           std::min(kPagePanelWidth, page->width()), page->height());
        if (auto* box = qobject_cast<TScrollBox*>(area)) {
            QMargins margins = panel->contentsMargins();
            if (panel->layout())
                margins += panel->layout()->contentsMargins();
            const int column = kPagePanelWidth - margins.left() - margins.right() -
                               box->verticalScrollBar()->sizeHint().width();
            // Zero lifts the minimum again once the page is wide enough, so the sideways scrolling
            // ends.
            box->SetMinContentWidth(page->width() < kPagePanelWidth ? column : 0);
        }
        break;
    }
}

void TForm1::ServerPanelDblClick(TbsSkinExPanel* panel)
{
    if (!Servers)
        return;
    for (std::int32_t i = 0; i < Servers->Count(); ++i)
        if (Servers->Get(i)->Panel == panel && Servers->Get(i)->TreeNode)
            tvwServidores->setCurrentItem(Servers->Get(i)->TreeNode);
}

void TForm1::InstrumentPanelClick(QObject* sender)
{
    auto* panel = qobject_cast<TqvPanelDisplay*>(sender);
    if (!panel || !panel->Data())
        return;
    // Data is untyped, so a display used with this handler must carry a TInstrumento there.
    auto* instrument = static_cast<TInstrumento*>(panel->Data());
    if (instrument->TreeNode)
        tvwServidores->setCurrentItem(instrument->TreeNode);
    SelectInstrumentPanel(instrument);
}

// Marks the instrument's first display and clears the mark on the others of every listed server,
// so one display at most is selected. A null instrument clears them all.
void TForm1::SelectInstrumentPanel(TInstrumento* instrument)
{
    if (!Servers)
        return;
    TqvPanelDisplay* first = instrument ? instrument->FindDisplay<TqvPanelDisplay>(0) : nullptr;
    for (std::int32_t s = 0; s < Servers->Count(); ++s) {
        TServidor* server = Servers->Get(s);
        for (std::int32_t i = 0; i < server->Instruments.Count(); ++i) {
            TInstrumento* other = server->Instruments.Get(i);
            // Displays are numbered from 0 without a count, so the loop runs until FindDisplay
            // returns null.
            for (std::int32_t n = 0;; ++n) {
                TqvPanelDisplay* panel = other->FindDisplay<TqvPanelDisplay>(n);
                if (!panel)
                    break;
                panel->SetSelected(panel == first);
            }
        }
    }
}

// Selects the node, brings its page to the front and then reveals the displays. An instrument
// without a node skips the first two steps.
void TForm1::GoToInstrument(TInstrumento* instrument)
{
    if (!instrument)
        return;
    if (instrument->TreeNode) {
        tvwServidores->setCurrentItem(instrument->TreeNode);
        TGrupoServidor* group = GetGroupOfNode(instrument->TreeNode);
        QWidget* page = group ? group->GetTabSheet() : nullptr;
        // An instrument whose server has no group, or whose group has no page, is shown on the
        // general page.
        PgCtrlGrupos->setCurrentWidget(page ? page : tsGeral);
    }
    TServidor* server = instrument->Server;
    for (std::int32_t n = 0;; ++n) {
        TqvPanelDisplay* panel = instrument->FindDisplay<TqvPanelDisplay>(n);
        if (!panel)
            break;
        // Displays placed anywhere but directly in the server's panel are skipped, so the focus
        // stays within the monitoring pages.
        if (!server || !server->Panel || panel->parentWidget() != server->Panel)
            continue;
        // A rolled-up panel is opened before its display is focused and scrolled to.
        if (auto* ex = qobject_cast<TbsSkinExPanel*>(server->Panel))
            ex->SetRollState(false);
        panel->setFocusPolicy(Qt::ClickFocus);
        if (panel->isEnabled()) {
            panel->setFocus();
            if (auto* box = qobject_cast<TScrollBox*>(ScrollBoxOfServer(server)))
                box->ensureWidgetVisible(panel);
            SelectInstrumentPanel(instrument);
        }
    }
}

void TForm1::tvwServidoresChange()
{
    UpdateActions();
}

void TForm1::tvwServidoresContextPopup(const QPoint& position)
{
    QTreeWidgetItem* node = tvwServidores->itemAt(position);
    if (!node)
        return;
    // Selecting the current node again signals no change, so the actions are refreshed directly;
    // for another node the selection change does it through tvwServidoresChange. Either way the
    // menu opens with actions that fit the clicked node.
    if (node == tvwServidores->currentItem())
        UpdateActions();
    else
        tvwServidores->setCurrentItem(node);
    ppmServidor->popup(tvwServidores->viewport()->mapToGlobal(position));
}

void TForm1::tvwServidoresDblClick()
{
    // No position is passed in, so the node is looked up under the mouse pointer. Off any node,
    // the current one is used; groups and servers are then ignored.
    QTreeWidgetItem* node = tvwServidores->itemAt(tvwServidores->viewport()->mapFromGlobal(QCursor::pos()));
    if (!node)
        node = tvwServidores->currentItem();
    if (TInstrumento* instrument = InstrumentOfNode(node))
        GoToInstrument(instrument);
}

// Only a server's own node has a hint: its instruments give false, because the parents are not
// searched. The rectangle makes Qt hide the tip when the pointer leaves that row.
bool TForm1::bsSkinHint1ShowHint(const QPoint& position, const QPoint& globalPosition)
{
    QTreeWidgetItem* node = tvwServidores->itemAt(position);
    const TServidor* server = ServerOfNode(node);
    if (!server)
        return false;
    QToolTip::showText(globalPosition, PlainToolTip(ToQString(server->GetHint())), tvwServidores->viewport(),
                       tvwServidores->visualItemRect(node));
    return true;
}

void TForm1::actViewServidoresExecute()
{
    panelTreeView->setVisible(actViewServidores->isChecked());
    // Handle 1 lies between the first two widgets and exists only when there are two, hence the
    // count. It is hidden with the panel so that no loose grip remains.
    if (bsSkinSplitter1->count() > 1)
        bsSkinSplitter1->handle(1)->setVisible(actViewServidores->isChecked());
}

void TForm1::actViewAlarmesExecute()
{
    panelAlarmes->setVisible(actViewAlarmes->isChecked());
    if (bsSkinSplitter2->count() > 1)
        bsSkinSplitter2->handle(1)->setVisible(actViewAlarmes->isChecked());
}

void TForm1::actViewGrupoAlarmesExecute()
{
    // The alarm page's visibility is set there from this action's check mark.
    UpdateGeneralTab();
}

// Recomputes every action from the current selection and the servers' state, so call it whenever
// either changes. With no server selected, gprs and local are both false and the actions for
// either kind are hidden.
void TForm1::UpdateActions()
{
    const bool file = ManipulaDadosDB && ManipulaDadosDB->IsOpen();
    QTreeWidgetItem* sel = SelectedNode();
    TServidor* srv = ServerOfNode(GetServerNode(sel));
    // A server or instrument inside a group also yields that group, so the group actions work from
    // anywhere below it.
    QTreeWidgetItem* grp = GetGroupNode(sel);
    const bool gprs = IsGprs(srv);
    const bool local = srv && !gprs;

    // Connecting needs Status 2, while disconnecting is also offered at Status 0, so an attempt
    // still under way can be stopped.
    actServerConnect->setEnabled(file && srv && srv->Status() == 2);
    actServerDisconnect->setEnabled(file && srv && (srv->IsConnected() || srv->Status() == 0));
    for (QAction* action : {actServerConnectAll, actServerAdd, actGroupAdd, actFileClose, actFileOptions})
        action->setEnabled(file);
    // Editing and dropping need the server's own node selected, whereas connecting also works from
    // one of its instruments.
    actServerEdit->setEnabled(file && IsServerNode(sel));
    actServerDrop->setEnabled(file && IsServerNode(sel));
    actServerOpenRemote->setEnabled(file && sel && !IsGroupNode(sel));
    actServerOpenRemote->setVisible(local);
    const bool gprsConnected = gprs && srv->IsConnected();
    actServGprsFindInstr->setEnabled(gprsConnected);
    actServGprsConfigAlrms->setEnabled(gprsConnected);
    actServGprsFindInstr->setVisible(gprs);
    actServGprsConfigAlrms->setVisible(gprs);
    actServGprsSyncRTC->setEnabled(gprsConnected);
    actServGprsSyncRTC->setVisible(gprs && IsServerNode(sel));
    mnEnviarFuncao->setVisible(gprs && frmTelaMonitor && IsInstrumentNode(sel));
    actDeviceRename->setVisible(gprs && IsInstrumentNode(sel));
    actDeviceDelete->setVisible(false);
    actGroupEdit->setEnabled(file && grp);
    actGroupDrop->setEnabled(file && grp);
    // A group with no servers has nothing to connect.
    actGroupConnectAll->setEnabled(file && grp && grp->childCount() > 0);
    actDeviceVirtualAlarms->setVisible(local && !IsServerNode(sel));
    actDeviceVirtualAlarms->setEnabled(actDeviceVirtualAlarms->isVisible());
    UpdateAlarmActions();
}
