// The NBQ5200 and NBQ5201 compressor-rack viewers: up to four circuits
// captioned by the operating mode, NBQ5201's six temperatures below a line,
// 26 output LEDs in columns of seven, the channels greyed when not in use;
// their slots, GPRS variables and frame rule.
#include "components/qvOutputShape.h"
#include "core/SkinMessage.h"
#include "platform/Exception.h"
#include "platform/bsSkinBevel.h"
#include "platform/bsSkinPanel.h"
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrNBQ5200.h"
#include "viewers/VwrNBQ5201.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using test::Fields;
using test::State;

namespace {

using BigRackTest = test::ViewerTest;
using test::States;

using test::Celsius;
using test::Fahrenheit;

// The 26 LEDs, captioned with their number, in columns of seven from firstTop.
void CheckOutputColumns(const TqvPanelDisplay& panel, int firstTop)
{
    // 26 LEDs in columns of seven fill three whole columns and leave five in the fourth.
    test::CheckRackLeds(panel, 26, 7, 3, firstTop, 29, 16, 130);
    // Out26 has index 25, which is 3 * 7 + 4, so it sits in the fifth row of the fourth column.
    // Four rows at a pitch of 16 give the 64.
    EXPECT_EQ(test::Find<QWidget>(panel, "Out26")->y(), firstTop + 64);
    EXPECT_EQ(test::Find<QWidget>(panel, "Out27"), nullptr);
}

// An instrument panel of each model.
struct Model {
    // The NBQ5201 viewer is held through the NBQ5200 type as well, so one loop serves both models.
    // Tests that need to tell them apart ask ClassName().
    std::unique_ptr<TVwrNBQ5200> viewer;
    // Distances in pixels. pressureGap comes on top of the caption's height and spacing, demandGap
    // lies between the bottom of a pressure display and the demand below it, and ledTop is the y
    // of the first LED row.
    int height, pressureGap, demandGap, ledTop;
};

std::vector<Model> Models()
{
    // Filled by push_back because a Model holds a unique_ptr and can only be moved; an initializer
    // list would have to copy it.
    std::vector<Model> models;
    models.push_back({std::make_unique<TVwrNBQ5200>(), 118, 15, 15, 2});
    models.push_back({std::make_unique<TVwrNBQ5201>(), 160, 3, 7, 25});
    return models;
}

} // namespace

