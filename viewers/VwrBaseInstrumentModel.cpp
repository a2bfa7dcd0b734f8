// The operations of TVwrBaseInstrument that run the model's description.
#include "viewers/VwrBaseInstrument.h"

#include "components/qvLabeledDisplay.h"
#include "components/qvOutputShape.h"
#include "components/qvPanelDisplay.h"
#include "core/EstruturaAlarmesGprs.h"
#include "core/Formata.h"
#include "core/Instrumento.h"
#include "platform/QtText.h"
#include "platform/Vcl.h"
#include "platform/bsSkinPanel.h"
#include "viewers/VirtualAlarmDialog.h"

#include <algorithm>
#include <map>

void TVwrBaseInstrument::BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    if (!m_model || !panel)
        return;
    const TRowValues values(package, row);
    ResizeControl(panel, panel->width(), m_model->PanelHeight);
    // The values are thrown away. The reads are there because Int raises an error for a text that
    // is no integer, which then ends the build before a display has been made.
    for (const std::string_view field : m_model->BuildReads)
        static_cast<void>(values.Int(field));
    const std::int32_t firstLeft = panel->CaptionMargin() + panel->CaptionWidth() + 20;
    // Remembers the last display placed in each row, so every row runs from left to right on its
    // own.
    std::map<std::int32_t, const QWidget*> lastOfRow;
    for (const TDisplayDesc& desc : m_model->Displays) {
        // A display left out is not recorded in lastOfRow, so the next one of its row closes the
        // gap.
        if (desc.Only && !desc.Only->Holds(values))
            continue;
        const std::string unit = desc.UnitKey.empty() ? std::string(desc.Unit.Of(values)) : ClassText(desc.UnitKey);
        TqvLabeledDisplay* display = AddLabeledDisplay(panel, ClassText(desc.CaptionKey) + std::string(desc.CaptionSuffix), unit);
        // This name is the one the update steps search for, so it has to be set for each display;
        // the factory does not name it.
        display->setObjectName(ToQString(desc.Name));
        const auto previous = lastOfRow.find(desc.Row);
        display->SetLeft(previous == lastOfRow.end() ? firstLeft : NextLeft(previous->second));
        // The tweak runs before the placement, so a height it changes is used for the centring and
        // a width it changes moves the next display of the row.
        if (desc.Tweak)
            desc.Tweak(*display, values);
        PlaceInRow(display, desc.RowCount, desc.Row);
        lastOfRow[desc.Row] = display;
    }
    BuildLamps(values, panel);
}

void TVwrBaseInstrument::BuildLamps(const TRowValues& values, TqvPanelDisplay* panel) const
{
    if (!m_model || !panel || m_model->Lamps.empty())
        return;
    TbsSkinPanel* outputs = NewOutputsPanel(panel);
    if (m_model->OutputsExtraWidth != 0)
        ResizeControl(outputs, outputs->width() + m_model->OutputsExtraWidth, outputs->height());
    outputs->setParent(panel);
    outputs->setVisible(true);
    for (const TLampDesc& desc : m_model->Lamps) {
        // The lamp is owned by the instrument panel but placed in the outputs panel. The ownership
        // is what lets SetDisplayValue find it by name through the panel.
        TqvOutputDisplay* lamp = NewOutputDisplay(panel, std::string(desc.Caption), std::string(desc.Name));
        lamp->setParent(outputs);
        lamp->setVisible(true);
        // A width of 0 keeps the 40 pixels that NewOutputDisplay gives.
        if (desc.Width > 0)
            ResizeControl(lamp, desc.Width, lamp->height());
        if (desc.Tweak)
            desc.Tweak(*lamp, values);
    }
}

void TVwrBaseInstrument::UpdatePanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    if (!m_model || !panel)
        return;
    const TRowValues values(package, row);
    // The steps run in the order of the description, and an error raised by one of them keeps the
    // later ones from running.
    for (const TUpdateStep& step : m_model->Update)
        RunUpdateStep(step, values, panel);
}

