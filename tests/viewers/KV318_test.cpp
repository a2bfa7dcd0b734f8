// The KV318 temperature viewers: panels built from a reply row, decoded and
// blanked; their GPRS frame rules and virtual-alarm slots.
#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "platform/Exception.h"
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrKV318DAT.h"
#include "viewers/VwrKV318J42.h"
#include "viewers/VwrKV318NDat.h"
#include "viewers/VwrKV318Xt.h"

#include <memory>
#include <string>
#include <vector>

using test::Fields;
using test::Reply;

namespace {

using test::Celsius;
using test::Fahrenheit;

using KV318Test = test::ViewerTest;

// One poll in, what the panel shows out.
struct UpdateCase {
    Fields row;
    std::string temperature;
    std::vector<std::string> lamps; // in the order of the model's lamps
};

// Runs the rows in order through one and the same panel, so what an earlier row left on it is
// still there when the next one arrives. The expected list therefore names the temperature and
// each lamp every time, and a lamp that should have gone off again is caught. The caller builds
// the panel first; nothing here rebuilds it between rows.
void CheckUpdates(const TVwrBaseInstrument& viewer, TqvPanelDisplay& panel, const std::vector<std::string>& lamps,
                  const std::vector<UpdateCase>& cases)
{
    for (const UpdateCase& c : cases) {
        std::vector<std::pair<std::string, std::string>> expected = {{"Temperatura", c.temperature}};
        // The loop runs over the lamp names and picks each state by the same index, so a case must
        // give as many states as there are names, in the same order.
        for (std::size_t i = 0; i < lamps.size(); ++i)
            expected.emplace_back(lamps[i], c.lamps[i]);
        test::ExpectAfterUpdate(viewer, panel, c.row, expected, test::Shown);
    }
}

} // namespace

