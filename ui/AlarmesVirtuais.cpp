#include "ui/AlarmesVirtuais.h"

#include "core/Geral.h"
#include "core/Language.h"
#include "core/Languages.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/DialogOwner.h"
#include "platform/Label.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinGroupBox.h"
#include "platform/bsSkinNumericEdit.h"
#include "ui/FormControls.h"
#include "ui/ScreenScale.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace {

// Where slot n's box sits (left, top, width), and its edits' left.
struct SlotPlace {
    int left, top, width, editLeft, labelTop;
};
constexpr SlotPlace kSlotPlaces[6] = {
    {13, 10, 161, 106, 26}, {191, 10, 161, 107, 26}, {13, 114, 161, 108, 27},
    {190, 114, 161, 109, 27}, {13, 218, 159, 106, 26}, {190, 218, 161, 107, 27},
};

constexpr bool ValidSlot(std::int32_t slot)
{
    return slot >= 0 && slot < 6;
}

QString NumberedName(const char* base, int slot)
{
    return slot == 0 ? QString::fromLatin1(base) : QString::fromLatin1(base) + QString::number(slot);
}

} // namespace

TfrmAlarmesVirtuais::TfrmAlarmesVirtuais(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAlarmesVirtuais"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setProperty("HelpContext", 425);
    resize(365, 359);

    for (int slot = 0; slot < 6; ++slot) {
        const SlotPlace& place = kSlotPlaces[slot];
        auto* box = new TbsSkinGroupBox(this);
        box->setObjectName(QStringLiteral("Alarme") + QString::number(slot));
        box->setTitle(box->objectName());
        box->setGeometry(place.left, place.top, place.width, 95);
        Alarme[slot] = box;

        auto makeLabel = [&](const char* base, int top) {
            auto* label = new TLabel(this);
            label->setParent(box);
            label->setObjectName(NumberedName(base, slot));
            label->move(12, top);
            return label;
        };
        auto makeEdit = [&](const char* base, int top) {
            auto* edit = new TbsSkinNumericEdit(box);
            edit->setObjectName(QString::fromLatin1(base) + QString::number(slot));
            edit->setGeometry(place.editLeft, top, 40, 19);
            edit->SetMaxLength(5);
            edit->OnKeyPress = [](QObject*, char& key) {
                // Either key enters the program's decimal mark.
                if (key == ',' || key == '.')
                    key = '.';
            };
            edit->OnEnter = [edit](QObject*) { QTimer::singleShot(0, edit, [edit] { edit->selectAll(); }); };
            return edit;
        };
        LimiteSuperior[slot] = makeLabel("LimiteSuperior", place.labelTop);
        LimiteInferior[slot] = makeLabel("LimiteInferior", place.labelTop + 40);
        Max[slot] = makeEdit("Max", 23);
        Min[slot] = makeEdit("Min", 63);
    }

    btnOK = MakeButton(this, "btnOK", "OK", 75, 322, 75, 24, true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    Sair = MakeButton(this, "Sair", "Cancelar", 215, 322, 75, 24, false);
    connect(Sair, &QPushButton::clicked, this, [this] { reject(); });

    if (dmGlobal)
        dmGlobal->ScaleToScreen(this, ScreenPixelsPerInch());
    m_buttonsFromBottom = height() - btnOK->y();
    for (int slot = 0; slot < 6; ++slot) {
        m_designBoxes[slot] = Alarme[slot]->geometry();
        m_designEditLeft[slot] = Max[slot]->x();
    }
    m_designWidth = width();
    m_shownLanguage = 0;
    m_language = std::make_unique<Language>(AlarmesVirtuaisTable, AlarmesVirtuaisTableRows, CurrentLanguageNumber());
    ApplyLanguage(false);
    m_extraSlots = true;
    SetExtraSlotsVisible(false);
}

TfrmAlarmesVirtuais::~TfrmAlarmesVirtuais() = default;

void TfrmAlarmesVirtuais::Install()
{
    // The edit is asked for from a window (the main window's Alarmes
    // Virtuais): the dialog belongs to it, and is freed by the edit before
    // that window can go.
    SetVirtualAlarmDialogFactory([] { return std::make_unique<TfrmAlarmesVirtuais>(DialogOwner()); });
}

std::string TfrmAlarmesVirtuais::Caption() const
{
    return FromQString(windowTitle());
}

void TfrmAlarmesVirtuais::ApplyLanguage(bool force)
{
    ApplyFormLanguage(*m_language, m_shownLanguage, CurrentLanguageNumber(), this, force, true);
    PlaceSlots();
}

void TfrmAlarmesVirtuais::PlaceSlots()
{
    if (m_designWidth == 0)
        return; // still being built
    // How much wider than the design each slot must be for its captions, by
    // column (slots 0, 2, 4 on the left, 1, 3, 5 on the right), so that the
    // boxes of a column stay one width and the edits keep their gap.
    constexpr int kGap = 4;
    int growth[2] = {0, 0};
    for (int slot = 0; slot < 6; ++slot) {
        int captionsEnd = 0;
        for (TLabel* label : {LimiteSuperior[slot], LimiteInferior[slot]}) {
            const int textWidth = QFontMetrics(label->font()).horizontalAdvance(label->TranslatedCaption());
            captionsEnd = std::max(captionsEnd, label->x() + std::max(label->width(), textWidth));
        }
        growth[slot % 2] = std::max(growth[slot % 2], captionsEnd + kGap - m_designEditLeft[slot]);
    }
    for (int slot = 0; slot < 6; ++slot) {
        QRect box = m_designBoxes[slot];
        if (slot % 2 == 1)
            box.translate(growth[0], 0);
        box.setWidth(box.width() + growth[slot % 2]);
        Alarme[slot]->setGeometry(box);
        // Every edit of a column moves by the column's growth.
        const int left = m_designEditLeft[slot] + growth[slot % 2];
        Max[slot]->move(left, Max[slot]->y());
        Min[slot]->move(left, Min[slot]->y());
    }
    resize(m_designWidth + growth[0] + growth[1], height());
}

void TfrmAlarmesVirtuais::SetupSlot(std::int32_t slot, bool enabled, const std::string& caption,
                                    std::int32_t decimals)
{
    if (!ValidSlot(slot))
        return;
    Alarme[slot]->setEnabled(enabled);
    LimiteSuperior[slot]->setEnabled(enabled);
    LimiteInferior[slot]->setEnabled(enabled);
    // A read-only slot with a caption keeps its values readable inside a box
    // that takes no input; a spare slot shows greyed edits.
    const bool editsEnabled = enabled || !caption.empty();
    m_slots[slot].Decimals = decimals;
    for (TbsSkinNumericEdit* edit : {Max[slot], Min[slot]}) {
        edit->setEnabled(editsEnabled);
        edit->SetDecimals(static_cast<std::uint8_t>(decimals));
        // Inside a disabled box an edit takes no input; an edit that is
        // enabled itself keeps the colours of an enabled one there.
        QPalette colours = QPalette();
        if (editsEnabled) {
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::WindowText})
                colours.setColor(QPalette::Disabled, role, colours.color(QPalette::Active, role));
        }
        edit->setPalette(colours);
    }
    Alarme[slot]->setTitle(ToQString(caption));
}

