/*
 * Builds and refreshes a rack panel of two to four pressure circuits and 26 output LEDs, and
 * describes the model's reading frame as data. The operating mode decides, while the panel is
 * built, how many circuit displays exist and how they are captioned. The update reaches the
 * pressures by the object names given at that point, so both halves must agree on them. A derived
 * viewer can reuse the building steps with other gaps and run work of its own in the middle of the
 * update.
 */
#include "viewers/VwrNBQ5200.h"

#include "components/qvLabeledDisplay.h"
#include "components/qvPanelDisplay.h"
#include "platform/QtText.h"
#include "platform/Vcl.h"
#include "platform/bsSkinPanel.h"
#include "viewers/RackChannels.h"

#include <string>

namespace nbq5200 {

constexpr std::int32_t Circuits = 4;
// The count also fixes the bytes read from the frame: output 26 lies in byte 28 - 25 / 8 = 25,
// with mask 1 << 1 = 2.
constexpr std::int32_t Outputs = 26;

// Starts from a copy of the NBQ2810's description, so whatever is not overwritten here, the
// caption table for one, stays as that model has it.
TModelDescription MakeDescription()
{
    // The captions are the NBQ2810's; the GPRS pressure variables and the
    // dialog take the unit from bit 1 of the instrument's "tipo", the panel
    // from bit 0 of the row's.
    TModelDescription model = TVwrNBQ2810::Description();
    // A "tipo" of 1 gives whole pressures and whole temperatures, 2 gives one decimal to both, and
    // 3 gives one to the pressures only.
    const auto pressureDecimals = Choose(BitsSet("tipo", 2), 1, 0);
    const auto temperatureDecimals = Choose(BitsClear("tipo", 1), 1, 0);
    model.PanelHeight = 118;
    model.FrameLength = 131;
    // Empties what the copy brought along, because the loop below only appends; the variables are
    // cleared further down for the same reason.
    model.Slots.clear();
    for (std::int32_t n = 1; n <= Circuits; ++n) {
        static const char* const suffixes[Circuits] = {" 1 ", " 2 ", " 3 ", " 4 "};
        model.Slots.push_back(
            {.CaptionKey = "PRESS\xC3O", .Decimals = pressureDecimals, .Pair = n, .Suffix = suffixes[n - 1]});
    }
    // One group of four per pressure switch, the first at the frame's end.
    constexpr TRackSwitchPositions switches[Circuits] = {
        {127, 125, 117, 17}, {104, 102, 94, 15}, {81, 79, 71, 13}, {58, 56, 48, 11}};
    model.GprsVariables.clear();
    for (std::int32_t n = 1; n <= Circuits; ++n)
        AddRackSwitchVariables(model.GprsVariables, n, switches[n - 1], pressureDecimals, temperatureDecimals);
    // Eight outputs a byte, from byte 28 downwards, the first in bit 0.
    for (std::int32_t n = 1; n <= Outputs; ++n)
        model.GprsVariables.push_back({RackOutputVariableName(n), 0, 28 - (n - 1) / 8, 0, 1 << ((n - 1) % 8)});
    // The five inputs share byte 10, with masks 1 to 16. The NBQ5201 inserts into this list by
    // position, so the order of the groups matters.
    for (std::int32_t n = 1; n <= 5; ++n)
        model.GprsVariables.push_back({RackInputVariableName(n), 0, 10, 0, 1 << (n - 1)});
    return model;
}

// The captions of the four pressures by the operating mode (S suction, D
// discharge); modes without a layout leave them empty.
void CircuitCaptions(std::int64_t mode, const std::string& s, const std::string& d, std::string (&captions)[Circuits])
{
    // The strings arrive empty, so mode 0 leaves the last two blank and mode 1 the fourth, for
    // which BuildCircuitRows makes no display. A mode above 3 still gets four displays, all
    // without a caption.
    switch (mode) {
    case 0:
        captions[0] = s;
        captions[1] = d;
        break;
    case 1:
        captions[0] = s + " 1";
        captions[1] = s + " 2";
        captions[2] = d;
        break;
    case 2:
        captions[0] = s + " 1";
        captions[1] = s + " 2";
        captions[2] = s + " 3";
        captions[3] = d;
        break;
    case 3:
        captions[0] = s + " 1";
        captions[1] = d + " 1";
        captions[2] = s + " 2";
        captions[3] = d + " 2";
        break;
    default:
        break;
    }
}

} // namespace nbq5200

