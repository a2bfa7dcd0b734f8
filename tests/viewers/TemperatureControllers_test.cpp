// The KV324max, KV324qsmb, SJ813, Regulor, KV283 and ZE470 viewers: panels
// built from a reply row, decoded and blanked; their GPRS variables and frame
// rules; their virtual-alarm slots and the edit of them.
#include "core/Instrumento.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrKV283.h"
#include "viewers/VwrKV324max.h"
#include "viewers/VwrKV324qsmb.h"
#include "viewers/VwrRegulor.h"
#include "viewers/VwrSJ813.h"
#include "viewers/VwrZE470.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using test::Fields;
using test::Reply;

namespace {

using test::Celsius;
using test::CheckPanel;
using test::Fahrenheit;

using TemperatureControllersTest = test::ViewerTest;

// Gives the constructors of different viewer classes one common function type, so that a table can
// hold them as plain pointers and a test can decide when the viewer is made.
template <class Viewer> std::unique_ptr<TVwrBaseInstrument> MakeViewer()
{
    return std::make_unique<Viewer>();
}

// What CheckRow expects of one display: the component name it is found by, the text of its caption
// label and the unit shown with it.
struct DisplayExpect {
    std::string name;
    std::string caption;
    std::string unit;
};

// The displays of one row, left to right from the first position.
void CheckRow(const TqvPanelDisplay& panel, const std::vector<DisplayExpect>& displays)
{
    // The first display starts 20 pixels to the right of the panel's own caption, whose margin and
    // width are read from the panel and not fixed here, so a wider caption moves the whole row.
    int left = panel.CaptionMargin() + panel.CaptionWidth() + 20;
    for (const DisplayExpect& expected : displays) {
        const auto* display = test::Find<TqvLabeledDisplay>(panel, expected.name);
        // The ASSERT leaves this helper when a display is missing, because the lines below
        // dereference the pointer. ASSERT macros need a function that returns void.
        ASSERT_NE(display, nullptr) << expected.name;
        EXPECT_EQ(display->parentWidget(), &panel) << expected.name;
        EXPECT_EQ(display->x(), left) << expected.name;
        EXPECT_EQ(display->DisplayLabel()->Caption(), expected.caption) << expected.name;
        EXPECT_EQ(test::Unit(panel, expected.name), expected.unit) << expected.name;
        EXPECT_TRUE(display->isEnabled()) << expected.name;
        // isVisibleTo asks whether the display would show once the panel does, so the check does
        // not depend on the panel being on the screen.
        EXPECT_TRUE(display->isVisibleTo(&panel)) << expected.name;
        EXPECT_TRUE(ShowHint(display)) << expected.name;
        // The next display is due 20 pixels past the right edge of this one. With a display at x
        // 100 that is 60 wide, the next must stand at 180. The real position and width are used,
        // so the order of the expected list matters.
        left = display->x() + display->width() + 20;
    }
}

// The lamps stand in one outputs panel on the instrument panel, left to right.
void CheckLamps(const TqvPanelDisplay& panel, const std::vector<std::string>& lamps, int width)
{
    // Taken from the parent of the first lamp and then required of the others, which proves that
    // the lamps share one container without knowing its name.
    const QWidget* outputs = nullptr;
    // Starts below zero so that a first lamp at x 0 still passes the strict comparison. After that
    // each lamp must stand further right than the one before it, which fixes their order but not
    // their spacing.
    int left = -1;
    for (const std::string& name : lamps) {
        const auto* lamp = test::Find<TqvOutputDisplay>(panel, name);
        ASSERT_NE(lamp, nullptr) << name;
        EXPECT_EQ(lamp->Caption(), name);
        EXPECT_EQ(lamp->width(), width) << name;
        EXPECT_TRUE(lamp->isVisibleTo(&panel)) << name;
        if (!outputs)
            outputs = lamp->parentWidget();
        EXPECT_EQ(lamp->parentWidget(), outputs) << name;
        EXPECT_GT(lamp->x(), left) << name;
        left = lamp->x();
    }
    // An empty list is a claim of its own: the panel has no output at any depth, since
    // findChildren searches recursively. The return is needed because outputs is still null here
    // and would fail the ASSERT below.
    if (lamps.empty()) {
        EXPECT_EQ(panel.findChildren<TqvCustomOutput*>().size(), 0);
        return;
    }
    ASSERT_NE(outputs, nullptr);
    // The shared container must be a direct child of the instrument panel.
    EXPECT_EQ(outputs->parentWidget(), &panel);
}

} // namespace