void TfrmAlarmesVirtuais::SetUpperLimit(std::int32_t slot, std::int32_t value)
{
    if (!ValidSlot(slot))
        return;
    m_slots[slot].Upper = value;
    Max[slot]->SetValue(static_cast<double>(value) / VirtualAlarmScale(m_slots[slot].Decimals));
}

void TfrmAlarmesVirtuais::SetLowerLimit(std::int32_t slot, std::int32_t value)
{
    if (!ValidSlot(slot))
        return;
    m_slots[slot].Lower = value;
    Min[slot]->SetValue(static_cast<double>(value) / VirtualAlarmScale(m_slots[slot].Decimals));
}

void TfrmAlarmesVirtuais::SetExtraSlotsVisible(bool visible)
{
    if (visible == m_extraSlots)
        return;
    m_extraSlots = visible;
    for (TbsSkinGroupBox* box : {Alarme[4], Alarme[5]}) {
        box->setVisible(visible);
        box->setEnabled(visible);
    }
    resize(width(), ScaledToScreen(visible ? 388 : 285));
    PlaceButtons(); // a hidden dialog hears of its new size only when shown
}

void TfrmAlarmesVirtuais::SetLimitLabels(std::int32_t slot, const std::string& upper, const std::string& lower)
{
    if (!ValidSlot(slot))
        return;
    LimiteSuperior[slot]->SetCaption(upper);
    LimiteInferior[slot]->SetCaption(lower);
    PlaceSlots();
}

int TfrmAlarmesVirtuais::ShowModal()
{
    return exec();
}

VirtualAlarmSlot TfrmAlarmesVirtuais::Slot(std::int32_t slot) const
{
    return ValidSlot(slot) ? m_slots[slot] : VirtualAlarmSlot{};
}

void TfrmAlarmesVirtuais::btnOKClick()
{
    for (int slot = 0; slot < 6; ++slot) {
        if (!Alarme[slot]->isEnabled())
            continue; // read-only, spare and hidden slots keep what they were given
        // Truncated from the typed digits, so a limit saved again unedited
        // comes back unchanged.
        const std::int32_t decimals = m_slots[slot].Decimals;
        m_slots[slot].Upper = VirtualAlarmLimitFromText(Max[slot]->Text(), decimals).value_or(0);
        m_slots[slot].Lower = VirtualAlarmLimitFromText(Min[slot]->Text(), decimals).value_or(0);
    }
    m_accepted = true;
    done(mrOk);
}

void TfrmAlarmesVirtuais::reject()
{
    done(mrCancel);
}

void TfrmAlarmesVirtuais::showEvent(QShowEvent* event)
{
    m_accepted = false;
    ApplyLanguage(false);
    CentreOnOwner(this);
    QDialog::showEvent(event);
}

void TfrmAlarmesVirtuais::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceButtons();
}

void TfrmAlarmesVirtuais::PlaceButtons()
{
    // The buttons are anchored to the bottom edge.
    if (m_buttonsFromBottom > 0) {
        btnOK->move(btnOK->x(), height() - m_buttonsFromBottom);
        Sair->move(Sair->x(), height() - m_buttonsFromBottom);
    }
}
