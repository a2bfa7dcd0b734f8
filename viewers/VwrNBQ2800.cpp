/*
 * Shows a rack of two suction circuits and a discharge circuit as nine value displays, sixteen
 * LEDs and six alarm slots. The base class makes the displays from the description, the LEDs are
 * added after them, and an update addresses each control by name, so the names in the description
 * and in the channel table must agree. Updates take units and values from the reply row, whereas
 * the alarm dialog takes the units from the instrument, where a GPRS frame stores them. Alarm
 * pairs 1 to 6 alternate pressure and temperature, circuit by circuit, and both the hints and the
 * dialog depend on that order.
 */
#include "viewers/VwrNBQ2800.h"

#include "comm/Packages.h"
#include "core/Instrumento.h"
#include "viewers/RackChannels.h"
#include "viewers/VirtualAlarmDialog.h"

#include <iterator>

namespace nbq2800 {

// The suction has three keys: the numbered ones caption the displays, the plain one is joined with
// a number in the dialog's slot captions.
const LanguageTable NBQ2800Texts[] = {
    {{"SUC\xC7\xC3O_1", "Suc\xE7\xE3o 1", "Suction 1", "Succi\xF3n 1", UntranslatedMarker}},
    {{"SUC\xC7\xC3O_2", "Suc\xE7\xE3o 2", "Suction 2", "Succi\xF3n 2", UntranslatedMarker}},
    {{"SUC\xC7\xC3O", "Suc\xE7\xE3o", "Suction", "Succi\xF3n", UntranslatedMarker}},
    {{"DESCARGA", "Descarga", "Discharge", "Descarga", UntranslatedMarker}},
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"PRESS\xC3O", "Press\xE3o", "Pressure", "Presi\xF3n", UntranslatedMarker}},
};

// "tipo" 1: pressures in bar with one decimal, else whole psi; "tipo2" 1:
// temperatures in whole °F, else tenths of °C.
constexpr TFieldTest Bar = Is("tipo", 1);
// "tipo2" is a field of its own, so the temperature unit does not depend on the pressure unit.
constexpr TFieldTest Fahrenheit = Is("tipo2", 1);

TModelDescription MakeDescription()
{
    const auto pressureUnit = Choose<std::string_view>(Bar, "bar", "psi");
    const auto temperatureUnit = FahrenheitWhen(Fahrenheit);
    // The analog variables, temperatures too, take their decimals from "tipo".
    const auto gprsDecimals = Choose(IsNot("tipo", 1), 1, 0);
    // Left non-const so that the loops below can append the bit variables after the six analog
    // ones. The demand displays have no caption key, as they stand in the row under their
    // circuit's pressure.
    TModelDescription model {
        .Captions = NBQ2800Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(NBQ2800Texts)),
        .PanelHeight = 98,
        // Both units are taken before the first display is made.
        .BuildReads = {"tipo", "tipo2"},
        .Displays =
            {
                {.Name = "Pressao1", .CaptionKey = "SUC\xC7\xC3O_1", .Unit = pressureUnit, .Row = 0, .RowCount = 3},
                {.Name = "Pressao2", .CaptionKey = "SUC\xC7\xC3O_2", .Unit = pressureUnit, .Row = 0, .RowCount = 3},
                {.Name = "Pressao3", .CaptionKey = "DESCARGA", .Unit = pressureUnit, .Row = 0, .RowCount = 3},
                {.Name = "Demanda1", .Unit = std::string_view("%"), .Row = 1, .RowCount = 3},
                {.Name = "Demanda2", .Unit = std::string_view("%"), .Row = 1, .RowCount = 3},
                {.Name = "Demanda3", .Unit = std::string_view("%"), .Row = 1, .RowCount = 3},
                {.Name = "Temp1", .Unit = temperatureUnit, .Row = 2, .RowCount = 3},
                {.Name = "Temp2", .Unit = temperatureUnit, .Row = 2, .RowCount = 3},
                {.Name = "Temp3", .Unit = temperatureUnit, .Row = 2, .RowCount = 3},
            },
        .GprsVariables =
            {
                {"Press\xE3o de Suc\xE7\xE3o 1", 3, 21, gprsDecimals, 0},
                {"Press\xE3o de Suc\xE7\xE3o 2", 3, 19, gprsDecimals, 0},
                {"Press\xE3o de Descarga", 3, 17, gprsDecimals, 0},
                {"Temperatura de Suc\xE7\xE3o 1", 3, 15, gprsDecimals, 0},
                {"Temperatura de Suc\xE7\xE3o 2", 3, 13, gprsDecimals, 0},
                {"Temperatura de Descarga", 3, 11, gprsDecimals, 0},
            },
        .FrameLength = 179,
    };
    // Outputs and inputs: bits of the two-byte words at 23 and 25, the first
    // output or input in the highest bit.
    for (std::int32_t n = 1; n <= 16; ++n)
        model.GprsVariables.push_back({RackOutputVariableName(n), 2, 23, 0, 1 << (16 - n)});
    // Input 1 has mask 32768 and input 6 has mask 1024; the lower ten bits of the word get no
    // variable.
    for (std::int32_t n = 1; n <= 6; ++n)
        model.GprsVariables.push_back({RackInputVariableName(n), 2, 25, 0, 1 << (16 - n)});
    // The list now holds 28 variables: six analog, sixteen outputs and six inputs, in that order.
    return model;
}