TEST_F(BigRackTest, TheOperatingModeGivesTheCircuitsAndTheirCaptions)
{
    // The number of captions is also the number of circuits expected. An empty caption means the
    // displays exist but are unlabelled: mode 5 still makes four circuits and mode -1 two, while a
    // row without ModoOper behaves like mode 0. The unit is bar when bit 0 of tipo is set (1 and
    // 3), otherwise psi, also when tipo is absent.
    struct Case {
        Fields row;
        std::vector<std::string> captions; // of Pressao1 to Pressao4; none: not made
        std::string unit;
    } cases[] = {
        {{{"ModoOper", "0"}}, {"Suction", "Discharge"}, "psi"},
        {{{"ModoOper", "1"}, {"tipo", "1"}}, {"Suction 1", "Suction 2", "Discharge"}, "bar"},
        {{{"ModoOper", "2"}, {"tipo", "3"}}, {"Suction 1", "Suction 2", "Suction 3", "Discharge"}, "bar"},
        {{{"ModoOper", "3"}, {"tipo", "2"}}, {"Suction 1", "Discharge 1", "Suction 2", "Discharge 2"}, "psi"},
        {{{"ModoOper", "5"}}, {"", "", "", ""}, "psi"},
        {{{"ModoOper", "-1"}}, {"", ""}, "psi"},
        {{}, {"Suction", "Discharge"}, "psi"},
    };
    for (const Model& model : Models()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(model.viewer->ClassName()) + " " + test::Describe(c.row));
            const auto panel = test::Built(*model.viewer, c.row);
            EXPECT_EQ(panel->height(), model.height);
            // The circuits start 20 pixels right of the panel's own caption column.
            const int x0 = panel->CaptionMargin() + panel->CaptionWidth() + 20;
            const auto* first = test::Find<TqvLabeledDisplay>(*panel, "Pressao1");
            ASSERT_NE(first, nullptr);
            // The top is worked out from the first display's own label, so the check holds
            // whatever height the font gives that label. One top serves the whole row.
            const int pressureTop = first->DisplayLabel()->height() + first->LabelSpacing() + model.pressureGap;
            const int demandTop = pressureTop + first->height() + model.demandGap;
            int left = x0;
            for (std::size_t n = 1; n <= 4; ++n) {
                const std::string pressure = "Pressao" + std::to_string(n);
                const std::string demand = "Demanda" + std::to_string(n);
                const auto* display = test::Find<TqvLabeledDisplay>(*panel, pressure);
                const auto* demandDisplay = test::Find<TqvLabeledDisplay>(*panel, demand);
                // Beyond the expected circuits neither display may exist. The continue keeps the
                // null pointers away from the geometry checks below.
                if (n > c.captions.size()) {
                    EXPECT_EQ(display, nullptr) << pressure;
                    EXPECT_EQ(demandDisplay, nullptr) << demand;
                    continue;
                }
                ASSERT_NE(display, nullptr) << pressure;
                ASSERT_NE(demandDisplay, nullptr) << demand;
                EXPECT_EQ(test::Caption(*panel, pressure), c.captions[n - 1]);
                EXPECT_EQ(test::Unit(*panel, pressure), c.unit);
                EXPECT_EQ(test::Caption(*panel, demand), "");
                EXPECT_EQ(test::Unit(*panel, demand), "%");
                // Pressure and demand of one circuit share their left edge, so each demand stands
                // directly under its pressure.
                EXPECT_EQ(display->geometry().topLeft(), QPoint(left, pressureTop));
                EXPECT_EQ(demandDisplay->geometry().topLeft(), QPoint(left, demandTop));
                // The step uses the real width of the display just checked, so displays of
                // different widths still line up.
                left += display->width() + 20;
            }
            CheckOutputColumns(*panel, model.ledTop);
        }
    }
}