TEST_F(TemperatureControllersTest, EachModelBuildsItsDisplaysAndLamps)
{
    // One viewer with the row its panel is built from. The row matters at this stage because
    // units, and for KV283 the number of displays, are settled when the panel is built.
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        Fields row;
        std::vector<DisplayExpect> displays;
        std::vector<std::string> lamps;
        // Not looked at when the lamp list is empty, which is why Regulor can give 0.
        int lampWidth;
        // Component names that must not exist on the built panel, as opposed to existing and being
        // hidden.
        std::vector<std::string> absent;
    };
    // A plain array, because the unique_ptr member makes Case movable but not copyable, and a
    // vector filled from a braced list would have to copy its elements. The two KV324qsmb rows
    // show that "tipo" is not read as bits there: 3 has its lowest bit set like 1, yet gives
    // Celsius where 1 gives Fahrenheit. An SJ813 or KV283 row without "tipo" is in Celsius, and a
    // KV283 row without "ModoOperacao" gets no evaporator display.
    Case cases[] = {
        // KV324max works in Celsius only.
        {std::make_unique<TVwrKV324max>(), {{"tipo", "1"}}, {{"Temperatura", "Temperature", Celsius}},
         {"THERM", "TIMER"}, 40, {}},
        {std::make_unique<TVwrKV324qsmb>(), {{"tipo", "1"}},
         {{"Temperatura", "Temperature", Fahrenheit}, {"Tensao", "Voltage", "Vac"}}, {"THERM", "VOLT", "TIMER"}, 40,
         {}},
        {std::make_unique<TVwrKV324qsmb>(), {{"tipo", "3"}},
         {{"Temperatura", "Temperature", Celsius}, {"Tensao", "Voltage", "Vac"}}, {"THERM", "VOLT", "TIMER"}, 40, {}},
        {std::make_unique<TVwrSJ813>(), {{"tipo", "1"}}, {{"Temperatura", "Temperature", Fahrenheit}},
         {"THERM", "EVENT"}, 50, {}},
        {std::make_unique<TVwrSJ813>(), {}, {{"Temperatura", "Temperature", Celsius}}, {"THERM", "EVENT"}, 50, {}},
        {std::make_unique<TVwrRegulor>(), {{"tipo", "0"}},
         {{"Temperatura", "Temperature", Celsius}, {"Saida", "Output", "%"}}, {}, 0, {}},
        // The evaporator display exists in operating modes 1 and 3 only.
        {std::make_unique<TVwrKV283>(), {{"ModoOperacao", "1"}, {"tipo", "1"}},
         {{"Ambiente", "Ambient", Fahrenheit}, {"Evaporador", "Evaporator", Fahrenheit}},
         {"LAMP", "AUX", "COMP", "ECON", "DOOR"}, 40, {}},
        {std::make_unique<TVwrKV283>(), {{"ModoOperacao", "3"}},
         {{"Ambiente", "Ambient", Celsius}, {"Evaporador", "Evaporator", Celsius}},
         {"LAMP", "AUX", "COMP", "ECON", "DOOR"}, 40, {}},
        {std::make_unique<TVwrKV283>(), {{"ModoOperacao", "2"}}, {{"Ambiente", "Ambient", Celsius}},
         {"LAMP", "AUX", "COMP", "ECON", "DOOR"}, 40, {"Evaporador"}},
        {std::make_unique<TVwrKV283>(), {}, {{"Ambiente", "Ambient", Celsius}}, {"LAMP", "AUX", "COMP", "ECON", "DOOR"},
         40, {"Evaporador"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " " + test::Describe(c.row));
        const auto panel = test::Built(*c.viewer, c.row);
        EXPECT_EQ(panel->height(), 40);
        CheckRow(*panel, c.displays);
        for (const DisplayExpect& d : c.displays) {
            // One row, centred together with the caption label.
            const auto* display = test::Find<TqvLabeledDisplay>(*panel, d.name);
            const int labelHeight = display->DisplayLabel()->height();
            // The label and the 23 pixels of the display are centred as one block in the panel's
            // 40, and the display begins where the label ends. With a label 13 high the block
            // starts at (40 - 13 - 23) / 2 = 2, so the display stands at 15. The division is of
            // integers: a label 14 high gives 1 and again 15.
            EXPECT_EQ(display->y(), (40 - labelHeight - 23) / 2 + labelHeight) << d.name;
        }
        CheckLamps(*panel, c.lamps, c.lampWidth);
        for (const std::string& name : c.absent)
            EXPECT_EQ(panel->FindComponent(name), nullptr) << name;
    }
    // The voltage display's digits are three points smaller.
    const auto panel = test::Built(TVwrKV324qsmb(), {});
    // The first check ties the two sizes together and the second fixes the voltage at 15 points,
    // so the temperature must be 18. Changing the base size of the digits breaks the second check
    // alone.
    EXPECT_EQ(test::Find<TqvLabeledDisplay>(*panel, "Tensao")->Font().Size(),
              test::Find<TqvLabeledDisplay>(*panel, "Temperatura")->Font().Size() - 3);
    EXPECT_EQ(test::Find<TqvLabeledDisplay>(*panel, "Tensao")->Font().Size(), 15);
}

// Runs the four values of "tipo" through the same layout checks, as the unit texts change from
// case to case while the positions must not.
TEST_F(TemperatureControllersTest, ZE470BuildsTwoRowsInAPanelThatGrowsTo80)
{
    struct Case {
        const char* tipo;
        std::string temperature;
        std::string pressure;
    };
    // Here "tipo" acts as two bits: the lowest selects Fahrenheit over Celsius and the next
    // selects bar over psi. So 3 gives Fahrenheit and bar, unlike KV324qsmb, where 3 gives
    // Celsius.
    for (const Case& c : {Case {"0", Celsius, "psi"}, Case {"1", Fahrenheit, "psi"}, Case {"2", Celsius, "bar"},
                          Case {"3", Fahrenheit, "bar"}}) {
        SCOPED_TRACE(std::string("tipo ") + c.tipo);
        const TVwrZE470 viewer;
        const auto panel = test::Built(viewer, {{"tipo", c.tipo}});
        EXPECT_EQ(panel->height(), 80);
        // CheckRow is called once for each row, since it restarts at the first position. That also
        // proves that the second row begins at the same left edge as the first.
        CheckRow(*panel, {{"Ambiente", "Ambient", c.temperature},
                          {"Evaporador", "Evaporator", c.temperature},
                          {"Superaquec", "Overheating", c.temperature}});
        CheckRow(*panel, {{"Valvula", "Opening of the Valve", "%"},
                          {"Succao", "Suction Temp.", c.temperature},
                          {"Pressao", "Pressure", c.pressure}});
        // The first row was centred while the panel was 40 high; the second
        // stands a caption, a display and 14 pixels below the panel's top.
        const auto* superheat = test::Find<TqvLabeledDisplay>(*panel, "Superaquec");
        const int labelHeight = superheat->DisplayLabel()->height();
        // With a label 13 high this gives 15. Centring in the final height of 80 would give (80 -
        // 36) / 2 + 13 = 35, so the check fails if the panel is made to grow before the first row
        // is placed.
        const int firstTop = (40 - labelHeight - 23) / 2 + labelHeight;
        for (const char* name : {"Ambiente", "Evaporador", "Superaquec"})
            EXPECT_EQ(test::Find<TqvLabeledDisplay>(*panel, name)->y(), firstTop) << name;
        // The 37 is the display's 23 pixels plus the gap of 14. With a label 13 high the second
        // row's displays stand at 50 and end at 73, inside the panel's 80.
        for (const char* name : {"Valvula", "Succao", "Pressao"})
            EXPECT_EQ(test::Find<TqvLabeledDisplay>(*panel, name)->y(), labelHeight + 37) << name;
        CheckLamps(*panel, {"COMP", "FANS", "DEFR"}, 40);
        // The outputs panel fills the grown panel's height.
        EXPECT_GT(test::Find<TqvOutputDisplay>(*panel, "COMP")->parentWidget()->height(), 40);
    }
}

// Fixes the range test of this model, whose limits are both inclusive: -500 is shown as -50.0 and
// -501 as Err, 1050 as 105.0 and 1051 as Err.
TEST_F(TemperatureControllersTest, KV324maxShowsTenthsOfCelsiusFromMinus50To105)
{
    const TVwrKV324max viewer;
    auto panel = test::Built(viewer, {});
    // The rows all go to one panel, so a lamp or an error from an earlier row must not stay behind
    // in a later one: THERM is on in the first row and off in the second, which does not name it.
    // A missing field counts as zero. The value -4 checks that the sign survives when the whole
    // part is 0, giving -0.4.
    CheckPanel(viewer, *panel,
               {
                   {{{"Temperatura", "-500"}, {"Saida_Therm", "1"}}, {{"Temperatura", "-50.0"}, {"THERM", "on"}}},
                   {{{"Temperatura", "-501"}, {"Saida_Timer", "1"}},
                    {{"Temperatura", "Err"}, {"THERM", "off"}, {"TIMER", "on"}}},
                   {{{"Temperatura", "1050"}}, {{"Temperatura", "105.0"}, {"TIMER", "off"}}},
                   {{{"Temperatura", "1051"}}, {{"Temperatura", "Err"}}},
                   // "tipo" changes neither the unit nor the decimals.
                   {{{"Temperatura", "755"}, {"tipo", "1"}}, {{"Temperatura", "75.5"}}},
                   {{{"Temperatura", "-4"}}, {{"Temperatura", "-0.4"}}},
                   {{{"Temperatura", "2147483647"}}, {{"Temperatura", "Err"}}},
                   {{{"Temperatura", "9999"}}, {{"Temperatura", "Err"}}},
                   {{}, {{"Temperatura", "0.0"}, {"THERM", "off"}, {"TIMER", "off"}}},
               });
    // Checked after the rows above, one of which carried "tipo" 1, so showing a row must not
    // change the unit either.
    EXPECT_EQ(test::Unit(*panel, "Temperatura"), Celsius);
}

