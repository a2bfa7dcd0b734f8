#pragma once

#include "viewers/VwrNBQ5200.h"

// The viewer of the NBQ5201 compressor-rack controller (model 61): the
// NBQ5200's circuits and output LEDs and, below a dividing line, six
// thermostat temperatures, the ones it does not use greyed.
class TVwrNBQ5201 : public TVwrNBQ5200 {
public:
    TVwrNBQ5201();
    const char* ClassName() const override { return "TVwrNBQ5201"; }
    static const TModelDescription& Description();

    void BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;
    void UpdatePanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;
};
