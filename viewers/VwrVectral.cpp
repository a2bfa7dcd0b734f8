/*
 * Describes a panel with up to three phase voltages and a relay lamp, and gives the description to
 * the base viewer. The update steps come from PhaseUpdate, kept apart and public so that a derived
 * monitor can reuse them with its own error tests. Such a monitor passes its own description
 * through the protected constructor, while the public one uses the description built here.
 */
#include "viewers/VwrVectral.h"

#include <iterator>

namespace vectral {

// Also the texts of the Voltaris monitors.
const LanguageTable VectralTexts[] = {
    {{"FASE R", "Fase R", "Phase R", "Fase R", UntranslatedMarker}},
    {{"FASE S", "Fase S", "Phase S", "Fase S", UntranslatedMarker}},
    {{"FASE T", "Fase T", "Phase T", "Fase T", UntranslatedMarker}},
};

TModelDescription MakeDescription()
{
    // Phase R has no condition, so it is there for any "QtdFases"; a value of 2 adds S, and 3 or
    // more adds T as well. The GPRS variables and the slots have no such test and list the three
    // phases in every case.
    return {
        .Captions = VectralTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(VectralTexts)),
        .PanelHeight = 40,
        // "QtdFases", the phases in use, decides which phases the panel has.
        .Displays = {{.Name = "FaseR", .CaptionKey = "FASE R", .Unit = std::string_view("Vac")},
                     {.Name = "FaseS", .CaptionKey = "FASE S", .Unit = std::string_view("Vac"),
                      .Only = AtLeast("QtdFases", 2)},
                     {.Name = "FaseT", .CaptionKey = "FASE T", .Unit = std::string_view("Vac"),
                      .Only = AtLeast("QtdFases", 3)}},
        .Lamps = {{.Caption = "RELAY"}},
        .Update = vectral::PhaseUpdate(IsNot("EFaseR", 0), IsNot("EFaseS", 0), IsNot("EFaseT", 0)),
        .GprsVariables = {{"Tens\xE3o Phase R", 3, 16, 0, 0},
                          {"Tens\xE3o Phase S", 3, 14, 0, 0},
                          {"Tens\xE3o Phase T", 3, 12, 0, 0},
                          {"Sa\xED" "da RELAY", 0, 3, 0, 1},
                          {"Alarme - Erro leitura fase R", 0, 4, 0, 1},
                          {"Alarme - Erro leitura fase S", 0, 4, 0, 2},
                          {"Alarme - Erro leitura fase T", 0, 4, 0, 4},
                          {"Alarme - Assimetria Angular", 0, 4, 0, 8},
                          {"Alarme - Assimetria Modular", 0, 4, 0, 16},
                          {"Alarme - Tens\xE3o fora da faixa permitida", 0, 4, 0, 32},
                          {"Alarme - Sequ\xEAncia de fases invertida", 0, 4, 0, 64},
                          {"Alarme - Mem\xF3ria cheia", 0, 5, 0, 2}},
        .FrameLength = 64,
        // The model takes no type field from a frame.
        .TypeFields = {},
        // Whole volts on the panel, tenths in the dialog (it scales by at least 10).
        .Slots = {{.CaptionKey = "FASE R", .Decimals = 0, .Pair = 1},
                  {.CaptionKey = "FASE S", .Decimals = 0, .Pair = 2},
                  {.CaptionKey = "FASE T", .Decimals = 0, .Pair = 3}, SpareSlot(0)},
    };
}

} // namespace vectral

namespace vectral {

// The tests are parameters because the error may be held in different ways: this model has one
// field per phase. The display names FaseR, FaseS and FaseT, the lamp RELAY and the fields VoltR,
// VoltS, VoltT and OUT1 are fixed, so a description that uses these steps must keep those names.
std::vector<TUpdateStep> PhaseUpdate(const TFieldTest& errorR, const TFieldTest& errorS, const TFieldTest& errorT)
{
    // No scale or decimals are given, as the fields hold whole volts. The hint numbers 1 to 3
    // match the Pair of the phase slots.
    return {ShowValue("FaseR", "VoltR").ErrorWhen(errorR),
            ShowValue("FaseS", "VoltS").ErrorWhen(errorS),
            ShowValue("FaseT", "VoltT").ErrorWhen(errorT),
            ShowLamp("RELAY", "OUT1"),
            ShowHint("FaseR", 1, 0),
            ShowHint("FaseS", 2, 0),
            ShowHint("FaseT", 3, 0)};
}

} // namespace vectral

TVwrVectral::TVwrVectral() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrVectral::Description()
{
    // Built at the first call and kept until the program ends, so the pointer given to the base
    // viewer stays valid.
    static const TModelDescription description = vectral::MakeDescription();
    return description;
}