// The panel is built but not updated here, so all that is checked comes from the build row alone:
// the caption, the unit, the place of the display and the lamps.
TEST_F(KV318Test, EachModelBuildsOneTemperatureDisplayAndItsLamps)
{
    struct Case {
        // The owning pointer makes a Case movable but not copyable, which is why the table is a
        // plain array and the loop takes its elements by reference.
        std::unique_ptr<TVwrBaseInstrument> viewer;
        Fields row;
        std::string caption;
        std::string unit;
        std::vector<std::string> lamps;
        int lampWidth;
    };
    // The "tipo" values are picked to tell the unit rules apart. KV318Xt takes °F at 1 and °C at
    // 3, so it compares with 1. KV318NDat takes °F at 3 and °C at 2, so it looks at the lowest
    // bit. A row without "tipo" builds a °C panel.
    Case cases[] = {
        {std::make_unique<TVwrKV318J42>(), {}, "Temperature", Celsius, {"THERM"}, 60},
        {std::make_unique<TVwrKV318J42>(), {{"tipo", "1"}}, "Temperature", Fahrenheit, {"THERM"}, 60},
        {std::make_unique<TVwrKV318Xt>(), {{"tipo", "0"}}, "Temperature", Celsius, {"REFRIG", "DEFROST"}, 60},
        {std::make_unique<TVwrKV318Xt>(), {{"tipo", "1"}}, "Temperature", Fahrenheit, {"REFRIG", "DEFROST"}, 60},
        {std::make_unique<TVwrKV318Xt>(), {{"tipo", "3"}}, "Temperature", Celsius, {"REFRIG", "DEFROST"}, 60},
        {std::make_unique<TVwrKV318dat>(), {{"tipo", "1"}}, "Ambient", Fahrenheit, {"REFRIG", "DEFROST"}, 60},
        {std::make_unique<TVwrKV318dat>(), {{"tipo", "2"}}, "Ambient", Celsius, {"REFRIG", "DEFROST"}, 60},
        {std::make_unique<TVwrKV318NDat>(), {{"tipo", "3"}}, "Ambient", Fahrenheit, {"REFR", "HOT", "DEFR", "DOOR"}, 40},
        {std::make_unique<TVwrKV318NDat>(), {{"tipo", "2"}}, "Ambient", Celsius, {"REFR", "HOT", "DEFR", "DOOR"}, 40},
    };
    for (const Case& c : cases) {
        // Taking the first field's value as the "tipo" works because a row in this table holds
        // that one field or none. A row with a second field must keep "tipo" first, or the trace
        // names the wrong value.
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + (c.row.empty() ? "" : " tipo " + c.row[0].second));
        const auto panel = test::Built(*c.viewer, c.row);
        EXPECT_EQ(panel->height(), 40);
        const auto* display = test::Find<TqvLabeledDisplay>(*panel, "Temperatura");
        // An ASSERT leaves the whole test, not just this case. It is needed because the pointer is
        // dereferenced right below.
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->parentWidget(), panel.get());
        EXPECT_EQ(display->x(), panel->CaptionMargin() + panel->CaptionWidth() + 20);
        EXPECT_EQ(display->DisplayLabel()->Caption(), c.caption);
        EXPECT_EQ(test::Unit(*panel, "Temperatura"), c.unit);
        EXPECT_TRUE(display->isEnabled());
        EXPECT_TRUE(display->isVisibleTo(panel.get()));
        EXPECT_TRUE(ShowHint(display));
        // The lamps stand in one outputs panel, left to right in their order.
        const QWidget* outputs = nullptr;
        // Starts below zero so that a first lamp standing at x = 0 still counts as further right.
        int left = -1;
        for (const std::string& name : c.lamps) {
            const auto* lamp = test::Find<TqvOutputDisplay>(*panel, name);
            ASSERT_NE(lamp, nullptr) << name;
            EXPECT_EQ(lamp->Caption(), name);
            EXPECT_EQ(lamp->width(), c.lampWidth) << name;
            EXPECT_TRUE(lamp->isEnabled());
            EXPECT_TRUE(lamp->isVisibleTo(panel.get()));
            // The first lamp decides which widget is the outputs panel, and the later ones are
            // compared with it.
            if (!outputs)
                outputs = lamp->parentWidget();
            EXPECT_EQ(lamp->parentWidget(), outputs);
            EXPECT_GT(lamp->x(), left) << name;
            left = lamp->x();
        }
        ASSERT_NE(outputs, nullptr);
        EXPECT_EQ(outputs->parentWidget(), panel.get());
    }
}

// With "tipo" 0 the reading comes in tenths, so 750 is 75.0. With "tipo" 1 it comes in whole
// degrees and is multiplied by ten before the range test. Both ranges include their ends and are
// the same span in two units: 75 °C is 167 °F and -50 °C is -58 °F.
TEST_F(KV318Test, KV318XtTestsItsRangeInTenthsInBothUnits)
{
    const TVwrKV318Xt viewer;
    auto panel = test::Built(viewer, {{"tipo", "0"}});
    const std::vector<std::string> lamps = {"REFRIG", "DEFROST"};
    // The panel was built for "tipo" 0, yet rows with "tipo" 1 are decoded as whole degrees, so
    // scale and range come from each row. Lamps follow their fields even when the temperature
    // reads Err, and a value other than 1, such as 7, lights them too. As for the wrap, 429496730
    // times ten is 4294967300, which 32 bits would turn into 4, a value well inside the range.
    CheckUpdates(viewer, *panel, lamps,
                 {
                     {{{"Temperatura", "750"}}, "75.0", {"off", "off"}},
                     {{{"Temperatura", "751"}}, "Err", {"off", "off"}},
                     {{{"Temperatura", "-500"}, {"Saida_Refrig", "1"}}, "-50.0", {"on", "off"}},
                     {{{"Temperatura", "-501"}, {"Saida_Degelo", "7"}}, "Err", {"off", "on"}},
                     {{{"Temperatura", "-4"}}, "-0.4", {"off", "off"}},
                     {{{"tipo", "1"}, {"Temperatura", "167"}}, "167", {"off", "off"}},
                     {{{"tipo", "1"}, {"Temperatura", "168"}}, "Err", {"off", "off"}},
                     {{{"tipo", "1"}, {"Temperatura", "-58"}}, "-58", {"off", "off"}},
                     {{{"tipo", "1"}, {"Temperatura", "-59"}}, "Err", {"off", "off"}},
                     // Widened before the range test: ten times this wraps in 32 bits.
                     {{{"tipo", "1"}, {"Temperatura", "429496730"}}, "Err", {"off", "off"}},
                     {{{"tipo", "1"}, {"Temperatura", "-2147483648"}}, "Err", {"off", "off"}},
                     {{}, "0.0", {"off", "off"}},
                 });
}

