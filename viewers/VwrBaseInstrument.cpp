/*
 * Holds the parts of a viewer that do not run the model's description: texts, control factories,
 * placement, writing values, blanking panels, and the virtual-alarm dialog with its save. Panel
 * controls are reached by object name, so a control must carry the name that SetDisplayValue later
 * looks up. An alarm edit runs from a status check through the modal dialog and a check that the
 * instrument still exists to storing the limits and sending them over the server's link. The
 * viewer itself keeps no instrument state; changes land in the panel or instrument passed in.
 */
#include "viewers/VwrBaseInstrument.h"

#include "comm/ManipulaDados.h"
#include "comm/Packages.h"
#include "components/qvLabeledDisplay.h"
#include "components/qvOutputShape.h"
#include "components/qvPanelDisplay.h"
#include "core/Instrumento.h"
#include "core/LinkErrorTable.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "core/TrackedList.h"
#include "core/UdmGlobal.h"
#include "platform/Align.h"
#include "platform/Component.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/QtText.h"
#include "platform/Vcl.h"
#include "viewers/ControlHint.h"
#include "viewers/VirtualAlarmDialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The texts every viewer shares: the virtual-alarm hint and warnings.
const LanguageTable BaseTexts[] = {
    {{"ALARMES_VIRTUAIS", "Alarmes Virtuais", "Virtual Alarms", "Alarmas Virtuales", "Alarmes Virtuelles"}},
    {{"LIMITE_SUPERIOR", "Limite Superior: ", "Upper Limit: ", "L\xEDmite Superior: ", "Limite Sup\xE9rieure : "}},
    {{"LIMITE_INFERIOR", "Limite Inferior: ", "Lower Limit: ", "L\xEDmite Inferior: ", "Limite Inf\xE9rieure : "}},
    {{"INSTR_MANUT_FALHA", "Instrumento est\xE1 em manuten\xE7\xE3o ou em falha",
      "Instrument is in maintenance or has a problem", "Instrumento est\xE1 en mantenimiento o en falla",
      "Instrument en cours maintenance ou d\xE9" "faut"}},
};

std::string ToStd(std::string_view text)
{
    return std::string(text);
}

// A click forwarded to the instrument panel. Stateless, so that the handlers
// of the controls never refer to a viewer object.
void ForwardClickToPanel(QObject* sender)
{
    // The walk starts at the sender itself, so a panel given as sender counts as its own panel. A
    // sender that is no widget gives null and the loop does not run.
    auto* control = qobject_cast<QWidget*>(sender);
    for (; control; control = control->parentWidget()) {
        if (auto* panel = qobject_cast<TqvPanelDisplay*>(control)) {
            // A copy: the handler may replace itself while it runs.
            const TNotifyEvent handler = panel->OnClick;
            if (handler)
                handler(panel);
            // Ends at the nearest panel even when that has no handler; panels further out are not
            // tried.
            return;
        }
    }
}

} // namespace

// The base texts are loaded for every viewer, a second Language only when the description has
// captions. The description is not copied, so it must outlive the viewer.
TVwrBaseInstrument::TVwrBaseInstrument(const TModelDescription* model)
    : m_language(std::make_unique<Language>(BaseTexts, static_cast<std::int32_t>(std::size(BaseTexts)),
                                            CurrentLanguageNumber())),
      m_model(model)
{
    if (m_model && m_model->Captions)
        m_modelLanguage = &AddClassLanguage(m_model->Captions, m_model->CaptionRows);
}

TVwrBaseInstrument::~TVwrBaseInstrument() = default;

const Language& TVwrBaseInstrument::AddClassLanguage(const LanguageTable* table, std::int32_t rows)
{
    // Each Language sits on the heap behind its own pointer, so references returned earlier,
    // m_modelLanguage among them, stay valid when the vector grows.
    m_classLanguages.push_back(std::make_unique<Language>(table, rows, CurrentLanguageNumber()));
    return *m_classLanguages.back();
}

std::string TVwrBaseInstrument::BaseText(const std::string& key) const
{
    return m_language->Text(key);
}

std::string TVwrBaseInstrument::ClassText(std::string_view key) const
{
    // A viewer without a caption table gets an empty text here, not an error.
    return m_modelLanguage ? m_modelLanguage->Text(ToStd(key)) : std::string();
}

