/*
 * Extends the four-circuit rack panel with two rows of three thermostat temperatures under a
 * dividing line, and adds their variables to the inherited frame description. Building runs from
 * top to bottom, each part placed from the bounds of the one before, so the steps cannot be
 * reordered. The update hands the temperatures to the inherited UpdateRack as a callback, which
 * runs them between the circuits and the output LEDs.
 */
#include "viewers/VwrNBQ5201.h"

#include "components/qvLabeledDisplay.h"
#include "components/qvPanelDisplay.h"
#include "core/Formata.h"
#include "platform/QtText.h"
#include "platform/Vcl.h"
#include "platform/bsSkinBevel.h"
#include "viewers/RackChannels.h"

#include <iterator>
#include <string>

namespace nbq5201 {

// Takes the place of the inherited table, so it also carries the suction and discharge keys that
// BuildCircuitRows asks for and the pressure key of the inherited slots.
const LanguageTable NBQ5201Texts[] = {
    {{"SUC\xC7\xC3O", "Suc\xE7\xE3o", "Suction", "Succi\xF3n", UntranslatedMarker}},
    {{"DESCARGA", "Descarga", "Discharge", "Descarga", UntranslatedMarker}},
    {{"PRESS\xC3O", "Press\xE3o", "Pressure", "Presi\xF3n", UntranslatedMarker}},
    {{"TEMPERATURA_X", "Temperatura %s", "Temperature %s", "Temperatura %s", UntranslatedMarker}},
};

constexpr std::int32_t Thermostats = 6;
// Where the thermostat variables stand: after the sixteen of the pressure switches.
constexpr std::ptrdiff_t ThermostatVariablesAt = 16;

TModelDescription MakeDescription()
{
    TModelDescription model = TVwrNBQ5200::Description();
    model.Captions = NBQ5201Texts;
    model.CaptionRows = static_cast<std::int32_t>(std::size(NBQ5201Texts));
    model.PanelHeight = 160;
    model.FrameLength = 192;
    // Tenths when bit 0 is set: the other way round from the gas temperatures.
    const auto decimals = Choose(BitsSet("tipo", 1), 1, 0);
    static const char* const names[Thermostats] = {"Termostato 1 Temperatura", "Termostato 2 Temperatura",
                                                   "Termostato 3 Temperatura", "Termostato 4 Temperatura",
                                                   "Termostato 5 Temperatura", "Termostato 6 Temperatura"};
    // Gathered first and inserted in one go, which keeps them in order 1 to 6; inserting each at
    // the same position would reverse them. Their bytes step down by ten, from 188 for the first
    // to 138 for the sixth.
    std::vector<TGprsVariableDesc> thermostats;
    for (std::int32_t n = 0; n < Thermostats; ++n)
        thermostats.push_back({names[n], 2, 188 - 10 * n, decimals, 0});
    // They take indexes 16 to 21 and push the outputs and inputs back. The inherited list must
    // hold at least sixteen entries, and a change to its switch variables must be matched in
    // ThermostatVariablesAt.
    model.GprsVariables.insert(model.GprsVariables.begin() + ThermostatVariablesAt, thermostats.begin(),
                               thermostats.end());
    return model;
}

} // namespace nbq5201

TVwrNBQ5201::TVwrNBQ5201() : TVwrNBQ5200(&Description()) {}

const TModelDescription& TVwrNBQ5201::Description()
{
    static const TModelDescription description = nbq5201::MakeDescription();
    return description;
}

void TVwrNBQ5201::BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    if (!panel)
        return;
    const TRowValues values(package, row);
    ResizeControl(panel, panel->width(), Model()->PanelHeight);
    // Tighter gaps than the NBQ5200's 15 and 15 leave room for the temperatures. The last demand
    // display tells where the circuits end.
    const TqvLabeledDisplay* lastDemand = BuildCircuitRows(values, panel, 3, 7);
    // The same sum as in BuildCircuitRows, so the temperatures line up with the circuits above;
    // change both together.
    const std::int32_t firstLeft = panel->CaptionMargin() + panel->CaptionWidth() + 20;
    // The line between the pressures and the temperatures.
    auto* line = new TbsSkinBevel(panel);
    line->SetShape(TBevelShape::bsTopLine);
    SetControlBounds(line, firstLeft, lastDemand->y() + lastDemand->height() + lastDemand->LabelSpacing() + 3, 350, 3);
    // Qt hides a widget when it moves to a new parent, so it is made visible only after this.
    line->setParent(panel);
    line->setVisible(true);
    // The literals are split because F and C are hexadecimal digits and would otherwise be read as
    // part of the escape.
    const std::string unit = BitsSet("tipo", 2).Holds(values) ? "\xB0" "F" : "\xB0" "C";
    std::int32_t top = line->y() + line->height() + 15;
    const TqvLabeledDisplay* previous = nullptr;
    for (std::int32_t n = 1; n <= nbq5201::Thermostats; ++n) {
        const std::string number = std::to_string(n);
        TqvLabeledDisplay* display = AddLabeledDisplay(panel, FormatText(ClassText("TEMPERATURA_X"), {number}), unit);
        // UpdatePanel finds the display by this name.
        display->setObjectName(ToQString("Temperatura" + number));
        SetControlBounds(display, previous ? NextLeft(previous) : firstLeft, top, display->width(), display->height());
        previous = display;
        // Three a row.
        if (n == 3) {
            // Clearing the previous display sends the fourth back to the first left, one display
            // height plus 15 pixels lower.
            top += display->height() + 15;
            previous = nullptr;
        }
    }
    BuildOutputColumns(panel, 25);
}

void TVwrNBQ5201::UpdatePanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    const TRowValues values(package, row);
    // Pressures in tenths with bit 1 of "tipo", temperatures with bit 0 clear.
    const std::int32_t pressureDecimals = BitsSet("tipo", 2).Holds(values) ? 1 : 0;
    // Capturing by reference is enough, since UpdateRack calls this before it returns and does not
    // keep it.
    UpdateRack(values, panel, pressureDecimals, [&] {
        const std::int32_t decimals = BitsClear("tipo", 1).Holds(values) ? 1 : 0;
        for (std::int32_t n = 1; n <= nbq5201::Thermostats; ++n) {
            const std::string number = std::to_string(n);
            // Bit 1 alone counts in both bytes: an enabled value of 1 is still not in use and
            // shows "-", while 2 or 3 is in use.
            const std::int64_t errors = values.Int("DataErrors" + number) & 0xFF;
            const std::int64_t enabled = values.Int("DataEnabled" + number) & 0xFF;
            // The row holds tenths, so 253 becomes 25.3; the decimals change only how it is shown.
            SetChannelValue(panel, "Temperatura" + number,
                            static_cast<double>(values.Int("TempTermos" + number)) * 0.1, decimals,
                            (errors & 0x02) != 0, (enabled & 0x02) != 0);
        }
    });
}