// This model reads whole degrees whatever the "tipo", and its limits of -50 and 105, both still
// shown, don't move with the unit either. The rows with and without "tipo" 1 check that.
TEST_F(KV318Test, KV318J42ShowsWholeDegreesWithOneRange)
{
    const TVwrKV318J42 viewer;
    auto panel = test::Built(viewer, {{"tipo", "1"}});
    CheckUpdates(viewer, *panel, {"THERM"},
                 {
                     {{{"Temperatura", "105"}}, "105", {"off"}},
                     {{{"Temperatura", "106"}, {"Saida_Therm", "1"}}, "Err", {"on"}},
                     {{{"Temperatura", "-50"}, {"tipo", "1"}}, "-50", {"off"}},
                     {{{"Temperatura", "-51"}, {"tipo", "1"}}, "Err", {"off"}},
                     {{}, "0", {"off"}},
                 });
    // The last row had no "tipo", which at build time would mean °C. The unit set by the build
    // survives, so an update leaves it alone.
    EXPECT_EQ(test::Unit(*panel, "Temperatura"), Fahrenheit);
}

// There is no range test here: 9999 is shown as 999.9, while a plausible -200 gives Err once
// "ESensor" is 1. Readings stay in tenths for each "tipo", unlike KV318Xt. With "tipo" 1 only the
// decimals go, so 755 is 75.5 rounded to 76.
TEST_F(KV318Test, KV318datShowsErrOnlyForItsSensorError)
{
    const TVwrKV318dat viewer;
    auto panel = test::Built(viewer, {});
    CheckUpdates(viewer, *panel, {"REFRIG", "DEFROST"},
                 {
                     {{{"Temperatura", "9999"}, {"ESensor", "0"}}, "999.9", {"off", "off"}},
                     {{{"Temperatura", "-200"}, {"ESensor", "1"}, {"Saida_Refrig", "1"}}, "Err", {"on", "off"}},
                     {{{"Temperatura", "755"}, {"tipo", "1"}}, "76", {"off", "off"}},
                     {{{"Temperatura", "755"}, {"tipo", "2"}}, "75.5", {"off", "off"}},
                 });
}

// "Flags" 3 gives Err and 2 does not, so it is the lowest bit that marks the error and the other
// one is ignored. The lowest bit of "tipo" likewise drops the decimal: 123 becomes 12. A reading
// of -1 is -0.1 and rounds to 0, which must be shown without a minus sign.
TEST_F(KV318Test, KV318NDatTakesTheUnitAndErrorFromBits)
{
    const TVwrKV318NDat viewer;
    auto panel = test::Built(viewer, {{"tipo", "3"}});
    const std::vector<std::string> lamps = {"REFR", "HOT", "DEFR", "DOOR"};
    CheckUpdates(viewer, *panel, lamps,
                 {
                     {{{"Temperatura", "123"}, {"Flags", "3"}, {"HOT", "1"}}, "Err", {"off", "on", "off", "off"}},
                     {{{"Temperatura", "123"}, {"Flags", "2"}, {"REFR", "1"}, {"DOOR", "1"}},
                      "12.3",
                      {"on", "off", "off", "on"}},
                     {{{"Temperatura", "123"}, {"tipo", "3"}, {"DEFR", "2"}}, "12", {"off", "off", "on", "off"}},
                     {{{"Temperatura", "-1"}, {"tipo", "1"}}, "0", {"off", "off", "off", "off"}},
                 });
}

