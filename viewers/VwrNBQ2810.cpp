/*
 * Shows a rack of two or three circuits, depending on the operating mode, with a row of pressures,
 * a row of demands and sixteen output LEDs. As captions and display count are known only from the
 * reply, BuildPanel makes the displays itself and the description lists none. It names them by
 * circuit number, and the update uses the same numbers for values and hints. The description still
 * supplies the texts, the limit slots and the GPRS variables, whose units come from the type a
 * frame stores in the instrument.
 */
#include "viewers/VwrNBQ2810.h"

#include "comm/Packages.h"
#include "components/qvLabeledDisplay.h"
#include "components/qvPanelDisplay.h"
#include "core/Instrumento.h"
#include "platform/QtText.h"
#include "platform/Vcl.h"
#include "viewers/RackChannels.h"

#include <iterator>

namespace nbq2810 {

const LanguageTable NBQ2810Texts[] = {
    {{"SUC\xC7\xC3O", "Suc\xE7\xE3o", "Suction", "Succi\xF3n", UntranslatedMarker}},
    {{"DESCARGA", "Descarga", "Discharge", "Descarga", UntranslatedMarker}},
    {{"PRESS\xC3O", "Press\xE3o", "Pressure", "Presi\xF3n", UntranslatedMarker}},
};

// The largest number of circuits; it sizes the caption and switch tables, so raising it needs new
// entries in both.
constexpr std::int32_t Circuits = 3;

// The GPRS pressure variables and the dialog take the unit from bit 1 of the
// instrument's "tipo" (set from the frame), the panel from bit 0 of the row's.
TModelDescription MakeDescription()
{
    // The bits work in opposite senses: bit 1 set gives pressures a decimal, bit 0 set takes it
    // from temperatures. With "tipo" 3, pressures have one decimal and temperatures none.
    const auto pressureDecimals = Choose(BitsSet("tipo", 2), 1, 0);
    const auto temperatureDecimals = Choose(BitsClear("tipo", 1), 1, 0);
    TModelDescription model {
        .Captions = NBQ2810Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(NBQ2810Texts)),
        .PanelHeight = 80,
        .FrameLength = 99,
        .Slots = {{.CaptionKey = "PRESS\xC3O", .Decimals = pressureDecimals, .Pair = 1, .Suffix = " 1 "},
                  {.CaptionKey = "PRESS\xC3O", .Decimals = pressureDecimals, .Pair = 2, .Suffix = " 2 "},
                  {.CaptionKey = "PRESS\xC3O", .Decimals = pressureDecimals, .Pair = 3, .Suffix = " 3 "},
                  SpareSlot(1)},
    };
    // One group of four per pressure switch, the first at the frame's end.
    constexpr TRackSwitchPositions switches[Circuits] = {{95, 93, 85, 15}, {72, 70, 62, 13}, {49, 47, 39, 11}};
    // From one switch to the next the first three positions fall by 23 and the last by 2, for
    // example 95, 72, 49 against 15, 13, 11. The table counts from 0 and the switches from 1.
    for (std::int32_t n = 1; n <= Circuits; ++n)
        AddRackSwitchVariables(model.GprsVariables, n, switches[n - 1], pressureDecimals, temperatureDecimals);
    // Outputs 1 to 8 in byte 25, 9 to 16 in byte 26, the first in bit 0.
    for (std::int32_t n = 1; n <= 16; ++n)
        model.GprsVariables.push_back({RackOutputVariableName(n), 0, n <= 8 ? 25 : 26, 0, 1 << ((n - 1) % 8)});
    // All five inputs share byte 10, from mask 1 for the first to mask 16 for the fifth.
    for (std::int32_t n = 1; n <= 5; ++n)
        model.GprsVariables.push_back({RackInputVariableName(n), 0, 10, 0, 1 << (n - 1)});
    return model;
}

constexpr TRackOutputGrid OutputGrid {.Count = 16, .PerColumn = 4, .Left = 9, .Top = 4, .RowGap = 4, .ColumnGap = 9};

} // namespace nbq2810

TVwrNBQ2810::TVwrNBQ2810() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrNBQ2810::Description()
{
    static const TModelDescription description = nbq2810::MakeDescription();
    return description;
}

