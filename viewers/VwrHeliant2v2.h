#pragma once

#include "viewers/VwrBaseInstrument.h"

#include <string_view>
#include <vector>

// The viewer of the Heliant2v2 solar controller (model 19): up to three
// sensor temperatures in tenths of a degree, the pump and two auxiliary
// outputs. The later Heliant2 models derive from it and keep its
// virtual-alarm slots, and most of them its panel.
class TVwrHeliant2v2 : public TVwrBaseInstrument {
public:
    TVwrHeliant2v2();
    const char* ClassName() const override { return "TVwrHeliant2v2"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();

protected:
    // For a derived model, whose description copies the parts of this one it keeps.
    explicit TVwrHeliant2v2(const TModelDescription* model) : TVwrBaseInstrument(model) {}
};

namespace heliant2v2 {

// "tipo" 1: the instrument works in °F; its tenths are shown without decimals.
inline constexpr TFieldTest Fahrenheit = Is("tipo", 1);
inline TChoice<std::int32_t> PanelDecimals()
{
    return Choose(Fahrenheit, 0, 1);
}

// The sensor displays of a Heliant2v2 panel, captioned "SENSOR_X" with the
// sensor's label; the third only when the building row has a third sensor.
std::vector<TDisplayDesc> SensorDisplays(std::string_view label1, std::string_view label2, std::string_view label3);

// The update of a Heliant2v2 panel: the three sensor values in tenths with
// their error tests, the lamps from their fields (lamp, field), the hints of
// pairs 1 to 3.
struct TLampField {
    std::string_view Lamp;
    std::string_view Field;
};
std::vector<TUpdateStep> SensorUpdate(const TFieldTest& error1, const TFieldTest& error2, const TFieldTest& error3,
                                      const std::vector<TLampField>& lamps);

} // namespace heliant2v2
