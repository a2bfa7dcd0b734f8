// The single-circuit pressure viewers NBQ130dat, NBQ250, NBQ260, NBQ260v4
// and NBQ270: panels built and decoded, their GPRS frame rules and variables,
// and their virtual-alarm slots.
#include "components/qvOutputShape.h"
#include "core/SkinMessage.h"
#include "platform/Exception.h"
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrNBQ130DAT.h"
#include "viewers/VwrNBQ250.h"
#include "viewers/VwrNBQ260.h"
#include "viewers/VwrNBQ260v4.h"
#include "viewers/VwrNBQ270.h"

#include <memory>
#include <string>
#include <vector>

using test::Fields;

namespace {

using PressureTest = test::ViewerTest;

using test::Celsius;
using test::Fahrenheit;

// One display a panel is expected to have. The name is the key for finding the widget; caption,
// unit and font size are compared with what the built panel reports.
struct DisplayOut {
    std::string name, caption, unit;
    int fontSize;
};
// The name does double duty: it finds the lamp and is also the caption the lamp must show. The
// enabled flag is apart from the lit state, which the update tests check as on or off.
struct LampOut {
    std::string name;
    int width;
    bool enabled;
};

} // namespace

// Building alone is tested here; no reading is applied to the panels. Each case builds a fresh
// panel from its row and walks the expected displays from left to right, deriving where each must
// start from the one before it, so a wrong width, gap or order shows up at the next display.
TEST_F(PressureTest, EachModelBuildsItsDisplaysInOneRowAndItsLamps)
{
    // The viewers are declared ahead of the table because its entries hold references to them. One
    // const viewer serves several cases, so building a panel must not depend on what an earlier
    // case built.
    const TVwrNBQ270 nbq270;
    const TVwrNBQ260 nbq260;
    const TVwrNBQ260v4 nbq260v4;
    const TVwrNBQ250 nbq250;
    const TVwrNBQ130dat nbq130;
    // Covers the common case of lamps that share one width and are all enabled. NBQ250 with fewer
    // than four stages and NBQ130dat with two widths spell their lamps out instead.
    const auto lamps = [](std::vector<std::string> names, int width) {
        std::vector<LampOut> out;
        for (const std::string& name : names)
            out.push_back({name, width, true});
        return out;
    };
    const std::vector<LampOut> four = lamps({"OUT1", "OUT2", "OUT3", "OUT4"}, 40);
    // An empty list means not checked, not absent: with no displays listed, the absence test
    // further down is skipped, and with no lamps listed the lamp loop has nothing to visit. List
    // at least one display to have the missing ones checked.
    struct Case {
        const TVwrBaseInstrument& viewer;
        Fields row;
        std::vector<DisplayOut> displays; // left to right; the ones not made absent
        std::vector<LampOut> lamps;
    } cases[] = {
        // NBQ270: "tipo" 1 is still psi; bar above 1.
        {nbq270, {{"tipo", "1"}}, {{"Pressao", "Pressure", "psi", 18}}, four},
        {nbq270, {{"tipo", "2"}}, {{"Pressao", "Pressure", "bar", 18}}, four},
        // NBQ260: the analog display only in control modes 0 and above 3.
        {nbq260, {{"tipo", "1"}, {"ControlMode", "0"}},
         {{"Pressao", "Pressure", "bar", 18}, {"Analogica", "Analog", "%", 16}},
         lamps({"OUT1", "OUT2", "OUT3", "OUT4", "ALRM"}, 40)},
        {nbq260, {{"tipo", "2"}, {"ControlMode", "4"}},
         {{"Pressao", "Pressure", "psi", 18}, {"Analogica", "Analog", "%", 16}},
         lamps({"OUT1", "OUT2", "OUT3", "OUT4", "ALRM"}, 40)},
        {nbq260, {{"ControlMode", "1"}}, {{"Pressao", "Pressure", "psi", 18}},
         lamps({"OUT1", "OUT2", "OUT3", "OUT4", "ALRM"}, 40)},
        {nbq260, {{"ControlMode", "2"}}, {{"Pressao", "Pressure", "psi", 18}}, {}},
        {nbq260, {{"ControlMode", "3"}}, {{"Pressao", "Pressure", "psi", 18}}, {}},
        // NBQ260v4: the measured values the controller enables, then the
        // analog output; a display left out gives its place to the next.
        {nbq260v4, {{"tipo", "2"}, {"DataEnabled", "3"}},
         {{"Pressao", "Pressure", "bar", 18},
          {"Temperatura", "Temperature", Celsius, 16},
          {"Analogica", "Analog", "%", 16}},
         lamps({"OUT1", "OUT2", "OUT3", "OUT4", "OUT5", "OUT6"}, 33)},
        {nbq260v4, {{"tipo", "1"}, {"DataEnabled", "2"}},
         {{"Temperatura", "Temperature", Fahrenheit, 16}, {"Analogica", "Analog", "%", 16}},
         lamps({"OUT1", "OUT2", "OUT3", "OUT4", "OUT5", "OUT6"}, 33)},
        {nbq260v4, {{"tipo", "3"}, {"DataEnabled", "1"}},
         {{"Pressao", "Pressure", "bar", 18}, {"Analogica", "Analog", "%", 16}}, {}},
        {nbq260v4, {}, {{"Analogica", "Analog", "%", 16}}, {}},
        // NBQ250: the demand smaller, in yellow; the stages it has enabled.
        {nbq250, {{"tipo", "1"}, {"estagios", "3"}},
         {{"Pressao", "Pressure", "bar", 18}, {"Demanda", "Demand", "%", 15}},
         {{"OUT1", 40, true}, {"OUT2", 40, true}, {"OUT3", 40, true}, {"OUT4", 40, false}}},
        {nbq250, {{"estagios", "4"}}, {{"Pressao", "Pressure", "psi", 18}, {"Demanda", "Demand", "%", 15}}, four},
        {nbq250, {{"estagios", "0"}}, {},
         {{"OUT1", 40, true}, {"OUT2", 40, false}, {"OUT3", 40, false}, {"OUT4", 40, false}}},
        {nbq130, {{"tipo", "1"}}, {{"Pressao", "Pressure", "Pa", 18}}, {{"OUTPUT", 55, true}, {"ALARM", 40, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewer.ClassName()) + " " + test::Describe(c.row));
        const auto panel = test::Built(c.viewer, c.row);
        EXPECT_EQ(panel->height(), 40);
        // The first display starts 20 pixels after the caption area, and each later one 20 pixels
        // after the right edge of its neighbour. A display that is not made leaves no hole:
        // NBQ260v4 with DataEnabled 2 has its temperature at the place where the pressure would
        // otherwise stand.
        int left = panel->CaptionMargin() + panel->CaptionWidth() + 20;
        for (const DisplayOut& d : c.displays) {
            // The assertion must stop the test on a missing widget, since the lines below
            // dereference the pointer.
            const auto* display = test::Find<TqvLabeledDisplay>(*panel, d.name);
            ASSERT_NE(display, nullptr) << d.name;
            EXPECT_EQ(display->x(), left) << d.name;
            const int labelHeight = display->DisplayLabel()->height();
            // The label and the 23 pixel display under it are centred together in the 40 pixel
            // panel. A label 13 high would leave (40 - 13 - 23) / 2 = 2 pixels above it and put
            // the display at 2 + 13 = 15. The label's real height is read from the widget, so the
            // check holds whatever font the platform gives it.
            EXPECT_EQ(display->y(), (40 - labelHeight - 23) / 2 + labelHeight) << d.name;
            EXPECT_EQ(test::Caption(*panel, d.name), d.caption);
            EXPECT_EQ(test::Unit(*panel, d.name), d.unit);
            EXPECT_EQ(display->Font().Size(), d.fontSize) << d.name;
            left = display->x() + display->width() + 20;
        }
        // These are the display names the five models use between them. A new display name has to
        // be added here as well, or its unwanted presence would go unnoticed.
        for (const char* name : {"Pressao", "Temperatura", "Analogica", "Demanda"}) {
            const bool listed = std::any_of(c.displays.begin(), c.displays.end(),
                                            [&](const DisplayOut& d) { return d.name == name; });
            // Cases with an empty display list are about lamps alone. NBQ250 with no stages still
            // has its pressure and demand displays, so testing for absence there would fail.
            if (!listed && !c.displays.empty()) {
                EXPECT_EQ(test::Find<TqvLabeledDisplay>(*panel, name), nullptr) << name;
            }
        }
        const QWidget* outputs = nullptr;
        // Starting at -1 lets the first lamp sit at x = 0 and still pass the strict comparison
        // below.
        int lampLeft = -1;
        for (const LampOut& l : c.lamps) {
            const auto* lamp = test::Find<TqvOutputDisplay>(*panel, l.name);
            ASSERT_NE(lamp, nullptr) << l.name;
            EXPECT_EQ(lamp->Caption(), l.name);
            EXPECT_EQ(lamp->width(), l.width) << l.name;
            EXPECT_EQ(lamp->isEnabled(), l.enabled) << l.name;
            // The first lamp found fixes the common parent and the later ones must match it. The x
            // positions are relative to the parent, so comparing them from left to right means
            // something just because the parent is the same.
            outputs = outputs ? outputs : lamp->parentWidget();
            EXPECT_EQ(lamp->parentWidget(), outputs) << l.name;
            EXPECT_GT(lamp->x(), lampLeft) << l.name;
            lampLeft = lamp->x();
        }
    }
    // NBQ250's demand is yellow and has no hint.
    const auto panel = test::Built(nbq250, {});
    // Built from an empty row, which is enough for both displays to exist. The pressure is checked
    // beside the demand to show that the missing hint belongs to the demand and not to the whole
    // panel.
    const auto* demand = test::Find<TqvLabeledDisplay>(*panel, "Demanda");
    EXPECT_EQ(demand->Font().Color(), clYellow);
    EXPECT_FALSE(ShowHint(demand));
    EXPECT_TRUE(ShowHint(test::Find<TqvLabeledDisplay>(*panel, "Pressao")));
}

namespace {

struct ReadingCase {
    Fields row;
    test::States expected;
};

// Updates one panel with each row in turn.
void CheckUpdates(const TVwrBaseInstrument& viewer, TqvPanelDisplay& panel, const std::vector<ReadingCase>& cases)
{
    // The cases share one panel, so their order matters: a lamp or an error text left over from
    // the row before would be caught. In the NBQ270 test the first row lights OUT1 and the second,
    // which has no Out1 field, expects it off.
    for (const ReadingCase& c : cases)
        test::ExpectStates(viewer, panel, c.row, c.expected);
}

} // namespace

// Readings arrive in tenths. With tipo 2, 123 shows as 12.3; otherwise it is rounded to 12, -15
// becomes -2 and 99999 becomes 10000. The panel is built from an empty row, so the decimals follow
// the tipo of each update and not the one at build time. A lamp lights on any nonzero value, as
// Out4 = 9 shows, and missing fields count as zero.
TEST_F(PressureTest, NBQ270ShowsWholePsiOrTenthsOfABar)
{
    const TVwrNBQ270 viewer;
    auto panel = test::Built(viewer, {});
    CheckUpdates(viewer, *panel,
                 {
                     {{{"tipo", "1"}, {"Pressao", "123"}, {"Out1", "1"}},
                      {{"Pressao", "12"}, {"OUT1", "on"}, {"OUT2", "off"}}},
                     {{{"tipo", "2"}, {"Pressao", "123"}, {"Out2", "1"}, {"Out4", "9"}},
                      {{"Pressao", "12.3"}, {"OUT1", "off"}, {"OUT2", "on"}, {"OUT3", "off"}, {"OUT4", "on"}}},
                     {{{"tipo", "2"}, {"Pressao", "123"}, {"ESensor", "1"}}, {{"Pressao", "Err"}}},
                     {{{"tipo", "0"}, {"Pressao", "-15"}}, {{"Pressao", "-2"}}},
                     {{{"Pressao", "99999"}}, {{"Pressao", "10000"}}},
                     {{}, {{"Pressao", "0"}, {"OUT3", "off"}}},
                 });
}

// Both ends of each range are valid, so the cases come in pairs: the last value shown and the
// first one that turns into Err. Bar readings come in tenths, 69 showing as 6.9, while psi
// readings come whole, 100 showing as 100. The range depends on the modelo and tipo of the update,
// not on the row the panel was built from.
TEST_F(PressureTest, NBQ250TestsThePressureAgainstTheModelsTransducer)
{
    // One panel built with four stages serves all the models below, so that the rows on lamps can
    // expect OUT3 and OUT4 to light.
    const TVwrNBQ250 viewer;
    auto panel = test::Built(viewer, {{"estagios", "4"}});
    // Leaves out the demand and lamp fields, so these rows test the range check by itself. For the
    // wrapping value further down, 429496730 times ten is 4294967300, which is 4 once cut to 32
    // bits and would pass as a valid pressure.
    const auto pressure = [](const std::string& model, const std::string& tipo, const std::string& value) {
        return Fields {{"modelo", model}, {"tipo", tipo}, {"Pressao", value}};
    };
    CheckUpdates(viewer, *panel,
                 {
                     // Code 10: 0 to 6.9 bar, 0 to 100 psi.
                     {pressure("10", "1", "69"), {{"Pressao", "6.9"}}},
                     {pressure("10", "1", "70"), {{"Pressao", "Err"}}},
                     {pressure("10", "1", "-1"), {{"Pressao", "Err"}}},
                     {pressure("10", "1", "0"), {{"Pressao", "0.0"}}},
                     {pressure("10", "0", "100"), {{"Pressao", "100"}}},
                     {pressure("10", "0", "101"), {{"Pressao", "Err"}}},
                     // Code 20: from -1.0 bar (-14 psi).
                     {pressure("20", "1", "-10"), {{"Pressao", "-1.0"}}},
                     {pressure("20", "1", "-11"), {{"Pressao", "Err"}}},
                     {pressure("20", "0", "-14"), {{"Pressao", "-14"}}},
                     {pressure("20", "1", "69"), {{"Pressao", "6.9"}}},
                     // Code 11: up to 34.4 bar (500 psi).
                     {pressure("11", "0", "500"), {{"Pressao", "500"}}},
                     {pressure("11", "0", "501"), {{"Pressao", "Err"}}},
                     {pressure("11", "1", "344"), {{"Pressao", "34.4"}}},
                     {pressure("11", "1", "345"), {{"Pressao", "Err"}}},
                     {pressure("11", "0", "-1"), {{"Pressao", "Err"}}},
                     // Code 21: -14 to 500 psi.
                     {pressure("21", "0", "-14"), {{"Pressao", "-14"}}},
                     {pressure("21", "0", "-15"), {{"Pressao", "Err"}}},
                     {pressure("21", "1", "344"), {{"Pressao", "34.4"}}},
                     // Ten times this wraps in 32 bits: still out of range.
                     {pressure("21", "0", "429496730"), {{"Pressao", "Err"}}},
                     // Without "modelo" the range of code 10.
                     {{{"tipo", "0"}, {"Pressao", "100"}}, {{"Pressao", "100"}}},
                     {{{"tipo", "0"}, {"Pressao", "101"}}, {{"Pressao", "Err"}}},
                     {{{"Demanda", "55"}, {"Out1", "1"}, {"Out3", "1"}},
                      {{"Demanda", "55"}, {"OUT1", "on"}, {"OUT2", "off"}, {"OUT3", "on"}, {"OUT4", "off"}}},
                     {{{"Demanda", "-3"}, {"Out4", "2"}}, {{"Demanda", "-3"}, {"OUT4", "on"}}},
                 });
}

// Guards the order of steps in BuildPanel: the height is set first, then both fields are
// converted, and widgets come last. Converting a field after making a display would leave a
// half-built panel behind when the conversion throws. A fraction such as 1.5 fails just as the
// letter x does.
TEST_F(PressureTest, NBQ250TakesItsStagesAndUnitBeforeItMakesAnything)
{
    const TVwrNBQ250 viewer;
    // Either field no integer: the panel has its height and neither display
    // nor lamp, and both panels of the instrument end alike.
    for (const Fields& row : {Fields {{"tipo", "1"}, {"estagios", "x"}}, Fields {{"tipo", "1.5"}, {"estagios", "4"}}}) {
        SCOPED_TRACE(test::Describe(row));
        // The second pass uses the same viewer on a new panel, so a failed build must leave
        // nothing in the viewer that changes the next one.
        for (int copy = 0; copy < 2; ++copy) {
            // The panel is made by hand instead of through test::Built because it has to be
            // inspected after BuildPanel has thrown.
            auto panel = test::MakePanel();
            const test::Reply reply(row);
            EXPECT_THROW(viewer.BuildPanel(reply.Package(), reply.Row(), panel.get()), EConvertError);
            EXPECT_EQ(panel->height(), 40);
            EXPECT_EQ(test::DisplayNames(*panel), std::vector<std::string> {});
            EXPECT_EQ(test::LampNames(*panel), std::vector<std::string> {});
        }
    }
}

// The two models report faults and outputs differently. NBQ260 has a field for each lamp and takes
// any nonzero ESensor as an error, here 2. NBQ260v4 packs them: DataErrors bit 0 marks the
// pressure and bit 1 the temperature, and Saidas holds one bit for each lamp, so 5 lights OUT1 and
// OUT3, 32 lights OUT6 and 64 lights none. The analog output comes in tenths of a percent, 505
// showing as 50.5.
TEST_F(PressureTest, NBQ260AndNBQ260v4ShowTheirAnalogOutput)
{
    const TVwrNBQ260 nbq260;
    auto panel = test::Built(nbq260, {});
    CheckUpdates(nbq260, *panel,
                 {
                     // The label says psi for "tipo" 2, the decimals test any "tipo" but 0.
                     {{{"tipo", "2"}, {"Pressao", "123"}, {"SaidaPercen", "505"}, {"ALRM", "1"}},
                      {{"Pressao", "12.3"}, {"Analogica", "50.5"}, {"ALRM", "on"}, {"OUT1", "off"}}},
                     {{{"tipo", "0"}, {"Pressao", "123"}, {"ESensor", "0"}, {"Out2", "1"}},
                      {{"Pressao", "12"}, {"Analogica", "0.0"}, {"ALRM", "off"}, {"OUT2", "on"}}},
                     {{{"tipo", "1"}, {"ESensor", "2"}, {"SaidaPercen", "-1"}},
                      {{"Pressao", "Err"}, {"Analogica", "-0.1"}}},
                 });
    // Without the analog display its value is passed over.
    auto noAnalog = test::Built(nbq260, {{"ControlMode", "2"}});
    // The raw 7 is 0.7 in tenths and, with no tipo in the row, is rounded to the whole number 1.
    CheckUpdates(nbq260, *noAnalog,
                 {{{{"Pressao", "7"}, {"SaidaPercen", "5"}}, {{"Pressao", "1"}, {"Analogica", "<none>"}}}});

    const TVwrNBQ260v4 nbq260v4;
    // DataEnabled 3 sets the bits for both measured values, so this panel has all three displays.
    // The updates below leave the field out, which shows that the displays chosen at build time
    // stay.
    auto full = test::Built(nbq260v4, {{"DataEnabled", "3"}});
    CheckUpdates(nbq260v4, *full,
                 {
                     // Bit 1: bar; bit 0 clear: °C in tenths.
                     {{{"tipo", "2"},
                       {"PressaoGas", "123"},
                       {"TemperGas", "-55"},
                       {"Analogico", "1000"},
                       {"Saidas", "5"}},
                      {{"Pressao", "12.3"}, {"Temperatura", "-5.5"}, {"Analogica", "100.0"}, {"OUT1", "on"},
                       {"OUT2", "off"}, {"OUT3", "on"}, {"OUT6", "off"}}},
                     // "tipo" 1: psi and whole °F.
                     {{{"tipo", "1"}, {"PressaoGas", "123"}, {"TemperGas", "-55"}, {"Saidas", "32"}},
                      {{"Pressao", "12"}, {"Temperatura", "-6"}, {"OUT1", "off"}, {"OUT6", "on"}}},
                     {{{"DataErrors", "1"}, {"PressaoGas", "1"}, {"TemperGas", "1"}},
                      {{"Pressao", "Err"}, {"Temperatura", "0.1"}}},
                     {{{"DataErrors", "2"}, {"PressaoGas", "1"}, {"TemperGas", "1"}, {"Saidas", "64"}},
                      {{"Pressao", "0"}, {"Temperatura", "Err"}, {"OUT1", "off"}, {"OUT6", "off"}}},
                 });
    auto temperatureOnly = test::Built(nbq260v4, {{"DataEnabled", "2"}});
    // The row still carries a pressure, and the update has to pass over it because the panel has
    // no display for it. With no tipo the temperature keeps its tenths: 250 shows as 25.0.
    CheckUpdates(nbq260v4, *temperatureOnly,
                 {{{{"PressaoGas", "123"}, {"TemperGas", "250"}}, {{"Pressao", "<none>"}, {"Temperatura", "25.0"}}}});
}

// Unlike the other models here, the reading is not scaled at all, so 1234 stays 1234. The last row
// uses the largest 32-bit signed value, which would come out changed if the reading were
// multiplied or passed through a single-precision float. An Error of 3 still gives Err because its
// bit 0 is set.
TEST_F(PressureTest, NBQ130datShowsWholePascalsAsTheyCome)
{
    const TVwrNBQ130dat viewer;
    auto panel = test::Built(viewer, {});
    CheckUpdates(viewer, *panel,
                 {
                     {{{"Pressao", "1234"}, {"Output", "1"}},
                      {{"Pressao", "1234"}, {"OUTPUT", "on"}, {"ALARM", "off"}}},
                     // Only bit 0 of "Error" is the sensor error.
                     {{{"Pressao", "-20"}, {"Error", "2"}, {"Alarms", "1"}},
                      {{"Pressao", "-20"}, {"OUTPUT", "off"}, {"ALARM", "on"}}},
                     {{{"Pressao", "5"}, {"Error", "3"}}, {{"Pressao", "Err"}}},
                     {{{"Pressao", "2147483647"}}, {{"Pressao", "2147483647"}}},
                 });
}

// The limits come in tenths and take the decimals of the display they belong to: 75 reads 7.5 with
// one decimal and 8 with none. Pair one belongs to the pressure and, on NBQ260v4, pair two to the
// temperature, where 300 reads 30.0 or 30.
TEST_F(PressureTest, HintsShowPairOneWithThePressuresDecimals)
{
    // The same four limits go to every model, so a model with just a pressure display must leave
    // pair two out of its hint.
    const Fields limits = {{"alarme1H", "75"}, {"alarme1L", "-10"}, {"alarme2H", "300"}, {"alarme2L", "-100"}};
    const auto hint = [](const std::string& upper, const std::string& lower) {
        return "Virtual Alarms\nUpper Limit: " + upper + "\nLower Limit: " + lower;
    };
    // An empty temperature text means that the case has no temperature hint to check. The viewer
    // is owned by the entry, which is why the loop takes entries by reference: a unique_ptr cannot
    // be copied.
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        Fields row;
        std::string pressure;
        std::string temperature;
    };
    Case cases[] = {
        {std::make_unique<TVwrNBQ270>(), {{"tipo", "1"}}, hint("8", "-1"), ""},
        {std::make_unique<TVwrNBQ270>(), {{"tipo", "2"}}, hint("7.5", "-1.0"), ""},
        {std::make_unique<TVwrNBQ250>(), {{"tipo", "1"}}, hint("7.5", "-1.0"), ""},
        {std::make_unique<TVwrNBQ250>(), {{"tipo", "0"}}, hint("8", "-1"), ""},
        {std::make_unique<TVwrNBQ260>(), {{"tipo", "3"}}, hint("7.5", "-1.0"), ""},
        {std::make_unique<TVwrNBQ130dat>(), {{"tipo", "1"}}, hint("8", "-1"), ""},
        {std::make_unique<TVwrNBQ260v4>(), {{"tipo", "2"}, {"DataEnabled", "3"}}, hint("7.5", "-1.0"),
         hint("30.0", "-10.0")},
        {std::make_unique<TVwrNBQ260v4>(), {{"tipo", "1"}, {"DataEnabled", "3"}}, hint("8", "-1"), hint("30", "-10")},
    };
    for (const Case& c : cases) {
        auto panel = test::Built(*c.viewer, c.row);
        Fields row = c.row;
        // The limits are added after the panel has been built from the shorter row, so the hint
        // text checked here has to come from the update.
        row.insert(row.end(), limits.begin(), limits.end());
        test::Update(*c.viewer, *panel, row);
        EXPECT_EQ(test::Hint(*panel, "Pressao"), c.pressure) << c.viewer->ClassName() << " " << test::Describe(c.row);
        if (!c.temperature.empty()) {
            EXPECT_EQ(test::Hint(*panel, "Temperatura"), c.temperature) << test::Describe(c.row);
        }
        // Not every model has these displays, hence the test before reading the hint. Where one
        // exists its hint must stay empty even though the row carries limits for both pairs.
        for (const char* other : {"Demanda", "Analogica"}) {
            if (test::Find<TqvLabeledDisplay>(*panel, other)) {
                EXPECT_EQ(test::Hint(*panel, other), "") << other;
            }
        }
    }
}

