/*
 * Describes a panel whose unit, decimals and valid range all follow "tipo", and fills that field
 * from GPRS frames. ApplyGprsFrame turns the model byte into 0 or 1 and saves the instrument; the
 * rules in the description later read "tipo" to choose between °C and °F. The two halves must
 * agree that 1 means °F.
 */
#include "viewers/VwrDR705time.h"

#include "core/Instrumento.h"

#include <iterator>

namespace dr705time {

const LanguageTable DR705timeTexts[] = {
    {{"AMBIENTE", "Ambiente", "Ambient", "Ambiente", "Ambiente"}},
    {{"EVAPORADOR", "Evaporador", "Evaporator", "Evaporador", "\xC9vaporateur"}},
};

constexpr TFieldTest Fahrenheit = Is("tipo", 1);

TModelDescription MakeDescription()
{
    // Both rules below switch on the same test, so unit and limits change together. The °F limits
    // are the °C ones converted: -50.0 x 1.8 + 32 = -58.0 and 75.0 x 1.8 + 32 = 167.0.
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // Tenths in both units: -50.0 to 75.0 °C, -58.0 to 167.0 °F.
    const auto valid = Choose(Fahrenheit, TRange {-580, 1670}, TRange {-500, 750});
    // Tests for 0 where decimals tests for 1; the two rules agree for 0 and 1, the only values
    // ApplyGprsFrame writes.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    return {
        .Captions = DR705timeTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(DR705timeTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Ambiente", .CaptionKey = "AMBIENTE", .Unit = FahrenheitWhen(Fahrenheit)},
                     {.Name = "Evaporador", .CaptionKey = "EVAPORADOR", .Unit = FahrenheitWhen(Fahrenheit)}},
        .Lamps = {{.Caption = "REFR"}, {.Caption = "FANS"}, {.Caption = "DEFR"}},
        .Update = {ShowValue("Ambiente", "Temperatura1").WithDecimals(decimals).Within(valid).Scaled(0.1),
                   ShowValue("Evaporador", "Temperatura2").WithDecimals(decimals).Within(valid).Scaled(0.1),
                   ShowLamp("REFR", "Comp"), ShowLamp("FANS", "Fan"), ShowLamp("DEFR", "Def"),
                   ShowHint("Ambiente", 1, decimals), ShowHint("Evaporador", 2, decimals)},
        .GprsVariables = {{"Temperatura Ambiente", 3, 15, decimals, 0},
                          {"Temperatura Evaporador", 3, 13, decimals, 0},
                          {"Sa\xED" "da REFR", 0, 8, 0, 1},
                          {"Sa\xED" "da FANS", 0, 7, 0, 1},
                          {"Sa\xED" "da DEFR", 0, 6, 0, 1},
                          {"Alarme - Fim degelo por tempo", 0, 9, 0, 1}},
        .FrameLength = 67,
        .Slots = {{.CaptionKey = "AMBIENTE", .Decimals = slotDecimals, .Pair = 1},
                  {.CaptionKey = "EVAPORADOR", .Decimals = slotDecimals, .Pair = 2}, SpareSlot(slotDecimals),
                  SpareSlot(slotDecimals)},
    };
}

} // namespace dr705time

TVwrDR705time::TVwrDR705time() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrDR705time::Description()
{
    static const TModelDescription description = dr705time::MakeDescription();
    return description;
}

// Returns false with the instrument untouched when an argument is null or the frame is too short,
// otherwise the result of the save.
bool TVwrDR705time::ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const
{
    // The model byte (1) is all that is read.
    if (!instrument || !frame || length < 2)
        return false;
    // Model 7 becomes 1 and model 6 becomes 0. This must precede the save, which is given only the
    // instrument.
    instrument->Tipo = frame[1] == 7 ? 1 : 0;
    return SaveInstrument(instrument);
}