// The limits are in tenths for each model, even where the temperature itself arrives in whole
// degrees. With no decimals they are rounded half away from zero: 75 is 7.5 and gives 8, -15 is
// -1.5 and gives -2. The last row sets only pair 2 and expects an empty hint.
TEST_F(KV318Test, HintsShowVirtualAlarmOneWithTheDisplaysDecimals)
{
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        Fields row;
        const char* hint;
    };
    Case cases[] = {
        {std::make_unique<TVwrKV318Xt>(), {{"alarme1H", "80"}, {"alarme1L", "-50"}},
         "Virtual Alarms\nUpper Limit: 8.0\nLower Limit: -5.0"},
        {std::make_unique<TVwrKV318Xt>(), {{"tipo", "1"}, {"alarme1H", "75"}, {"alarme1L", "-50"}},
         "Virtual Alarms\nUpper Limit: 8\nLower Limit: -5"},
        {std::make_unique<TVwrKV318J42>(), {{"alarme1H", "75"}, {"alarme1L", "-50"}},
         "Virtual Alarms\nUpper Limit: 8\nLower Limit: -5"},
        {std::make_unique<TVwrKV318dat>(), {{"alarme1H", "-15"}, {"alarme1L", "-250"}},
         "Virtual Alarms\nUpper Limit: -1.5\nLower Limit: -25.0"},
        {std::make_unique<TVwrKV318NDat>(), {{"tipo", "1"}, {"alarme1H", "-15"}, {"alarme1L", "-250"}},
         "Virtual Alarms\nUpper Limit: -2\nLower Limit: -25"},
        {std::make_unique<TVwrKV318NDat>(), {{"alarme2H", "10"}, {"alarme2L", "5"}}, ""},
    };
    for (const Case& c : cases) {
        auto panel = test::Built(*c.viewer, c.row);
        // The same row serves the build and the update, so both see the same "tipo" and the limits
        // are there when the hint is read.
        test::Update(*c.viewer, *panel, c.row);
        EXPECT_EQ(test::Hint(*panel, "Temperatura"), c.hint) << c.viewer->ClassName();
    }
}

// Both calls replace only the temperature text. The lamp goes on showing the last good reply, and
// no update runs between the two calls, so "N/R" has to overwrite "---" directly.
TEST_F(KV318Test, NoDataAndNotRespondingBlankTheTemperatureAndKeepTheLamps)
{
    const TVwrKV318Xt viewer;
    auto panel = test::Built(viewer, {});
    test::Update(viewer, *panel, {{"Temperatura", "45"}, {"Saida_Refrig", "1"}});
    viewer.ShowNoData(panel.get());
    EXPECT_EQ(test::Text(*panel, "Temperatura"), "---");
    EXPECT_EQ(test::Lamp(*panel, "REFRIG"), "on");
    viewer.ShowNotResponding(panel.get());
    EXPECT_EQ(test::Text(*panel, "Temperatura"), "N/R");
    EXPECT_EQ(test::Lamp(*panel, "REFRIG"), "on");
}

