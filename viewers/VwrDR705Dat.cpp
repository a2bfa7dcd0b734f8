#include "viewers/VwrDR705Dat.h"

#include "components/qvLabeledDisplay.h"
#include "components/qvPanelDisplay.h"

#include <iterator>

namespace dr705dat {

const LanguageTable DR705DatTexts[] = {
    {{"AMBIENTE", "Ambiente", "Ambient", "Ambiente", "Ambiente"}},
    {{"EVAPORADOR", "Evaporador", "Evaporator", "Evaporador", "\xC9vaporateur"}},
    {{"SENSOR_3", "Sensor 3", "Sensor 3", "Sensor 3", UntranslatedMarker}},
    {{"DIFERENCIAL", "Diferencial (S3-S1)", "Differential (S3-S1)", "Diferencial (S3-S1)", UntranslatedMarker}},
    {{"CONDENSADOR", "Condensador", "Condenser", "Condensador", UntranslatedMarker}},
    {{"EVAPORADOR_2", "Evaporador", "Evaporator", "Evaporador", "\xC9vaporateur"}},
};

// A sensor field holding this is a sensor the instrument has not fitted.
constexpr std::int64_t NotFitted = 9990;

// An odd "tipo" is °F, shown in whole degrees.
constexpr TFieldTest Fahrenheit = BitsSet("tipo", 1);

TModelDescription MakeDescription()
{
    const auto decimals = Choose(Fahrenheit, 0, 1);
    return {
        .Captions = DR705DatTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(DR705DatTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Ambiente", .CaptionKey = "AMBIENTE", .Unit = FahrenheitWhen(Fahrenheit)},
                     {.Name = "Evaporador",
                      .CaptionKey = "EVAPORADOR",
                      .Unit = FahrenheitWhen(Fahrenheit),
                      .Only = IsNot("Temp2", NotFitted)},
                     // Captioned by the sensor's mode in BuildPanel.
                     {.Name = "Condensador",
                      .CaptionKey = "SENSOR_3",
                      .Unit = FahrenheitWhen(Fahrenheit),
                      .Only = IsNot("Temp3", NotFitted)}},
        .Lamps = {{.Caption = "REFR"}, {.Caption = "FAN"}, {.Caption = "DEFR"}, {.Caption = "BUZZ"},
                  {.Caption = "DOOR"}},
        // No range test: the instrument's error bits show "Err".
        .Update = {ShowValue("Ambiente", "Temp1").WithDecimals(decimals).Scaled(0.1).ErrorWhen(BitsSet("Erros", 1)),
                   ShowValue("Evaporador", "Temp2").WithDecimals(decimals).Scaled(0.1).ErrorWhen(BitsSet("Erros", 2)),
                   ShowValue("Condensador", "Temp3").WithDecimals(decimals).Scaled(0.1).ErrorWhen(BitsSet("Erros", 4)),
                   ShowLamp("REFR", "REFR"), ShowLamp("FAN", "FANS"), ShowLamp("DEFR", "DEFR"),
                   ShowLamp("BUZZ", "BUZZ"), ShowLamp("DOOR", "DOOR"), ShowHint("Ambiente", 1, decimals),
                   ShowHint("Evaporador", 2, decimals), ShowHint("Condensador", 3, decimals)},
        // The model has no GPRS alarm variables.
        .GprsVariables = {},
        .FrameLength = 179,
        .TypeFields = {.TipoByte = 4},
        // The ambient limits live in the instrument's setup: shown, not edited.
        // The third slot is offered whether or not the sensor is fitted.
        .Slots = {SetupLimitSlot("AMBIENTE", decimals, 1),
                  {.CaptionKey = "EVAPORADOR", .Decimals = decimals, .Pair = 2},
                  {.CaptionKey = "CONDENSADOR", .Decimals = decimals, .Pair = 3}, SpareSlot(decimals)},
    };
}

// The caption key of the third sensor by its mode.
std::string_view ThirdSensorKey(std::int64_t mode)
{
    switch (mode) {
    case 11:
        return "DIFERENCIAL";
    case 12:
        return "CONDENSADOR";
    case 13:
        return "EVAPORADOR_2";
    default:
        return "SENSOR_3";
    }
}

} // namespace dr705dat

TVwrDR705Dat::TVwrDR705Dat() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrDR705Dat::Description()
{
    static const TModelDescription description = dr705dat::MakeDescription();
    return description;
}

void TVwrDR705Dat::BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    TVwrBaseInstrument::BuildPanel(package, row, panel);
    auto* third = panel ? qobject_cast<TqvLabeledDisplay*>(panel->FindComponent("Condensador")) : nullptr;
    if (third) {
        const std::int64_t mode = TRowValues(package, row).Int("Mode_D1_S3");
        third->DisplayLabel()->SetCaption(ClassText(dr705dat::ThirdSensorKey(mode)));
    }
}
