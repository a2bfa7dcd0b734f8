// The Pinbank input/output module viewer: a panel captioned from the reply
// row, analogue inputs with their own decimals and range, eight compact
// lamps; its GPRS variables, and no frame rule and no virtual alarms.
#include "core/Instrumento.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "platform/Exception.h"
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrPinbank.h"

#include <memory>
#include <string>
#include <vector>

using test::Fields;
using test::Reply;

namespace {

const char* const LampNames[] = {"Dig1", "Dig2", "Dig3", "Dig4", "Out1", "Out2", "Out3", "Out4"};

class PinbankTest : public test::ViewerTest {
protected:
    std::unique_ptr<TqvPanelDisplay> Built(const Fields& fields) { return test::Built(viewer, fields); }
    void Update(TqvPanelDisplay& panel, const Fields& fields) { test::Update(viewer, panel, fields); }

    const TVwrPinbank viewer;
};

const Fields Configured = {{"Tipo_Ana1", "1"},          {"Tipo_Ana2", "2"},          {"DescAna_1", "Temperatura C\xE2mara"},
                           {"DescAna_2", "Umidade"},    {"DescDig_1", "Porta"},      {"DescDig_2", "Falta de fase"},
                           {"DescIn_1", "Alarme geral"}, {"DescIn_2", "Nivel"},      {"DescOut_1", "Sirene"},
                           {"DescOut_2", "Luz"},         {"DescOut_3", "Bomba"},     {"DescOut_4", "<b>Ventilador</b>"}};

} // namespace

TEST_F(PinbankTest, BuildsItsDisplaysAndLampsFromTheRowsCaptions)
{
    const auto panel = Built(Configured);
    EXPECT_EQ(panel->height(), 62);
    const auto* first = test::Find<TqvLabeledDisplay>(*panel, "Ana1");
    const auto* second = test::Find<TqvLabeledDisplay>(*panel, "Ana2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->x(), panel->CaptionMargin() + panel->CaptionWidth() + 20);
    EXPECT_EQ(second->x(), first->x() + first->width() + 20);
    EXPECT_EQ(first->DisplayLabel()->Caption(), "Temperatura C\xE2mara");
    EXPECT_EQ(second->DisplayLabel()->Caption(), "Umidade");
    for (const auto* display : {first, second}) {
        EXPECT_EQ(display->DisplayLabel2()->Caption(), "");
        EXPECT_EQ(display->parentWidget(), panel.get());
        EXPECT_EQ(display->y(), (62 - 23) / 2 + display->DisplayLabel()->height());
        EXPECT_TRUE(display->isVisibleTo(panel.get()));
    }

    // Inputs in a column at Left 3, outputs in one at 163; each lamp right
    // below the one before.
    const std::string captions[] = {"Porta ", "Falta de fase ", "Alarme geral ", "Nivel ",
                                    "Sirene ", "Luz ",           "Bomba ",        "<b>Ventilador</b> "};
    const QWidget* outputs = nullptr;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(LampNames[i]);
        const auto* lamp = test::Find<TqvOutputShape>(*panel, LampNames[i]);
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->Caption(), captions[i]);
        EXPECT_EQ(lamp->x(), i < 4 ? 3 : 163);
        EXPECT_EQ(lamp->y(), 1 + 14 * (i % 4));
        EXPECT_EQ(lamp->width(), 150);
        EXPECT_EQ(lamp->height(), 14);
        EXPECT_EQ(lamp->LedMargin().Left(), 130);
        EXPECT_EQ(lamp->LedMargin().Right(), 2);
        EXPECT_EQ(lamp->Alignment(), TAlignment::taRightJustify);
        EXPECT_EQ(lamp->Font().Name(), "Tahoma");
        EXPECT_TRUE(lamp->isVisibleTo(panel.get()));
        if (!outputs)
            outputs = lamp->parentWidget();
        EXPECT_EQ(lamp->parentWidget(), outputs);
    }
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->parentWidget(), panel.get());
    EXPECT_EQ(outputs->width(), 330);
}