// An update is not all or nothing. The fields are read and shown one after another, so a field
// that can't be converted leaves what came before it from the new reply and what comes after it
// from the old one. Here REFRIG goes off while DEFROST stays on from the first reply.
TEST_F(KV318Test, AFieldThatIsNoNumberStopsTheUpdateWhereItIsRead)
{
    const TVwrKV318Xt viewer;
    auto panel = test::Built(viewer, {});
    const Reply first({{"Temperatura", "45"}, {"Saida_Refrig", "1"}, {"Saida_Degelo", "1"}});
    viewer.UpdatePanel(first.Package(), first.Row(), panel.get());

    // The temperature is written before the defrost field is read.
    const Reply bad({{"Temperatura", "-12"}, {"Saida_Refrig", "0"}, {"Saida_Degelo", "x"}});
    EXPECT_THROW(viewer.UpdatePanel(bad.Package(), bad.Row(), panel.get()), EConvertError);
    EXPECT_EQ(test::Text(*panel, "Temperatura"), "-1.2");
    EXPECT_EQ(test::Lamp(*panel, "REFRIG"), "off");
    EXPECT_EQ(test::Lamp(*panel, "DEFROST"), "on");

    // "tipo" decides the scale and is read before the temperature is written. The reading of 0 is
    // a good number, but the text must stay at -1.2.
    const Reply badUnit({{"tipo", "1.5"}, {"Temperatura", "0"}});
    EXPECT_THROW(viewer.UpdatePanel(badUnit.Package(), badUnit.Row(), panel.get()), EConvertError);
    EXPECT_EQ(test::Text(*panel, "Temperatura"), "-1.2");
    // Beyond 32 bits is no integer of the link either.
    const Reply tooLarge({{"Temperatura", "4294967296"}});
    // 4294967296 is 2 to the power of 32. Cut down to 32 bits it would be 0 and pass the range
    // test as a real temperature, so the conversion has to throw.
    EXPECT_THROW(viewer.UpdatePanel(tooLarge.Package(), tooLarge.Row(), panel.get()), EConvertError);
    auto other = test::MakePanel();
    EXPECT_THROW(viewer.BuildPanel(badUnit.Package(), badUnit.Row(), other.get()), EConvertError);

    // The next good reply is shown.
    viewer.UpdatePanel(first.Package(), first.Row(), panel.get());
    EXPECT_EQ(test::Text(*panel, "Temperatura"), "4.5");
}

// In language 4 KV318Xt falls back to its English caption, but KV318dat gives "Ambiente" there,
// not its English "Ambient". A change to the fallback must keep the two apart.
TEST_F(KV318Test, FrenchShowsTheEnglishTextOfUntranslatedCaptions)
{
    UseLanguage(4);
    const TVwrKV318Xt xt;
    EXPECT_EQ(test::Caption(*test::Built(xt, {}), "Temperatura"), "Temperature");
    const TVwrKV318dat dat;
    EXPECT_EQ(test::Caption(*test::Built(dat, {}), "Temperatura"), "Ambiente");
    UseLanguage(3);
    const TVwrKV318NDat ndat;
    EXPECT_EQ(ndat.ClassText("TEMPERATURA_AMBIENTE"), "Temp Ambiente");
    // The escape is the single Latin-1 byte for í. Typed as a letter, it would become two bytes in
    // a UTF-8 source and no longer match.
    EXPECT_EQ(ndat.BaseText("LIMITE_SUPERIOR"), "L\xEDmite Superior: ");
}