namespace {

// Pointers to members turn a pair number into a field, so the order of the entries is the pair
// order: entry 0 belongs to pair 1. LowerLimits must keep the same order, or a pair would mix the
// limits of two alarms.
std::int32_t TInstrumento::*const UpperLimits[6] = {&TInstrumento::alarme1H, &TInstrumento::alarme2H,
                                                    &TInstrumento::alarme3H, &TInstrumento::alarme4H,
                                                    &TInstrumento::alarme5H, &TInstrumento::alarme6H};
std::int32_t TInstrumento::*const LowerLimits[6] = {&TInstrumento::alarme1L, &TInstrumento::alarme2L,
                                                    &TInstrumento::alarme3L, &TInstrumento::alarme4L,
                                                    &TInstrumento::alarme5L, &TInstrumento::alarme6L};

std::size_t PairIndex(std::int32_t pair)
{
    // Tested before the conversion to an unsigned index: pair 0 would otherwise become a huge one.
    // Pair 1 gives index 0 and pair 6 gives index 5.
    if (pair < 1 || pair > 6)
        throw Exception("Virtual-alarm pair out of range (" + std::to_string(pair) + ")");
    return static_cast<std::size_t>(pair - 1);
}

} // namespace

// Gives a reference, so the same function reads a limit when the dialog is filled and writes it
// back on OK.
std::int32_t& TVwrBaseInstrument::UpperLimit(TInstrumento& instrument, std::int32_t pair)
{
    return instrument.*UpperLimits[PairIndex(pair)];
}

std::int32_t& TVwrBaseInstrument::LowerLimit(TInstrumento& instrument, std::int32_t pair)
{
    return instrument.*LowerLimits[PairIndex(pair)];
}

void TVwrBaseInstrument::DisplayClick(QObject* sender) const
{
    ForwardClickToPanel(sender);
}

std::int32_t TVwrBaseInstrument::NextLeft(const QWidget* control) const
{
    // A control at 100 that is 60 wide puts the next one at 180.
    return control->x() + control->width() + 20;
}

QWidget* TVwrBaseInstrument::SetDisplayValue(TqvPanelDisplay* panel, const std::string& name, double value,
                                            std::int32_t decimals, bool error) const
{
    if (!panel)
        return nullptr;
    // A description can leave a display out through its Only condition, so a name that finds
    // nothing is an ordinary case, and the update goes on with its next step.
    auto* control = qobject_cast<QWidget*>(panel->FindComponent(name));
    if (!control)
        return nullptr;
    // The error flag matters only to a value display. A lamp ignores it and follows the value
    // alone.
    if (auto* display = qobject_cast<TqvLabeledDisplay*>(control))
        display->SetCaption(error ? std::string("Err") : FormatFixed(value, decimals));
    else if (auto* lamp = qobject_cast<TqvCustomOutput*>(control))
        lamp->SetLedStatus(qvStatusBool(value != 0));
    return control;
}

void TVwrBaseInstrument::ShowVirtualAlarmHint(TqvPanelDisplay* panel, const std::string& displayName,
                                              const Packages* package, const PackageRow* row, std::int32_t alarm,
                                              std::int32_t decimals) const
{
    const TRowValues values(package, row);
    // The pair number becomes part of the field name: alarm 2 reads "alarme2H" and "alarme2L". The
    // limits come as integers and are divided to match the decimals shown.
    const std::string pair = std::to_string(alarm);
    const double divisor = VirtualAlarmScale(decimals);
    const double upper = static_cast<double>(values.Int("alarme" + pair + "H")) / divisor;
    const double lower = static_cast<double>(values.Int("alarme" + pair + "L")) / divisor;
    if (upper == lower || !panel)
        return;
    const std::string hint = BaseText("ALARMES_VIRTUAIS") + '\n' + BaseText("LIMITE_SUPERIOR") +
                             FormatFixed(upper, decimals) + '\n' + BaseText("LIMITE_INFERIOR") +
                             FormatFixed(lower, decimals);
    const QString name = ToQString(displayName);
    // The loop does not stop at the first match, so each direct child display of that name gets
    // the hint.
    for (QObject* child : panel->children()) {
        auto* display = qobject_cast<TqvLabeledDisplay*>(child);
        if (display && display->objectName() == name)
            SetControlHint(display, hint);
    }
}