// The temperature answers to "ESensor" and the voltage to "ETensao", and the two errors must stay
// apart.
TEST_F(TemperatureControllersTest, KV324qsmbShowsTheVoltageWithItsOwnError)
{
    const TVwrKV324qsmb viewer;
    auto panel = test::Built(viewer, {});
    // The panel was built from an empty row, yet the row with "tipo" 1 shows 755 as 76: the
    // decimals follow the row being shown, not the row of the building. The voltage is a whole
    // number of volts and is printed as it comes, 220 as 220, while the temperature is in tenths.
    CheckPanel(viewer, *panel,
               {
                   {{{"Temperatura", "-123"}, {"Tensao", "220"}, {"ETensao", "0"}, {"Saida_Volt", "1"}},
                    {{"Temperatura", "-12.3"}, {"Tensao", "220"}, {"THERM", "off"}, {"VOLT", "on"}, {"TIMER", "off"}}},
                   // A voltage error leaves the temperature shown, and the other way round.
                   {{{"Temperatura", "50"}, {"Tensao", "220"}, {"ETensao", "1"}, {"Saida_Therm", "1"}},
                    {{"Temperatura", "5.0"}, {"Tensao", "Err"}, {"THERM", "on"}, {"VOLT", "off"}}},
                   {{{"Temperatura", "50"}, {"ESensor", "2"}, {"Tensao", "127"}, {"Saida_Timer", "1"}},
                    {{"Temperatura", "Err"}, {"Tensao", "127"}, {"TIMER", "on"}}},
                   // No range test on either value.
                   {{{"Temperatura", "9999"}, {"Tensao", "-5"}}, {{"Temperatura", "999.9"}, {"Tensao", "-5"}}},
                   {{{"tipo", "1"}, {"Temperatura", "755"}}, {{"Temperatura", "76"}, {"Tensao", "0"}}},
                   {{}, {{"Temperatura", "0.0"}, {"Tensao", "0"}}},
               });
}

// The same raw value is shown in two ways: with "tipo" 1, 755 is rounded to 76, and with "tipo" 0
// it is 75.5. The model has no range test, so -9999 is shown as -999.9 where KV324max would show
// Err.
TEST_F(TemperatureControllersTest, SJ813ShowsWholeDegreesInFahrenheitAndOnlyItsSensorError)
{
    const TVwrSJ813 viewer;
    auto panel = test::Built(viewer, {{"tipo", "1"}});
    // Halves round away from zero on both sides: 75.5 becomes 76 and -75.5 becomes -76. Flags
    // count as set when they are not zero, not just when they are 1: "EVENT" 4 lights its lamp,
    // and "ESensor" -1 gives Err just as 1 does.
    CheckPanel(viewer, *panel,
               {
                   {{{"tipo", "1"}, {"Temperatura", "755"}, {"THERM", "1"}}, {{"Temperatura", "76"}, {"THERM", "on"}}},
                   {{{"tipo", "1"}, {"Temperatura", "-755"}, {"EVENT", "4"}},
                    {{"Temperatura", "-76"}, {"THERM", "off"}, {"EVENT", "on"}}},
                   {{{"tipo", "0"}, {"Temperatura", "755"}}, {{"Temperatura", "75.5"}}},
                   {{{"Temperatura", "-9999"}}, {{"Temperatura", "-999.9"}}},
                   {{{"Temperatura", "100"}, {"ESensor", "1"}}, {{"Temperatura", "Err"}}},
                   {{{"Temperatura", "100"}, {"ESensor", "-1"}}, {{"Temperatura", "Err"}}},
                   {{}, {{"Temperatura", "0.0"}, {"THERM", "off"}, {"EVENT", "off"}}},
               });
}

// The output arrives in tenths of a percent, so 1000 reads 100.0 and 5 reads 0.5.
TEST_F(TemperatureControllersTest, RegulorShowsItsOutputInPercent)
{
    const TVwrRegulor viewer;
    auto panel = test::Built(viewer, {});
    // The sensor error blanks the temperature and leaves the output readable. "tipo" 1 drops the
    // decimal of the temperature, where 65 becomes 7, but not that of the output, where 1234 stays
    // 123.4.
    CheckPanel(viewer, *panel,
               {
                   {{{"Temperatura", "-65"}, {"SaidaPercen", "1000"}}, {{"Temperatura", "-6.5"}, {"Saida", "100.0"}}},
                   {{{"Temperatura", "65"}, {"ESensor", "1"}, {"SaidaPercen", "5"}},
                    {{"Temperatura", "Err"}, {"Saida", "0.5"}}},
                   // The output has no range and no error.
                   {{{"tipo", "1"}, {"Temperatura", "65"}, {"SaidaPercen", "1234"}},
                    {{"Temperatura", "7"}, {"Saida", "123.4"}}},
                   {{}, {{"Temperatura", "0.0"}, {"Saida", "0.0"}}},
               });
}

