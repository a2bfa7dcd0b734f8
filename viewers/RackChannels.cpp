/*
 * Builds and refreshes what compressor-rack panels have in common, and names their GPRS variables.
 * BuildRackOutputs names its LEDs "Out" plus a number, and ShowRackOutputBits later finds them by
 * the same names, so the two must agree. The circuit and output refreshes both write through
 * SetRackChannel, which also sets the enabled state. The variable names are kept in static tables
 * because descriptions hold only views of them.
 */
#include "viewers/RackChannels.h"

#include "components/qvLabeledDisplay.h"
#include "components/qvOutputShape.h"
#include "components/qvPanelDisplay.h"
#include "platform/Vcl.h"
#include "platform/bsSkinPanel.h"
#include "viewers/ModelDescription.h"
#include "viewers/VwrBaseInstrument.h"

#include <array>

TbsSkinPanel* BuildRackOutputs(const TVwrBaseInstrument& viewer, TqvPanelDisplay* panel, const TRackOutputGrid& grid)
{
    TbsSkinPanel* outputs = viewer.NewOutputsPanel(panel);
    outputs->setParent(panel);
    outputs->setVisible(true);
    std::int32_t left = grid.Left;
    std::int32_t top = grid.Top;
    for (std::int32_t n = 1; n <= grid.Count; ++n) {
        const std::string number = std::to_string(n);
        TqvOutputShape* lamp = viewer.NewOutputShape(panel, number, "Out" + number);
        lamp->setParent(outputs);
        lamp->setVisible(true);
        lamp->LedMargin().SetLeft(3);
        lamp->LedMargin().SetTop(3);
        lamp->LedMargin().SetBottom(3);
        SetControlBounds(lamp, left, top, 26, lamp->height());
        top += lamp->height() + grid.RowGap;
        // A full column sends the next LED back to the top, one column to the right. With the
        // default grid LED 4 closes the first column and LED 5 starts at 9 + 26 + 9 = 44.
        // PerColumn must not be 0, as it divides here.
        if (n % grid.PerColumn == 0) {
            top = grid.Top;
            left += lamp->width() + grid.ColumnGap;
        }
    }
    return outputs;
}

QWidget* SetRackChannel(const TVwrBaseInstrument& viewer, TqvPanelDisplay* panel, const std::string& name,
                        double value, std::int32_t decimals, bool error, bool inUse)
{
    QWidget* control = viewer.SetDisplayValue(panel, name, value, decimals, error);
    if (!control)
        return nullptr;
    // Set on each call in both directions, so a channel that comes back into use is enabled again.
    control->setEnabled(inUse);
    // The dash must follow SetDisplayValue, which would otherwise overwrite it with the value. An
    // LED is no labeled display and is only disabled.
    if (auto* display = qobject_cast<TqvLabeledDisplay*>(control); display && !inUse)
        display->SetCaption("-");
    return control;
}

void ShowRackCircuits(const TVwrBaseInstrument& viewer, const TRowValues& row, TqvPanelDisplay* panel,
                      std::int32_t circuits, std::int32_t pressureDecimals)
{
    constexpr std::int64_t PressureBit = 0x01;
    constexpr std::int64_t DemandBit = 0x20;
    for (std::int32_t n = 1; n <= circuits; ++n) {
        const std::string circuit = std::to_string(n);
        // One byte carries the flags of both channels of the circuit: 0x21 marks pressure and
        // demand, 0x20 demand alone.
        const std::int64_t errors = row.Int("DataErrorsPress" + circuit) & 0xFF;
        const std::int64_t enabled = row.Int("DataEnabledPress" + circuit) & 0xFF;
        // The reply carries tenths: 123 is shown as 12.3.
        const double pressure = static_cast<double>(row.Int("PressaoGasPress" + circuit)) * 0.1;
        SetRackChannel(viewer, panel, "Pressao" + circuit, pressure, pressureDecimals, (errors & PressureBit) != 0,
                       (enabled & PressureBit) != 0);
        const double demand = static_cast<double>(row.Int("DemandaPress" + circuit)) * 0.1;
        SetRackChannel(viewer, panel, "Demanda" + circuit, demand, 1, (errors & DemandBit) != 0,
                       (enabled & DemandBit) != 0);
    }
}

void ShowRackOutputBits(const TVwrBaseInstrument& viewer, const TRowValues& row, TqvPanelDisplay* panel,
                        std::int32_t count)
{
    // Read once, so all LEDs show the same reply. A value of 5 (binary 101) lights Out1 and Out3
    // and leaves the others dark. The shift needs count to be at most 64, the width of the
    // integer.
    const std::int64_t bits = row.Int("OutStat");
    for (std::int32_t n = 1; n <= count; ++n)
        SetRackChannel(viewer, panel, "Out" + std::to_string(n), static_cast<double>((bits >> (n - 1)) & 1), 1, false,
                       true);
}

namespace {

// Entry 0 of a name table stays empty, so that a point's number is its index.
constexpr std::size_t MaxRackPoints = 32;
using TNumberedNames = std::array<std::string, MaxRackPoints + 1>;

TNumberedNames NumberedNames(const std::string& prefix, const std::string& suffix = {})
{
    TNumberedNames names;
    for (std::size_t n = 1; n <= MaxRackPoints; ++n)
        names[n] = prefix + std::to_string(n) + suffix;
    return names;
}

std::string_view NameOf(const TNumberedNames& names, std::int32_t n)
{
    // The lower bound is tested first, so a negative n never reaches the unsigned cast. A number
    // outside 1 to 32 gives an empty name.
    return n >= 1 && static_cast<std::size_t>(n) <= MaxRackPoints ? std::string_view(names[static_cast<std::size_t>(n)])
                                                                  : std::string_view();
}

} // namespace

std::string_view RackOutputVariableName(std::int32_t n)
{
    // Built on the first call and never changed after, which keeps the returned views valid. The
    // literal is split after the escape because the d and a that follow are hex digits too.
    static const TNumberedNames names = NumberedNames("Sa\xED" "da OUT");
    return NameOf(names, n);
}

std::string_view RackInputVariableName(std::int32_t n)
{
    static const TNumberedNames names = NumberedNames("Entrada IN");
    return NameOf(names, n);
}

void AddRackSwitchVariables(std::vector<TGprsVariableDesc>& variables, std::int32_t n,
                            const TRackSwitchPositions& at, const TChoice<std::int32_t>& pressureDecimals,
                            const TChoice<std::int32_t>& temperatureDecimals)
{
    // One table for each kind of variable, filled for all 32 switches at once; later calls only
    // look names up.
    static const TNumberedNames gas = NumberedNames("Pressostato ", " Press\xE3o do G\xE1s");
    static const TNumberedNames temperature = NumberedNames("Pressostato ", " Temperatura do G\xE1s");
    static const TNumberedNames demand = NumberedNames("Pressostato ", " Percentual de demanda");
    static const TNumberedNames analog = NumberedNames("Pressostato ", " Percentual da sa\xED" "da Anal\xF3gica");
    // Appended in the order gas, temperature, demand, analogue; the closing 0 is the mask. An n
    // outside 1 to 32 still appends four entries, with empty names.
    variables.push_back({NameOf(gas, n), 2, at.Gas, pressureDecimals, 0});
    variables.push_back({NameOf(temperature, n), 3, at.Temperature, temperatureDecimals, 0});
    variables.push_back({NameOf(demand, n), 3, at.Demand, 1, 0});
    variables.push_back({NameOf(analog, n), 3, at.Analog, 1, 0});
}
