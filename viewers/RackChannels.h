#pragma once

#include "viewers/ModelDescription.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QWidget;
class TbsSkinPanel;
class TqvPanelDisplay;
class TRowValues;
class TVwrBaseInstrument;

// What the compressor-rack viewers share: channels that are greyed when the
// controller does not use them, a grid of numbered output LEDs, and the
// per-circuit fields and output bits of the racks that report their circuits
// by number. Main thread only, like every viewer.

// The output LEDs of a rack: compact LEDs captioned 1 to Count and named
// "Out" + N, numbered down the columns of an outputs panel: the first at
// (Left, Top), each next one RowGap pixels below the one before, and after
// every PerColumn LEDs a new column at Top, ColumnGap pixels right of the one
// before.
struct TRackOutputGrid {
    std::int32_t Count = 16;
    std::int32_t PerColumn = 4;
    std::int32_t Left = 9;
    std::int32_t Top = 14;
    std::int32_t RowGap = 4;
    std::int32_t ColumnGap = 9;
};

// Makes the outputs panel (its parent the instrument panel) and the grid's
// LEDs (owned by the instrument panel, so found by name on it, standing in
// the outputs panel); the outputs panel, for a rack that resizes it.
TbsSkinPanel* BuildRackOutputs(const TVwrBaseInstrument& viewer, TqvPanelDisplay* panel, const TRackOutputGrid& grid);

// The channel method of the racks: the value written with SetDisplayValue,
// then the control enabled when in use and disabled otherwise; a value display
// that is not in use shows "-". The control, or nil (nothing more done) when
// the panel has none of that name.
QWidget* SetRackChannel(const TVwrBaseInstrument& viewer, TqvPanelDisplay* panel, const std::string& name,
                        double value, std::int32_t decimals, bool error, bool inUse);

// Circuits 1 to circuits of a rack that reports them by number: "Pressao" + N
// from "PressaoGasPress" + N (x 0.1, pressureDecimals; error and in use by
// bit 0 of the low bytes of "DataErrorsPress" + N and "DataEnabledPress" + N),
// then "Demanda" + N from "DemandaPress" + N (x 0.1, 1 decimal; bit 5 of the
// same bytes). A display the panel does not hold is passed over.
void ShowRackCircuits(const TVwrBaseInstrument& viewer, const TRowValues& row, TqvPanelDisplay* panel,
                      std::int32_t circuits, std::int32_t pressureDecimals);

// LEDs "Out1" to "Out" + count lit by bits 0 to count - 1 of "OutStat", all
// enabled.
void ShowRackOutputBits(const TVwrBaseInstrument& viewer, const TRowValues& row, TqvPanelDisplay* panel,
                        std::int32_t count);

// The GPRS alarm-variable names of rack output n ("Saída OUT" + n) and
// input n ("Entrada IN" + n), n from 1 to 32, kept for the program's
// lifetime so that descriptions can hold them.
std::string_view RackOutputVariableName(std::int32_t n);
std::string_view RackInputVariableName(std::int32_t n);

// The frame positions of the four GPRS variables of one pressure switch.
struct TRackSwitchPositions {
    std::int32_t Gas, Temperature, Demand, Analog;
};

// Appends the variables of pressure switch n (1 to 32): its gas pressure
// (data type 2) with pressureDecimals, its gas temperature with
// temperatureDecimals, its demand and its analogue output percentage (data
// type 3, 1 decimal).
void AddRackSwitchVariables(std::vector<TGprsVariableDesc>& variables, std::int32_t n,
                            const TRackSwitchPositions& at, const TChoice<std::int32_t>& pressureDecimals,
                            const TChoice<std::int32_t>& temperatureDecimals);
