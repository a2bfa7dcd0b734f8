#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the NBQ2810 compressor-rack controller (model 51): two or
// three pressure circuits, each with its pressure and demand, captioned by
// the controller's operating mode, the channels it does not use greyed; and
// sixteen output LEDs.
class TVwrNBQ2810 : public TVwrBaseInstrument {
public:
    TVwrNBQ2810();
    const char* ClassName() const override { return "TVwrNBQ2810"; }
    static const TModelDescription& Description();

    void BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;
    void UpdatePanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;
    bool ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const override;

    // The value, then the control enabled when in use; a value display not in
    // use shows "-". nil when the panel has no control of that name.
    QWidget* SetChannelValue(TqvPanelDisplay* panel, const std::string& name, double value, std::int32_t decimals,
                             bool error, bool inUse) const;

protected:
    // For a rack viewer derived from this one, with a description of its own.
    explicit TVwrNBQ2810(const TModelDescription* model) : TVwrBaseInstrument(model) {}
};
