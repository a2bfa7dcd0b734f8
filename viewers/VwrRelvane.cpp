/*
 * Describes a three-phase voltage monitor as data, with three line voltages, four lamps and the
 * matching frame variables, and leaves building and updating to the base class. The one departure
 * is the voltage step: it reads the row and calls back into the viewer, which writes "Off" over
 * the reading while the instrument is in standby.
 */
#include "viewers/VwrRelvane.h"

#include "components/qvLabeledDisplay.h"

#include <iterator>

namespace relvane {

const LanguageTable RelvaneTexts[] = {
    {{"FASE RS", "Tens\xE3o RS", "RS Voltage", "Tensi\xF3n RS", UntranslatedMarker}},
    {{"FASE ST", "Tens\xE3o ST", "ST Voltage", "Tensi\xF3n ST", UntranslatedMarker}},
    {{"FASE TR", "Tens\xE3o TR", "TR Voltage", "Tensi\xF3n TR", UntranslatedMarker}},
};

// One line voltage: the standby flag of the whole instrument, then the value
// and its phase's error.
TUpdateStep ShowPhase(std::string_view display, std::string_view field, std::string_view errorField)
{
    // The step keeps views, not copies, of the three names, so their characters must outlive the
    // description; the string literals passed below do.
    return RunStep([display, field, errorField](const TVwrBaseInstrument& viewer, const TRowValues& row,
                                                TqvPanelDisplay* panel) {
        // The flag is not tied to a phase, so all three displays go to "Off" together.
        const bool standby = row.Int("STANDBY") != 0;
        const double value = static_cast<double>(row.Int(field));
        const bool error = row.Int(errorField) != 0;
        // The cast is unchecked: these steps may run only on a TVwrRelvane or a class derived from
        // it. Another viewer that copied this description would have to replace them.
        static_cast<const TVwrRelvane&>(viewer).SetPhaseValue(panel, std::string(display), value, error, standby);
    });
}

TModelDescription MakeDescription()
{
    // Applies to the frame variables alone; the panel, the hints and the slots show whole volts
    // whatever "tipo" is. The hints for 1, 2 and 3 use the same numbers as the slot pairs. In byte
    // 5 each lamp has its own bit, so a value of 5 means OUT and INV are on.
    const auto decimals = Choose(Is("tipo", 1), 0, 1);
    return {
        .Captions = RelvaneTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(RelvaneTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "FaseRS", .CaptionKey = "FASE RS", .Unit = std::string_view("Vac")},
                     {.Name = "FaseST", .CaptionKey = "FASE ST", .Unit = std::string_view("Vac")},
                     {.Name = "FaseTR", .CaptionKey = "FASE TR", .Unit = std::string_view("Vac")}},
        .Lamps = {{.Caption = "OUT"}, {.Caption = "SEL"}, {.Caption = "INV"}, {.Caption = "ALRM"}},
        .Update = {ShowPhase("FaseRS", "VoltR", "EFaseR"), ShowPhase("FaseST", "VoltS", "EFaseS"),
                   ShowPhase("FaseTR", "VoltT", "EFaseT"), ShowLamp("OUT", "OUT1"), ShowLamp("SEL", "OUT2"),
                   ShowLamp("INV", "INV"), ShowLamp("ALRM", "OUT3"), ShowHint("FaseRS", 1, 0),
                   ShowHint("FaseST", 2, 0), ShowHint("FaseTR", 3, 0)},
        .GprsVariables = {{"Tens\xE3o RS", 2, 14, decimals, 0},
                          {"Tens\xE3o ST", 2, 12, decimals, 0},
                          {"Tens\xE3o TS", 2, 10, decimals, 0},
                          {"Sa\xED" "da OUT", 0, 5, 0, 1},
                          {"Sa\xED" "da SEL", 0, 5, 0, 2},
                          {"Sa\xED" "da INV", 0, 5, 0, 4},
                          {"Sa\xED" "da ALRM", 0, 5, 0, 8}},
        .FrameLength = 69,
        // The model takes no type field from a frame.
        .TypeFields = {},
        .Slots = {{.CaptionKey = "FASE RS", .Decimals = 0, .Pair = 1},
                  {.CaptionKey = "FASE ST", .Decimals = 0, .Pair = 2},
                  {.CaptionKey = "FASE TR", .Decimals = 0, .Pair = 3}, SpareSlot(0)},
    };
}

} // namespace relvane

TVwrRelvane::TVwrRelvane() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrRelvane::Description()
{
    static const TModelDescription description = relvane::MakeDescription();
    return description;
}

QWidget* TVwrRelvane::SetPhaseValue(TqvPanelDisplay* panel, const std::string& name, double value, bool error,
                                    bool standby) const
{
    // The value is written first, so that in standby "Off" is the last text set; the other way
    // round the reading would replace it. The error is passed on even in standby.
    QWidget* control = SetDisplayValue(panel, name, value, 0, error);
    if (control && standby) {
        // The cast gives null for a control of another type, which then keeps what SetDisplayValue
        // gave it.
        if (auto* display = qobject_cast<TqvLabeledDisplay*>(control))
            display->SetCaption("Off");
    }
    return control;
}
