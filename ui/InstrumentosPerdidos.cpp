/*
 * Shows a caller's instruments as ticked rows and collects those still ticked when the user
 * confirms. ConfirmLostInstrumentsInDialog is the way in: it lends the dialog its list, runs it
 * modally and adds the choice to the caller's second list. The rows are filled when the dialog is
 * shown, so the lent list must be set before that. Each row carries its instrument's pointer,
 * which is looked up in the lent list again on confirmation.
 */
#include "ui/InstrumentosPerdidos.h"

#include "components/qvSkinListView.h"
#include "core/Geral.h"
#include "core/Instrumento.h"
#include "core/Language.h"
#include "core/UdmGlobal.h"
#include "platform/DialogOwner.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinLinkLabel.h"
#include "ui/FormControls.h"
#include "ui/Languages_gprs.h"

#include <QLabel>

namespace {

constexpr int kCheckWidth = 26;
constexpr int kAddressWidth = 70;
constexpr int kModelWidth = 90;
// The sort type of a column whose texts are numbers (TqvSkinListView).
constexpr int kNumberColumn = 1;

} // namespace

TfrmInstrumentosPerdidos::TfrmInstrumentosPerdidos(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmInstrumentosPerdidos"));
    // With CustomizeWindowHint just the hints named here apply, so the title bar has no close
    // button; the dialog is left through its buttons or the Escape key.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(455, 315);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label1->setGeometry(12, 6, 432, 70);

    lvwInstrumentos = new TqvSkinListView(this);
    lvwInstrumentos->setParent(this);
    lvwInstrumentos->setObjectName(QStringLiteral("lvwInstrumentos"));
    lvwInstrumentos->setGeometry(12, 80, 432, 190);
    lvwInstrumentos->SetCheckBoxes(true);
    lvwInstrumentos->SetMultiSelect(true);
    lvwInstrumentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwInstrumentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The description gets what the other columns leave: 432 - 4 - 26 - 70 - 90 = 242 pixels.
    const int descriptionWidth = 432 - 4 - kCheckWidth - kAddressWidth - kModelWidth;
    const int widths[4] = {kCheckWidth, kAddressWidth, descriptionWidth, kModelWidth};
    for (int i = 0; i < 4; ++i) {
        TListColumn column;
        column.Width = widths[i];
        // Address and model sort by value: as texts, "10" would come before "9".
        column.Tag = (i == 1 || i == 3) ? kNumberColumn : 0;
        lvwInstrumentos->AddColumn(column);
    }
    lvwInstrumentos->SetShowOrderImage(true);
    // Column 1 is the address; column 0 holds the tick box alone.
    lvwInstrumentos->SetSortColumn(1);

    lblInverteSelecao = new TbsSkinLinkLabel(this);
    lblInverteSelecao->setObjectName(QStringLiteral("lblInverteSelecao"));
    // No row of its own in the table: the same text in every language.
    lblInverteSelecao->setText(ToQString("Inverter sele\xE7\xE3o"));
    lblInverteSelecao->setGeometry(12, 281, 130, 20);
    connect(lblInverteSelecao, &TbsSkinLinkLabel::clicked, this, [this] { lblInverteSelecaoClick(); });

    btnRemover = MakeButton(this, "btnRemover", "Remover selecionados", 200, 277, 140, 27, false);
    connect(btnRemover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });
    btnCancelar = MakeButton(this, "btnCancelar", "Cancelar", 349, 277, 95, 27, false);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });

    m_language =
        std::make_unique<Language>(InstrumentosPerdidosTable, InstrumentosPerdidosTableRows, CurrentLanguageNumber());
}

TfrmInstrumentosPerdidos::~TfrmInstrumentosPerdidos()
{
    ToRemove.Clear(); // the list does not own them: nothing is freed
}

void TfrmInstrumentosPerdidos::Translate()
{
    if (!ApplyFormLanguage(*m_language, m_shownLanguage, CurrentLanguageNumber(), this, false, true))
        return;
    lvwInstrumentos->Column(1).Caption = m_language->Text("panelInstr_End");
    lvwInstrumentos->Column(2).Caption = m_language->Text("panelInstr_Descricao");
    lvwInstrumentos->Column(3).Caption = m_language->Text("panelInstr_Modelo");
    lvwInstrumentos->RefreshColumns();
    // After the translation, because the width has to suit the caption now shown.
    FitButtonToCaption(btnRemover);
}

void TfrmInstrumentosPerdidos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnOwner(this);
    FormShow();
}

void TfrmInstrumentosPerdidos::FormShow()
{
    Translate();
    if (!Instrumentos)
        throw Exception("Must have 'Instrumentos' configured! Please inform Quorvel Controls.");
    lvwInstrumentos->ClearItems();
    for (std::int32_t i = 0; i < Instrumentos->Count(); ++i) {
        TInstrumento* instrument = Instrumentos->Get(i);
        TListItem* row = lvwInstrumentos->AddItem();
        row->SetChecked(true);
        // No row number is kept anywhere: the pointer travels with the row, so sorting cannot part
        // a row from its instrument.
        row->SetData(instrument);
        row->SetSubItems({std::to_string(instrument->Address), instrument->Description,
                          std::to_string(instrument->Model)});
    }
    // Once, after the last row is in, rather than at each insertion.
    lvwInstrumentos->Sort();
}

void TfrmInstrumentosPerdidos::btnRemoverClick()
{
    // Drops the choice of an earlier confirmation, so that the list holds this one alone.
    ToRemove.Clear();
    for (int i = 0; i < lvwInstrumentos->ItemCount(); ++i) {
        TListItem* row = lvwInstrumentos->Item(i);
        // May point to an instrument already freed, so nothing here reads through it.
        auto* instrument = static_cast<TInstrumento*>(row->Data());
        // Only instruments still on offer: one freed meanwhile has left it.
        if (row->Checked() && Instrumentos && Instrumentos->IndexOf(instrument) >= 0)
            ToRemove.AddUnique(instrument);
    }
    // Accepted even when no row is ticked: the caller then gets true and nothing to remove.
    accept();
}

void TfrmInstrumentosPerdidos::lblInverteSelecaoClick()
{
    // Flips each row by itself: with all rows ticked, one click clears them and a second ticks
    // them again.
    for (int i = 0; i < lvwInstrumentos->ItemCount(); ++i)
        lvwInstrumentos->Item(i)->SetChecked(!lvwInstrumentos->Item(i)->Checked());
}

bool ConfirmLostInstrumentsInDialog(QWidget* owner, const TInstrumentoList& instruments, TInstrumentoList& removed)
{
    TfrmInstrumentosPerdidos dialog(owner);
    dialog.Instrumentos = &instruments;
    // Above the window the operator is using (a modal dialog open over its
    // owner), not under it.
    StandAboveDialogOwner(&dialog);
    // On a cancel the caller's list stays as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Copied before the dialog goes, and ToRemove with it. What removed already held stays in it.
    for (std::int32_t i = 0; i < dialog.ToRemove.Count(); ++i)
        removed.AddUnique(dialog.ToRemove.Get(i));
    return true;
}