void TVwrBaseInstrument::RunUpdateStep(const TUpdateStep& step, const TRowValues& row, TqvPanelDisplay* panel) const
{
    const std::string name(step.Name);
    switch (step.What) {
    case TUpdateStep::Kind::Value: {
        const std::int32_t decimals = step.Decimals.Of(row);
        const std::int64_t multiplier = step.Multiplier.Of(row);
        // Widened before it is scaled or tested: a reading far out of range
        // fails its range test instead of wrapping into it.
        const std::int64_t value = row.Int(step.Field) * multiplier;
        bool error = false;
        // The range is tested on the value after Multiplier but before Scale, so its limits are in
        // unscaled units: for a reading in tenths, a high limit of 1000 stands for 100.0.
        if (step.Range) {
            const TRange range = step.Range->Of(row);
            error = value < range.Low || value > range.High;
        }
        // This can only add an error. A reading out of range stays an error whatever the condition
        // says.
        if (step.Error && step.Error->Holds(row))
            error = true;
        SetDisplayValue(panel, name, static_cast<double>(value) * step.Scale, decimals, error);
        break;
    }
    case TUpdateStep::Kind::Lamp: {
        const std::int64_t value = row.Int(step.Field);
        // With a mask, the lamp follows the chosen bits: for mask 4, a value of 6 gives 4 and
        // lights it, while 3 gives 0 and turns it off. A mask of 0 means the whole value counts.
        SetDisplayValue(panel, name, static_cast<double>(step.Mask ? value & step.Mask : value), 1, false);
        break;
    }
    case TUpdateStep::Kind::Hint:
        ShowVirtualAlarmHint(panel, name, row.Package(), row.Row(), step.Pair, step.Decimals.Of(row));
        break;
    case TUpdateStep::Kind::Custom:
        if (step.Run)
            step.Run(*this, row, panel);
        break;
    }
}

void TVwrBaseInstrument::FillVirtualAlarmRows(TInstrumento* instrument, IVirtualAlarmDialog* dialog,
                                              bool readOnly) const
{
    if (!m_model || !instrument || !dialog)
        return;
    const TInstrumentValues values(*instrument);
    // Extra slots are only ever switched on here; without the flag the dialog keeps its own
    // setting.
    if (m_model->ExtraSlots)
        dialog->SetExtraSlotsVisible(true);
    std::int32_t slot = 0;
    for (const TSlotDesc& desc : m_model->Slots) {
        // A slot with neither key nor text is a spare: it is still set up and takes its number,
        // but it stays disabled.
        const bool spare = desc.CaptionKey.empty() && desc.Caption.empty();
        const bool enabled = !spare && desc.Enabled == TSlotDesc::Edit::WhenWritable && !readOnly;
        std::string caption(desc.Caption);
        if (!desc.CaptionKey.empty()) {
            std::string text = ClassText(desc.CaptionKey);
            if (!desc.CaptionArg.empty())
                text = FormatText(text, {std::string(desc.CaptionArg)});
            // A text from the table gets a leading space and the suffix; a literal Caption is used
            // as it stands.
            caption = " " + text + std::string(desc.Suffix);
        }
        dialog->SetupSlot(slot, enabled, caption, desc.Decimals.Of(values));
        // Pair 0 means that the slot has no pair and shows 0. It has to be caught here because
        // UpperLimit and LowerLimit raise an exception for it.
        dialog->SetUpperLimit(slot, desc.Pair ? UpperLimit(*instrument, desc.Pair) : 0);
        dialog->SetLowerLimit(slot, desc.Pair ? LowerLimit(*instrument, desc.Pair) : 0);
        ++slot;
    }
}

void TVwrBaseInstrument::GetGprsAlarmVariables(TqvAlarmVariaveisGprsList* list, const TInstrumento* instrument) const
{
    if (!m_model || !list || !instrument)
        return;
    const TInstrumentValues values(*instrument);
    // Position and decimals can depend on the instrument, so they are worked out for each call.
    // The position is narrowed to one byte and must stay within 0 to 255.
    for (const TGprsVariableDesc& desc : m_model->GprsVariables)
        list->Add(new TqvAlarmVariavelGprs(std::string(desc.Name), desc.DataType,
                                           static_cast<std::uint8_t>(desc.Position.Of(values)),
                                           desc.Decimals.Of(values), desc.Mask));
}

std::int32_t TVwrBaseInstrument::GetGprsFrameLength(const TInstrumento* instrument) const
{
    return m_model ? m_model->FrameLength : 0;
}

bool TVwrBaseInstrument::ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame,
                                        std::int32_t length) const
{
    if (!m_model)
        return false;
    const TFrameTypeFields& fields = m_model->TypeFields;
    // A negative index means that the field is not taken. With both negative, the function returns
    // false without saving the instrument.
    if (fields.TipoByte < 0 && fields.Tipo2Byte < 0)
        return false;
    // The larger index decides the length needed: for bytes 3 and 5, the frame must have at least
    // 6 bytes. The test comes before either field is written, so a short frame cannot leave only
    // one of them changed.
    if (!instrument || !frame || length <= std::max(fields.TipoByte, fields.Tipo2Byte))
        return false;
    // The mask is applied before the offset: byte 0x23 with mask 0x0F and offset 1 gives 3 + 1 =
    // 4.
    if (fields.TipoByte >= 0)
        instrument->Tipo = (frame[fields.TipoByte] & fields.TipoMask) + fields.TipoOffset;
    if (fields.Tipo2Byte >= 0)
        instrument->Tipo2 = (frame[fields.Tipo2Byte] & fields.Tipo2Mask) + fields.Tipo2Offset;
    // The new type fields stay in the instrument even when this returns false, for example because
    // no data file is open.
    return SaveInstrument(instrument);
}
