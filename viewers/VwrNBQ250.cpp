#include "viewers/VwrNBQ250.h"

#include "components/qvLabeledDisplay.h"
#include "components/qvOutputShape.h"
#include "core/Instrumento.h"
#include "platform/Vcl.h"
#include "viewers/ControlHint.h"

#include <iterator>

namespace nbq250 {

const LanguageTable NBQ250Texts[] = {
    {{"PRESS\xC3O", "Press\xE3o", "Pressure", "Presi\xF3n", UntranslatedMarker}},
    {{"DEMANDA", "Demanda", "Demand", "Demanda", UntranslatedMarker}},
};

// "tipo" 1: tenths of a bar, else whole psi.
constexpr TFieldTest Bar = Is("tipo", 1);
// Codes 10 and 11 send a frame one byte shorter, without the type byte.
constexpr TFieldTest ShortFrame = InRange("modelo", 10, 11);

// The pressure in tenths of its unit against the transducer of the model
// code the row reports: codes 11 and 21 reach 34.4 bar (500 psi), 10 and 20
// 6.9 bar (100 psi); codes 20 and 21 start at -1.0 bar (-14 psi), 10 and 11
// at 0. A reading equal to a limit is valid.
void ShowPressure(const TVwrBaseInstrument& viewer, const TRowValues& row, TqvPanelDisplay* panel)
{
    const bool bar = Bar.Holds(row);
    const std::int64_t model = row.Int("modelo");
    const bool wide = model == 11 || model == 21;
    const bool belowZero = model == 20 || model == 21;
    const std::int64_t upper = wide ? (bar ? 344 : 5000) : (bar ? 69 : 1000);
    const std::int64_t lower = belowZero ? (bar ? -10 : -140) : 0;
    const std::int64_t tenths = bar ? row.Int("Pressao") : row.Int("Pressao") * 10;
    viewer.SetDisplayValue(panel, "Pressao", static_cast<double>(tenths) * 0.1, bar ? 1 : 0,
                           tenths < lower || tenths > upper);
}

// A stage output the controller has: "estagios" stages at least.
std::function<void(TqvCustomOutput&, const TRowValues&)> EnabledFromStage(std::int64_t stage)
{
    return [stage](TqvCustomOutput& lamp, const TRowValues& row) { lamp.setEnabled(row.Int("estagios") >= stage); };
}

TModelDescription MakeDescription()
{
    const auto decimals = Choose(Bar, 1, 0);
    // The dialog shows one decimal for "tipo" 0, unlike the panel.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    const auto at = [](std::int32_t shortFrame, std::int32_t longFrame) {
        return Choose(ShortFrame, shortFrame, longFrame);
    };
    return {
        .Captions = NBQ250Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(NBQ250Texts)),
        .PanelHeight = 40,
        // The stages come first, with the unit, before the pressure display.
        .BuildReads = {"estagios", "tipo"},
        .Displays = {{.Name = "Pressao",
                      .CaptionKey = "PRESS\xC3O",
                      .Unit = Choose<std::string_view>(Bar, "bar", "psi")},
                     {.Name = "Demanda",
                      .CaptionKey = "DEMANDA",
                      .Unit = std::string_view("%"),
                      .Tweak =
                          [](TqvLabeledDisplay& display, const TRowValues&) {
                              display.Font().SetColor(clYellow);
                              display.Font().SetSize(display.Font().Size() - 3);
                              SetShowHint(&display, false);
                          }}},
        .Lamps = {{.Caption = "OUT1"},
                  {.Caption = "OUT2", .Tweak = EnabledFromStage(2)},
                  {.Caption = "OUT3", .Tweak = EnabledFromStage(3)},
                  {.Caption = "OUT4", .Tweak = EnabledFromStage(4)}},
        .Update = {RunStep(ShowPressure), ShowValue("Demanda", "Demanda"), ShowLamp("OUT1", "Out1"),
                   ShowLamp("OUT2", "Out2"), ShowLamp("OUT3", "Out3"), ShowLamp("OUT4", "Out4"),
                   ShowHint("Pressao", 1, decimals)},
        // For codes 10 and 11 output 1 and the time alarm of output 3 share
        // byte 5 and mask 1, output 2 and the time alarm of output 4 byte 4.
        .GprsVariables = {{"Press\xE3o", 3, at(23, 24), Choose(IsNot("tipo", 1), 1, 0), 0},
                          {"Sa\xED" "da OUT1", 0, at(5, 6), 0, 1},
                          {"Sa\xED" "da OUT2", 0, at(4, 5), 0, 1},
                          {"Sa\xED" "da OUT3", 0, at(3, 4), 0, 1},
                          {"Sa\xED" "da OUT4", 0, at(2, 3), 0, 1},
                          {"Tempo de Out1 acionado", 3, at(19, 22), 0, 0},
                          {"Tempo de Out2 acionado", 3, at(17, 20), 0, 0},
                          {"Tempo de Out3 acionado", 3, at(15, 18), 0, 0},
                          {"Tempo de Out4 acionado", 3, at(13, 16), 0, 0},
                          {"Alarme - Press\xE3o baixa", 0, at(9, 12), 0, 1},
                          {"Alarme - Press\xE3o alta", 0, at(8, 11), 0, 1},
                          {"Alarme - Tempo Out1", 0, at(7, 10), 0, 1},
                          {"Alarme - Tempo Out2", 0, at(6, 9), 0, 1},
                          {"Alarme - Tempo Out3", 0, at(5, 8), 0, 1},
                          {"Alarme - Tempo Out4", 0, at(4, 7), 0, 1}},
        .FrameLength = 88,
        .Slots = {{.CaptionKey = "PRESS\xC3O", .Decimals = slotDecimals, .Pair = 1}, SpareSlot(slotDecimals),
                  SpareSlot(slotDecimals), SpareSlot(slotDecimals)},
    };
}

} // namespace nbq250

TVwrNBQ250::TVwrNBQ250() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrNBQ250::Description()
{
    static const TModelDescription description = nbq250::MakeDescription();
    return description;
}

std::int32_t TVwrNBQ250::GetGprsFrameLength(const TInstrumento* instrument) const
{
    return instrument && nbq250::ShortFrame.Holds(TInstrumentValues(*instrument)) ? 87 : Description().FrameLength;
}

bool TVwrNBQ250::ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const
{
    if (!instrument || !frame || length < 2)
        return false;
    // Byte 1 is the model code; codes 10 and 11 have no type byte.
    const bool noTypeByte = frame[1] == 10 || frame[1] == 11;
    if (!noTypeByte && length < 3)
        return false;
    instrument->Tipo = noTypeByte ? 0 : frame[2] & 0x7F;
    return SaveInstrument(instrument);
}
