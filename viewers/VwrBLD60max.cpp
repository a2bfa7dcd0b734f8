/*
 * Describes one humidity viewer as data: its caption table, panel layout, poll-update steps, GPRS
 * variables and virtual-alarm slots. MakeDescription assembles them once and the constructor hands
 * the base class a pointer to the result, so the inherited operations do the building and
 * updating. Strings tie the parts together: a display's Name is what the update steps and hints
 * look up, and its CaptionKey must match a key of the table.
 */
#include "viewers/VwrBLD60max.h"

#include <iterator>
#include <string>

namespace bld60max {

// The first column is the key that CaptionKey and UnitKey refer to. Accented letters are
// single-byte escapes, so typing them as UTF-8 literals would change the bytes.
const LanguageTable BLD60maxTexts[] = {
    {{"TEMPERATURA_BS", "Bulbo Seco", "Dry Bulb", "Bulbo Seco", UntranslatedMarker}},
    {{"TEMPERATURA_BU", "Bulbo \xDAmido", "Wet Bulb", "Bulbo H\xFAmedo", UntranslatedMarker}},
    {{"UMIDADE", "Umidade", "Humidity", "Humedad", UntranslatedMarker}},
    {{"%UR", "%UR", "%RH", "%HR", UntranslatedMarker}},
};

// The literal is split because C is a hex digit and would otherwise be read as part of the escape.
// The two GPRS output names below are split before "da" for the same reason.
const std::string_view Celsius = "\xB0" "C";

TModelDescription MakeDescription()
{
    // For readings that arrive in tenths: a raw 235 is scaled by 0.1 and shown with one decimal as
    // 23.5.
    const auto tenths = [](std::string_view display, std::string_view field) {
        return ShowValue(display, field).WithDecimals(1).Scaled(0.1);
    };
    return {
        .Captions = BLD60maxTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(BLD60maxTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Umidade", .CaptionKey = "UMIDADE", .UnitKey = "%UR"},
                     {.Name = "BulboSeco", .CaptionKey = "TEMPERATURA_BS", .Unit = Celsius},
                     {.Name = "BulboUmido", .CaptionKey = "TEMPERATURA_BU", .Unit = Celsius}},
        .Lamps = {{.Caption = "ST 1", .Width = 60, .Name = "ST1"}, {.Caption = "ST 2", .Width = 60, .Name = "ST2"}},
        // The humidity is computed from both sensors: either one's error spoils it.
        .Update = {RunStep([](const TVwrBaseInstrument& viewer, const TRowValues& row, TqvPanelDisplay* panel) {
                       const double humidity = static_cast<double>(row.Int("Umidade")) * 0.1;
                       const bool error = row.Int("ESensor1") != 0 || row.Int("ESensor2") != 0;
                       viewer.SetDisplayValue(panel, "Umidade", humidity, 1, error);
                   }),
                   tenths("BulboSeco", "TemperaturaSec").ErrorWhen(IsNot("ESensor1", 0)),
                   tenths("BulboUmido", "TemperaturaHum").ErrorWhen(IsNot("ESensor2", 0)), ShowLamp("ST1", "ST1"),
                   ShowLamp("ST2", "ST2"), ShowHint("BulboSeco", 1, 1), ShowHint("BulboUmido", 2, 1),
                   ShowHint("Umidade", 3, 1)},
        .GprsVariables = {{"Umidade", 3, 12, 1, 0},
                          {"Bulbo umido", 3, 10, 1, 0},
                          {"Bulbo Seco", 3, 8, 1, 0},
                          {"Sa\xED" "da ST1", 0, 2, 0, 1},
                          {"Sa\xED" "da ST2", 0, 3, 0, 1},
                          {"Alarme - Sensor 1 desconectado", 0, 4, 0, 1},
                          {"Alarme - Sensor 2 desconectado", 0, 5, 0, 1},
                          {"Alarme - Dif. temperatura excessiva entre BS e BU", 0, 6, 0, 1},
                          {"Alarme - Temperatura de BU maior que BS", 0, 7, 0, 1}},
        .FrameLength = 48,
        // A setup frame gives the controller nothing to take or store.
        .TypeFields = {},
        .Slots = {{.CaptionKey = "TEMPERATURA_BS", .Decimals = 1, .Pair = 1},
                  {.CaptionKey = "TEMPERATURA_BU", .Decimals = 1, .Pair = 2},
                  {.CaptionKey = "UMIDADE", .Decimals = 0, .Pair = 3}, SpareSlot(0)},
    };
}

} // namespace bld60max

TVwrBLD60max::TVwrBLD60max() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrBLD60max::Description()
{
    // Built on the first call and kept until the program ends. The base relies on that, because it
    // stores only the pointer.
    static const TModelDescription description = bld60max::MakeDescription();
    return description;
}
