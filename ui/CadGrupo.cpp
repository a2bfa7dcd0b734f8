/*
 * Runs a modal dialog that sorts servers between two list boxes, members on the left and the rest
 * on the right. ShowModal goes through FormShow, which fills the name and both lists from
 * GrupoServidor and AvailableServers, so both must be set before the call. From then on the list
 * boxes hold the working state: each row carries its TServidor pointer, and MoveSelected and
 * MoveAll pass whole rows across. Only btnOkClick turns the rows back into GroupMembers and
 * NonMembers; cancelling leaves the group and those two lists untouched.
 */
#include "ui/CadGrupo.h"

#include "core/Geral.h"
#include "core/GrupoServidor.h"
#include "core/Language.h"
#include "core/Servidor.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinGroupBox.h"
#include "platform/bsSkinListBox.h"
#include "platform/bsSkinSpeedButton.h"
#include "ui/FormControls.h"
#include "ui/Languages_viewer.h"

#include <QLabel>

TfrmCadGrupo* frmCadGrupo = nullptr;

namespace {

TbsSkinListBox* MakeList(QWidget* parent, const char* name, int left)
{
    auto* list = new TbsSkinListBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(left, 38, 160, 190);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows stay in the order they were added, and btnOkClick copies that order into its result
    // lists.
    list->setSortingEnabled(false);
    return list;
}

TbsSkinSpeedButton* MakeMoveButton(QWidget* parent, const char* name, const char* caption, int top)
{
    auto* button = new TbsSkinSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(caption));
    button->setGeometry(178, top, 32, 24);
    return button;
}

// Reads back the pointer AddServer stored. A row does not keep its server alive, so the servers
// must outlive the rows.
TServidor* ServerOf(const QListWidgetItem* item)
{
    return reinterpret_cast<TServidor*>(item->data(Qt::UserRole).value<quintptr>());
}

void AddServer(TbsSkinListBox* list, TServidor* server)
{
    auto* item = new QListWidgetItem(ToQString(server->Name));
    // The pointer travels as an integer inside the row, so a moved row still leads to its server
    // and two servers with equal names stay distinct.
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(server)));
    list->addItem(item);
}

} // namespace

TfrmCadGrupo::TfrmCadGrupo(QWidget* owner)
    : QDialog(owner),
      AvailableServers(std::make_unique<TServidorList>(false)),
      GroupMembers(std::make_unique<TServidorList>(false)),
      NonMembers(std::make_unique<TServidorList>(false))
{
    setObjectName(QStringLiteral("frmCadGrupo"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(408, 319);

    Label1 = MakeLabel(this, "Label1", 12, 8, 384);
    edtNome = MakeEdit(this, this, "edtNome", 12, 24, 384, 35);
    bsSkinGroupBox1 = MakeGroupBox(this, "bsSkinGroupBox1", 8, 52, 392, 234);
    Label2 = MakeLabel(bsSkinGroupBox1, "Label2", 10, 20, 160);
    Label3 = MakeLabel(bsSkinGroupBox1, "Label3", 222, 20, 160);
    DstList = MakeList(bsSkinGroupBox1, "DstList", 10);
    SrcList = MakeList(bsSkinGroupBox1, "SrcList", 222);
    IncludeBtn = MakeMoveButton(bsSkinGroupBox1, "IncludeBtn", "<", 70);
    ExcludeBtn = MakeMoveButton(bsSkinGroupBox1, "ExcludeBtn", ">", 100);
    IncAllBtn = MakeMoveButton(bsSkinGroupBox1, "IncAllBtn", "<<", 140);
    ExAllBtn = MakeMoveButton(bsSkinGroupBox1, "ExAllBtn", ">>", 170);

    btnOk = MakeButton(this, "btnOk", "", 240, 290, 75, 25, true);
    btnCancelar = MakeButton(this, "btnCancelar", 325, 290);

    connect(IncludeBtn, &QToolButton::clicked, this, [this] { MoveSelected(SrcList, DstList); });
    connect(ExcludeBtn, &QToolButton::clicked, this, [this] { MoveSelected(DstList, SrcList); });
    connect(IncAllBtn, &QToolButton::clicked, this, [this] { MoveAll(SrcList, DstList); });
    connect(ExAllBtn, &QToolButton::clicked, this, [this] { MoveAll(DstList, SrcList); });
    connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(SrcList, DstList); });
    connect(DstList, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(DstList, SrcList); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });

    m_language = std::make_unique<Language>(CadGrupoTable, CadGrupoTableRows, CurrentLanguageNumber());
    if (dmGlobal)
        dmGlobal->ScaleToScreen(this);
}