bool TVwrBaseInstrument::SaveInstrument(TInstrumento* instrument) const
{
    if (!ManipulaDadosDB || !instrument)
        return false;
    return ManipulaDadosDB->SaveInstrument(*instrument);
}

TqvLabeledDisplay* TVwrBaseInstrument::NewLabeledDisplay(QObject* owner, const std::string& caption,
                                                         const std::string& unit) const
{
    auto* display = new TqvLabeledDisplay(owner);
    display->DisplayLabel()->SetCaption(caption);
    display->DisplayLabel2()->SetCaption(unit);
    display->DisplayLabel2()->Font().SetSize(7);
    display->DisplayLabel2()->Font().SetColor(clGray);
    display->SetLabelSpacing(0);
    display->Font().SetSize(18);
    display->SetHeight(23);
    display->OnClick = ForwardClickToPanel;
    return display;
}

TqvLabeledDisplay* TVwrBaseInstrument::AddLabeledDisplay(QWidget* owner, const std::string& caption,
                                                         const std::string& unit) const
{
    TqvLabeledDisplay* display = NewLabeledDisplay(owner, caption, unit);
    // NewLabeledDisplay only gives the control an owner. It needs a parent and to be made visible
    // before it shows on the panel.
    display->setParent(owner);
    display->setVisible(true);
    SetShowHint(display, true);
    return display;
}

namespace {

// With both texts empty the lamp stays unnamed, and an update step cannot reach it by name.
void NameLamp(TqvCustomOutput* lamp, const std::string& caption, const std::string& name)
{
    if (!name.empty())
        lamp->setObjectName(ToQString(name));
    else if (!caption.empty())
        lamp->setObjectName(ToQString(caption));
}

} // namespace

TqvOutputDisplay* TVwrBaseInstrument::NewOutputDisplay(QObject* owner, const std::string& caption,
                                                       const std::string& name) const
{
    auto* lamp = new TqvOutputDisplay(owner);
    lamp->SetCaption(caption);
    // Clears the bold bit alone and leaves the font's other styles as they were.
    lamp->Font().SetStyles(lamp->Font().Styles() & ~unsigned(TFont::fsBold));
    SetControlBounds(lamp, 200, lamp->y(), 40, lamp->height());
    SetAlign(lamp, TAlign::alLeft);
    lamp->OnClick = ForwardClickToPanel;
    NameLamp(lamp, caption, name);
    return lamp;
}

TqvOutputShape* TVwrBaseInstrument::NewOutputShape(QObject* owner, const std::string& caption,
                                                   const std::string& name) const
{
    auto* lamp = new TqvOutputShape(owner);
    lamp->SetCaption(caption);
    SetControlBounds(lamp, 3, 3, 35, 14);
    lamp->SetBrushStyle(TBrushStyle::bsClear);
    lamp->SetPenStyle(TPenStyle::psClear);
    lamp->SetAlignment(TAlignment::taLeftJustify);
    lamp->Font().SetHeight(-9);
    lamp->Font().SetName("Tahoma");
    lamp->Font().SetStyles(0);
    lamp->LedMargin().SetLeft(26);
    lamp->LedMargin().SetTop(1);
    lamp->LedMargin().SetBottom(1);
    lamp->OnClick = ForwardClickToPanel;
    NameLamp(lamp, caption, name);
    return lamp;
}

TqvOutputDisplay* TVwrBaseInstrument::AddOutputDisplay(QWidget* parentPanel, const std::string& caption,
                                                       const std::string& name) const
{
    // An empty name is passed on, so NameLamp falls back to the caption: a lamp captioned "ST 1"
    // is then found as "ST 1".
    TqvOutputDisplay* lamp = NewOutputDisplay(parentPanel, caption, std::string());
    lamp->setParent(parentPanel);
    lamp->setVisible(true);
    return lamp;
}

