#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the Vaporel4V3 humidity controller (model 55): the average
// temperature in tenths of a degree Celsius or whole degrees Fahrenheit, the
// humidity in tenths, a differential pressure in Pa, seven compact output
// lamps in two lines; six virtual-alarm slots.
class TVwrVaporel4V3 : public TVwrBaseInstrument {
public:
    TVwrVaporel4V3();
    const char* ClassName() const override { return "TVwrVaporel4V3"; }
    // The displays, then the two lines of compact lamps.
    void BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;
    // A 40-wide lamp at its right end, its caption right-justified before it.
    TqvOutputShape* NewOutputShape(QObject* owner, const std::string& caption, const std::string& name) const override;
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