TEST_F(BigRackTest, NBQ5201ShowsSixTemperaturesBelowALine)
{
    const TVwrNBQ5201 viewer;
    // Mode 1 with its three circuits is what makes Demanda3 exist, and tipo 2 selects psi and
    // Fahrenheit.
    const auto panel = test::Built(viewer, {{"ModoOper", "1"}, {"tipo", "2"}});
    const int x0 = panel->CaptionMargin() + panel->CaptionWidth() + 20;
    const auto* demand = test::Find<TqvLabeledDisplay>(*panel, "Demanda3");
    ASSERT_NE(demand, nullptr);
    // Only the panel's direct children are searched, so bevels nested inside the displays cannot
    // be mistaken for the line. Shape and width then single it out.
    const auto lines = panel->findChildren<TbsSkinBevel*>(Qt::FindDirectChildrenOnly);
    const TbsSkinBevel* line = nullptr;
    for (const TbsSkinBevel* bevel : lines)
        if (bevel->Shape() == TBevelShape::bsTopLine && bevel->width() == 350)
            line = bevel;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->geometry(), QRect(x0, demand->y() + demand->height() + demand->LabelSpacing() + 3, 350, 3));
    // isVisibleTo asks whether the line would show if the panel did, so the answer does not depend
    // on the panel being on screen.
    EXPECT_TRUE(line->isVisibleTo(panel.get()));
    // 3 is the height of the line, 15 the gap under it.
    int top = line->y() + 3 + 15;
    int left = x0;
    for (int n = 1; n <= 6; ++n) {
        const std::string name = "Temperatura" + std::to_string(n);
        SCOPED_TRACE(name);
        const auto* display = test::Find<TqvLabeledDisplay>(*panel, name);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->geometry().topLeft(), QPoint(left, top));
        EXPECT_EQ(test::Caption(*panel, name), "Temperature " + std::to_string(n));
        EXPECT_EQ(test::Unit(*panel, name), Fahrenheit);
        left += display->width() + 20;
        // The third display ends the first row. The reset of left has to come after the step
        // above, which would otherwise push Temperatura4 off the left edge.
        if (n == 3) {
            top += display->height() + 15;
            left = x0;
        }
    }
    EXPECT_EQ(test::Unit(*panel, "Pressao1"), "psi");
    // tipo 1 turns both units at once: bar for the pressures and Celsius for the temperatures.
    const auto bar = test::Built(viewer, {{"tipo", "1"}});
    EXPECT_EQ(test::Unit(*bar, "Pressao1"), "bar");
    EXPECT_EQ(test::Unit(*bar, "Temperatura6"), Celsius);

    UseLanguage(1);
    // A new viewer is made after each change of language, and its panel is built after that, so
    // both see the language set just before.
    const TVwrNBQ5201 portuguese;
    const auto pt = test::Built(portuguese, {{"ModoOper", "3"}});
    EXPECT_EQ(test::Caption(*pt, "Temperatura1"), "Temperatura 1");
    EXPECT_EQ(test::Caption(*pt, "Pressao2"), "Descarga 1");
    UseLanguage(3);
    // The expected text is Latin-1, where F3 is the accented o. The escape ends by itself because
    // n is not a hexadecimal digit.
    EXPECT_EQ(test::Caption(*test::Built(TVwrNBQ5200(), {{"ModoOper", "0"}}), "Pressao1"), "Succi\xF3n");
    // Language 4 gives the English caption.
    UseLanguage(4);
    EXPECT_EQ(test::Caption(*test::Built(TVwrNBQ5201(), {}), "Temperatura2"), "Temperature 2");
}

TEST_F(BigRackTest, EachChannelShowsByItsEnabledAndErrorBits)
{
    for (const Model& model : Models()) {
        SCOPED_TRACE(model.viewer->ClassName());
        const TVwrNBQ5200& viewer = *model.viewer;
        // Mode 2 makes all four circuits, so the first and the last can be checked on one panel.
        auto panel = test::Built(viewer, {{"ModoOper", "2"}});
        // Raw values are in tenths. Without tipo the pressures are rounded to whole numbers, 123
        // to 12 and -17 to -2, while the demands keep their decimal, 455 giving 45.5.
        const Fields values = {{"PressaoGasPress1", "123"}, {"DemandaPress1", "455"}, {"PressaoGasPress4", "-17"},
                               {"DemandaPress4", "1000"}};
        // 33 is 32 + 1 and enables both displays of a circuit. 288 is 256 + 32, so only the demand
        // is enabled, and the error value 257 is 256 + 1, so only the pressure fails. In OutStat
        // bit n - 1 lights LED n: 1 << 7 lights Out8, while bit 26 belongs to no LED and changes
        // nothing.
        const struct {
            Fields changes;
            States states;
        } cases[] = {
            // Bit 0 is the pressure, bit 5 the demand; only the low byte counts.
            {{{"DataEnabledPress1", "33"}, {"DataEnabledPress4", "33"}},
             {{"Pressao1", "12"}, {"Demanda1", "45.5"}, {"Pressao4", "-2"}, {"Demanda4", "100.0"}}},
            {{{"DataEnabledPress1", "1"}, {"DataEnabledPress4", "288"}},
             {{"Pressao1", "12"}, {"Demanda1", "- (disabled)"}, {"Pressao4", "- (disabled)"}, {"Demanda4", "100.0"}}},
            {{{"DataEnabledPress1", "33"}, {"DataErrorsPress1", "32"}, {"DataEnabledPress4", "33"},
              {"DataErrorsPress4", "257"}},
             {{"Pressao1", "12"}, {"Demanda1", "Err"}, {"Pressao4", "Err"}, {"Demanda4", "100.0"}}},
            // Not in use wins over an error.
            {{{"DataErrorsPress1", "33"}}, {{"Pressao1", "- (disabled)"}, {"Demanda1", "- (disabled)"}}},
            {{{"DataEnabledPress1", "33"}, {"OutStat", std::to_string(1 | 1 << 25)}},
             {{"Out1", "on"}, {"Out2", "off"}, {"Out25", "off"}, {"Out26", "on"}}},
            {{{"OutStat", std::to_string(1 << 26 | 1 << 7)}}, {{"Out8", "on"}, {"Out1", "off"}, {"Out26", "off"}}},
        };
        // Each row is complete in itself. An enabled or error field left out counts as zero, so
        // nothing carries over from the case before on the shared panel.
        for (const auto& c : cases)
            test::ExpectStates(viewer, *panel, test::With(values, c.changes), c.states);
        // The displays of circuits not made are passed over.
        auto two = test::Built(viewer, {{"ModoOper", "0"}});
        test::ExpectStates(viewer, *two, {{"DataEnabledPress3", "1"}, {"PressaoGasPress3", "50"}},
                           {{"Pressao3", "<none>"}, {"Pressao2", "- (disabled)"}});
        // This relies on the last case having left Out8 lit: the call changes the displays to N/R
        // but leaves the LEDs as they were.
        viewer.ShowNotResponding(panel.get());
        EXPECT_EQ(State(*panel, "Demanda4"), "N/R (disabled)");
        EXPECT_EQ(State(*panel, "Out8"), "on");
    }
}