// The output LEDs: four columns of four.
constexpr TRackOutputGrid OutputGrid {.Count = 16, .PerColumn = 4, .Left = 9, .Top = 14, .RowGap = 4, .ColumnGap = 9};

// One value display of the update: reply field x 0.1, its decimals, its error
// field, and whether its circuit (and temperature sensor) is in use.
struct TChannel {
    // Pressure and temperature follow the units of the reply and are settled at each update; a
    // demand has one decimal in either unit.
    enum class Decimals { Pressure, Demand, Temperature };
    // Names the condition instead of holding a field name, because Suction2Sensor2 needs two
    // fields at once.
    enum class Use { Always, Suction2, Sensor1, Suction2Sensor2, Sensor3 };
    // Must equal a display's Name in the description, since this is how the update reaches the
    // control.
    const char* Display;
    const char* Field;
    Decimals Shown;
    // A demand names the same field as its circuit's pressure, so a fault of that sensor marks
    // both displays.
    const char* ErrorField;
    Use InUse;
};

// A new display needs a row here as well as in the description, otherwise it is made but its value
// is not updated by this viewer.
const TChannel Channels[] = {
    {"Pressao1", "PresSuc1", TChannel::Decimals::Pressure, "ESensor1", TChannel::Use::Always},
    {"Pressao2", "PresSuc2", TChannel::Decimals::Pressure, "ESensor2", TChannel::Use::Suction2},
    {"Pressao3", "PresDesc", TChannel::Decimals::Pressure, "ESensor3", TChannel::Use::Always},
    {"Demanda1", "DemandaSuc1", TChannel::Decimals::Demand, "ESensor1", TChannel::Use::Always},
    {"Demanda2", "DemandaSuc2", TChannel::Decimals::Demand, "ESensor2", TChannel::Use::Suction2},
    {"Demanda3", "DemandaDesc", TChannel::Decimals::Demand, "ESensor3", TChannel::Use::Always},
    {"Temp1", "TempSuc1", TChannel::Decimals::Temperature, "ESensor4", TChannel::Use::Sensor1},
    {"Temp2", "TempSuc2", TChannel::Decimals::Temperature, "ESensor5", TChannel::Use::Suction2Sensor2},
    {"Temp3", "TempDesc", TChannel::Decimals::Temperature, "ESensor6", TChannel::Use::Sensor3},
};

bool InUse(TChannel::Use use, const TRowValues& row)
{
    // There is no default case, which lets a compiler warn when an enumerator is added without a
    // rule.
    switch (use) {
    case TChannel::Use::Always:
        return true;
    case TChannel::Use::Suction2:
        return row.Int("Suc2Ativo") != 0;
    case TChannel::Use::Sensor1:
        return row.Int("T1_Ativo") != 0;
    case TChannel::Use::Suction2Sensor2:
        // The second sensor counts only with the second suction circuit.
        return row.Int("Suc2Ativo") != 0 && row.Int("T2_Ativo") != 0;
    case TChannel::Use::Sensor3:
        return row.Int("T3_Ativo") != 0;
    }
    // Reached only by a value outside the enumerators; such a channel counts as not in use.
    return false;
}

} // namespace nbq2800

TVwrNBQ2800::TVwrNBQ2800() : TVwrBaseInstrument(&Description()) {}

// The pointer changes the description only. UpdatePanel still works through this viewer's channel
// table and BuildPanel through its LED grid, so a derived viewer must keep those display names or
// override the methods.
TVwrNBQ2800::TVwrNBQ2800(const TModelDescription* model) : TVwrBaseInstrument(model) {}

const TModelDescription& TVwrNBQ2800::Description()
{
    // Made on the first call and kept to the end of the program, so derived viewers may copy parts
    // of it at any time.
    static const TModelDescription description = nbq2800::MakeDescription();
    return description;
}

void TVwrNBQ2800::BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    if (!panel)
        return;
    // The base makes the nine displays first; the output LEDs are then added to the same panel.
    TVwrBaseInstrument::BuildPanel(package, row, panel);
    BuildRackOutputs(*this, panel, nbq2800::OutputGrid);
}

