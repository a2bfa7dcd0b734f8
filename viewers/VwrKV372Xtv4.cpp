#include "viewers/VwrKV372Xtv4.h"

#include "viewers/VwrKV372Xt.h"

#include <iterator>

namespace kv372xtv4 {

// "tipo" not 0 is °F, "tipo2" not 0 the wide-range sensor; only °C on the
// standard sensor has a decimal.
std::int32_t Decimals(const TRowValues& row)
{
    return row.Int("tipo") == 0 && row.Int("tipo2") == 0 ? 1 : 0;
}

// The valid readings in tenths, limits included: -50.0 to 105.0 °C, -58.0 to
// 221.0 °F; wide range -99.0 to 300.0 °C, -99.0 to 572.0 °F.
TRange ValidRange(const TRowValues& row)
{
    const bool fahrenheit = row.Int("tipo") != 0;
    if (row.Int("tipo2") == 0)
        return fahrenheit ? TRange {-580, 2210} : TRange {-500, 1050};
    return fahrenheit ? TRange {-990, 5720} : TRange {-990, 3000};
}

void ShowTemperature(const TVwrBaseInstrument& viewer, const TRowValues& row, TqvPanelDisplay* panel)
{
    const std::int64_t tenths = row.Int("temperatura");
    const TRange range = ValidRange(row);
    const bool error = tenths < range.Low || tenths > range.High;
    viewer.SetDisplayValue(panel, "Temperatura", static_cast<double>(tenths) * 0.1, Decimals(row), error);
}

void ShowTemperatureHint(const TVwrBaseInstrument& viewer, const TRowValues& row, TqvPanelDisplay* panel)
{
    viewer.ShowVirtualAlarmHint(panel, "Temperatura", row.Package(), row.Row(), 1, Decimals(row));
}

TModelDescription MakeDescription()
{
    constexpr TFieldTest fahrenheit = Is("tipo", 1);
    return {
        .Captions = KV372Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV372Texts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = FahrenheitWhen(fahrenheit)}},
        .Lamps = {{.Caption = "OUT1"}, {.Caption = "OUT2"}, {.Caption = "OUT3"}, {.Caption = "BUZZ"}},
        .Update = {RunStep(ShowTemperature), ShowLamp("OUT1", "out1"), ShowLamp("OUT2", "out2"),
                   ShowLamp("OUT3", "out3"), ShowLamp("BUZZ", "buzz"), RunStep(ShowTemperatureHint)},
        .GprsVariables = {{"Temperatura", 3, 12, Choose(fahrenheit, 0, 1), 0},
                          {"Sa\xED" "da OUT1", 0, 6, 0, 1},
                          {"Sa\xED" "da OUT2", 0, 7, 0, 1},
                          {"Sa\xED" "da OUT3", 0, 8, 0, 1},
                          {"Sa\xED" "da BUZZ", 0, 9, 0, 1}},
        .FrameLength = 88,
        // Byte 3 holds the sensor as a model code: 12 standard, 13 wide range.
        .TypeFields = {.TipoByte = 2, .Tipo2Byte = 3, .Tipo2Offset = -12},
        // The family fills its dialog itself.
        .Slots = {},
    };
}

} // namespace kv372xtv4

TVwrKV372Xtv4::TVwrKV372Xtv4() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV372Xtv4::Description()
{
    static const TModelDescription description = kv372xtv4::MakeDescription();
    return description;
}

void TVwrKV372Xtv4::EditVirtualAlarms(TInstrumento* instrument) const
{
    TVwrKV372Xt::EditStageVirtualAlarms(instrument, 2, ClassText("GroupBox2"), ClassText("TEMPERATURA_AMBIENTE"));
}