TEST_F(BigRackTest, TheUnitBitsGiveTheDecimalsTheirOwnWay)
{
    const TVwrNBQ5200 nbq5200;
    const TVwrNBQ5201 nbq5201;
    // 155 and -55 are tenths, so 15.5 or 16 and -5.5 or -6 show whether the decimal was kept.
    // DataEnabled3 is 2 because the thermostats use bit 1, where the pressures use bit 0.
    const Fields values = {{"DataEnabledPress1", "1"}, {"PressaoGasPress1", "155"}, {"DataEnabled3", "2"},
                           {"TempTermos3", "-55"}};
    // Built without tipo, so the decimals checked next follow the tipo of each update and need no
    // new panel.
    auto panel5200 = test::Built(nbq5200, {});
    test::ExpectStates(nbq5200, *panel5200, test::With(values, {{"tipo", "1"}}), {{"Pressao1", "15.5"}});
    test::ExpectStates(nbq5200, *panel5200, test::With(values, {{"tipo", "2"}}), {{"Pressao1", "16"}});
    auto panel = test::Built(nbq5201, {});
    // tipo 1: bar with whole pressures and whole temperatures.
    test::ExpectStates(nbq5201, *panel, test::With(values, {{"tipo", "1"}}),
                       {{"Pressao1", "16"}, {"Temperatura3", "-6"}});
    // tipo 2: psi in tenths, °F in tenths.
    test::ExpectStates(nbq5201, *panel, test::With(values, {{"tipo", "2"}}),
                       {{"Pressao1", "15.5"}, {"Temperatura3", "-5.5"}});
    // Bit 1 of the thermostat's enabled and error bytes.
    const struct {
        Fields changes;
        std::string state;
    } cases[] = {
        {{{"DataEnabled3", "2"}, {"DataErrors3", "2"}}, "Err"},
        {{{"DataEnabled3", "0"}, {"DataErrors3", "2"}}, "- (disabled)"},
        {{{"DataEnabled3", "258"}}, "-5.5"},
        {{{"DataEnabled3", "256"}}, "- (disabled)"},
        {{{"DataEnabled3", "1"}}, "- (disabled)"},
    };
    // These rows carry no tipo, and the temperature then keeps its tenths although the pressure
    // does not: temperatures lose the decimal when bit 0 is set, pressures gain it when bit 1 is
    // set.
    for (const auto& c : cases)
        test::ExpectStates(nbq5201, *panel, test::With(values, c.changes), {{"Temperatura3", c.state}});
    // Puts the temperatures back to disabled, so that the checks after the failed update can tell
    // an untouched display from a written one.
    test::ExpectStates(nbq5201, *panel, {}, {{"Temperatura1", "- (disabled)"}, {"Temperatura6", "- (disabled)"}});
    // A field that is no number stops the update: the circuits are written first.
    EXPECT_THROW(test::Update(nbq5201, *panel, test::With(values, {{"TempTermos2", "x"}})), EConvertError);
    // Written before the exception: 155 without tipo is shown whole.
    EXPECT_EQ(State(*panel, "Pressao1"), "16");
    EXPECT_EQ(State(*panel, "Temperatura1"), "- (disabled)");
    // The row enables this thermostat, so a finished update would show -5.5. The conversion of
    // TempTermos2 failed first, even though thermostat 2 is not enabled.
    EXPECT_EQ(State(*panel, "Temperatura3"), "- (disabled)");
}