TfrmCadGrupo::~TfrmCadGrupo()
{
    // The global may point at another window by now, so it is cleared only when it is this one.
    if (frmCadGrupo == this)
        frmCadGrupo = nullptr;
}

int TfrmCadGrupo::ShowModal()
{
    FormShow();
    CentreOnOwner(this);
    return exec();
}

void TfrmCadGrupo::FormShow()
{
    ApplyFormLanguage(*m_language, m_shownLanguage, CurrentLanguageNumber(), this, true, true);
    if (!GrupoServidor)
        throw Exception("Parameter 'GrupoServidor' must be implemented");
    edtNome->SetText(GrupoServidor->Name);
    // Emptied first, so that running the same window again does not list the servers twice.
    DstList->clear();
    SrcList->clear();
    for (std::int32_t i = 0; i < GrupoServidor->Count(); ++i)
        AddServer(DstList, GrupoServidor->Get(i));
    // AvailableServers is not compared with the group: a server present in both would get a row on
    // each side.
    for (std::int32_t i = 0; i < AvailableServers->Count(); ++i)
        AddServer(SrcList, AvailableServers->Get(i));
    SetButtons();
}

void TfrmCadGrupo::MoveSelected(TbsSkinListBox* from, TbsSkinListBox* to)
{
    int first = -1;
    // Counting down keeps the indexes still to be visited valid after takeItem, and leaves first
    // at the topmost moved row. With rows 1 and 3 of five selected, row 3 moves, then row 1, and
    // first ends as 1.
    for (int i = from->count() - 1; i >= 0; --i) {
        if (!from->item(i)->isSelected())
            continue;
        first = i;
        to->addItem(from->takeItem(i));
    }
    to->clearSelection();
    from->setFocus();
    from->clearSelection();
    if (from->count() > 0) {
        // Selects the row that slid into the gap: with three rows left and first at 1, that is row
        // 1, formerly row 2. When the tail was moved, min falls back to the last row; when nothing
        // was selected, row 0 is taken.
        const int select = first < 0 ? 0 : std::min(first, from->count() - 1);
        from->setCurrentRow(select, QItemSelectionModel::ClearAndSelect);
    }
    SetButtons();
}

void TfrmCadGrupo::MoveAll(TbsSkinListBox* from, TbsSkinListBox* to)
{
    // takeItem releases the row and addItem gives it to the other list. Taking row 0 each time
    // keeps the order.
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
    to->clearSelection();
    from->setFocus();
    SetButtons();
}

// Follows the row counts, not the selection, so whatever changes a list has to call this
// afterwards.
void TfrmCadGrupo::SetButtons()
{
    const bool sources = SrcList->count() > 0;
    const bool members = DstList->count() > 0;
    IncludeBtn->setEnabled(sources);
    IncAllBtn->setEnabled(sources);
    ExcludeBtn->setEnabled(members);
    ExAllBtn->setEnabled(members);
}

void TfrmCadGrupo::btnOkClick()
{
    if (Trim(edtNome->Text()).empty()) {
        SkinMessageBox().MessageDlg(m_language->Text("MSG_SEM_NOME"), FromQString(windowTitle()), mtWarning, {mbOK});
        edtNome->setFocus();
        return;
    }
    // Relies on FormShow having thrown for a null GrupoServidor.
    GrupoServidor->SetName(edtNome->Text());
    // An earlier OK in the same window may have filled these lists.
    GroupMembers->Clear();
    NonMembers->Clear();
    for (int i = 0; i < DstList->count(); ++i)
        GroupMembers->AddUnique(ServerOf(DstList->item(i)));
    for (int i = 0; i < SrcList->count(); ++i)
        NonMembers->AddUnique(ServerOf(SrcList->item(i)));
    done(mrOk);
}

// QDialog also calls this for Escape and for closing the window, so those end exec with mrCancel
// as well.
void TfrmCadGrupo::reject()
{
    done(mrCancel);
}
