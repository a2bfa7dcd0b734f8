#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the DR705Dat data-logging controller (model 72): the ambient,
// evaporator and third-sensor temperatures in tenths, a display only for a
// fitted sensor; the instrument flags each sensor's error. The third sensor's
// caption tells what the instrument measures with it.
class TVwrDR705Dat : public TVwrBaseInstrument {
public:
    TVwrDR705Dat();
    const char* ClassName() const override { return "TVwrDR705Dat"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
    void BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;
};
