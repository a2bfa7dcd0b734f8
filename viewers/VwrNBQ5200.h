#pragma once

#include "viewers/VwrNBQ2810.h"

#include <functional>

// The viewer of the NBQ5200 compressor-rack controller (model 45): two to four
// pressure circuits, each with its pressure and demand, captioned by the
// controller's operating mode, the channels it does not use greyed; and 26
// output LEDs in columns of seven. Its frame rule and channel method are the
// NBQ2810's.
class TVwrNBQ5200 : public TVwrNBQ2810 {
public:
    TVwrNBQ5200();
    const char* ClassName() const override { return "TVwrNBQ5200"; }
    static const TModelDescription& Description();

    void BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;
    void UpdatePanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;

protected:
    // For a rack derived from this one (NBQ5201), with its own description.
    explicit TVwrNBQ5200(const TModelDescription* model) : TVwrNBQ2810(model) {}

    // The pressure row at its Top (caption label + its spacing + pressureGap)
    // and the demand row below it (demandGap), displays from the panel's first
    // left; the last demand display made.
    TqvLabeledDisplay* BuildCircuitRows(const TRowValues& row, TqvPanelDisplay* panel, std::int32_t pressureGap,
                                        std::int32_t demandGap) const;
    // The 26 output LEDs in columns of seven from Top top, in an outputs panel
    // 70 pixels narrower than the default.
    void BuildOutputColumns(TqvPanelDisplay* panel, std::int32_t top) const;
    // The circuits with pressure decimals, then betweenSteps (nil: none), the
    // output LEDs and the pressure hints.
    void UpdateRack(const TRowValues& row, TqvPanelDisplay* panel, std::int32_t pressureDecimals,
                    const std::function<void()>& betweenSteps) const;
};