TEST_F(BigRackTest, HintsOnThePressuresOnly)
{
    for (const Model& model : Models()) {
        SCOPED_TRACE(model.viewer->ClassName());
        // The models need different tipo values to show pressures in tenths, 2 for the NBQ5201 and
        // 1 for the NBQ5200. With these the same hint texts fit both.
        const bool is5201 = std::string(model.viewer->ClassName()) == "TVwrNBQ5201";
        // The limits are raw tenths, so 150 reads 15.0 and -200 reads -20.0. The alarme5 pair lies
        // past the four circuits, and the temperature must not pick it up as a hint.
        const Fields row = {{"ModoOper", "2"}, {"tipo", is5201 ? "2" : "1"}, {"alarme1H", "150"}, {"alarme1L", "20"},
                            {"alarme4H", "-10"}, {"alarme4L", "-200"}, {"alarme5H", "9"},  {"alarme5L", "1"}};
        auto panel = test::Built(*model.viewer, row);
        test::Update(*model.viewer, *panel, row);
        EXPECT_EQ(test::Hint(*panel, "Pressao1"), "Virtual Alarms\nUpper Limit: 15.0\nLower Limit: 2.0");
        EXPECT_EQ(test::Hint(*panel, "Pressao4"), "Virtual Alarms\nUpper Limit: -1.0\nLower Limit: -20.0");
        EXPECT_EQ(test::Hint(*panel, "Demanda1"), "");
        if (is5201) {
            EXPECT_EQ(test::Hint(*panel, "Temperatura1"), "");
        }
    }
}

TEST_F(BigRackTest, FourPressureSlotsWithTheDecimalsOfBitOne)
{
    for (const Model& model : Models()) {
        for (int tipo : {1, 2}) {
            SCOPED_TRACE(std::string(model.viewer->ClassName()) + " tipo " + std::to_string(tipo));
            TInstrumento instrument;
            instrument.Tipo = tipo;
            // Each pair is upper limit, then lower. Six are filled although there are four slots,
            // so a viewer passing on the fifth or sixth would make the list of calls too long.
            test::SetPairs(instrument, {{11, 1}, {22, 2}, {33, 3}, {44, 4}, {55, 5}, {66, 6}});
            const std::vector<std::string> calls = test::SlotCalls(*model.viewer, instrument, false);
            std::vector<std::string> expected;
            for (int slot = 0; slot < 4; ++slot) {
                const std::string s = std::to_string(slot);
                // Slots count from 0 but their captions from 1. The last figure is 1 for tipo 2
                // and 0 for tipo 1 on both models, unlike the pressures on the NBQ5200 panel.
                expected.push_back("SetupSlot " + s + " enabled ' Pressure " + std::to_string(slot + 1) + " ' " +
                                   (tipo == 2 ? "1" : "0"));
                expected.push_back("Upper " + s + " " + std::to_string(11 * (slot + 1)));
                expected.push_back("Lower " + s + " " + std::to_string(slot + 1));
            }
            EXPECT_EQ(calls, expected);
            const std::vector<std::string> readOnlyCalls = test::SlotCalls(*model.viewer, instrument, true);
            // Three calls per slot put the SetupSlot of slot 3 at index 9.
            EXPECT_EQ(readOnlyCalls[9], "SetupSlot 3 disabled ' Pressure 4 ' " + std::string(tipo == 2 ? "1" : "0"));
        }
    }
}