// Expects a panel already made by BuildPanel. Units are read again from each row, so the decimals
// follow a change of "tipo" or "tipo2".
void TVwrNBQ2800::UpdatePanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    const TRowValues values(package, row);
    const std::int32_t dp = values.Int("tipo") == 1 ? 1 : 0;
    const std::int32_t dt = values.Int("tipo2") != 1 ? 1 : 0;
    for (const nbq2800::TChannel& channel : nbq2800::Channels) {
        // Raw values are tenths for all nine channels: 352 becomes 35.2, and the decimals chosen
        // next only decide how much of it is shown.
        const double value = static_cast<double>(values.Int(channel.Field)) * 0.1;
        const std::int32_t decimals = channel.Shown == nbq2800::TChannel::Decimals::Pressure ? dp
                                      : channel.Shown == nbq2800::TChannel::Decimals::Demand ? 1
                                                                                             : dt;
        const bool error = values.Int(channel.ErrorField) != 0;
        SetChannelValue(panel, channel.Display, value, decimals, error, nbq2800::InUse(channel.InUse, values));
    }
    // The configured outputs of the three circuits are counted as one run from output 1. With 4 +
    // 3 + 2 the total is 9, which enables Out1 to Out9 and greys Out10 to Out16.
    const std::int64_t total = values.Int("Suc1_QtdOut") + values.Int("Suc2_QtdOut") + values.Int("Desc_QtdOut");
    for (std::int32_t n = 1; n <= nbq2800::OutputGrid.Count; ++n) {
        // The reply field and the LED share this name. SetChannelValue is told the output is in
        // use and so enables it; setEnabled has to come afterwards to have the last word.
        const std::string name = "Out" + std::to_string(n);
        // Only the outputs the controller has configured are enabled.
        if (QWidget* lamp = SetChannelValue(panel, name, static_cast<double>(values.Int(name)), 1, false, true))
            lamp->setEnabled(n - 1 < total);
    }
    // Each circuit's pressure and temperature: pairs 1 to 6.
    ShowVirtualAlarmHint(panel, "Pressao1", package, row, 1, dp);
    // Within a circuit the temperature's pair follows the pressure's, so the numbers do not run in
    // the order of the displays.
    ShowVirtualAlarmHint(panel, "Temp1", package, row, 2, dt);
    ShowVirtualAlarmHint(panel, "Pressao2", package, row, 3, dp);
    ShowVirtualAlarmHint(panel, "Temp2", package, row, 4, dt);
    ShowVirtualAlarmHint(panel, "Pressao3", package, row, 5, dp);
    ShowVirtualAlarmHint(panel, "Temp3", package, row, 6, dt);
}

// Fills six slots in the order of the alarm pairs. With readOnly set none takes input; otherwise
// only the three temperature slots do.
void TVwrNBQ2800::FillVirtualAlarmRows(TInstrumento* instrument, IVirtualAlarmDialog* dialog, bool readOnly) const
{
    if (!instrument || !dialog)
        return;
    // Six slots are filled here, and the extra ones are shown before any of them is set up.
    dialog->SetExtraSlotsVisible(true);
    // The units come from the instrument because the dialog is given no reply row.
    const std::int32_t dp = instrument->Tipo == 1 ? 1 : 0;
    const std::int32_t dt = instrument->Tipo2 == 0 ? 1 : 0;
    const std::string p = ClassText("PRESS\xC3O");
    const std::string t = ClassText("TEMPERATURA");
    const std::string s = ClassText("SUC\xC7\xC3O");
    const std::string d = ClassText("DESCARGA");
    struct TSlot {
        std::string Caption;
        bool Pressure;
    };
    // The position decides the pair, so these entries must stay in the order of the hints in
    // UpdatePanel. The flag selects both the decimals and whether input is possible.
    const TSlot rows[6] = {
        {p + " " + s + " 1 (Setup) ", true}, {t + " " + s + " 1", false}, {p + " " + s + " 2 (Setup) ", true},
        {t + " " + s + " 2", false},         {p + " " + d + " (Setup) ", true}, {t + " " + d, false},
    };
    for (std::int32_t slot = 0; slot < 6; ++slot) {
        const TSlot& desc = rows[slot];
        // The pressure slots show the controller's own limits, never input.
        dialog->SetupSlot(slot, !desc.Pressure && !readOnly, desc.Caption, desc.Pressure ? dp : dt);
        // Slots count from 0 and pairs from 1: slot 4, the discharge pressure, reads pair 5, the
        // one hinted on "Pressao3".
        dialog->SetUpperLimit(slot, UpperLimit(*instrument, slot + 1));
        dialog->SetLowerLimit(slot, LowerLimit(*instrument, slot + 1));
    }
}

// Returns false without touching the instrument when it or the frame is null or byte 3 is not
// there; otherwise the result is that of the save.
bool TVwrNBQ2800::ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const
{
    if (!instrument || !frame || length < 4)
        return false;
    // Byte 2 is 0 for bar.
    instrument->Tipo = frame[2] == 0 ? 1 : 0;
    // Stored as received, without the inversion used for the pressure unit: a byte of 1 means °F.
    instrument->Tipo2 = frame[3];
    return SaveInstrument(instrument);
}

QWidget* TVwrNBQ2800::SetChannelValue(TqvPanelDisplay* panel, const std::string& name, double value,
                                      std::int32_t decimals, bool error, bool inUse) const
{
    // The viewer passes itself along so that the rack helper, shared with other rack viewers, can
    // work on its behalf.
    return SetRackChannel(*this, panel, name, value, decimals, error, inUse);
}
