/*
 * Extends the KV372Xt version 4 viewer for the KV372XtDAT. MakeDescription takes the parent's
 * panel and update steps, appends lamp steps and supplies another GPRS layout, while the dialog
 * goes through the shared EditStageVirtualAlarms. Two text tables are in play: the panel uses the
 * parent's, the dialog the one reached through m_texts.
 */
#include "viewers/VwrKV372XtDAT.h"

#include "viewers/VwrKV372Xt.h"

#include <iterator>

namespace kv372xtdat {

TModelDescription MakeDescription()
{
    const TModelDescription& parent = TVwrKV372Xtv4::Description();
    // A copy, since the parent's list is const and still serves its own viewer. The parent's lamp
    // steps stay in it, and the added ones set the same lamps again: an ErrosFlags of 5 (1 + 4)
    // lights OUT1 and OUT3.
    std::vector<TUpdateStep> update = parent.Update;
    // The output bits of "ErrosFlags" are what the lamps show: written last.
    for (const TUpdateStep& lamp : {ShowLamp("OUT1", "ErrosFlags", 1), ShowLamp("OUT2", "ErrosFlags", 2),
                                    ShowLamp("OUT3", "ErrosFlags", 4), ShowLamp("BUZZ", "ErrosFlags", 8)})
        update.push_back(lamp);
    // Applies to the GPRS temperature; the panel's decimals come from the inherited
    // ShowTemperature step, which looks at "tipo2" as well.
    const auto decimals = Choose(Is("tipo", 1), 0, 1);
    return {
        .Captions = parent.Captions,
        .CaptionRows = parent.CaptionRows,
        .PanelHeight = parent.PanelHeight,
        .Displays = parent.Displays,
        .Lamps = parent.Lamps,
        .Update = update,
        .GprsVariables = {{"Temperatura", 3, 10, decimals, 0},
                          {"Sa\xED" "da OUT1", 0, 5, 0, 1},
                          {"Sa\xED" "da OUT2", 0, 5, 0, 2},
                          {"Sa\xED" "da OUT3", 0, 5, 0, 4},
                          {"Sa\xED" "da BUZZ", 0, 5, 0, 8},
                          {"Entrada DIG", 0, 5, 0, 16},
                          {"Alarme - Sensor desconectado", 0, 6, 0, 128},
                          {"Alarme - Intra-faixa", 0, 5, 0, 64},
                          {"Alarme - Extra-faixa", 0, 5, 0, 128},
                          {"Alarme - Extra-faixa relativo", 0, 6, 0, 1},
                          {"Alarme - Intra-faixa - Buzzer", 0, 6, 0, 2},
                          {"Alarme - Extra-faixa - Buzzer", 0, 6, 0, 4},
                          {"Alarme - Extra-faixa relativo - Buzzer", 0, 6, 0, 8},
                          {"Alarme - Excedido tempo de porta aberta", 0, 5, 0, 32},
                          {"Alarme - Falta de Energia", 0, 6, 0, 64},
                          {"Alarme - Mem\xF3ria cheia", 0, 7, 0, 2},
                          {"Alarme - Mem\xF3ria corrompida", 0, 7, 0, 8},
                          {"Alarme - Rel\xF3gio desprogramado", 0, 6, 0, 32}},
        .FrameLength = 116,
        .TypeFields = {.TipoByte = 4},
        .Slots = {},
    };
}

} // namespace kv372xtdat

// The parent's table has no "GroupBox3" key, so a second table is added for it. As a reference,
// m_texts must be bound in this list, which happens after the base is built.
TVwrKV372XtDAT::TVwrKV372XtDAT()
    : TVwrKV372Xtv4(&Description()),
      m_texts(AddClassLanguage(KV372DatTexts, static_cast<std::int32_t>(std::size(KV372DatTexts))))
{
}

const TModelDescription& TVwrKV372XtDAT::Description()
{
    static const TModelDescription description = kv372xtdat::MakeDescription();
    return description;
}

// The threshold is 3, so an alarme2H of 2, the setup case for the parent class, still offers the
// ambient pair here.
void TVwrKV372XtDAT::EditVirtualAlarms(TInstrumento* instrument) const
{
    TVwrKV372Xt::EditStageVirtualAlarms(instrument, 3, m_texts.Text("GroupBox3"),
                                        m_texts.Text("TEMPERATURA_AMBIENTE"));
}
