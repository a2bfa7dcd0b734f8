/*
 * Describes the KV372NDat panel as data and passes its virtual-alarm dialog to the routine the
 * KV372 family shares. The texts come from KV372DatTexts, defined with the KV372Xt viewer, so a
 * change to that table also affects the KV372XtDAT. Slots stays empty because
 * EditStageVirtualAlarms fills the dialog in code.
 */
#include "viewers/VwrKV372NDat.h"

#include "viewers/VwrKV372Xt.h"

#include <iterator>

namespace kv372ndat {

TModelDescription MakeDescription()
{
    // The unit comes from bit 0 of "TipoValue", the decimals from "tipo".
    const auto decimals = Choose(Is("tipo", 0), 1, 0);
    // std::size works on this extern table because its declaration states the bound.
    return {
        .Captions = KV372DatTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV372DatTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = FahrenheitWhen(BitsSet("TipoValue", 1))}},
        .Lamps = {{.Caption = "OUT1"}, {.Caption = "OUT2"}, {.Caption = "OUT3"}, {.Caption = "OUT4"},
                  {.Caption = "BUZZ"}},
        // No range test: only the sensor error bit shows "Err".
        .Update = {ShowValue("Temperatura", "temperatura")
                       .WithDecimals(decimals)
                       .Scaled(0.1)
                       .ErrorWhen(BitsSet("ErrosAlarmes", 2)),
                   ShowLamp("OUT1", "out1"), ShowLamp("OUT2", "out2"), ShowLamp("OUT3", "out3"),
                   ShowLamp("OUT4", "out4"), ShowLamp("BUZZ", "buzz"), ShowHint("Temperatura", 1, decimals)},
        // The model has no GPRS alarm variables.
        .GprsVariables = {},
        .FrameLength = 170,
        .TypeFields = {.TipoByte = 4},
        .Slots = {},
    };
}

} // namespace kv372ndat

TVwrKV372NDat::TVwrKV372NDat() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV372NDat::Description()
{
    static const TModelDescription description = kv372ndat::MakeDescription();
    return description;
}

// Calls a static method, as this class does not derive from TVwrKV372Xt. With the threshold of 2,
// an alarme2H of 2 selects the read-only setup case, while 1 leaves the ambient pair on offer.
void TVwrKV372NDat::EditVirtualAlarms(TInstrumento* instrument) const
{
    TVwrKV372Xt::EditStageVirtualAlarms(instrument, 2, ClassText("GroupBox3"), ClassText("TEMPERATURA_AMBIENTE"));
}
