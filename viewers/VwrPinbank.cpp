#include "viewers/VwrPinbank.h"

#include "comm/Packages.h"
#include "components/qvLabeledDisplay.h"
#include "components/qvOutputShape.h"
#include "components/qvPanelDisplay.h"
#include "platform/Vcl.h"
#include "platform/bsSkinPanel.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace pinbank {

// The class's one caption row; every caption the panel shows comes from the reply row.
const LanguageTable PinbankTexts[] = {
    {{"btnEnviar", " Salvar", " Save", " Guardar", UntranslatedMarker}},
};

// The most decimals a value is shown with: the count comes from the reply.
constexpr std::int32_t MaxDecimals = 18;

double FloatField(const TRowValues& row, const char* name)
{
    return row.Package() ? row.Package()->GetRowFieldFloat(row.Row(), name) : 0.0;
}

std::string TextField(const TRowValues& row, const char* name)
{
    return row.Package() ? row.Package()->GetRowField(row.Row(), name) : std::string();
}

// An analogue input exists when its type field is not 0; its caption is the
// description configured at the monitoring server.
TDisplayDesc Analogue(std::string_view name, std::string_view type, const char* description)
{
    return {.Name = name,
            .Only = IsNot(type, 0),
            .Tweak = [description](TqvLabeledDisplay& display, const TRowValues& row) {
                display.DisplayLabel()->SetCaption(TextField(row, description));
            }};
}

// An analogue input carries its own decimals, validity and range, read in
// this order; a later field is read only while the earlier tests pass.
TUpdateStep ShowAnalogue(std::string_view display, const char* value, const char* decimals, const char* valid,
                         const char* minimum, const char* maximum)
{
    return RunStep([=](const TVwrBaseInstrument& viewer, const TRowValues& row, TqvPanelDisplay* panel) {
        const double reading = FloatField(row, value);
        const std::int32_t shown = static_cast<std::int32_t>(row.Int(decimals));
        const bool error =
            row.Int(valid) == 0 || reading < FloatField(row, minimum) || reading > FloatField(row, maximum);
        viewer.SetDisplayValue(panel, std::string(display), reading, std::clamp(shown, 0, MaxDecimals), error);
    });
}

// The lamps in the order they are made: name, caption field, reading field.
struct TPinbankLamp {
    const char* Name;
    const char* CaptionField;
    const char* Field;
};
constexpr TPinbankLamp InputLamps[] = {
    {"Dig1", "DescDig_1", "DIG_1"}, {"Dig2", "DescDig_2", "DIG_2"}, {"Dig3", "DescIn_1", "IN_1"},
    {"Dig4", "DescIn_2", "IN_2"}};
constexpr TPinbankLamp OutputLamps[] = {
    {"Out1", "DescOut_1", "OUT_1"}, {"Out2", "DescOut_2", "OUT_2"}, {"Out3", "DescOut_3", "OUT_3"},
    {"Out4", "DescOut_4", "OUT_4"}};

TModelDescription MakeDescription()
{
    std::vector<TUpdateStep> update = {ShowAnalogue("Ana1", "ANA_1", "Decimais1", "Ana1AD", "FaixaMin1", "FaixaMax1"),
                                       ShowAnalogue("Ana2", "ANA_2", "Decimais2", "Ana2AD", "FaixaMin2", "FaixaMax2")};
    for (const auto& lamps : {std::begin(InputLamps), std::begin(OutputLamps)})
        for (const TPinbankLamp* lamp = lamps; lamp != lamps + 4; ++lamp)
            update.push_back(ShowLamp(lamp->Name, lamp->Field));
    return {
        .Captions = PinbankTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(PinbankTexts)),
        .PanelHeight = 62,
        // The second input takes the first place when the first is absent.
        .Displays = {Analogue("Ana1", "Tipo_Ana1", "DescAna_1"), Analogue("Ana2", "Tipo_Ana2", "DescAna_2")},
        // The lamps stand in two columns (BuildPanel).
        .Lamps = {},
        // No hints: the module has no virtual alarms.
        .Update = std::move(update),
        .GprsVariables = {{"Anal\xF3gico 1", 3, 13, 1, 0},
                          {"Anal\xF3gico 2", 3, 11, 1, 0},
                          {"Entrada IN 1", 0, 3, 0, 4},
                          {"Entrada IN 2", 0, 3, 0, 8},
                          {"Entrada DIG 1", 0, 3, 0, 16},
                          {"Entrada DIG 2", 0, 3, 0, 32},
                          {"Sa\xED" "da OUT1", 0, 4, 0, 1},
                          {"Sa\xED" "da OUT2", 0, 4, 0, 2},
                          {"Sa\xED" "da OUT3", 0, 4, 0, 4},
                          {"Sa\xED" "da OUT4", 0, 4, 0, 8}},
        .FrameLength = 87,
        // A setup frame gives the module nothing to take or store.
        .TypeFields = {},
        .Slots = {},
    };
}

} // namespace pinbank

TVwrPinbank::TVwrPinbank() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrPinbank::Description()
{
    static const TModelDescription description = pinbank::MakeDescription();
    return description;
}

TqvOutputShape* TVwrPinbank::NewOutputShape(QObject* owner, const std::string& caption, const std::string& name) const
{
    TqvOutputShape* lamp = TVwrBaseInstrument::NewOutputShape(owner, caption, name);
    // The caption ends just left of the lamp at the right end.
    ResizeControl(lamp, 150, lamp->height());
    lamp->LedMargin().SetLeft(130);
    lamp->SetAlignment(TAlignment::taRightJustify);
    return lamp;
}

void TVwrPinbank::BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    TVwrBaseInstrument::BuildPanel(package, row, panel);
    if (!panel)
        return;
    const TRowValues values(package, row);
    TbsSkinPanel* outputs = NewOutputsPanel(panel);
    ResizeControl(outputs, 330, outputs->height());
    outputs->setParent(panel);
    outputs->setVisible(true);
    // Inputs in the first column, outputs in a second one 10 pixels right of it;
    // in each, every lamp directly below the one before.
    std::int32_t left = 3;
    for (const auto& column : {std::begin(pinbank::InputLamps), std::begin(pinbank::OutputLamps)}) {
        std::int32_t top = 1;
        std::int32_t width = 0;
        for (const pinbank::TPinbankLamp* desc = column; desc != column + 4; ++desc) {
            TqvOutputShape* lamp =
                NewOutputShape(panel, pinbank::TextField(values, desc->CaptionField) + " ", desc->Name);
            lamp->setParent(outputs);
            lamp->setVisible(true);
            SetControlBounds(lamp, left, top, lamp->width(), lamp->height());
            top += lamp->height();
            width = lamp->width();
        }
        left += width + 10;
    }
}

void TVwrPinbank::EditVirtualAlarms(TInstrumento* /*instrument*/) const {}