TEST_F(BigRackTest, EditedPressureLimitsGoBackIntoTheirPairs)
{
    const TVwrNBQ5201 viewer;
    test::LocalInstrument local(2);
    local.instrument->Tipo = 2;
    test::SetPairs(*local.instrument, {{150, 20}, {0, 0}, {0, 0}, {300, 100}, {0, 0}, {0, 0}});
    test::FakeDialogs dialogs;
    TMessageScript boxes;
    // The handler plays the user: it changes the fourth slot only and accepts. It has to be in
    // place before EditVirtualAlarms shows the dialog.
    dialogs.OnShow = [](test::FakeDialog& dialog) {
        dialog.Slots[3] = {.Lower = 120, .Upper = 310};
        dialog.Accept();
    };
    viewer.EditVirtualAlarms(local.instrument);
    // The pairs list the upper limit first, so the slot comes back as 310, 120. The other five
    // must keep their values, and the new limits stay in the instrument although a lost connection
    // is reported.
    EXPECT_EQ(test::Pairs(*local.instrument),
              (std::vector<std::pair<int, int>> {{150, 20}, {0, 0}, {0, 0}, {310, 120}, {0, 0}, {0, 0}}));
    // Fatal on a wrong count, because the next line indexes the first box.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Connection with the Tavrol was lost");
}

TEST_F(BigRackTest, GprsVariablesInTheEditorsOrder)
{
    using V = test::GprsVariable;
    const TVwrNBQ5200 nbq5200;
    const TVwrNBQ5201 nbq5201;
    // 0 to 3 covers every combination of the two unit bits.
    for (int tipo : {0, 1, 2, 3}) {
        SCOPED_TRACE("tipo " + std::to_string(tipo));
        const auto instrument = test::MakeInstrument(45, tipo);
        // Bit 1 sets the figure for the pressure, while bit 0 clears the one for the gas
        // temperature. tipo 3 therefore gives 1 and 0, tipo 0 gives 0 and 1.
        const int gas = (tipo & 2) ? 1 : 0;
        const int gasTemperature = (tipo & 1) ? 0 : 1;
        std::vector<V> expected;
        // One row per pressure switch: pressure, gas temperature, demand, analog output. From one
        // row to the next the first three drop by 23 and the last by 2.
        const int at[4][4] = {{127, 125, 117, 17}, {104, 102, 94, 15}, {81, 79, 71, 13}, {58, 56, 48, 11}};
        for (int s = 0; s < 4; ++s) {
            const std::string p = "Pressostato " + std::to_string(s + 1);
            expected.push_back({p + " Press\xE3o do G\xE1s", 2, at[s][0], gas, 0});
            expected.push_back({p + " Temperatura do G\xE1s", 3, at[s][1], gasTemperature, 0});
            expected.push_back({p + " Percentual de demanda", 3, at[s][2], 1, 0});
            // The literal is split after the escape because d and a are hexadecimal digits and
            // would be read as part of it.
            expected.push_back({p + " Percentual da sa\xED" "da Anal\xF3gica", 3, at[s][3], 1, 0});
        }
        std::vector<V> io;
        // Eight outputs share a position and the positions run downwards, with the last member as
        // the bit mask. OUT9 is at 27 with mask 1, OUT26 at 25 with mask 2.
        for (int n = 1; n <= 26; ++n)
            io.push_back({"Sa\xED" "da OUT" + std::to_string(n), 0, n <= 8 ? 28 : n <= 16 ? 27 : n <= 24 ? 26 : 25, 0,
                          1 << ((n - 1) % 8)});
        for (int n = 1; n <= 5; ++n)
            io.push_back({"Entrada IN" + std::to_string(n), 0, 10, 0, 1 << (n - 1)});
        std::vector<V> with5200 = expected;
        with5200.insert(with5200.end(), io.begin(), io.end());
        EXPECT_EQ(test::GprsVariables(nbq5200, *instrument), with5200);
        // 16 for the pressure switches, 26 outputs and 5 inputs.
        EXPECT_EQ(with5200.size(), 47u);
        std::vector<V> with5201 = expected;
        // The thermostats come between the pressure switches and the outputs, at 188 down to 138.
        // Their figure follows bit 0 directly, the reverse of the gas temperature.
        for (int n = 0; n < 6; ++n)
            with5201.push_back(
                {"Termostato " + std::to_string(n + 1) + " Temperatura", 2, 188 - 10 * n, (tipo & 1) ? 1 : 0, 0});
        with5201.insert(with5201.end(), io.begin(), io.end());
        EXPECT_EQ(test::GprsVariables(nbq5201, *instrument), with5201);
        EXPECT_EQ(with5201.size(), 53u);
        // Inside the tipo loop, so the lengths are shown not to depend on the units.
        EXPECT_EQ(nbq5200.GetGprsFrameLength(instrument.get()), 131);
        EXPECT_EQ(nbq5201.GetGprsFrameLength(instrument.get()), 192);
    }
}