TEST_F(KV318Test, FrameLengthsAndVirtualAlarmSlots)
{
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        int tipo;
        int frameLength;
        std::vector<std::string> calls;
    };
    // Builds the twelve calls expected of an editable instrument: slot 0 carries the caption and
    // pair 1, and slots 1 to 3 are disabled with no caption and zero limits. All four slots get
    // the same decimals.
    const auto slotCalls = [](const std::string& caption, int d, int upper, int lower) {
        const std::string ds = std::to_string(d);
        return std::vector<std::string> {
            "SetupSlot 0 enabled '" + caption + "' " + ds, "Upper 0 " + std::to_string(upper),
            "Lower 0 " + std::to_string(lower),         "SetupSlot 1 disabled '' " + ds,
            "Upper 1 0",                               "Lower 1 0",
            "SetupSlot 2 disabled '' " + ds,            "Upper 2 0",
            "Lower 2 0",                               "SetupSlot 3 disabled '' " + ds,
            "Upper 3 0",                               "Lower 3 0"};
    };
    // The decimals here follow each model's own rule for Tipo. KV318J42 drops them for -1, KV318Xt
    // for 1 but not for 2, and KV318dat for 2 as well, although its panel shows tenths for that
    // value.
    Case cases[] = {
        {std::make_unique<TVwrKV318J42>(), 0, 20, slotCalls(" Temperature ", 1, 80, -50)},
        {std::make_unique<TVwrKV318J42>(), -1, 20, slotCalls(" Temperature ", 0, 80, -50)},
        {std::make_unique<TVwrKV318Xt>(), 0, 35, slotCalls(" Temperature ", 1, 80, -50)},
        {std::make_unique<TVwrKV318Xt>(), 1, 35, slotCalls(" Temperature ", 0, 80, -50)},
        {std::make_unique<TVwrKV318Xt>(), 2, 35, slotCalls(" Temperature ", 1, 80, -50)},
        {std::make_unique<TVwrKV318dat>(), 0, 61, slotCalls(" Ambient Temp ", 1, 80, -50)},
        {std::make_unique<TVwrKV318dat>(), 2, 61, slotCalls(" Ambient Temp ", 0, 80, -50)},
        {std::make_unique<TVwrKV318NDat>(), 3, 82, slotCalls(" Ambient Temp ", 0, 80, -50)},
        {std::make_unique<TVwrKV318NDat>(), 0, 82, slotCalls(" Ambient Temp ", 1, 80, -50)},
    };
    for (const Case& c : cases) {
        TInstrumento instrument;
        instrument.Tipo = c.tipo;
        instrument.alarme1H = 80;
        instrument.alarme1L = -50;
        // Pair 2 is set on purpose: slot 1 must still get an upper limit of 0, which shows that
        // these models offer pair 1 only.
        instrument.alarme2H = 99;
        EXPECT_EQ(c.viewer->GetGprsFrameLength(&instrument), c.frameLength) << c.viewer->ClassName();
        const std::vector<std::string> calls = test::SlotCalls(*c.viewer, instrument, false);
        EXPECT_EQ(calls, c.calls) << c.viewer->ClassName() << " tipo " << c.tipo;
        const std::vector<std::string> readOnlyCalls = test::SlotCalls(*c.viewer, instrument, true);
        // For a read-only user only the start of the first call is checked: rfind from position 0
        // returns 0 just when the text begins with the prefix.
        EXPECT_EQ(readOnlyCalls[0].rfind("SetupSlot 0 disabled '", 0), 0u) << readOnlyCalls[0];
    }
}

namespace {

class KV318FrameTest : public test::StoredInstrumentsTest {
protected:
    // Each stored instrument starts with the pair {5, 6}, as the tests that expect no change read
    // it back.
    void SetUp() override { Store({8, 16, 30, 73}); }
};

} // namespace

// One frame serves three models, so its address bytes don't match instruments 30 and 73 and must
// not matter. The type 0x81 has its top bit set and must come out as 129; read as a signed byte it
// would be -127. The second stored value stays 6 throughout.
TEST_F(KV318FrameTest, FramesSetTipoFromTheirTypeByteAndStoreIt)
{
    // Byte 0 address, 1 model; byte 2 and byte 4 carry the type.
    const std::uint8_t frame[8] = {16, 16, 0x81, 0x22, 0x03, 0, 0, 0};
    EXPECT_TRUE(TVwrKV318Xt().ApplyGprsFrame(Instrument(16), frame, 8));
    EXPECT_EQ(Instrument(16)->Tipo, 0x81);
    // The parentheses are needed: without them the macro would split its arguments at the comma
    // inside the braces.
    EXPECT_EQ(Stored(16), (std::pair {0x81, 6}));
    // Three bytes are just enough, since the type is byte 2.
    EXPECT_TRUE(TVwrKV318dat().ApplyGprsFrame(Instrument(30), frame, 3));
    EXPECT_EQ(Stored(30), (std::pair {0x81, 6}));
    EXPECT_TRUE(TVwrKV318NDat().ApplyGprsFrame(Instrument(73), frame, 8));
    EXPECT_EQ(Stored(73), (std::pair {3, 6}));

    // KV318J42 takes nothing from a frame and stores nothing.
    Instrument(8)->Description = "changed";
    EXPECT_FALSE(TVwrKV318J42().ApplyGprsFrame(Instrument(8), frame, 8));
    EXPECT_EQ(Instrument(8)->Tipo, 5);
    EXPECT_EQ(Stored(8), (std::pair {5, 6}));
}

