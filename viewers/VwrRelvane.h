#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the Relvane three-phase voltage monitor (model 49): the line
// voltages RS, ST and TR in whole volts, "Off" while the instrument is in
// standby, and its four outputs.
class TVwrRelvane : public TVwrBaseInstrument {
public:
    TVwrRelvane();
    const char* ClassName() const override { return "TVwrRelvane"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();

    // SetDisplayValue with 0 decimals; then "Off" in place of the value (or
    // its "Err") when the instrument is in standby. The control, or nil.
    QWidget* SetPhaseValue(TqvPanelDisplay* panel, const std::string& name, double value, bool error,
                           bool standby) const;
};
