/*
 * Describes a controller whose displays depend on what it measures, again as data for the base
 * viewer. Units come from two separate bits of "tipo", while the displays present, their errors
 * and the six outputs come from bit fields of the reply. Part of the GPRS list and the reading of
 * the type bytes are borrowed from the NBQ260 viewer, so changes there act here as well.
 */
#include "viewers/VwrNBQ260v4.h"

#include "components/qvLabeledDisplay.h"
#include "core/Instrumento.h"
#include "viewers/VwrNBQ260.h"

#include <iterator>

namespace nbq260v4 {

// These keys are matched by the displays and the limit slots below, so they have to stay identical
// in both places.
const LanguageTable NBQ260v4Texts[] = {
    {{"PRESS\xC3O", "Press\xE3o", "Pressure", "Presi\xF3n", UntranslatedMarker}},
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"Anal\xF3gica", "Anal\xF3gica", "Analog", "Anal\xF3gica", UntranslatedMarker}},
};

// Bit 0 of "tipo": °F (whole degrees); bit 1: bar (tenths).
constexpr TFieldTest Fahrenheit = BitsSet("tipo", 1);
// The two bits are independent: "tipo" 3 is bar with °F, "tipo" 0 is psi with °C.
constexpr TFieldTest Bar = BitsSet("tipo", 2);

// Shared by the temperature and the analog display, which leaves the pressure as the largest
// figure. It works from the current size, so it must run once per display.
void Smaller(TqvLabeledDisplay& display, const TRowValues&)
{
    display.Font().SetSize(display.Font().Size() - 2);
}

// The pressure, the analog output and outputs 1 to 4 as NBQ260 has them
// (the pressure's decimals by bit 0 of "tipo" there too), then outputs 5 and 6.
std::vector<TGprsVariableDesc> GprsVariables()
{
    // The copy goes by position: the first six entries are the pressure, the analog output and
    // outputs 1 to 4. The seventh, the alarm on mask 16, stays behind because output 5 uses that
    // same bit here. Reordering the NBQ260 list, or cutting it below six entries, would break
    // this. Going through Description() builds that list on demand, whichever viewer is used
    // first.
    const std::vector<TGprsVariableDesc>& nbq260 = TVwrNBQ260::Description().GprsVariables;
    std::vector<TGprsVariableDesc> variables(nbq260.begin(), nbq260.begin() + 6);
    variables.push_back({"Sa\xED" "da OUT5", 0, 5, 0, 16});
    variables.push_back({"Sa\xED" "da OUT6", 0, 5, 0, 32});
    return variables;
}

TModelDescription MakeDescription()
{
    // The arms are reversed between the two: bar gains a decimal, while °F loses one. A raw 235 is
    // shown as 23.5 in bar or °C.
    const auto dp = Choose(Bar, 1, 0);
    const auto dt = Choose(Fahrenheit, 0, 1);
    // The six lamps share the field "Saidas", one mask each: 0x21 lights OUT1 and OUT6.
    // "DataErrors" uses the same bit order as "DataEnabled", pressure then temperature. The pair
    // numbers 1 and 2 of the hints must match those of the limit slots, or a display would show
    // the other quantity's limits.
    return {
        .Captions = NBQ260v4Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(NBQ260v4Texts)),
        .PanelHeight = 40,
        // "DataEnabled" bit 0: the controller measures the pressure, bit 1 the
        // gas temperature; a display left out leaves its place to the next.
        .Displays = {{.Name = "Pressao",
                      .CaptionKey = "PRESS\xC3O",
                      .Unit = Choose<std::string_view>(Bar, "bar", "psi"),
                      .Only = BitsSet("DataEnabled", 1)},
                     {.Name = "Temperatura",
                      .CaptionKey = "TEMPERATURA",
                      .Unit = FahrenheitWhen(Fahrenheit),
                      .Only = BitsSet("DataEnabled", 2),
                      .Tweak = Smaller},
                     {.Name = "Analogica",
                      .CaptionKey = "Anal\xF3gica",
                      .Unit = std::string_view("%"),
                      .Tweak = Smaller}},
        .Lamps = {{.Caption = "OUT1", .Width = 33}, {.Caption = "OUT2", .Width = 33}, {.Caption = "OUT3", .Width = 33},
                  {.Caption = "OUT4", .Width = 33}, {.Caption = "OUT5", .Width = 33}, {.Caption = "OUT6", .Width = 33}},
        .Update = {ShowValue("Pressao", "PressaoGas").WithDecimals(dp).Scaled(0.1).ErrorWhen(BitsSet("DataErrors", 1)),
                   ShowValue("Temperatura", "TemperGas")
                       .WithDecimals(dt)
                       .Scaled(0.1)
                       .ErrorWhen(BitsSet("DataErrors", 2)),
                   ShowValue("Analogica", "Analogico").WithDecimals(1).Scaled(0.1),
                   ShowLamp("OUT1", "Saidas", 0x01), ShowLamp("OUT2", "Saidas", 0x02), ShowLamp("OUT3", "Saidas", 0x04),
                   ShowLamp("OUT4", "Saidas", 0x08), ShowLamp("OUT5", "Saidas", 0x10), ShowLamp("OUT6", "Saidas", 0x20),
                   ShowHint("Pressao", 1, dp), ShowHint("Temperatura", 2, dt)},
        .GprsVariables = GprsVariables(),
        .FrameLength = 68,
        // The controller's own limits, shown without taking input.
        .Slots = {SetupLimitSlot("PRESS\xC3O", dp, 1),
                  SetupLimitSlot("TEMPERATURA", dt, 2),
                  SpareSlot(0), SpareSlot(0)},
    };
}

} // namespace nbq260v4

TVwrNBQ260v4::TVwrNBQ260v4() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrNBQ260v4::Description()
{
    // Built on the first call and kept until the program ends, so the address the constructor
    // passes to the base stays valid and is the same for each viewer.
    static const TModelDescription description = nbq260v4::MakeDescription();
    return description;
}

bool TVwrNBQ260v4::ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const
{
    // The static helper of NBQ260 reads the bytes, and saving happens only when it has accepted
    // the frame. A null instrument stops the chain before the dereference.
    return instrument && TVwrNBQ260::TakeTypeFields(*instrument, frame, length) && SaveInstrument(instrument);
}
