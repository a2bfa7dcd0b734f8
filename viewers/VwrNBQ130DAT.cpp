/*
 * Describes the NBQ130dat viewer in one TModelDescription, built on first use and passed to the
 * base class by the constructor, with no update or dialog code of its own.
 */
#include "viewers/VwrNBQ130DAT.h"

#include <iterator>

namespace nbq130dat {

// The same key appears in this table, the display and the slot, so its \xC3 byte must be written
// alike in each. It needs no split literal, as the O after it is not a hex digit.
const LanguageTable NBQ130datTexts[] = {
    {{"PRESS\xC3O", "Press\xE3o", "Pressure", "Presi\xF3n", UntranslatedMarker}},
};

TModelDescription MakeDescription()
{
    // Both outputs sit in byte 6 of the frame under masks 1 and 2, so a value of 3 means both are
    // on.
    return {
        .Captions = NBQ130datTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(NBQ130datTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Pressao", .CaptionKey = "PRESS\xC3O", .Unit = std::string_view("Pa")}},
        .Lamps = {{.Caption = "OUTPUT", .Width = 55}, {.Caption = "ALARM"}},
        // Whole pascals as they come, no range test.
        .Update = {ShowValue("Pressao", "Pressao").ErrorWhen(BitsSet("Error", 1)), ShowLamp("OUTPUT", "Output"),
                   ShowLamp("ALARM", "Alarms"), ShowHint("Pressao", 1, 0)},
        .GprsVariables = {{"Press\xE3o", 3, 9, 1, 0},
                          {"Sa\xED" "da OUT1", 0, 6, 0, 1},
                          {"Sa\xED" "da ALRM", 0, 6, 0, 2}},
        .FrameLength = 69,
        // A frame carries no type fields: nothing is taken or stored.
        .TypeFields = {},
        .Slots = {{.CaptionKey = "PRESS\xC3O", .Decimals = 0, .Pair = 1, .Enabled = TSlotDesc::Edit::Never},
                  SpareSlot(0), SpareSlot(0), SpareSlot(0)},
    };
}

} // namespace nbq130dat

TVwrNBQ130dat::TVwrNBQ130dat() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrNBQ130dat::Description()
{
    static const TModelDescription description = nbq130dat::MakeDescription();
    return description;
}
