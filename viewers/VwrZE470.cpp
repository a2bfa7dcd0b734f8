/*
 * Describes a refrigeration controller as data and builds its two-row panel. Units and decimals
 * are stored as choices tied to bits of the row's "tipo" field rather than as fixed values, so one
 * shared description serves °F and °C, bar and psi. BuildPanel resolves the unit labels against
 * the row it is given, places the displays in the order the description lists them and adds the
 * lamps last. The update steps then refer to the displays by the same names.
 */
#include "viewers/VwrZE470.h"

#include "components/qvLabeledDisplay.h"
#include "components/qvPanelDisplay.h"
#include "platform/QtText.h"
#include "platform/Vcl.h"

#include <iterator>

namespace ze470 {

// Some keys hold accented letters as single bytes, such as "PRESS\xC3O", and CaptionKey must
// repeat them byte for byte. Short captions are for the panel; the longer temperature ones label
// the alarm slots.
const LanguageTable ZE470Texts[] = {
    {{"AMBIENTE", "Ambiente", "Ambient", "Ambiente", "Ambiente"}},
    {{"EVAPORADOR", "Evaporador", "Evaporator", "Evaporador", "\xC9vaporateur"}},
    {{"SUPERAQUECIMENTO", "Superaquecimento", "Overheating", "Sobrecalentamiento", UntranslatedMarker}},
    {{"ABERTURA_VALVULA", "Abertura da V\xE1lvula", "Opening of the Valve", "Abertura V\xE1lvula", UntranslatedMarker}},
    {{"PRESS\xC3O", "Press\xE3o", "Pressure", "Presi\xF3n", UntranslatedMarker}},
    {{"TEMP_SUCCAO", "Temp. Suc\xE7\xE3o", "Suction Temp.", "Temp. Succi\xF3n", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
    {{"TEMPERATURA_EVAPORADOR2", "Temp Evaporador", "Evaporator Temp", "Temp Evaporador", UntranslatedMarker}},
    {{"TEMP_SUPERAQUECIMENTO", "Temp. Superaquecimento", "Overheating Temperature", "Temp. sobrecalentamiento",
      UntranslatedMarker}},
    {{"TEMPERATURA_DE_SUC\xC7\xC3O", "Temperatura da Suc\xE7\xE3o", "Suction Temperature", "Temperatura de Succi\xF3n",
      UntranslatedMarker}},
};

// Bit 0 of "tipo" selects °F, bit 1 bar (else psi).
constexpr TFieldTest Fahrenheit = BitsSet("tipo", 1);
// The two bits are independent: a "tipo" of 0 means °C and psi, 1 °F and psi, 2 °C and bar, 3 °F
// and bar.
constexpr TFieldTest Bar = BitsSet("tipo", 2);

// Nothing is decided between the units here, since no row is at hand yet; each Choose keeps both
// results together with its test.
TModelDescription MakeDescription()
{
    // The instrument reports tenths of °F and whole °C, tenths of psi and whole bar.
    const auto t = Choose(Fahrenheit, 1, 0);
    // With the common factor of 0.1, a raw 253 reads 25.3 in psi, and a raw 30 reads 3 in bar.
    const auto pressureDecimals = Choose(Bar, 0, 1);
    const auto temperature = FahrenheitWhen(Fahrenheit);
    // Gives the six value steps their common scale and leaves the error test to the caller,
    // because each sensor has its own bit. The valve opening gets no error test and a fixed single
    // decimal: a raw 455 shows as 45.5.
    const auto value = [](std::string_view display, std::string_view field, TChoice<std::int32_t> decimals) {
        return ShowValue(display, field).WithDecimals(decimals).Scaled(0.1);
    };
    // The alarm-rule editor's decimals run the other way.
    const auto c = Choose(Fahrenheit, 0, 1);
    const auto b = Choose(Bar, 1, 0);
    // Displays must list the row 0 entries before those of row 1, since BuildPanel changes rows
    // just once. A display's name may differ from its field, as with "Superaquec", which is fed
    // from "TempSuperAquec".
    return {
        .Captions = ZE470Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(ZE470Texts)),
        .PanelHeight = 80,
        // Row 1 stands below row 0 by the class's own rule (BuildPanel).
        .Displays = {{.Name = "Ambiente", .CaptionKey = "AMBIENTE", .Unit = temperature},
                     {.Name = "Evaporador", .CaptionKey = "EVAPORADOR", .Unit = temperature},
                     {.Name = "Superaquec", .CaptionKey = "SUPERAQUECIMENTO", .Unit = temperature},
                     {.Name = "Valvula", .CaptionKey = "ABERTURA_VALVULA", .Unit = std::string_view("%"), .Row = 1,
                      .RowCount = 2},
                     {.Name = "Succao", .CaptionKey = "TEMP_SUCCAO", .Unit = temperature, .Row = 1, .RowCount = 2},
                     {.Name = "Pressao",
                      .CaptionKey = "PRESS\xC3O",
                      .Unit = Choose<std::string_view>(Bar, "bar", "psi"),
                      .Row = 1,
                      .RowCount = 2}},
        .Lamps = {{.Caption = "COMP"}, {.Caption = "FANS"}, {.Caption = "DEFR"}},
        // Each sensor's error is a bit of "Erros".
        .Update = {value("Ambiente", "Ambiente", t).ErrorWhen(BitsSet("Erros", 1)),
                   value("Evaporador", "Evaporador", t).ErrorWhen(BitsSet("Erros", 2)),
                   value("Superaquec", "TempSuperAquec", t).ErrorWhen(BitsSet("Erros", 32)),
                   value("Valvula", "Valvula", 1),
                   value("Succao", "Succao", t).ErrorWhen(BitsSet("Erros", 4)),
                   value("Pressao", "Pressao", pressureDecimals).ErrorWhen(BitsSet("Erros", 8)),
                   ShowLamp("COMP", "Comp"), ShowLamp("FANS", "Fans"), ShowLamp("DEFR", "Defr"),
                   ShowHint("Ambiente", 1, t), ShowHint("Evaporador", 2, t), ShowHint("Superaquec", 3, t),
                   ShowHint("Succao", 4, t), ShowHint("Pressao", 5, t)},
        .GprsVariables = {{"Temperatura Ambiente", 3, 18, c, 0},
                          {"Temperatura Evaporador", 3, 16, c, 0},
                          {"Temperatura Superaquecimento", 3, 20, c, 0},
                          {"Abertura da V\xE1lvula", 3, 22, 1, 0},
                          {"Press\xE3o", 3, 12, b, 0},
                          {"Temperatura Suc\xE7\xE3o", 3, 14, c, 0},
                          {"Sa\xED" "da COMP", 0, 6, 0, 4},
                          {"Sa\xED" "da FANS", 0, 6, 0, 2},
                          {"Sa\xED" "da DEFR", 0, 6, 0, 1},
                          {"Est\xE1gio", 0, 9, 0, 0},
                          {"Alarme - Sensor ambiente desconectado", 0, 8, 0, 1},
                          {"Alarme - Sensor evaporador desconectado", 0, 8, 0, 2},
                          {"Alarme - Sensor superaquecimento desconectado", 0, 8, 0, 4},
                          {"Alarme - Sensor de press\xE3o desconectado", 0, 8, 0, 8},
                          {"Alarme - Excedido tempo de porta aberta", 0, 7, 0, 1},
                          {"Alarme - Excedido tempo de compressor ligado", 0, 7, 0, 2},
                          {"Alarme - Temperatura fora da faixa", 0, 7, 0, 4},
                          {"Alarme - Superaquecimento", 0, 7, 0, 32}},
        .FrameLength = 178,
        .TypeFields = {.TipoByte = 4},
        // Slots 0 and 4 are the instrument's set-up limits: shown, never edited;
        // slot 5 is left as the dialog has it.
        .ExtraSlots = true,
        .Slots = {SetupLimitSlot("TEMPERATURA_AMBIENTE", t, 1),
                  {.CaptionKey = "TEMPERATURA_EVAPORADOR2", .Decimals = t, .Pair = 2},
                  {.CaptionKey = "TEMP_SUPERAQUECIMENTO", .Decimals = t, .Pair = 3},
                  {.CaptionKey = "TEMPERATURA_DE_SUC\xC7\xC3O", .Decimals = t, .Pair = 4},
                  SetupLimitSlot("PRESS\xC3O", pressureDecimals, 5)},
    };
}

} // namespace ze470

TVwrZE470::TVwrZE470() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrZE470::Description()
{
    // The first call builds the description and later calls return the same object, so the address
    // held by the base class does not go stale.
    static const TModelDescription description = ze470::MakeDescription();
    return description;
}

// Makes one pass over the displays, setting each to the right of the one before it, and moves to
// the second row at the first entry marked Row 1.
void TVwrZE470::BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    if (!panel)
        return;
    // The row is needed at build time for its "tipo" bits, which settle the unit labels.
    const TRowValues values(package, row);
    // Both rows start here, clear of the caption: a margin of 10 and a caption 100 wide would give
    // 130.
    const std::int32_t firstLeft = panel->CaptionMargin() + panel->CaptionWidth() + 20;
    // The first row is centred while the panel is 40 high; the panel then
    // grows and the second row's digits stand at the height of a caption,
    // a display and 14 pixels from the panel's top.
    ResizeControl(panel, panel->width(), 40);
    // The last display placed in the current row, or null at the start of a row, which sends the
    // next one to firstLeft.
    const TqvLabeledDisplay* previous = nullptr;
    bool secondRow = false;
    std::int32_t secondRowTop = 0;
    for (const TDisplayDesc& desc : Description().Displays) {
        // True once, at the first row 1 entry. A row 0 entry listed after it would be placed in
        // the panel that has already grown.
        if (desc.Row == 1 && !secondRow) {
            secondRow = true;
            ResizeControl(panel, panel->width(), Description().PanelHeight);
            // The height comes from the last display of the first row, so it must be read before
            // previous is cleared. With a caption of 15, a display of 20 and a spacing of 3, the
            // top is 15 + 20 + 3 + 14 = 52.
            if (previous)
                secondRowTop = previous->DisplayLabel()->height() + previous->height() + previous->LabelSpacing() + 14;
            // Without this the second row would carry on to the right of the first instead of
            // starting under it.
            previous = nullptr;
        }
        TqvLabeledDisplay* display = AddLabeledDisplay(panel, ClassText(desc.CaptionKey), std::string(desc.Unit.Of(values)));
        // The object name is the one the update steps use for this display, so renaming an entry
        // means renaming it in its steps as well.
        display->setObjectName(ToQString(desc.Name));
        display->SetLeft(previous ? NextLeft(previous) : firstLeft);
        // The first row is placed as if it were the only one, in the 40-high panel. RowCount plays
        // no part in this method; the second row takes the top worked out above.
        if (desc.Row == 0)
            PlaceInRow(display, 1, 0);
        else
            display->SetTop(secondRowTop);
        previous = display;
    }
    // Comes after the loop so that the lamps meet the panel at its final height.
    BuildLamps(values, panel);
}