TVwrNBQ5200::TVwrNBQ5200() : TVwrNBQ2810(&Description()) {}

const TModelDescription& TVwrNBQ5200::Description()
{
    // Built on the first call and kept until the program ends, so the address the constructor
    // hands to its base stays valid.
    static const TModelDescription description = nbq5200::MakeDescription();
    return description;
}

TqvLabeledDisplay* TVwrNBQ5200::BuildCircuitRows(const TRowValues& row, TqvPanelDisplay* panel,
                                                 std::int32_t pressureGap, std::int32_t demandGap) const
{
    const std::int64_t mode = row.Int("ModoOper");
    const std::string pressureUnit = BitsSet("tipo", 1).Holds(row) ? "bar" : "psi";
    std::string captions[nbq5200::Circuits];
    nbq5200::CircuitCaptions(mode, ClassText("SUC\xC7\xC3O"), ClassText("DESCARGA"), captions);
    // Circuits 3 and 4 from mode 1 and 2 on (any mode above included).
    const std::int32_t made = mode >= 2 ? 4 : mode >= 1 ? 3 : 2;
    const std::int32_t firstLeft = panel->CaptionMargin() + panel->CaptionWidth() + 20;
    // Makes one row and returns its last display. The demand row takes the top it is given; the
    // pressure row works out its own, since the label height can be read only once a display
    // exists.
    const auto makeRow = [&](const char* name, bool pressures, std::int32_t top) {
        TqvLabeledDisplay* previous = nullptr;
        for (std::int32_t n = 1; n <= made; ++n) {
            TqvLabeledDisplay* display =
                AddLabeledDisplay(panel, pressures ? captions[n - 1] : std::string(), pressures ? pressureUnit : "%");
            display->setObjectName(ToQString(name + std::to_string(n)));
            // With a label 13 high, a spacing of 2 and a gap of 15 the row stands at 30; the later
            // displays reuse the top set by the first.
            if (pressures && n == 1)
                top = display->DisplayLabel()->height() + display->LabelSpacing() + pressureGap;
            SetControlBounds(display, previous ? NextLeft(previous) : firstLeft, top, display->width(),
                             display->height());
            previous = display;
        }
        return previous;
    };
    // At least two displays are made whatever the mode, so the pointer is not null. The pressures
    // must be placed first, as the demand row hangs below them.
    const TqvLabeledDisplay* lastPressure = makeRow("Pressao", true, 0);
    return makeRow("Demanda", false, lastPressure->y() + lastPressure->height() + demandGap);
}

void TVwrNBQ5200::BuildOutputColumns(TqvPanelDisplay* panel, std::int32_t top) const
{
    // Seven to a column gives four columns, the last with five LEDs.
    TbsSkinPanel* outputs = BuildRackOutputs(
        *this, panel, {.Count = nbq5200::Outputs, .PerColumn = 7, .Left = 3, .Top = top, .RowGap = 2, .ColumnGap = 3});
    ResizeControl(outputs, outputs->width() - 70, outputs->height());
}

void TVwrNBQ5200::BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    if (!panel)
        return;
    const TRowValues values(package, row);
    ResizeControl(panel, panel->width(), Model()->PanelHeight);
    BuildCircuitRows(values, panel, 15, 15);
    BuildOutputColumns(panel, 2);
}

void TVwrNBQ5200::UpdateRack(const TRowValues& row, TqvPanelDisplay* panel, std::int32_t pressureDecimals,
                             const std::function<void()>& betweenSteps) const
{
    // All four circuits are passed on whatever the mode; in mode 0 BuildCircuitRows has made no
    // displays for circuits 3 and 4.
    ShowRackCircuits(*this, row, panel, nbq5200::Circuits, pressureDecimals);
    // Calling an empty std::function throws, and the nullptr that UpdatePanel passes makes an
    // empty one.
    if (betweenSteps)
        betweenSteps();
    ShowRackOutputBits(*this, row, panel, nbq5200::Outputs);
    for (std::int32_t n = 1; n <= nbq5200::Circuits; ++n)
        ShowVirtualAlarmHint(panel, "Pressao" + std::to_string(n), row.Package(), row.Row(), n, pressureDecimals);
}

void TVwrNBQ5200::UpdatePanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    const TRowValues values(package, row);
    // Bit 0 also picks the unit in BuildCircuitRows, so bar is shown in tenths and psi in whole
    // numbers.
    UpdateRack(values, panel, BitsSet("tipo", 1).Holds(values) ? 1 : 0, nullptr);
}
