#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the ZE470 superheat controller (model 68): two rows of three
// values (ambient, evaporator and superheat temperatures; valve opening,
// suction temperature and pressure), the compressor, fans and defrost lamps.
class TVwrZE470 : public TVwrBaseInstrument {
public:
    TVwrZE470();
    const char* ClassName() const override { return "TVwrZE470"; }
    // The first row centred in a 40-high panel, the second below it in the
    // panel grown to 80.
    void BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