TEST_F(PinbankTest, OnlyTheInputsThatExistGetADisplay)
{
    // The second input takes the first place when the first is absent.
    const auto onlySecond = Built({{"Tipo_Ana1", "0"}, {"Tipo_Ana2", "1"}, {"DescAna_2", "Press\xE3o"}});
    EXPECT_EQ(onlySecond->FindComponent("Ana1"), nullptr);
    const auto* second = test::Find<TqvLabeledDisplay>(*onlySecond, "Ana2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->x(), onlySecond->CaptionMargin() + onlySecond->CaptionWidth() + 20);

    const auto onlyFirst = Built({{"Tipo_Ana1", "-1"}});
    EXPECT_NE(onlyFirst->FindComponent("Ana1"), nullptr);
    EXPECT_EQ(onlyFirst->FindComponent("Ana2"), nullptr);
    // An absent description: an empty caption, sitting centred in the panel.
    EXPECT_EQ(test::Find<TqvLabeledDisplay>(*onlyFirst, "Ana1")->DisplayLabel()->Caption(), "");
    EXPECT_EQ(test::Find<TqvLabeledDisplay>(*onlyFirst, "Ana1")->y(), (62 - 23) / 2);

    // No analogue input at all: the lamps still come, captioned with one blank.
    const auto none = Built({});
    EXPECT_TRUE(none->findChildren<TqvLabeledDisplay*>().isEmpty());
    for (const char* name : LampNames) {
        const auto* lamp = test::Find<TqvOutputShape>(*none, name);
        ASSERT_NE(lamp, nullptr) << name;
        EXPECT_EQ(lamp->Caption(), " ");
    }
}

TEST_F(PinbankTest, AnalogueInputsShowTheirOwnDecimalsInsideTheirOwnRange)
{
    auto panel = Built(Configured);
    const Fields range = {{"Ana1AD", "1"}, {"FaixaMin1", "-10.5"}, {"FaixaMax1", "50"}};
    const auto with = [&](const char* value, const char* decimals) {
        Fields row = range;
        row.insert(row.end(), {{"ANA_1", value}, {"Decimais1", decimals}});
        return row;
    };
    struct Case {
        Fields row;
        std::string shown;
    };
    const Case cases[] = {
        // The bounds are valid values; just outside them is not.
        {with("-10.5", "1"), "-10.5"},
        {with("50", "1"), "50.0"},
        {with("-10.51", "1"), "Err"},
        {with("50.01", "1"), "Err"},
        {with("12,5", "1"), "12.5"},
        {with("12.25", "3"), "12.250"},
        {with("12.5", "0"), "13"},
        {with("12.5", "-2"), "13"},
        // An invalid reading shows "Err" whatever its value and range.
        {{{"ANA_1", "20"}, {"Ana1AD", "0"}, {"FaixaMin1", "0"}, {"FaixaMax1", "50"}}, "Err"},
        {{{"ANA_1", "20"}, {"FaixaMin1", "0"}, {"FaixaMax1", "50"}}, "Err"},
        // Absent fields: the value 0 in a range of 0 to 0, with 0 decimals.
        {{{"Ana1AD", "1"}}, "0"},
    };
    for (const Case& c : cases) {
        Update(*panel, c.row);
        std::string fields;
        for (const auto& [name, value] : c.row)
            fields += name + "=" + value + " ";
        EXPECT_EQ(test::Text(*panel, "Ana1"), c.shown) << fields;
    }

    Update(*panel, {{"ANA_2", "12.5"}, {"Decimais2", "3"}, {"Ana2AD", "1"}, {"FaixaMin2", "0"}, {"FaixaMax2", "100"}});
    EXPECT_EQ(test::Text(*panel, "Ana2"), "12.500");
    // A decimals count from the reply beyond what a value can show is held to 18 digits.
    Update(*panel,
           {{"ANA_2", "0.5"}, {"Decimais2", "2147483647"}, {"Ana2AD", "1"}, {"FaixaMin2", "0"}, {"FaixaMax2", "1"}});
    EXPECT_EQ(test::Text(*panel, "Ana2"), "0.500000000000000000");
}

TEST_F(PinbankTest, TheRangeIsReadOnlyWhileTheEarlierTestsPass)
{
    auto panel = Built(Configured);
    // The reading is invalid: neither bound is read.
    Update(*panel, {{"ANA_1", "5"}, {"Ana1AD", "0"}, {"FaixaMin1", "x"}, {"FaixaMax1", "x"}});
    EXPECT_EQ(test::Text(*panel, "Ana1"), "Err");
    // Below the minimum: the maximum is not read.
    Update(*panel, {{"ANA_1", "5"}, {"Ana1AD", "1"}, {"FaixaMin1", "6"}, {"FaixaMax1", "x"}});
    EXPECT_EQ(test::Text(*panel, "Ana1"), "Err");
    // A field that is read and is no number stops the update there.
    EXPECT_THROW(Update(*panel, {{"ANA_1", "5"}, {"Ana1AD", "1"}, {"FaixaMin1", "0"}, {"FaixaMax1", "x"},
                                 {"ANA_2", "1"}, {"Ana2AD", "1"}, {"FaixaMax2", "9"}}),
                 EConvertError);
    EXPECT_EQ(test::Text(*panel, "Ana1"), "Err");
    // The second input is not written: it shows what the reply before left.
    EXPECT_EQ(test::Text(*panel, "Ana2"), "Err");
}

TEST_F(PinbankTest, LampsFollowTheirInputsAndOutputs)
{
    auto panel = Built(Configured);
    const char* const fields[] = {"DIG_1", "DIG_2", "IN_1", "IN_2", "OUT_1", "OUT_2", "OUT_3", "OUT_4"};
    for (int on = 0; on < 8; ++on) {
        Update(*panel, {{fields[on], on % 2 ? "-1" : "1"}});
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(test::Lamp(*panel, LampNames[i]), i == on ? "on" : "off") << fields[on] << " " << LampNames[i];
    }

    // No data and not responding blank the displays; the lamps keep their state.
    viewer.ShowNoData(panel.get());
    EXPECT_EQ(test::Text(*panel, "Ana1"), "---");
    EXPECT_EQ(test::Text(*panel, "Ana2"), "---");
    EXPECT_EQ(test::Lamp(*panel, "Out4"), "on");
    viewer.ShowNotResponding(panel.get());
    EXPECT_EQ(test::Text(*panel, "Ana1"), "N/R");
    EXPECT_EQ(test::Lamp(*panel, "Out4"), "on");

    // Later replies change no caption and add no display.
    Update(*panel, {{"Tipo_Ana1", "0"}, {"DescAna_1", "Outro"}, {"DescOut_4", "Outro"}, {"Ana1AD", "1"}});
    EXPECT_EQ(test::Find<TqvLabeledDisplay>(*panel, "Ana1")->DisplayLabel()->Caption(), "Temperatura C\xE2mara");
    EXPECT_EQ(test::Find<TqvOutputShape>(*panel, "Out4")->Caption(), "<b>Ventilador</b> ");
    EXPECT_EQ(test::Text(*panel, "Ana1"), "0");
}

TEST_F(PinbankTest, GprsVariablesAndFrameLength)
{
    TInstrumento instrument;
    EXPECT_EQ(viewer.GetGprsFrameLength(&instrument), 87);
    const std::vector<test::GprsVariable> expected = {
        {"Anal\xF3gico 1", 3, 13, 1, 0}, {"Anal\xF3gico 2", 3, 11, 1, 0}, {"Entrada IN 1", 0, 3, 0, 4},
        {"Entrada IN 2", 0, 3, 0, 8},    {"Entrada DIG 1", 0, 3, 0, 16},  {"Entrada DIG 2", 0, 3, 0, 32},
        {"Sa\xED" "da OUT1", 0, 4, 0, 1}, {"Sa\xED" "da OUT2", 0, 4, 0, 2}, {"Sa\xED" "da OUT3", 0, 4, 0, 4},
        {"Sa\xED" "da OUT4", 0, 4, 0, 8}};
    for (int tipo : {-1, 0, 1})
        EXPECT_EQ(test::GprsVariables(viewer, tipo), expected) << tipo;
}

TEST_F(PinbankTest, TheModuleHasNoVirtualAlarms)
{
    test::FakeDialogs dialogs;
    const TMessageScript boxes;
    TServidorLocal server;
    server.SetProfile(0);
    for (int status : {0, 3, 6}) {
        auto* instrument = new TInstrumento;
        instrument->Address = status + 1;
        instrument->Status = status;
        instrument->alarme1H = 80;
        server.AddInstrument(instrument);
        viewer.EditVirtualAlarms(instrument);
        EXPECT_EQ(instrument->alarme1H, 80);
    }
    EXPECT_EQ(dialogs.made, 0);
    EXPECT_TRUE(boxes.Boxes.empty());

    TInstrumento instrument;
    const std::vector<std::string> calls = test::SlotCalls(viewer, instrument, false);
    EXPECT_TRUE(calls.empty());
}

namespace {

class PinbankFrameTest : public test::StoredInstrumentsTest {
protected:
    void SetUp() override { Store({22}); }
};

} // namespace

TEST_F(PinbankFrameTest, ASetupFrameChangesAndStoresNothing)
{
    std::uint8_t frame[87] = {22, 22, 0x81, 0x22, 0x03};
    Instrument(22)->Description = "changed";
    EXPECT_FALSE(TVwrPinbank().ApplyGprsFrame(Instrument(22), frame, 87));
    EXPECT_EQ(Instrument(22)->Tipo, 5);
    EXPECT_EQ(Instrument(22)->Tipo2, 6);
    EXPECT_EQ(Stored(22), (std::pair {5, 6}));
}