// "ETemp1" and "ETemp2" belong to one display each, so an error on one sensor must leave the
// other's reading in place.
TEST_F(TemperatureControllersTest, KV283ShowsBothSensorsWithTheirErrorsAndFiveLamps)
{
    const TVwrKV283 viewer;
    auto panel = test::Built(viewer, {{"ModoOperacao", "1"}});
    // The first two rows light complementary lamps, LAMP and DOOR against AUX, COMP and ECON, so a
    // lamp wired to the wrong field or left lit from the row before is caught. With "tipo" 1 the
    // readings are rounded to whole degrees: 405 is 40.5 and becomes 41, and -5 is -0.5 and
    // becomes -1.
    CheckPanel(viewer, *panel,
               {
                   {{{"Temp1", "45"}, {"Temp2", "-187"}, {"LAMP", "1"}, {"DOOR", "1"}},
                    {{"Ambiente", "4.5"},
                     {"Evaporador", "-18.7"},
                     {"LAMP", "on"},
                     {"AUX", "off"},
                     {"COMP", "off"},
                     {"ECON", "off"},
                     {"DOOR", "on"}}},
                   {{{"Temp1", "45"}, {"ETemp1", "1"}, {"Temp2", "-187"}, {"AUX", "1"}, {"COMP", "1"}, {"ECON", "1"}},
                    {{"Ambiente", "Err"},
                     {"Evaporador", "-18.7"},
                     {"LAMP", "off"},
                     {"AUX", "on"},
                     {"COMP", "on"},
                     {"ECON", "on"},
                     {"DOOR", "off"}}},
                   {{{"Temp1", "45"}, {"Temp2", "-187"}, {"ETemp2", "1"}}, {{"Ambiente", "4.5"}, {"Evaporador", "Err"}}},
                   {{{"tipo", "1"}, {"Temp1", "405"}, {"Temp2", "-5"}}, {{"Ambiente", "41"}, {"Evaporador", "-1"}}},
                   {{{"Temp1", "9999"}, {"Temp2", "-9999"}}, {{"Ambiente", "999.9"}, {"Evaporador", "-999.9"}}},
               });

    // The mode of the building row holds for the panel's life.
    auto single = test::Built(viewer, {{"ModoOperacao", "2"}});
    // The panel was built in mode 2, without an evaporator display, and now receives a row that
    // claims mode 1 and carries "Temp2". The update has to work with the display missing and still
    // show the ambient temperature and the lamp.
    CheckPanel(viewer, *single,
               {{{{"ModoOperacao", "1"}, {"Temp1", "12"}, {"Temp2", "34"}, {"COMP", "1"}},
                 {{"Ambiente", "1.2"}, {"COMP", "on"}}}});
    // Showing the row must not have added the display either. A change of mode takes a newly built
    // panel.
    EXPECT_EQ(single->FindComponent("Evaporador"), nullptr);
}

// Follows "tipo" and "Erros" through the six displays of one panel. In this model Celsius goes
// with whole degrees and Fahrenheit with tenths, the reverse of KV324qsmb, SJ813, Regulor and
// KV283.
TEST_F(TemperatureControllersTest, ZE470TakesUnitsAndDecimalsFromTipoAndErrorsFromBits)
{
    const TVwrZE470 viewer;
    auto panel = test::Built(viewer, {});
    // Raw readings shared by the cases below. Each is chosen so that dropping a decimal changes
    // the digits, as with 45, shown as 4.5 or 5, and -8, shown as -0.8 or -1.
    const Fields values = {{"Ambiente", "45"},  {"Evaporador", "-123"}, {"TempSuperAquec", "67"},
                           {"Valvula", "555"},  {"Succao", "-8"},       {"Pressao", "1234"}};
    // Returns a copy of the shared readings with the case's own fields added at the end, so one
    // case cannot alter the next. The fields added below are never among the six readings, so no
    // name occurs twice in a row.
    const auto with = [&](Fields more) {
        Fields row = values;
        row.insert(row.end(), more.begin(), more.end());
        return row;
    };
    // "Erros" is a sum of bits: 1 marks the ambient display, 2 the evaporator, 4 the suction
    // temperature, 8 the pressure and 32 the overheating. So 208, which is 128 + 64 + 16, marks
    // nothing, and -1, with all its bits set, marks the five displays and still leaves the valve
    // at 55.5. Pressure keeps tenths in psi and loses them in bar: 1234 reads 123.4 or 123. Rows
    // that list fewer displays just check fewer.
    CheckPanel(
        viewer, *panel,
        {
            // °C and psi: whole degrees, tenths of psi.
            {with({{"tipo", "0"}, {"Comp", "1"}}),
             {{"Ambiente", "5"},
              {"Evaporador", "-12"},
              {"Superaquec", "7"},
              {"Valvula", "55.5"},
              {"Succao", "-1"},
              {"Pressao", "123.4"},
              {"COMP", "on"},
              {"FANS", "off"},
              {"DEFR", "off"}}},
            // °F and bar: tenths of a degree, whole bar.
            {with({{"tipo", "3"}, {"Fans", "1"}, {"Defr", "1"}}),
             {{"Ambiente", "4.5"},
              {"Evaporador", "-12.3"},
              {"Superaquec", "6.7"},
              {"Valvula", "55.5"},
              {"Succao", "-0.8"},
              {"Pressao", "123"},
              {"COMP", "off"},
              {"FANS", "on"},
              {"DEFR", "on"}}},
            {with({{"tipo", "1"}}), {{"Ambiente", "4.5"}, {"Pressao", "123.4"}}},
            {with({{"tipo", "2"}}), {{"Ambiente", "5"}, {"Pressao", "123"}}},
            // Each error bit marks its own display only.
            {with({{"Erros", "32"}}),
             {{"Ambiente", "5"},
              {"Evaporador", "-12"},
              {"Superaquec", "Err"},
              {"Valvula", "55.5"},
              {"Succao", "-1"},
              {"Pressao", "123.4"}}},
            {with({{"Erros", "8"}}),
             {{"Ambiente", "5"}, {"Evaporador", "-12"}, {"Superaquec", "7"}, {"Succao", "-1"}, {"Pressao", "Err"}}},
            {with({{"Erros", "1"}}), {{"Ambiente", "Err"}, {"Evaporador", "-12"}}},
            {with({{"Erros", "2"}}), {{"Ambiente", "5"}, {"Evaporador", "Err"}}},
            {with({{"Erros", "4"}}), {{"Succao", "Err"}, {"Superaquec", "7"}}},
            // The valve opening has no error bit; bits 4, 6 and 7 mark nothing.
            {with({{"Erros", "208"}}),
             {{"Ambiente", "5"},
              {"Evaporador", "-12"},
              {"Superaquec", "7"},
              {"Valvula", "55.5"},
              {"Succao", "-1"},
              {"Pressao", "123.4"}}},
            {with({{"Erros", "-1"}}),
             {{"Ambiente", "Err"},
              {"Evaporador", "Err"},
              {"Superaquec", "Err"},
              {"Valvula", "55.5"},
              {"Succao", "Err"},
              {"Pressao", "Err"}}},
        });
}

