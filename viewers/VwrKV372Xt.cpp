/*
 * Holds the KV372Xt description and what the KV372 family shares: two caption tables and the
 * virtual-alarm dialog routine. The family's viewers call EditStageVirtualAlarms with their own
 * threshold and texts; it reads the instrument, fills four dialog slots and shows them. If the
 * user accepts an editable dialog, it writes pair 1 back to the instrument and then sends the
 * alarms.
 */
#include "viewers/VwrKV372Xt.h"

#include "core/Instrumento.h"
#include "viewers/VirtualAlarmDialog.h"

#include <iterator>
#include <memory>

// A const array at namespace scope is private to its source file unless declared extern; the
// declarations in the header let the other viewers link to both tables. The bound 3 is repeated
// there, so a new row changes both places.
const LanguageTable KV372Texts[3] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
    {{"GroupBox2", "2\xBA Est\xE1gio ", "2nd Stage ", "2\xAA Etapa ", UntranslatedMarker}},
};

const LanguageTable KV372DatTexts[3] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
    {{"GroupBox3", "3\xBA Est\xE1gio ", "3rd Stage ", "3\xAA Etapa ", UntranslatedMarker}},
};

namespace kv372xt {

// Model 12 reports tenths of a degree, model 13 (and a row without a model)
// whole degrees: both are tested and shown from tenths.
constexpr TFieldTest Tenths = Is("modelo", 12);

TModelDescription MakeDescription()
{
    const auto decimals = Choose(Tenths, 1, 0);
    // Model 12 sends 253 for 25.3 degrees: times 1, it is tested against -500 to 1050. Model 13
    // sends 77 for 77 degrees: times 10 gives 770, tested against -990 to 3000. The limits are
    // therefore in tenths for both, and 0.1 brings the result back to degrees.
    return {
        .Captions = KV372Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV372Texts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = std::string_view("\xB0" "C")}},
        .Lamps = {{.Caption = "OUT1"}, {.Caption = "OUT2"}, {.Caption = "OUT3"}, {.Caption = "BUZZ"}},
        .Update = {ShowValue("Temperatura", "temperatura")
                       .WithDecimals(decimals)
                       .Times(Choose(Tenths, 1, 10))
                       .Within(Choose(Tenths, TRange {-500, 1050}, TRange {-990, 3000}))
                       .Scaled(0.1),
                   ShowLamp("OUT1", "out1"), ShowLamp("OUT2", "out2"), ShowLamp("OUT3", "out3"),
                   ShowLamp("BUZZ", "buzz"), ShowHint("Temperatura", 1, decimals)},
        .GprsVariables = {{"Temperatura", 3, 8, 1, 0},
                          {"OUT1", 0, 2, 0, 1},
                          {"OUT2", 0, 3, 0, 1},
                          {"OUT3", 0, 4, 0, 1},
                          {"BUZZ", 0, 5, 0, 1}},
        .FrameLength = 78,
        // The model byte tells the unit of the reading: 0 for 12, 1 for 13.
        .TypeFields = {.TipoByte = 1, .TipoOffset = -12},
        // The family fills its dialog itself.
        .Slots = {},
    };
}

} // namespace kv372xt

TVwrKV372Xt::TVwrKV372Xt() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV372Xt::Description()
{
    static const TModelDescription description = kv372xt::MakeDescription();
    return description;
}

void TVwrKV372Xt::EditVirtualAlarms(TInstrumento* instrument) const
{
    EditStageVirtualAlarms(instrument, 2, ClassText("GroupBox2"), ClassText("TEMPERATURA_AMBIENTE"));
}

void TVwrKV372Xt::EditStageVirtualAlarms(TInstrumento* instrument, std::int32_t threshold,
                                         const std::string& stageText, const std::string& ambientText)
{
    if (!instrument)
        return;
    const std::unique_ptr<IVirtualAlarmDialog> dialog = MakeVirtualAlarmDialog();
    const bool readOnly = VirtualAlarmsReadOnly(*instrument);
    // For the KV372Xt a Tipo of 0 is model code 12 less the offset of 12, hence one decimal.
    const std::int32_t decimals = instrument->Tipo == 0 ? 1 : 0;
    // A slot showing a pair, or a spare one (pair 0) without caption or limits.
    const auto fill = [&](std::int32_t slot, bool enabled, const std::string& caption, std::int32_t pair) {
        dialog->SetupSlot(slot, enabled, caption, decimals);
        dialog->SetUpperLimit(slot, pair ? UpperLimit(*instrument, pair) : 0);
        dialog->SetLowerLimit(slot, pair ? LowerLimit(*instrument, pair) : 0);
    };
    const bool setup = instrument->alarme2H >= threshold;
    if (setup) {
        // Either limit different from 0 marks a pair as in use: 0 and -50 count, 0 and 0 do not.
        const bool stage = instrument->alarme3H != 0 || instrument->alarme3L != 0;
        const bool buzzer = instrument->alarme4H != 0 || instrument->alarme4L != 0;
        if (stage && buzzer) {
            fill(0, false, " " + stageText + " (Setup) ", 3);
            fill(1, false, " Buzzer (Setup) ", 4);
        } else if (stage) {
            // An alarm set on its own takes slot 0, whichever pair it comes from, and slot 1 is
            // cleared.
            fill(0, false, " " + stageText + " (Setup)", 3);
            fill(1, false, "", 0);
        } else if (buzzer) {
            fill(0, false, " Buzzer (Setup)", 4);
            fill(1, false, "", 0);
        }
    } else {
        fill(0, !readOnly, " " + ambientText + " ", 1);
        fill(1, false, "", 0);
    }
    fill(2, false, "", 0);
    fill(3, false, "", 0);
    // The setup case offers nothing to edit: OK leaves every pair, and the
    // setup marking in pair 2, as the instrument has them.
    const bool saves = !readOnly && !setup;
    // The show call stands first so that the dialog still opens when nothing may be saved; testing
    // saves before it would skip it. A cancelled dialog also returns here, before pair 1 is
    // written.
    if (!ShowVirtualAlarmDialog(instrument, *dialog, saves) || !dialog->Accepted() || !saves)
        return;
    const VirtualAlarmSlot ambient = dialog->Slot(0);
    // Pair 1 has to be stored before the send, which is given the instrument and not the edited
    // slot.
    instrument->alarme1H = ambient.Upper;
    instrument->alarme1L = ambient.Lower;
    SendVirtualAlarms(*instrument, dialog->Caption());
}