// Replaces the base method without calling it, so the height, displays and LEDs are all set here.
void TVwrNBQ2810::BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    if (!panel)
        return;
    const TRowValues values(package, row);
    // The same height as PanelHeight in the description; the two must be changed together.
    ResizeControl(panel, panel->width(), 80);
    const std::int64_t mode = values.Int("ModoOper");
    const std::string pressureUnit = BitsSet("tipo", 1).Holds(values) ? "bar" : "psi";
    // Mode 0 runs a suction and a discharge circuit, mode 1 two suction
    // circuits and a discharge one; other modes leave the captions empty.
    const std::string s = ClassText("SUC\xC7\xC3O");
    const std::string d = ClassText("DESCARGA");
    // The strings start empty, so a circuit for which the mode sets no caption gets a blank one.
    std::string captions[nbq2810::Circuits];
    if (mode == 0) {
        captions[0] = s;
        captions[1] = d;
    } else if (mode == 1) {
        captions[0] = s + " 1";
        captions[1] = s + " 2";
        captions[2] = d;
    }
    // Mode 0 makes two displays per row and any mode from 1 up makes three, so mode 5 has three
    // without captions.
    const std::int32_t made = mode >= 1 ? 3 : 2;
    // Both rows start here, to the right of the space kept for the panel's caption, which lines
    // each demand up under its pressure.
    const std::int32_t firstLeft = panel->CaptionMargin() + panel->CaptionWidth() + 20;
    const auto makeRow = [&](const char* name, std::int32_t rowIndex, bool pressures) {
        // Starts empty for each row, so the first display goes to the common left edge instead of
        // following the row above.
        const QWidget* previous = nullptr;
        for (std::int32_t n = 1; n <= made; ++n) {
            TqvLabeledDisplay* display =
                AddLabeledDisplay(panel, pressures ? captions[n - 1] : std::string(), pressures ? pressureUnit : "%");
            // Gives "Pressao1", "Demanda1" and so on; the update builds the pressure names in the
            // same way for its hints.
            display->setObjectName(ToQString(name + std::to_string(n)));
            // Each place is worked out from the display before it, which must therefore already
            // have its own position.
            display->SetLeft(previous ? NextLeft(previous) : firstLeft);
            PlaceInRow(display, 2, rowIndex);
            previous = display;
        }
    };
    makeRow("Pressao", 0, true);
    // The demands carry "%" and no caption, as the pressure above already names the circuit.
    makeRow("Demanda", 1, false);
    BuildRackOutputs(*this, panel, nbq2810::OutputGrid);
}

void TVwrNBQ2810::UpdatePanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    const TRowValues values(package, row);
    // The same bit chose "bar" or "psi" in BuildPanel, so the decimals agree with the unit shown.
    const std::int32_t dp = BitsSet("tipo", 1).Holds(values) ? 1 : 0;
    ShowRackCircuits(*this, values, panel, nbq2810::Circuits, dp);
    ShowRackOutputBits(*this, values, panel, nbq2810::OutputGrid.Count);
    // Circuit, display and alarm pair share the number n, as the pressure slots 1 to 3 do.
    for (std::int32_t n = 1; n <= nbq2810::Circuits; ++n)
        ShowVirtualAlarmHint(panel, "Pressao" + std::to_string(n), package, row, n, dp);
}

// With byte 4 = 0 and byte 5 = 1, "tipo" becomes 3: bar, and temperatures without decimals. At
// least seven bytes are needed because byte 6 is read too; a shorter frame changes nothing and
// returns false.
bool TVwrNBQ2810::ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const
{
    if (!instrument || !frame || length < 7)
        return false;
    // Byte 4 is 0 for bar, which becomes bit 1; bit 0 comes from byte 5.
    instrument->Tipo = frame[5] + (frame[4] == 0 ? 2 : 0);
    instrument->Tipo2 = frame[6];
    return SaveInstrument(instrument);
}

QWidget* TVwrNBQ2810::SetChannelValue(TqvPanelDisplay* panel, const std::string& name, double value,
                                      std::int32_t decimals, bool error, bool inUse) const
{
    return SetRackChannel(*this, panel, name, value, decimals, error, inUse);
}