TbsSkinPanel* TVwrBaseInstrument::NewOutputsPanel(TqvPanelDisplay* panel) const
{
    // Created without an owner and then handed to the panel through SetOwner. A null panel is
    // tolerated: the skin data is simply not taken over.
    auto* outputs = new TbsSkinPanel(nullptr);
    SetOwner(outputs, panel);
    SetAlign(outputs, TAlign::alRight);
    ResizeControl(outputs, 200, outputs->height());
    outputs->SetTransparentMode(true);
    outputs->SetBorderStyle(TbsSkinBorderStyle::bvNone);
    if (panel)
        outputs->SetSkinData(panel->SkinData());
    outputs->OnClick = ForwardClickToPanel;
    return outputs;
}

// Example for a single 40-pixel row, a display 23 high and a caption that takes 13: the first try
// gives 8 + 13 = 21, and 21 + 23 = 44 passes the row's bottom. The fallback gives (40 - 13 - 23) /
// 2 = 2, plus 13, so the display starts at 15 and ends at 38.
void TVwrBaseInstrument::PlaceInRow(TqvLabeledDisplay* display, std::int32_t rowCount, std::int32_t rowIndex) const
{
    // The row height comes from the parent, so the display must already be placed in its panel.
    // The rowCount test also guards the division below.
    QWidget* parent = display ? display->parentWidget() : nullptr;
    if (!parent || rowCount < 1)
        return;
    const int rowHeight = parent->height() / rowCount;
    const int rowTop = rowHeight * rowIndex;
    const TqvBoundLabel* caption = display->DisplayLabel();
    const int above = caption && !caption->Caption().empty() ? caption->height() + display->LabelSpacing() : 0;
    // The display is centred in its row and its caption put above it...
    int top = rowTop + (rowHeight - display->height()) / 2 + above;
    // ...unless that pushes its digits and unit out of the row (as a caption
    // does on the 40-pixel rows): then caption and display are centred
    // together, the caption at the row's top when the two are taller than it.
    if (top + display->height() > rowTop + rowHeight)
        top = rowTop + std::max(0, (rowHeight - above - display->height()) / 2) + above;
    display->SetTop(top);
}

namespace {

std::int32_t Blank(TqvPanelDisplay* panel, const char* text)
{
    if (!panel)
        return 0;
    std::int32_t controls = 0;
    for (QObject* child : panel->children()) {
        if (!child->isWidgetType())
            continue;
        // Counts child widgets of either kind below and of neither, such as the outputs panel.
        ++controls;
        if (auto* display = qobject_cast<TqvLabeledDisplay*>(child))
            display->SetCaption(text);
        else if (auto* lamp = qobject_cast<TqvCustomOutput*>(child))
            lamp->SetLedStatus(TqvLedStatus::qvStatusOff);
    }
    return controls;
}

} // namespace

std::int32_t TVwrBaseInstrument::ShowNoData(TqvPanelDisplay* panel) const
{
    return Blank(panel, "---");
}

std::int32_t TVwrBaseInstrument::ShowNotResponding(TqvPanelDisplay* panel) const
{
    return Blank(panel, "N/R");
}

namespace {

void ShowWarning(const std::string& text, const std::string& title)
{
    const TbsSkinMessage& box = SkinMessageBox();
    box.MessageDlg(text, title, mtWarning, {mbOK});
}

// The link's own lost-connection text: the limits could not go out.
void ShowLinkLost(const std::string& title)
{
    // Made for this one message in the interface language of the moment, while the viewer's own
    // texts keep the language of its creation.
    const Language linkTexts(LinkErrorTable, LinkErrorTableRows, CurrentLanguageNumber());
    ShowWarning(linkTexts.Text("CONEX\xC3O_PERDIDA"), title);
}

} // namespace

void TVwrBaseInstrument::EditVirtualAlarms(TInstrumento* instrument) const
{
    // The plain case, where slot 0 goes back to pair 1 and slot 5 to pair 6.
    EditVirtualAlarmsByPairs(instrument, {1, 2, 3, 4, 5, 6});
}

