#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the EYT6400 three-phase power meter (model 40): voltage and
// current of phases A, B and C beside the three-phase power factor, demand
// and powers, laid out as a small table; 32 outputs in its GPRS frame and six
// virtual alarms.
class TVwrEYT6400 : public TVwrBaseInstrument {
public:
    TVwrEYT6400();
    const char* ClassName() const override { return "TVwrEYT6400"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();

    // Places every control itself: the phase lines A to C on the left, the
    // power lines on the right, power factor and demand between two lines.
    void BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;

    // From 1000 on, or in error, value / 1000 with 1 decimal and the unit
    // label "k" + unit; else the whole value and the unit. The control, or nil.
    QWidget* SetKiloValue(TqvPanelDisplay* panel, const std::string& name, const std::string& unit, double value,
                          bool error) const;
};