// Pairs the limits "alarmeNH" and "alarmeNL" with the display whose hint must show them. An empty
// expected text means that the display shows no limits.
TEST_F(TemperatureControllersTest, HintsShowEachDisplaysVirtualAlarmPair)
{
    // Builds the English hint text with the upper limit first, so the cases need to give just the
    // two formatted numbers.
    const auto hint = [](const std::string& upper, const std::string& lower) {
        return "Virtual Alarms\nUpper Limit: " + upper + "\nLower Limit: " + lower;
    };
    // Limits are stored in tenths and formatted like the reading: 80 gives 8.0, or 8 without
    // decimals, and 75 is rounded to 8. The voltage limits are in tenths too, although the voltage
    // itself arrives in whole volts, so 2400 reads 240. Three displays must give an empty hint:
    // Regulor's output, KV283's evaporator and ZE470's valve, the last two even though the row
    // carries limits for pair 2 and pair 6.
    const test::HintCase cases[] = {
        {std::make_unique<TVwrKV324max>(), {{"tipo", "1"}, {"alarme1H", "80"}, {"alarme1L", "-50"}}, "Temperatura",
         hint("8.0", "-5.0")},
        {std::make_unique<TVwrKV324qsmb>(), {{"tipo", "1"}, {"alarme1H", "75"}, {"alarme1L", "-50"}}, "Temperatura",
         hint("8", "-5")},
        {std::make_unique<TVwrKV324qsmb>(), {{"alarme2H", "2400"}, {"alarme2L", "1900"}}, "Tensao", hint("240", "190")},
        {std::make_unique<TVwrSJ813>(), {{"alarme1H", "80"}, {"alarme1L", "-50"}}, "Temperatura", hint("8.0", "-5.0")},
        {std::make_unique<TVwrRegulor>(), {{"alarme1H", "80"}, {"alarme1L", "-50"}}, "Temperatura", hint("8.0", "-5.0")},
        {std::make_unique<TVwrRegulor>(), {{"alarme1H", "80"}, {"alarme1L", "-50"}}, "Saida", ""},
        {std::make_unique<TVwrKV283>(), {{"ModoOperacao", "1"}, {"alarme1H", "80"}, {"alarme1L", "-50"}}, "Ambiente",
         hint("8.0", "-5.0")},
        {std::make_unique<TVwrKV283>(), {{"ModoOperacao", "1"}, {"alarme2H", "80"}, {"alarme2L", "-50"}}, "Evaporador",
         ""},
        {std::make_unique<TVwrZE470>(), {{"tipo", "1"}, {"alarme1H", "80"}, {"alarme1L", "-50"}}, "Ambiente",
         hint("8.0", "-5.0")},
        {std::make_unique<TVwrZE470>(), {{"alarme2H", "80"}, {"alarme2L", "-50"}}, "Evaporador", hint("8", "-5")},
        {std::make_unique<TVwrZE470>(), {{"alarme3H", "100"}, {"alarme3L", "20"}}, "Superaquec", hint("10", "2")},
        {std::make_unique<TVwrZE470>(), {{"alarme4H", "100"}, {"alarme4L", "20"}}, "Succao", hint("10", "2")},
        // The pressure's hint follows the temperature's decimals.
        {std::make_unique<TVwrZE470>(), {{"tipo", "2"}, {"alarme5H", "1234"}, {"alarme5L", "20"}}, "Pressao",
         hint("123", "2")},
        {std::make_unique<TVwrZE470>(), {{"tipo", "1"}, {"alarme5H", "1234"}, {"alarme5L", "20"}}, "Pressao",
         hint("123.4", "2.0")},
        {std::make_unique<TVwrZE470>(), {{"alarme6H", "100"}, {"alarme6L", "20"}}, "Valvula", ""},
    };
    test::CheckHintCases(cases);
}

// Blanking replaces the texts of the displays and must leave the outputs as the last row set them.
TEST_F(TemperatureControllersTest, NoDataAndNotRespondingBlankEveryDisplayAndKeepTheLamps)
{
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        Fields row;
        std::vector<std::string> displays;
        // A lamp that the row turns on, or an empty name for Regulor, whose panel has no lamps.
        std::string lamp;
    };
    Case cases[] = {
        {std::make_unique<TVwrKV324max>(), {{"Saida_Therm", "1"}}, {"Temperatura"}, "THERM"},
        {std::make_unique<TVwrKV324qsmb>(), {{"Saida_Volt", "1"}}, {"Temperatura", "Tensao"}, "VOLT"},
        {std::make_unique<TVwrSJ813>(), {{"EVENT", "1"}}, {"Temperatura"}, "EVENT"},
        {std::make_unique<TVwrRegulor>(), {}, {"Temperatura", "Saida"}, ""},
        {std::make_unique<TVwrKV283>(), {{"ModoOperacao", "3"}, {"DOOR", "1"}}, {"Ambiente", "Evaporador"}, "DOOR"},
        {std::make_unique<TVwrZE470>(), {{"Defr", "1"}},
         {"Ambiente", "Evaporador", "Superaquec", "Valvula", "Succao", "Pressao"}, "DEFR"},
    };
    for (const Case& c : cases) {
        auto panel = test::Built(*c.viewer, c.row);
        // Shows the row first so that the lamp is really lit before the blanking. Without this
        // step, finding it on afterwards would not prove that it was kept.
        test::Update(*c.viewer, *panel, c.row);
        // Both functions run one after the other on the same panel, so "N/R" must replace a "---"
        // already standing there, and the lamp has to survive both calls. They are called through
        // member pointers of the base class, which keeps the table free of the viewer types.
        for (const auto& [blank, text] : {std::pair {&TVwrBaseInstrument::ShowNoData, "---"},
                                          std::pair {&TVwrBaseInstrument::ShowNotResponding, "N/R"}}) {
            (c.viewer.get()->*blank)(panel.get());
            for (const std::string& name : c.displays)
                EXPECT_EQ(test::Text(*panel, name), text) << c.viewer->ClassName() << " " << name;
            // Regulor's empty name is skipped here, as there is no lamp to look up.
            if (!c.lamp.empty()) {
                EXPECT_EQ(test::Lamp(*panel, c.lamp), "on") << c.viewer->ClassName();
            }
        }
    }
}