void TVwrBaseInstrument::EditVirtualAlarmsByPairs(TInstrumento* instrument,
                                                  const std::array<std::int32_t, 6>& pairOfSlot) const
{
    if (!instrument)
        return;
    // Only status 0 and 6 reach the dialog; any other status ends with the warning.
    if (instrument->Status != 0 && instrument->Status != 6) {
        ShowWarning(BaseText("INSTR_MANUT_FALHA"), BaseText("ALARMES_VIRTUAIS"));
        return;
    }
    const std::unique_ptr<IVirtualAlarmDialog> dialog = MakeVirtualAlarmDialog();
    // Decided once, before the dialog opens, so the slots' enabled state and the decision to save
    // rest on the same answer.
    const bool readOnly = VirtualAlarmsReadOnly(*instrument);
    FillVirtualAlarmRows(instrument, dialog.get(), readOnly);
    // After a false result the instrument is gone, and going on would write into freed memory. The
    // dialog call must therefore stay the first test. A cancelled or read-only dialog also leaves
    // here, with the instrument unchanged.
    if (!ShowVirtualAlarmDialog(instrument, *dialog, !readOnly) || !dialog->Accepted() || readOnly)
        return;
    for (std::int32_t slot = 0; slot < 6; ++slot) {
        const VirtualAlarmSlot limits = dialog->Slot(slot);
        // All six slots are stored, so pairOfSlot should name each pair from 1 to 6 once. With {2,
        // 1, 3, 4, 5, 6}, slot 0 goes into pair 2 and slot 1 into pair 1; if a pair were repeated,
        // the later slot would win.
        const std::int32_t pair = pairOfSlot[static_cast<std::size_t>(slot)];
        UpperLimit(*instrument, pair) = limits.Upper;
        LowerLimit(*instrument, pair) = limits.Lower;
    }
    // The limits must be in the instrument by now, because the send is given the instrument and
    // not the dialog's values.
    SendVirtualAlarms(*instrument, dialog->Caption());
}

bool TVwrBaseInstrument::VirtualAlarmsReadOnly(const TInstrumento& instrument)
{
    // Only a local server's login gives a profile, and only its link takes
    // the limits: any other instrument is shown read-only.
    const auto* server = dynamic_cast<const TServidorLocal*>(instrument.Server);
    // The cast gives null both for another kind of server and for no server at all. Profile 2 may
    // still edit, profile 3 may not.
    return !server || server->Profile() > 2;
}

bool TVwrBaseInstrument::ShowVirtualAlarmDialog(TInstrumento* instrument, IVirtualAlarmDialog& dialog, bool saves)
{
    // The dialog's event loop may see the server disconnect (a lost link),
    // which frees the instrument, or the data file or the program close,
    // which frees the server too: watch both.
    TTrackedList<TInstrumento> watched(false);
    // The instrument must be put in the list before ShowModal, since afterwards the pointer itself
    // cannot tell whether the object still exists.
    watched.AddUnique(instrument);
    TTrackedList<TServidor> server(false);
    // The server is read here because the instrument may be freed once the dialog has run. Its own
    // list lets a lost link be told apart from a closing program.
    server.AddUnique(instrument->Server);
    dialog.ShowModal();
    // Still listed means the instrument lived through the dialog. Below this test only the dialog
    // and the server list are used, not the instrument.
    if (watched.IndexOf(instrument) >= 0)
        return true;
    // The operator pressed OK on limits to save, and they cannot go: told
    // as the save tells a missing link. Once the server has gone, its
    // window has gone with it and nobody is told.
    if (saves && dialog.Accepted() && server.Count() > 0)
        ShowLinkLost(dialog.Caption());
    return false;
}

// The title comes in as text, and once SaveAlarms has been called only the link and that title are
// used, since the instrument may be freed during the wait. Silenced is asked after the save
// because the close it reports can happen while the save runs.
void TVwrBaseInstrument::SendVirtualAlarms(TInstrumento& instrument, const std::string& title)
{
    // The server as it is now: the link may have ended meanwhile.
    const auto* server = dynamic_cast<const TServidorLocal*>(instrument.Server);
    // Each step passes a null on to the next, so the single test of link covers a server that is
    // not local, a missing thread and a missing link.
    TPollingThread* thread = server ? server->Thread() : nullptr;
    ClManipulaDados* link = thread ? thread->ManipulaDados() : nullptr;
    if (!link) {
        ShowLinkLost(title);
        return;
    }
    // A save that the close of the data file or the program ended is told
    // to nobody: the instrument and its window have gone with it.
    if (!link->SaveAlarms(instrument) && !link->Silenced())
        ShowWarning(link->GetLastError(), title);
}