// The viewer's calls on the dialog are recorded as text and compared whole, so their order counts
// as much as their values. Each of the four slots gets its setup first, then its upper and then
// its lower limit.
TEST_F(PressureTest, SlotsShowTheControllersLimitsOrTheEditablePressure)
{
    // Builds the expected record. Slot 0 has the pressure with pair one; slot 1 has the second
    // quantity with pair two if a name is given, and otherwise is a spare like slots 2 and 3:
    // disabled, unnamed and with zero limits.
    const auto slotCalls = [](const std::string& first, bool enabled, int d, const std::string& second = "",
                          int secondDecimals = 0, int spareDecimals = -1) {
        // Left at -1, the spare slots take the decimals of the pressure, so NBQ270 with tipo 2
        // gives them 1. NBQ260v4 passes 0, since its spares stay at 0 even when the pressure has
        // one decimal.
        const int spare = spareDecimals < 0 ? d : spareDecimals;
        std::vector<std::string> calls = {"SetupSlot 0 " + std::string(enabled ? "enabled" : "disabled") + " '" +
                                              first + "' " + std::to_string(d),
                                          "Upper 0 80", "Lower 0 -10"};
        for (int slot = 1; slot < 4; ++slot) {
            const std::string n = std::to_string(slot);
            if (slot == 1 && !second.empty())
                calls.insert(calls.end(), {"SetupSlot 1 disabled '" + second + "' " + std::to_string(secondDecimals),
                                           "Upper 1 90", "Lower 1 -20"});
            else
                calls.insert(calls.end(), {"SetupSlot " + n + " disabled '' " + std::to_string(spare),
                                           "Upper " + n + " 0", "Lower " + n + " 0"});
        }
        return calls;
    };
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        int tipo, tipo2;
        std::vector<std::string> calls;
    };
    Case cases[] = {
        {std::make_unique<TVwrNBQ270>(), 1, 0, slotCalls(" Pressure (Setup) ", false, 0)},
        {std::make_unique<TVwrNBQ270>(), 2, 0, slotCalls(" Pressure (Setup) ", false, 1)},
        // The dialog of NBQ250 shows one decimal for "tipo" 0, unlike its panel.
        {std::make_unique<TVwrNBQ250>(), 0, 0, slotCalls(" Pressure ", true, 1)},
        {std::make_unique<TVwrNBQ250>(), 1, 0, slotCalls(" Pressure ", true, 0)},
        {std::make_unique<TVwrNBQ260>(), 1, 0, slotCalls(" Pressure (Setup) ", false, 1)},
        {std::make_unique<TVwrNBQ260>(), 0, 1, slotCalls(" Pressure (Setup) ", false, 0)},
        {std::make_unique<TVwrNBQ260v4>(), 2, 0,
         slotCalls(" Pressure (Setup) ", false, 1, " Temperature (Setup) ", 1, 0)},
        {std::make_unique<TVwrNBQ260v4>(), 1, 0,
         slotCalls(" Pressure (Setup) ", false, 0, " Temperature (Setup) ", 0, 0)},
        {std::make_unique<TVwrNBQ130dat>(), 1, 1, slotCalls(" Pressure ", false, 0)},
    };
    for (const Case& c : cases) {
        const auto instrument = test::MakeInstrument(0, c.tipo, c.tipo2);
        // More pairs are filled than the single-pressure models show. A slot with no quantity must
        // therefore display 0 and 0, and not the 90, -20 or 7, -7 stored in the instrument.
        test::SetPairs(*instrument, {{80, -10}, {90, -20}, {7, -7}});
        const std::vector<std::string> calls = test::SlotCalls(*c.viewer, *instrument, false);
        EXPECT_EQ(calls, c.calls) << c.viewer->ClassName() << " tipo " << c.tipo;
        // Asked for again as read-only, the first slot must not be enabled. This matters for
        // NBQ250, whose pressure slot is enabled in the normal call; the others have it disabled
        // either way.
        const std::vector<std::string> readOnlyCalls = test::SlotCalls(*c.viewer, *instrument, true);
        EXPECT_EQ(readOnlyCalls[0].find(" enabled"), std::string::npos) << readOnlyCalls[0];
    }
}