TEST_F(TemperatureControllersTest, CaptionsInTheFourLanguages)
{
    using Make = std::unique_ptr<TVwrBaseInstrument> (*)();
    struct Case {
        int language;
        // A function and not a finished viewer: the language is fixed when the viewer is made, so
        // making it while the table is filled would give the cases the wrong one.
        Make make;
        // KV283 needs "ModoOperacao" 1 here when the evaporator caption is tested, or the display
        // would not exist.
        Fields row;
        std::string display;
        std::string caption;
    };
    const Make qsmb = &MakeViewer<TVwrKV324qsmb>;
    const Make regulor = &MakeViewer<TVwrRegulor>;
    const Make sj813 = &MakeViewer<TVwrSJ813>;
    const Make kv283 = &MakeViewer<TVwrKV283>;
    const Make ze470 = &MakeViewer<TVwrZE470>;
    // The captions are compared as single-byte Latin-1 text, so \xE3 stands for ã and \xED for í.
    // The literal for Saída is split after \xED because a hex escape takes in as many hex digits
    // as follow it, and the d and a of "da" would be read as part of the number. An o, l, n or v
    // ends the escape by itself.
    const Case cases[] = {
        {1, qsmb, {}, "Tensao", "Tens\xE3o"},
        {3, qsmb, {}, "Tensao", "Tensi\xF3n"},
        {4, qsmb, {}, "Tensao", "Voltage"},
        {1, regulor, {}, "Saida", "Sa\xED" "da"},
        {3, regulor, {}, "Saida", "Salida"},
        {4, regulor, {}, "Saida", "Output"},
        {4, sj813, {}, "Temperatura", "Temperature"},
        {4, kv283, {{"ModoOperacao", "1"}}, "Evaporador", "\xC9vaporateur"},
        {4, kv283, {}, "Ambiente", "Ambiente"},
        {1, ze470, {}, "Valvula", "Abertura da V\xE1lvula"},
        {3, ze470, {}, "Valvula", "Abertura V\xE1lvula"},
        {1, ze470, {}, "Succao", "Temp. Suc\xE7\xE3o"},
        {3, ze470, {}, "Superaquec", "Sobrecalentamiento"},
        {4, ze470, {}, "Pressao", "Pressure"},
        {3, ze470, {}, "Pressao", "Presi\xF3n"},
    };
    for (const Case& c : cases) {
        // A viewer takes the language of its creation.
        UseLanguage(c.language);
        const auto viewer = c.make();
        const auto panel = test::Built(*viewer, c.row);
        const auto* display = test::Find<TqvLabeledDisplay>(*panel, c.display);
        // Stops the test on a missing display, since its label is read in the next line.
        ASSERT_NE(display, nullptr) << c.display;
        EXPECT_EQ(display->DisplayLabel()->Caption(), c.caption) << viewer->ClassName() << " " << c.language;
    }
}

// Compares the variable list and the frame length that each viewer reports for a given "tipo". The
// lists are ordered, and the names stay in Portuguese although the panels of the other tests are
// in English.
TEST_F(TemperatureControllersTest, GprsAlarmVariablesAndFrameLengths)
{
    using Variable = test::GprsVariable;
    // The parameter reaches the two temperatures alone; the voltage keeps one decimal. The cases
    // below ask for 1 with "tipo" 0 and for 0 with "tipo" 1, in step with what the panel shows.
    const auto kv283 = [](int decimals) {
        return std::vector<Variable> {{"Temperatura Ambiente", 3, 16, decimals, 0},
                                      {"Temperatura do Evaporador", 3, 14, decimals, 0},
                                      {"Tens\xE3o", 3, 12, 1, 0},
                                      {"Sa\xED" "da LAMP", 0, 8, 0, 32},
                                      {"Sa\xED" "da AUX", 0, 8, 0, 64},
                                      {"Sa\xED" "da COMP", 0, 8, 0, 128},
                                      {"Entrada ECON", 0, 7, 0, 2},
                                      {"Entrada DOOR", 0, 7, 0, 8},
                                      {"Alarme - Sensor 1 desconectado", 0, 10, 0, 1},
                                      {"Alarme - Sensor 2 desconectado", 0, 10, 0, 2},
                                      {"Alarme - Tens\xE3o inv\xE1lida", 0, 10, 0, 4},
                                      {"Alarme - Excedido tempo de porta aberta", 0, 9, 0, 1},
                                      {"Alarme - Excedido tempo de compressor ligado", 0, 9, 0, 2},
                                      {"Alarme - Temperatura fora da faixa", 0, 9, 0, 4},
                                      {"Alarme - Tens\xE3o fora da faixa", 0, 9, 0, 16},
                                      {"Alarme - Controlador desprogramado", 0, 10, 0, 8}};
    };
    // Temperature decimals c, pressure decimals b: the other way from the panel.
    const auto ze470 = [](int c, int b) {
        // For "tipo" 0 the panel shows 5 degrees and 123.4 psi, but this list has one decimal for
        // the temperatures and none for the pressure. The valve opening keeps one decimal in
        // either case. Do not derive these numbers from the panel's expectations.
        return std::vector<Variable> {{"Temperatura Ambiente", 3, 18, c, 0},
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
                                      {"Alarme - Superaquecimento", 0, 7, 0, 32}};
    };
    // Only the temperature's decimals depend on "tipo"; the voltage has none, which agrees with
    // the whole volts on the panel.
    const auto qsmb = [](int decimals) {
        return std::vector<Variable> {{"Temperatura", 3, 10, decimals, 0},
                                      {"Tensao", 3, 8, 0, 0},
                                      {"Frequ\xEAncia", 0, 5, 0, 0},
                                      {"Sa\xED" "da THERM", 0, 4, 0, 1},
                                      {"Sa\xED" "da TIMER", 0, 4, 0, 2},
                                      {"Sa\xED" "da VOLT", 0, 3, 0, 4},
                                      {"Alarme - Sensor desconectado", 0, 3, 0, 1},
                                      {"Alarme - Tens\xE3o inv\xE1lida", 0, 3, 0, 2},
                                      {"Alarme - Tens\xE3o fora da faixa", 0, 3, 0, 4}};
    };
    // A fixed list, used with "tipo" 1. Both values carry two decimals here, whereas the panel
    // shows the temperature without any for that "tipo" and the output with one.
    const std::vector<Variable> regulor = {{"Temperatura", 3, 6, 2, 0},
                                           {"Sa\xED" "da", 3, 10, 2, 0},
                                           {"Alarme - Sensor desconectado", 0, 3, 0, 1},
                                           {"Alarme - Temperatura ambiente alta", 0, 4, 0, 1},
                                           {"Alarme - Temperatura ambiente baixa", 0, 4, 0, 2},
                                           {"Alarme - Valor proporcional baixo", 0, 4, 0, 4}};
    // Each case gives the viewer, the "tipo", the frame length and the variables. The length
    // belongs to the model and not to "tipo": KV324qsmb has 50 and ZE470 178 in all their cases.
    // The four ZE470 cases show the two bits apart: bit 0 takes the decimal from the temperatures,
    // and bit 1 gives one to the pressure.
    const test::GprsCase cases[] = {
        {std::make_unique<TVwrKV324max>(), 1, 34,
         {{"Temperatura", 3, 6, 1, 0}, {"Sa\xED" "da THERM", 0, 3, 0, 1}, {"Sa\xED" "da TIMER", 0, 2, 0, 1}}},
        {std::make_unique<TVwrKV324qsmb>(), 0, 50, qsmb(1)},
        {std::make_unique<TVwrKV324qsmb>(), 1, 50, qsmb(0)},
        {std::make_unique<TVwrSJ813>(), 0, 35,
         {{"Temperatura", 3, 9, 1, 0}, {"Sa\xED" "da THERM", 0, 3, 0, 1}, {"Sa\xED" "da EVENT", 0, 3, 0, 2}}},
        {std::make_unique<TVwrSJ813>(), 1, 35,
         {{"Temperatura", 3, 9, 0, 0}, {"Sa\xED" "da THERM", 0, 3, 0, 1}, {"Sa\xED" "da EVENT", 0, 3, 0, 2}}},
        {std::make_unique<TVwrRegulor>(), 1, 90, regulor},
        {std::make_unique<TVwrKV283>(), 0, 88, kv283(1)},
        {std::make_unique<TVwrKV283>(), 1, 88, kv283(0)},
        {std::make_unique<TVwrZE470>(), 0, 178, ze470(1, 0)},
        {std::make_unique<TVwrZE470>(), 1, 178, ze470(0, 0)},
        {std::make_unique<TVwrZE470>(), 3, 178, ze470(0, 1)},
        {std::make_unique<TVwrZE470>(), 2, 178, ze470(1, 1)},
    };
    test::CheckGprsCases(cases);
}

