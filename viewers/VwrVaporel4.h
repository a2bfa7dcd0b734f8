#pragma once

#include "viewers/VwrBaseInstrument.h"

#include <initializer_list>
#include <string_view>
#include <vector>

// The viewer of the Vaporel4 humidity controller (model 34): the average
// temperature in tenths of a degree Celsius or whole degrees Fahrenheit, the
// humidity in tenths, fifteen compact output lamps in two lines.
class TVwrVaporel4 : public TVwrBaseInstrument {
public:
    TVwrVaporel4();
    const char* ClassName() const override { return "TVwrVaporel4"; }
    // The displays, then the two lines of compact lamps.
    void BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};

// A compact lamp of the Vaporel panels: its caption, and its name when that differs.
struct TVaporelLed {
    std::string_view Caption;
    std::string_view Name = {};
};

// A lamp lit by one bit of the controller's output word.
struct TVaporelBit {
    const char* Lamp;
    std::int64_t Mask;
};

// The update steps of a Vaporel model around its displays: first a read of
// the output word (the controller's order reads it before anything is
// written), then the displays' steps, then a lamp step for each bit of the
// word.
std::vector<TUpdateStep> VaporelUpdate(std::string_view word, std::vector<TUpdateStep> displays,
                                       std::initializer_list<TVaporelBit> bits);

// The outputs panel of the compact lamps, extraWidth wider than the default.
TbsSkinPanel* NewVaporelOutputs(const TVwrBaseInstrument& viewer, TqvPanelDisplay* panel, std::int32_t extraWidth);

// One line of compact lamps made with viewer.NewOutputShape, in outputs from
// left rightwards at top, each 2 pixels right of the one before; the last one.
TqvOutputShape* PlaceVaporelLeds(const TVwrBaseInstrument& viewer, TqvPanelDisplay* panel, QWidget* outputs,
                                 std::initializer_list<TVaporelLed> leds, std::int32_t left, std::int32_t top);