namespace {

// Gives each test two stored instruments: type 45 at address 1 for the NBQ5200 and type 61 at
// address 2 for the NBQ5201. The frames below begin with these same two numbers.
class BigRackFrameTest : public test::StoredInstrumentsTest {
protected:
    void SetUp() override
    {
        OpenServer();
        Add(45, 1);
        Add(61, 2);
    }
};

} // namespace

TEST_F(BigRackFrameTest, FramesGiveTheUnitBitsAndAreStored)
{
    const TVwrNBQ5200 nbq5200;
    const TVwrNBQ5201 nbq5201;
    // types is the stored tipo and tipo2. In the first frame byte 4 is 0, so tipo is 1 + 2 = 3; in
    // the second it is 1, so byte 5 stands alone and gives 0. The 255 shows that byte 6 is read
    // unsigned.
    struct Case {
        const TVwrBaseInstrument& viewer;
        int address;
        std::vector<std::uint8_t> frame;
        std::pair<int, int> types;
    } cases[] = {
        // Byte 5 plus 2 when byte 4 is 0; byte 6 is tipo2.
        {nbq5200, 1, {1, 45, 9, 9, 0, 1, 7}, {3, 7}},
        {nbq5200, 1, {1, 45, 9, 9, 1, 0, 4, 0}, {0, 4}},
        {nbq5201, 2, {2, 61, 9, 9, 0, 0, 255}, {2, 255}},
        {nbq5201, 2, {2, 61, 9, 9, 3, 1, 0}, {1, 0}},
    };
    // Order matters: the second frame overwrites what the first stored at address 1, and the check
    // after the loop expects those values.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.viewer.ApplyGprsFrame(Instrument(c.address), c.frame.data(), static_cast<int>(c.frame.size())));
        EXPECT_EQ(Stored(c.address), c.types) << c.viewer.ClassName();
    }
    // One byte short of the seven that reach tipo2; seven are accepted above.
    const std::uint8_t shortFrame[6] = {1, 45, 0, 0, 0, 1};
    EXPECT_FALSE(nbq5200.ApplyGprsFrame(Instrument(1), shortFrame, 6));
    // A refused frame leaves the stored values alone. Had it been applied, tipo would be 1 + 2 = 3
    // instead of 0.
    EXPECT_EQ(Stored(1), (std::pair {0, 4}));
}