namespace {

class TemperatureControllersFrameTest : public test::StoredInstrumentsTest {
protected:
    // Stores one instrument for each model tested here. The numbers are the model codes of the
    // registry, such as 17 for KV324qsmb and 68 for ZE470, and the tests look the instruments up
    // by them.
    void SetUp() override { Store({3, 17, 18, 27, 39, 68}); }
};

} // namespace

// Sends each viewer a frame that is one byte too short and then one that is just long enough, and
// looks at both the instrument in memory and its stored copy.
TEST_F(TemperatureControllersFrameTest, FramesSetTipoFromTheirTypeByteAndStoreIt)
{
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        int model;
        int shortLength; // the longest frame that misses the type byte
        // The stored pair after the longer frame. Its first number is the new "tipo"; the second
        // stays at the 6 it had before.
        std::pair<int, int> stored;
    };
    Case cases[] = {
        {std::make_unique<TVwrKV324qsmb>(), 17, 2, {0x81, 6}},
        {std::make_unique<TVwrSJ813>(), 18, 2, {0x81, 6}},
        {std::make_unique<TVwrRegulor>(), 27, 2, {0x81, 6}},
        {std::make_unique<TVwrKV283>(), 39, 4, {3, 6}},
        {std::make_unique<TVwrZE470>(), 68, 4, {3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer->ClassName());
        // The bytes at positions 2, 3 and 4 differ, so the resulting "tipo" tells which one was
        // read: 0x81 means position 2 and 3 means position 4. The value 0x81 also shows that the
        // byte is taken whole, with its top bit. The array is longer than any length passed, so
        // the length argument alone decides what may be read.
        const std::uint8_t frame[8] = {static_cast<std::uint8_t>(c.model), static_cast<std::uint8_t>(c.model), 0x81,
                                       0x22, 0x03, 0, 0, 0};
        // The short frame has to come first, while "tipo" still has its starting value of 5. It
        // must be refused and must leave both the instrument and the stored copy as they were.
        EXPECT_FALSE(c.viewer->ApplyGprsFrame(Instrument(c.model), frame, c.shortLength));
        EXPECT_EQ(Instrument(c.model)->Tipo, 5);
        EXPECT_EQ(Stored(c.model), (std::pair {5, 6}));
        // One more byte brings the type byte inside the frame: length 3 reaches position 2, and
        // length 5 reaches position 4. That is enough, so the full frame length of the model is
        // not required here.
        EXPECT_TRUE(c.viewer->ApplyGprsFrame(Instrument(c.model), frame, c.shortLength + 1));
        EXPECT_EQ(Instrument(c.model)->Tipo, c.stored.first);
        EXPECT_EQ(Stored(c.model), c.stored);
    }

    // KV324max takes nothing from a frame and stores nothing.
    const std::uint8_t frame[34] = {3, 3, 0x81, 0x22, 0x03};
    Instrument(3)->Description = "changed";
    // 34 is this model's full frame length in the GPRS test, so the refusal is not due to a short
    // frame. "tipo" must stay 5 although other models would find a type byte at position 2 or 4.
    EXPECT_FALSE(TVwrKV324max().ApplyGprsFrame(Instrument(3), frame, 34));
    EXPECT_EQ(Instrument(3)->Tipo, 5);
    EXPECT_EQ(Stored(3), (std::pair {5, 6}));
}

namespace {

// The instrument's pairs: pair n holds n x 100 and -n, except pair 1 (80 and
// -50) and pair 2 (2400 and 1900).
const std::vector<std::pair<int, int>> InstrumentPairs = {{80, -50},  {2400, 1900}, {300, -3},
                                                          {400, -4}, {500, -5},    {600, -6}};

} // namespace

// Describes the dialog as a list of set-up calls and compares it for each viewer. Slots count from
// 0 and pairs from 1, so slot 0 must show pair 1, with 80 and -50, and slot 1 pair 2, with 2400
// and 1900.
TEST_F(TemperatureControllersTest, VirtualAlarmSlots)
{
    using test::Join;
    using test::Slot;
    using test::Spare;
    // Slots 1 to 3 for the models with a single alarm. They still take the decimals of the model,
    // so a change of "tipo" shows in the unused slots as well.
    const auto spares = [](int d) { return Join({Spare(1, d), Spare(2, d), Spare(3, d)}); };
    // The voltage slot has no decimals whatever d is; d applies to the temperature and to the two
    // spare slots. One flag enables or locks both real slots together.
    const auto twoSlots = [](const std::string& first, int d, bool enabled) {
        return Join({Slot(0, enabled, first, d, 80, -50), Slot(1, enabled, " Voltage ", 0, 2400, 1900), Spare(2, d),
                     Spare(3, d)});
    };
    // Regulor's extra step, expected after its slots: the labels of slot 0 are replaced by ones
    // that name F14 and F12.
    const std::string regulorLabels = "Labels 0 'Upper Limit:  (F14):' 'Lower Limit:  (F12):'";
    // Five slots in use, after the call that turns the extra slots on. The ambient and pressure
    // slots are disabled whatever the flag says, as their limits belong to the set-up; the flag
    // governs the three between them. t sets the decimals of the four temperatures, and the
    // pressure has its own.
    const auto ze470 = [](int t, int pressure, bool enabled) {
        return Join({{"ExtraSlots on"},
                     Slot(0, false, " Ambient Temp (Setup) ", t, 80, -50),
                     Slot(1, enabled, " Evaporator Temp ", t, 2400, 1900),
                     Slot(2, enabled, " Overheating Temperature ", t, 300, -3),
                     Slot(3, enabled, " Suction Temperature ", t, 400, -4),
                     Slot(4, false, " Pressure (Setup) ", pressure, 500, -5)});
    };
    // The second column is "tipo". The third locks the dialog: false leaves the editable slots
    // enabled and true disables them, without changing their texts or values. SJ813 is tried with
    // "tipo" 2, which gives no decimals, so 1 is not the only value that drops them. For ZE470 the
    // decimals are the panel's: "tipo" 0 gives whole degrees and tenths of pressure, and 3 the
    // reverse.
    const test::SlotCase cases[] = {
        // One decimal whatever "tipo" says.
        {std::make_unique<TVwrKV324max>(), 1, false,
         Join({Slot(0, true, " Ambient Temp (F03=0 ou 1) ", 1, 80, -50), spares(1)})},
        {std::make_unique<TVwrKV324max>(), 0, true,
         Join({Slot(0, false, " Ambient Temp (F03=0 ou 1) ", 1, 80, -50), spares(1)})},
        {std::make_unique<TVwrKV324qsmb>(), 0, false, twoSlots(" Ambient Temp ", 1, true)},
        {std::make_unique<TVwrKV324qsmb>(), 1, true, twoSlots(" Ambient Temp ", 0, false)},
        {std::make_unique<TVwrSJ813>(), 0, false,
         Join({Slot(0, true, " Ambient Temperature ", 1, 80, -50), spares(1)})},
        {std::make_unique<TVwrSJ813>(), 2, false,
         Join({Slot(0, true, " Ambient Temperature ", 0, 80, -50), spares(0)})},
        // Regulor's set-up limits are never editable, whatever the profile.
        {std::make_unique<TVwrRegulor>(), 0, false,
         Join({Slot(0, false, " Ambient Temp (Setup) ", 1, 80, -50), spares(1), {regulorLabels}})},
        {std::make_unique<TVwrRegulor>(), 1, true,
         Join({Slot(0, false, " Ambient Temp (Setup) ", 0, 80, -50), spares(0), {regulorLabels}})},
        {std::make_unique<TVwrKV283>(), 0, false, twoSlots(" Ambient Temp ", 1, true)},
        {std::make_unique<TVwrKV283>(), 1, true, twoSlots(" Ambient Temp ", 0, false)},
        {std::make_unique<TVwrZE470>(), 0, false, ze470(0, 1, true)},
        {std::make_unique<TVwrZE470>(), 3, false, ze470(1, 0, true)},
        {std::make_unique<TVwrZE470>(), 1, true, ze470(1, 1, false)},
    };
    test::CheckSlotCases(cases, InstrumentPairs);
}