// KV318NDat needs five bytes to reach byte 4 and KV318Xt three to reach byte 2, and each gets one
// less. The type bytes hold 1 and the instruments 5, so a write that slipped through would show. A
// null frame or a null instrument is refused as well, whatever the length says.
TEST_F(KV318FrameTest, AFrameShorterThanItsTypeByteChangesNothing)
{
    const std::uint8_t frame[8] = {73, 73, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(TVwrKV318NDat().ApplyGprsFrame(Instrument(73), frame, 4));
    EXPECT_FALSE(TVwrKV318Xt().ApplyGprsFrame(Instrument(16), frame, 2));
    EXPECT_FALSE(TVwrKV318Xt().ApplyGprsFrame(Instrument(16), nullptr, 8));
    EXPECT_FALSE(TVwrKV318Xt().ApplyGprsFrame(nullptr, frame, 8));
    EXPECT_EQ(Instrument(73)->Tipo, 5);
    EXPECT_EQ(Instrument(16)->Tipo, 5);
    EXPECT_EQ(Stored(73), (std::pair {5, 6}));
}

// The instrument in memory is changed before the store is tried, so false does not mean that
// nothing happened: Tipo goes from 5 to 1 while the data file keeps 5.
TEST_F(KV318FrameTest, WithoutAnOpenDataFileAFrameSetsTipoButStoresNothing)
{
    ManipulaDadosDB = nullptr;
    const std::uint8_t frame[3] = {16, 16, 1};
    EXPECT_FALSE(TVwrKV318Xt().ApplyGprsFrame(Instrument(16), frame, 3));
    EXPECT_EQ(Instrument(16)->Tipo, 1);
    EXPECT_EQ(Stored(16), (std::pair {5, 6}));
}

TEST_F(KV318Test, GprsAlarmVariablesInTheEditorsOrder)
{
    using Variable = test::GprsVariable;
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        int tipo;
        std::vector<Variable> variables;
    };
    // The names are split after \xED because a hex escape takes all the hex digits that follow it,
    // and the "da" of "Saída" would be swallowed. KV318dat gives several variables the same
    // position and tells them apart by the last value, 1, 2 or 4. Its temperature entry goes from
    // 1 to 0 in the fourth value when the type is 1.
    Case cases[] = {
        {std::make_unique<TVwrKV318J42>(), 0, {{"Temperatura", 1, 5, 1, 0}, {"Sa\xED" "da THERM", 0, 3, 0, 1}}},
        {std::make_unique<TVwrKV318Xt>(), 1,
         {{"Temperatura", 3, 31, 1, 0}, {"Sa\xED" "da REFRIG", 0, 3, 0, 1}, {"Sa\xED" "da DEFROST", 0, 4, 0, 1}}},
        {std::make_unique<TVwrKV318dat>(), 0,
         {{"Temperatura", 3, 21, 1, 0},
          {"Sa\xED" "da REFRIG", 0, 3, 0, 2},
          {"Sa\xED" "da DEFROST", 0, 3, 0, 4},
          {"Alarme - Sensor desconectado", 0, 3, 0, 1},
          {"Alarme - Mem\xF3ria cheia", 0, 4, 0, 2}}},
        {std::make_unique<TVwrKV318dat>(), 1,
         {{"Temperatura", 3, 21, 0, 0},
          {"Sa\xED" "da REFRIG", 0, 3, 0, 2},
          {"Sa\xED" "da DEFROST", 0, 3, 0, 4},
          {"Alarme - Sensor desconectado", 0, 3, 0, 1},
          {"Alarme - Mem\xF3ria cheia", 0, 4, 0, 2}}},
        {std::make_unique<TVwrKV318NDat>(), 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::GprsVariables(*c.viewer, c.tipo), c.variables) << c.viewer->ClassName() << " tipo " << c.tipo;
}
