/*
 * Describes a pressure controller entirely as data: the panel, the GPRS variables, the limit slots
 * and where the type sits in a frame. No method of the base viewer is replaced apart from the
 * class name, so a change of behaviour here means a change in the description.
 */
#include "viewers/VwrNBQ270.h"

#include <iterator>

namespace nbq270 {

// The key in the first column is used by both the display and the limit slot.
const LanguageTable NBQ270Texts[] = {
    {{"PRESS\xC3O", "Press\xE3o", "Pressure", "Presi\xF3n", UntranslatedMarker}},
};

// "tipo" above 1: tenths of a bar; 0 and 1: whole psi.
constexpr TFieldTest Bar = Above("tipo", 1);

TModelDescription MakeDescription()
{
    // Unit and decimals share one test so that they change together: a raw 120 reads 12.0 bar with
    // "tipo" 2, but 12 psi with "tipo" 1.
    const auto decimals = Choose(Bar, 1, 0);
    // TypeFields names frame byte 2 and a mask that drops its top bit, so 0x82 counts as "tipo" 2.
    // The outputs are the upper four bits of byte 4: 0x30 means OUT1 and OUT2 are on. The four
    // times lie two bytes apart in falling order, from 14 for Out1 to 8 for Out4. In byte 3 the
    // upper half holds the sensor, pressure and stage alarms and the lower half the time alarms.
    // For whole numbers, AtLeast 2 in the slots selects the same types as Above 1 on the panel.
    return {
        .Captions = NBQ270Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(NBQ270Texts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Pressao",
                      .CaptionKey = "PRESS\xC3O",
                      .Unit = Choose<std::string_view>(Bar, "bar", "psi")}},
        .Lamps = {{.Caption = "OUT1"}, {.Caption = "OUT2"}, {.Caption = "OUT3"}, {.Caption = "OUT4"}},
        .Update = {ShowValue("Pressao", "Pressao").WithDecimals(decimals).Scaled(0.1).ErrorWhen(IsNot("ESensor", 0)),
                   ShowLamp("OUT1", "Out1"), ShowLamp("OUT2", "Out2"), ShowLamp("OUT3", "Out3"),
                   ShowLamp("OUT4", "Out4"), ShowHint("Pressao", 1, decimals)},
        // The GPRS variables test "tipo" 1, not "above 1" as the panel does.
        .GprsVariables = {{"Pressao", 3, 16, Choose(IsNot("tipo", 1), 1, 0), 0},
                          {"Sa\xED" "da OUT1", 0, 4, 0, 16},
                          {"Sa\xED" "da OUT2", 0, 4, 0, 32},
                          {"Sa\xED" "da OUT3", 0, 4, 0, 64},
                          {"Sa\xED" "da OUT4", 0, 4, 0, 128},
                          {"Tempo de Out1 acionado", 3, 14, 0, 0},
                          {"Tempo de Out2 acionado", 3, 12, 0, 0},
                          {"Tempo de Out3 acionado", 3, 10, 0, 0},
                          {"Tempo de Out4 acionado", 3, 8, 0, 0},
                          {"Alarme - Sensor desconectado", 0, 3, 0, 16},
                          {"Alarme - Press\xE3o baixa", 0, 3, 0, 32},
                          {"Alarme - Press\xE3o alta", 0, 3, 0, 64},
                          {"Alarme - Est\xE1gio 3 ou 4 alarmado", 0, 3, 0, 128},
                          {"Alarme - Tempo Out1", 0, 3, 0, 1},
                          {"Alarme - Tempo Out2", 0, 3, 0, 2},
                          {"Alarme - Tempo Out3", 0, 3, 0, 4},
                          {"Alarme - Tempo Out4", 0, 3, 0, 8}},
        .FrameLength = 104,
        .TypeFields = {.TipoByte = 2, .TipoMask = 0x7F},
        // The controller's own pressure limits, shown without taking input.
        .Slots = {SetupLimitSlot("PRESS\xC3O", Choose(AtLeast("tipo", 2), 1, 0), 1),
                  SpareSlot(Choose(AtLeast("tipo", 2), 1, 0)), SpareSlot(Choose(AtLeast("tipo", 2), 1, 0)),
                  SpareSlot(Choose(AtLeast("tipo", 2), 1, 0))},
    };
}

} // namespace nbq270

TVwrNBQ270::TVwrNBQ270() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrNBQ270::Description()
{
    // One description serves all viewers of this class; as a static it outlives them, which keeps
    // the pointer given to the base valid.
    static const TModelDescription description = nbq270::MakeDescription();
    return description;
}