namespace {

class TemperatureControllersEditTest : public test::VirtualAlarmEditTest {
protected:
    // An instrument of a local server, not connected, that the user may edit.
    TInstrumento* Instrument(int tipo)
    {
        TInstrumento* instrument = NewLocalInstrument(2);
        instrument->Tipo = tipo;
        // The six pairs start out different from zero, so a pair that reads 0 after an edit was
        // overwritten by it and not simply left alone.
        test::SetPairs(*instrument, InstrumentPairs);
        return instrument;
    }
};

} // namespace

// Follows the limits from the dialog's slots back into the instrument. Slot n goes to pair n + 1,
// and all six pairs are written, so pairs without a slot in use end as 0.
TEST_F(TemperatureControllersEditTest, AConfirmedDialogGivesEveryPairWhatItsSlotHolds)
{
    // The user types 1000 + n and -(1000 + n) into every slot n the dialog
    // lets them edit, and confirms.
    dialogs.OnShow = [](test::FakeDialog& dialog) {
        for (const std::string& call : dialog.Calls) {
            int slot = -1;
            // sscanf returns 1 as soon as the number is read, even if the word after it does not
            // match, so "SetupSlot 0 disabled" would pass as well. The search for " enabled " is
            // what rules such a call out. Calls of another kind, such as "ExtraSlots on", give 0.
            if (std::sscanf(call.c_str(), "SetupSlot %d enabled", &slot) == 1 && call.find(" enabled ") != std::string::npos) {
                // The typed values differ from slot to slot and between upper and lower, so a
                // limit written to the wrong pair or side is noticed. Slot 2 gets 1002 and -1002,
                // for example, which must come back as pair 3.
                dialog.Slots[slot].Upper = 1000 + slot;
                dialog.Slots[slot].Lower = -1000 - slot;
            }
        }
        // Accepting ends the fake dialog the way a confirmation does, so the edit goes on to read
        // the slots.
        dialog.Accept();
    };
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        std::vector<int> uppers; // pairs 1 to 6 after the edit
        std::vector<int> lowers;
    };
    // For KV324max, pair 2 goes from 2400 and 1900 to 0 and 0, because its slot 1 is a spare.
    // ZE470 shows the three outcomes together: disabled slots 0 and 4 return 80 and 500, slots 1
    // to 3 return the typed values, and pair 6 goes from 600 to 0.
    Case cases[] = {
        {std::make_unique<TVwrKV324max>(), {1000, 0, 0, 0, 0, 0}, {-1000, 0, 0, 0, 0, 0}},
        {std::make_unique<TVwrKV324qsmb>(), {1000, 1001, 0, 0, 0, 0}, {-1000, -1001, 0, 0, 0, 0}},
        {std::make_unique<TVwrSJ813>(), {1000, 0, 0, 0, 0, 0}, {-1000, 0, 0, 0, 0, 0}},
        // Pair 1 goes back unchanged.
        {std::make_unique<TVwrRegulor>(), {80, 0, 0, 0, 0, 0}, {-50, 0, 0, 0, 0, 0}},
        {std::make_unique<TVwrKV283>(), {1000, 1001, 0, 0, 0, 0}, {-1000, -1001, 0, 0, 0, 0}},
        // Pairs 1 and 5 unchanged, 2 to 4 edited, 6 from the untouched slot 5.
        {std::make_unique<TVwrZE470>(), {80, 1001, 1002, 1003, 500, 0}, {-50, -1001, -1002, -1003, -5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer->ClassName());
        // Emptied for each case, so the count of one below belongs to this edit alone.
        boxes.Boxes.clear();
        TInstrumento* instrument = Instrument(0);
        c.viewer->EditVirtualAlarms(instrument);
        for (int pair = 1; pair <= 6; ++pair) {
            // Pairs count from 1 and the expected vectors from 0, hence the - 1.
            EXPECT_EQ(TVwrBaseInstrument::UpperLimit(*instrument, pair), c.uppers[pair - 1]) << "pair " << pair;
            EXPECT_EQ(TVwrBaseInstrument::LowerLimit(*instrument, pair), c.lowers[pair - 1]) << "pair " << pair;
        }
        // Not connected: the limits stay in the instrument, the send fails plainly.
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, "Connection with the Tavrol was lost");
    }
    // One dialog for each of the six cases. The number is needed again below, where it must not
    // have grown.
    EXPECT_EQ(dialogs.made, 6);

    // Not in a valid state: the warning only.
    boxes.Boxes.clear();
    TInstrumento* failing = Instrument(0);
    // Status 3 makes EditVirtualAlarms stop at a message box. The same viewer class opened its
    // dialog above, so the refusal comes from the instrument's state and not from the model.
    failing->Status = 3;
    TVwrZE470().EditVirtualAlarms(failing);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Instrument is in maintenance or has a problem");
    // Still six: the state is checked before a dialog is made, so the user never gets to type
    // limits for such an instrument.
    EXPECT_EQ(dialogs.made, 6);
}
