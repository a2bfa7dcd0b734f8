#include "viewers/VwrOFK07.h"

#include "viewers/VwrCalorix.h"

namespace ofk07 {

TModelDescription MakeDescription()
{
    const auto decimals = Choose(Is("tipo", 1), 0, 1);
    TModelDescription description = TVwrCalorix::Description();
    // The first name has a capital letter here, and the voltage is of data type 3.
    description.GprsVariables = {{"Temperatura da \xC1gua", 3, 13, decimals, 0},
                                 {"Temperatura do Evaporador", 3, 11, decimals, 0},
                                 {"Tens\xE3o", 3, 9, 1, 0},
                                 {"Sa\xED" "da BOMBA", 0, 7, 0, 128},
                                 {"Sa\xED" "da VENT", 0, 7, 0, 64},
                                 {"Sa\xED" "da COMP1", 0, 7, 0, 32},
                                 {"Sa\xED" "da COMP2", 0, 7, 0, 16}};
    description.FrameLength = 73;
    // The whole of byte 4 is the temperature scale.
    description.TypeFields = {.TipoByte = 4};
    return description;
}

} // namespace ofk07

TVwrOFK07::TVwrOFK07() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrOFK07::Description()
{
    static const TModelDescription description = ofk07::MakeDescription();
    return description;
}
