/*
 * Describes the controller's panel, GPRS variables and limit slots as data that the constructor
 * hands to the base viewer. The description holds tests on fields such as "tipo" instead of
 * finished values, so a single one serves instruments with different units. Only the GPRS side is
 * code here: a frame rewrites the instrument's type fields and saves them, and the frame length
 * asked for afterwards follows from the version stored there.
 */
#include "viewers/VwrNBQ260.h"

#include "components/qvLabeledDisplay.h"
#include "core/Instrumento.h"

#include <iterator>

namespace nbq260 {

// The first column is the key that CaptionKey and the slots name, so a key changed here must be
// changed there too, escapes included.
const LanguageTable NBQ260Texts[] = {
    {{"PRESS\xC3O", "Press\xE3o", "Pressure", "Presi\xF3n", UntranslatedMarker}},
    {{"Anal\xF3gica", "Anal\xF3gica", "Analog", "Anal\xF3gica", UntranslatedMarker}},
};

TModelDescription MakeDescription()
{
    // The unit label tests "tipo" 1, the decimals any "tipo" but 0.
    const auto decimals = Choose(IsNot("tipo", 0), 1, 0);
    // The slots take their decimals from "tipo2", not "tipo": 0 gives one decimal, anything else
    // whole numbers.
    const auto slotDecimals = Choose(Is("tipo2", 0), 1, 0);
    // Scaled(0.1) applies in either unit and the decimals only set the places shown: a raw 120
    // reads 12.0 or 12. The output names are split after \xED because the "d" and "a" that follow
    // are hex digits and would be read as part of the escape.
    return {
        .Captions = NBQ260Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(NBQ260Texts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Pressao",
                      .CaptionKey = "PRESS\xC3O",
                      .Unit = Choose<std::string_view>(Is("tipo", 1), "bar", "psi")},
                     // Control modes 1 to 3 do not drive the analog output.
                     {.Name = "Analogica",
                      .CaptionKey = "Anal\xF3gica",
                      .Unit = std::string_view("%"),
                      .Only = OutOfRange("ControlMode", 1, 3),
                      .Tweak = [](TqvLabeledDisplay& display, const TRowValues&) {
                          // The size is lowered from what the display has at that moment, so a
                          // second run on the same display would shrink it again.
                          display.Font().SetSize(display.Font().Size() - 2);
                      }}},
        .Lamps = {{.Caption = "OUT1"},
                  {.Caption = "OUT2"},
                  {.Caption = "OUT3"},
                  {.Caption = "OUT4"},
                  {.Caption = "ALRM"}},
        .Update = {ShowValue("Pressao", "Pressao").WithDecimals(decimals).Scaled(0.1).ErrorWhen(IsNot("ESensor", 0)),
                   ShowValue("Analogica", "SaidaPercen").WithDecimals(1).Scaled(0.1), ShowLamp("OUT1", "Out1"),
                   ShowLamp("OUT2", "Out2"), ShowLamp("OUT3", "Out3"), ShowLamp("OUT4", "Out4"),
                   ShowLamp("ALRM", "ALRM"), ShowHint("Pressao", 1, decimals)},
        .GprsVariables = {{"Press\xE3o", 3, 16, Choose(BitsSet("tipo", 1), 1, 0), 0},
                          {"Sa\xED" "da Anal\xF3gica", 3, 20, 1, 0},
                          {"Sa\xED" "da OUT1", 0, 5, 0, 1},
                          {"Sa\xED" "da OUT2", 0, 5, 0, 2},
                          {"Sa\xED" "da OUT3", 0, 5, 0, 4},
                          {"Sa\xED" "da OUT4", 0, 5, 0, 8},
                          {"Sa\xED" "da ALRM", 0, 5, 0, 16}},
        .FrameLength = 92,
        .Slots = {SetupLimitSlot("PRESS\xC3O", slotDecimals, 1),
                  SpareSlot(slotDecimals), SpareSlot(slotDecimals), SpareSlot(slotDecimals)},
    };
}

} // namespace nbq260

TVwrNBQ260::TVwrNBQ260() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrNBQ260::Description()
{
    static const TModelDescription description = nbq260::MakeDescription();
    return description;
}

std::int32_t TVwrNBQ260::GetGprsFrameLength(const TInstrumento* instrument) const
{
    // Version 2 on sends four more bytes; -1 is an instrument whose type was
    // never read.
    const std::int32_t tipo = instrument ? instrument->Tipo : -1;
    // The shift drops the four low bits, unit bit included: "tipo" 33 is version 2 and gives 96,
    // "tipo" 17 is version 1 and gives 92. A null instrument counts as version 0.
    const std::int32_t version = tipo == -1 ? 0 : tipo >> 4;
    return version < 2 ? 92 : 96;
}

bool TVwrNBQ260::ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const
{
    // The order matters: the null test guards the dereference, and a frame too short for the type
    // fields ends the chain before anything is saved.
    return instrument && TakeTypeFields(*instrument, frame, length) && SaveInstrument(instrument);
}

bool TVwrNBQ260::TakeTypeFields(TInstrumento& instrument, const std::uint8_t* frame, std::int32_t length)
{
    // Byte 4 is the last one read, hence at least five bytes.
    if (!frame || length < 5)
        return false;
    // With byte 3 = 2 and byte 4 = 0x81, "tipo" becomes 2 x 16 + 1 = 33 and "tipo2" becomes 1.
    instrument.Tipo = frame[3] * 16 + (frame[4] & 0x01);
    instrument.Tipo2 = (frame[4] & 0x80) != 0 ? 1 : 0;
    return true;
}
