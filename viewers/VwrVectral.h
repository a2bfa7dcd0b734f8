#pragma once

#include "viewers/VwrBaseInstrument.h"

#include <vector>

// The viewer of the Vectral three-phase voltage monitor (model 24): the
// voltage of each phase in use, in whole volts, and its relay. The Voltaris
// monitors derive from it and keep its panel and virtual-alarm slots.
class TVwrVectral : public TVwrBaseInstrument {
public:
    TVwrVectral();
    const char* ClassName() const override { return "TVwrVectral"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();

protected:
    // For a derived model, whose description copies the parts of this one it keeps.
    explicit TVwrVectral(const TModelDescription* model) : TVwrBaseInstrument(model) {}
};

namespace vectral {

// The update of a Vectral panel, with the error test of each phase.
std::vector<TUpdateStep> PhaseUpdate(const TFieldTest& errorR, const TFieldTest& errorS, const TFieldTest& errorT);

} // namespace vectral