// Runs the edit from end to end: the dialog is filled from the instrument, changed by the handler
// below, accepted, and its slots are written back as pairs. The new limits are in the instrument
// although a message about the lost connection also appears.
TEST_F(PressureTest, NBQ250EditsItsPressureLimitsThroughTheDialog)
{
    test::FakeDialogs dialogs;
    TMessageScript boxes;
    test::LocalInstrument local(1);
    local.instrument->Tipo = 0;
    test::SetPairs(*local.instrument, {{80, -10}, {5, 5}});
    // Plays the part of the user. It has to be set before EditVirtualAlarms runs, because the
    // changes and the acceptance are made while the dialog is being shown.
    dialogs.OnShow = [](test::FakeDialog& dialog) {
        EXPECT_EQ(dialog.Slots[0].Decimals, 1);
        dialog.Slots[0].Upper = 65;
        dialog.Slots[0].Lower = 0;
        dialog.Accept();
    };
    TVwrNBQ250().EditVirtualAlarms(local.instrument);
    // The spare slots give the other pairs their zeros.
    EXPECT_EQ(test::Pairs(*local.instrument),
              (std::vector<std::pair<int, int>> {{65, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    // An assertion and not an expectation, as the next line reads the first entry, which must
    // exist.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Connection with the Tavrol was lost");
}

// The tables give name, a kind number, position in the frame, decimals and bit. Comparing whole
// vectors also fixes the order and the number of variables, so adding, dropping or moving one in a
// viewer means changing its table here.
TEST_F(PressureTest, GprsVariablesInTheEditorsOrder)
{
    using Variable = test::GprsVariable;
    const auto nbq250 = [](bool shortFrame, int d) {
        // Picks the position for the short or the long frame. The two layouts are not a constant
        // shift apart, which is why both numbers are written out: the pressure moves from 23 to 24
        // and the outputs by one too, but the running times and alarms move by three, as from 19
        // to 22.
        const auto at = [&](int a, int b) { return shortFrame ? a : b; };
        // The names are bytes in a single-byte character set. The literal is split after \xED
        // because the d and a that follow are hex digits and would be read as part of the escape;
        // after \xE3 an o follows, which is none, so those names need no split.
        return std::vector<Variable> {
            {"Press\xE3o", 3, at(23, 24), d, 0},          {"Sa\xED" "da OUT1", 0, at(5, 6), 0, 1},
            {"Sa\xED" "da OUT2", 0, at(4, 5), 0, 1},      {"Sa\xED" "da OUT3", 0, at(3, 4), 0, 1},
            {"Sa\xED" "da OUT4", 0, at(2, 3), 0, 1},      {"Tempo de Out1 acionado", 3, at(19, 22), 0, 0},
            {"Tempo de Out2 acionado", 3, at(17, 20), 0, 0}, {"Tempo de Out3 acionado", 3, at(15, 18), 0, 0},
            {"Tempo de Out4 acionado", 3, at(13, 16), 0, 0}, {"Alarme - Press\xE3o baixa", 0, at(9, 12), 0, 1},
            {"Alarme - Press\xE3o alta", 0, at(8, 11), 0, 1}, {"Alarme - Tempo Out1", 0, at(7, 10), 0, 1},
            {"Alarme - Tempo Out2", 0, at(6, 9), 0, 1},   {"Alarme - Tempo Out3", 0, at(5, 8), 0, 1},
            {"Alarme - Tempo Out4", 0, at(4, 7), 0, 1}};
    };
    // On/off values share a byte here and differ in the last number: the outputs use bits 16 to
    // 128 at position 4, and the eight alarms use one bit each at position 3. NBQ250 instead gives
    // each of its own a separate position.
    const auto nbq270 = [](int d) {
        return std::vector<Variable> {
            {"Pressao", 3, 16, d, 0},
            {"Sa\xED" "da OUT1", 0, 4, 0, 16},
            {"Sa\xED" "da OUT2", 0, 4, 0, 32},
            {"Sa\xED" "da OUT3", 0, 4, 0, 64},
            {"Sa\xED" "da OUT4", 0, 4, 0, 128},
            {"Tempo de Out1 acionado", 3, 14, 0, 0},
            {"Tempo de Out2 acionado", 3, 12, 0, 0},
            {"Tempo de Out3 acionado", 3, 10, 0, 0},
            {"Tempo de Out4 acionado", 3, 8, 0, 0},
            {"Alarme - Sensor desconectado", 0, 3, 0, 16},
            {"Alarme - Press\xE3o baixa", 0, 3, 0, 32},
            {"Alarme - Press\xE3o alta", 0, 3, 0, 64},
            {"Alarme - Est\xE1gio 3 ou 4 alarmado", 0, 3, 0, 128},
            {"Alarme - Tempo Out1", 0, 3, 0, 1},
            {"Alarme - Tempo Out2", 0, 3, 0, 2},
            {"Alarme - Tempo Out3", 0, 3, 0, 4},
            {"Alarme - Tempo Out4", 0, 3, 0, 8}};
    };
    const auto nbq260 = [](int d) {
        return std::vector<Variable> {{"Press\xE3o", 3, 16, d, 0},         {"Sa\xED" "da Anal\xF3gica", 3, 20, 1, 0},
                                      {"Sa\xED" "da OUT1", 0, 5, 0, 1},   {"Sa\xED" "da OUT2", 0, 5, 0, 2},
                                      {"Sa\xED" "da OUT3", 0, 5, 0, 4},   {"Sa\xED" "da OUT4", 0, 5, 0, 8},
                                      {"Sa\xED" "da ALRM", 0, 5, 0, 16}};
    };
    const auto nbq260v4 = [](int d) {
        return std::vector<Variable> {{"Press\xE3o", 3, 16, d, 0},         {"Sa\xED" "da Anal\xF3gica", 3, 20, 1, 0},
                                      {"Sa\xED" "da OUT1", 0, 5, 0, 1},   {"Sa\xED" "da OUT2", 0, 5, 0, 2},
                                      {"Sa\xED" "da OUT3", 0, 5, 0, 4},   {"Sa\xED" "da OUT4", 0, 5, 0, 8},
                                      {"Sa\xED" "da OUT5", 0, 5, 0, 16},  {"Sa\xED" "da OUT6", 0, 5, 0, 32}};
    };
    const TVwrNBQ250 v250;
    const TVwrNBQ260 v260;
    const TVwrNBQ260v4 v260v4;
    const TVwrNBQ270 v270;
    const TVwrNBQ130dat v130;
    // Model and tipo together decide the outcome. For NBQ250 the model picks the frame: 10 and 11
    // the short one of 87, 20 and 21 the long one of 88. The tipo picks the decimals by a rule of
    // each model's own: 1 gives none on NBQ270 but one on NBQ260, where 33 counts as 1 does.
    struct Case {
        const TVwrBaseInstrument& viewer;
        int model, tipo;
        std::vector<Variable> variables;
        int frameLength;
    } cases[] = {
        {v250, 10, 1, nbq250(true, 0), 87},   {v250, 11, 0, nbq250(true, 1), 87},
        {v250, 20, 0, nbq250(false, 1), 88},  {v250, 21, 1, nbq250(false, 0), 88},
        {v270, 25, 1, nbq270(0), 104},        {v270, 25, 2, nbq270(1), 104},
        {v270, 25, 0, nbq270(1), 104},        {v260, 43, 1, nbq260(1), 92},
        {v260, 43, 2, nbq260(0), 92},         {v260, 43, 33, nbq260(1), 96},
        {v260v4, 67, 1, nbq260v4(1), 68},     {v260v4, 67, 2, nbq260v4(0), 68},
        {v130, 54, 0,
         {{"Press\xE3o", 3, 9, 1, 0}, {"Sa\xED" "da OUT1", 0, 6, 0, 1}, {"Sa\xED" "da ALRM", 0, 6, 0, 2}},
         69},
    };
    for (const Case& c : cases) {
        const auto instrument = test::MakeInstrument(c.model, c.tipo);
        const auto got = test::GprsVariables(c.viewer, *instrument);
        EXPECT_TRUE(got == c.variables) << c.viewer.ClassName() << " model " << c.model << " tipo " << c.tipo;
        EXPECT_EQ(c.viewer.GetGprsFrameLength(instrument.get()), c.frameLength)
            << c.viewer.ClassName() << " model " << c.model << " tipo " << c.tipo;
        // Positions start at 0, so each must be strictly below the frame length to lie inside the
        // frame.
        for (const Variable& v : got)
            EXPECT_LT(v.position, c.frameLength) << v.name;
    }
    // NBQ260: version 2 and on send the longer frame; -1 is no version yet.
    const std::vector<std::pair<int, int>> lengths = {{-1, 92}, {17, 92}, {31, 92}, {32, 96}, {-17, 92}};
    for (const auto& [tipo, length] : lengths)
        EXPECT_EQ(v260.GetGprsFrameLength(test::MakeInstrument(43, tipo).get()), length) << tipo;
}

namespace {

// Works on stored instruments instead of loose ones, so a test can compare the instrument in
// memory with what was saved for the same address.
class PressureFrameTest : public test::StoredInstrumentsTest {
protected:
    // Each instrument starts with the type fields 5 and 6. No frame in these tests produces that
    // pair, so finding it unchanged shows that nothing was written, and a 6 left in second place
    // shows that tipo2 was not touched.
    void SetUp() override { Store({10, 20, 25, 43, 54, 67}); }
};

} // namespace

// The first frame byte is the address and the second the model code. On NBQ250 and NBQ270 the top
// bit of the type byte is dropped, so 0x83 gives 3. On NBQ260 byte 3 is the version and byte 4
// holds the unit: version 2 with 0x81 gives 2 * 16 + 1 = 33 and a tipo2 of 1, while version 1 with
// 0x7E gives 16 and 0.
TEST_F(PressureFrameTest, FramesSetTheTypeFieldsEachModelCarries)
{
    const TVwrNBQ250 v250;
    const TVwrNBQ260 v260;
    const TVwrNBQ260v4 v260v4;
    const TVwrNBQ270 v270;
    struct Case {
        const TVwrBaseInstrument& viewer;
        int address;
        std::vector<std::uint8_t> frame;
        std::pair<int, int> types;
    } cases[] = {
        // NBQ250: codes 10 and 11 have no type byte.
        {v250, 10, {10, 10, 0x81}, {0, 6}},
        {v250, 10, {10, 11}, {0, 6}},
        {v250, 20, {20, 20, 0x81}, {1, 6}},
        {v250, 20, {20, 21, 0x7F}, {0x7F, 6}},
        // NBQ270: the low seven bits of byte 2; tipo2 stays.
        {v270, 25, {25, 25, 0x83}, {3, 6}},
        // NBQ260 and NBQ260v4: version in the upper bits, unit in bit 0.
        {v260, 43, {43, 43, 0, 2, 0x81}, {33, 1}},
        {v260, 43, {43, 43, 0, 1, 0x7E}, {16, 0}},
        {v260v4, 67, {67, 67, 0, 2, 0x81}, {33, 1}},
    };
    // Cases for the same address build on each other. The second NBQ260 frame meets the 33 and 1
    // left by the first and must replace both; merging the bits would not give 16 and 0.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.viewer.ApplyGprsFrame(Instrument(c.address), c.frame.data(), static_cast<int>(c.frame.size())))
            << c.viewer.ClassName();
        EXPECT_EQ(Stored(c.address), c.types) << c.viewer.ClassName() << " " << c.address;
    }
}

// A refused frame must return false and leave both the instrument in memory and the saved fields
// as they were. Checking one alone would miss a change made before the frame was turned down.
TEST_F(PressureFrameTest, FramesThatCarryNoTypeFieldsOrAreTooShortChangeNothing)
{
    // NBQ130dat takes nothing from a frame and stores nothing.
    Instrument(54)->Description = "changed";
    const std::uint8_t frame[8] = {54, 54, 1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(TVwrNBQ130dat().ApplyGprsFrame(Instrument(54), frame, 8));
    EXPECT_EQ(Instrument(54)->Tipo, 5);
    EXPECT_EQ(Stored(54), (std::pair {5, 6}));

    // NBQ260 and NBQ260v4 need byte 4, so four bytes are one too few. NBQ270 needs byte 2, so a
    // length of two is one short for it as well. The length argument is what the viewers have to
    // go by, since the array itself is longer.
    const std::uint8_t shortFrame[4] = {43, 43, 0, 2};
    EXPECT_FALSE(TVwrNBQ260().ApplyGprsFrame(Instrument(43), shortFrame, 4));
    EXPECT_FALSE(TVwrNBQ260v4().ApplyGprsFrame(Instrument(67), shortFrame, 4));
    EXPECT_FALSE(TVwrNBQ250().ApplyGprsFrame(Instrument(20), shortFrame, 2));
    EXPECT_FALSE(TVwrNBQ270().ApplyGprsFrame(Instrument(25), shortFrame, 2));
    // The frame is long enough here, so the missing instrument is what has to be noticed, before
    // anything is written through the pointer.
    EXPECT_FALSE(TVwrNBQ250().ApplyGprsFrame(nullptr, frame, 8));
    for (int address : {20, 25, 43, 67}) {
        EXPECT_EQ(Instrument(address)->Tipo, 5) << address;
        EXPECT_EQ(Stored(address), (std::pair {5, 6})) << address;
    }
}
