// The base class every model viewer builds on: writing values, placing
// displays, hints, blanking, clicks and the display factories.
#include "core/Instrumento.h"
#include "platform/Align.h"
#include "platform/Exception.h"
#include "platform/bsSkinData.h"
#include "tests/viewers/ViewerTestSupport.h"
#include "viewers/VwrBaseInstrument.h"

#include <memory>
#include <string>

namespace {

// A viewer without a model of its own: the base's operations alone.
class PlainViewer : public TVwrBaseInstrument {
public:
    PlainViewer() = default;
    const char* ClassName() const override { return "PlainViewer"; }
};

class BaseViewerTest : public test::ViewerTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so the viewer is made in the environment it prepares.
        test::ViewerTest::SetUp();
        viewer = std::make_unique<PlainViewer>();
        panel = test::MakePanel();
        // The row arithmetic of the placing tests starts from this height of 40 pixels.
        panel->resize(800, 40);
        display = viewer->AddLabeledDisplay(panel.get(), "Temperature", "\xB0" "C");
        // The factory leaves a labeled display unnamed, and the viewer finds displays by object
        // name, so the tests name it themselves.
        display->setObjectName(QStringLiteral("Temperatura"));
        outputs = viewer->NewOutputsPanel(panel.get());
        // NewOutputsPanel and NewOutputDisplay set an owner but no parent. The lamp ends up owned
        // by the panel yet placed inside the outputs panel, a difference the lookup and blanking
        // tests depend on.
        outputs->setParent(panel.get());
        lamp = viewer->NewOutputDisplay(panel.get(), "REFRIG", "");
        lamp->setParent(outputs);
    }

    // Declared before the panel and so destroyed after it: the viewer outlives the controls whose
    // click handlers it set.
    std::unique_ptr<PlainViewer> viewer;
    std::unique_ptr<TqvPanelDisplay> panel;
    // These three are owned by the panel, so the fixture never deletes them.
    TqvLabeledDisplay* display = nullptr;
    TbsSkinPanel* outputs = nullptr;
    TqvOutputDisplay* lamp = nullptr;
};

} // namespace

TEST_F(BaseViewerTest, SetDisplayValueWritesFixedDecimalsErrAndLampStates)
{
    // The names differ in case on purpose: SetDisplayValue must find the display whichever way the
    // name is written. With the error flag set, the number is replaced by "Err".
    struct Case {
        const char* name;
        double value;
        int decimals;
        bool error;
        // Halves round away from zero, so 72.5 gives "73". 2.675 must give "2.68" although the
        // nearest double lies slightly below it, and -0.04 gives "0.0" without a minus sign.
        const char* text;
    } cases[] = {
        {"Temperatura", -5.04, 1, false, "-5.0"}, {"temperatura", 12.0, 0, false, "12"},
        {"TEMPERATURA", 3.0, 1, true, "Err"},     {"Temperatura", -0.04, 1, false, "0.0"},
        {"Temperatura", 72.5, 0, false, "73"},    {"Temperatura", 2.675, 2, false, "2.68"},
    };
    for (const Case& c : cases) {
        // The returned pointer is the control that was found, which lets the test tell a match
        // from a silent miss.
        EXPECT_EQ(viewer->SetDisplayValue(panel.get(), c.name, c.value, c.decimals, c.error), display) << c.name;
        EXPECT_EQ(display->Caption(), c.text) << c.value << " with " << c.decimals;
    }

    // A lamp is on for any value that is not 0, whatever the error flag.
    EXPECT_EQ(viewer->SetDisplayValue(panel.get(), "refrig", 0.5, 1, true), lamp);
    EXPECT_EQ(test::Lamp(*panel, "REFRIG"), "on");
    viewer->SetDisplayValue(panel.get(), "REFRIG", 0.0, 1, true);
    EXPECT_EQ(test::Lamp(*panel, "REFRIG"), "off");
    viewer->SetDisplayValue(panel.get(), "REFRIG", -3.0, 0, false);
    EXPECT_EQ(test::Lamp(*panel, "REFRIG"), "on");
}

TEST_F(BaseViewerTest, SetDisplayValueOfANameThePanelDoesNotOwnChangesNothing)
{
    // A known caption, checked again at the end, would reveal a write to the wrong control.
    display->SetCaption("21.0");
    EXPECT_EQ(viewer->SetDisplayValue(panel.get(), "Umidade", 5, 1, false), nullptr);
    EXPECT_EQ(viewer->SetDisplayValue(nullptr, "Temperatura", 5, 1, false), nullptr);
    // The sub-labels belong to the display, not to the panel.
    EXPECT_EQ(viewer->SetDisplayValue(panel.get(), "SubLabel1", 5, 1, false), nullptr);
    // A component that is no control, and a control that is neither display nor lamp.
    auto* plain = new QObject;
    plain->setObjectName(QStringLiteral("Plain"));
    // Owned by the panel, so the lookup can reach it by name and has to reject it for not being a
    // control.
    SetOwner(plain, panel.get());
    EXPECT_EQ(viewer->SetDisplayValue(panel.get(), "Plain", 5, 1, false), nullptr);
    outputs->setObjectName(QStringLiteral("Saidas"));
    // A control of another kind is still returned, unlike the plain object above, but nothing is
    // written to it, even with the error flag set.
    EXPECT_EQ(viewer->SetDisplayValue(panel.get(), "Saidas", 5, 1, true), outputs);
    EXPECT_EQ(display->Caption(), "21.0");
}

TEST_F(BaseViewerTest, PlaceInRowCentresTheDisplayBelowItsCaption)
{
    TqvLabeledDisplay* bare = viewer->AddLabeledDisplay(panel.get(), "", "");
    ASSERT_EQ(bare->height(), 23);
    viewer->PlaceInRow(bare, 1, 0);
    // Without a caption the display is simply centred: (40 - 23) / 2 is 8 after truncation.
    EXPECT_EQ(bare->y(), 8);

    // Centred alone below a caption, a display would reach past the 40-pixel
    // row (21 + 23): caption and display are centred together instead.
    display->DisplayLabel()->SetAutoSize(false);
    // With automatic sizing off the caption stays 13 pixels high whatever font is installed, which
    // keeps the expected positions exact.
    display->DisplayLabel()->resize(display->DisplayLabel()->width(), 13);
    viewer->PlaceInRow(display, 1, 0);
    // Caption and display take 13 + 23 = 36 pixels, so the pair starts at (40 - 36) / 2 = 2 and
    // the display at 2 + 13 = 15.
    EXPECT_EQ(display->y(), 15);
    display->SetLabelSpacing(2);
    viewer->PlaceInRow(display, 1, 0);
    // The spacing counts as part of the pair: (40 - 38) / 2 = 1, then 1 + 13 + 2 = 16.
    EXPECT_EQ(display->y(), 16);
    display->SetLabelSpacing(0);
    // A row with room keeps the display centred and its caption above it.
    panel->resize(800, 100);
    viewer->PlaceInRow(display, 1, 0);
    // The centred top is (100 - 23) / 2 = 38, moved down by the caption's 13 to 51. The display
    // ends at 74, inside the row, so the pair need not be centred together.
    EXPECT_EQ(display->y(), 38 + 13);
    // A row lower than caption and display puts the caption at its top.
    panel->resize(800, 30);
    viewer->PlaceInRow(display, 1, 0);
    // The pair's 36 pixels exceed the 30 of the row, so the start is held at 0 instead of going
    // negative and the display follows at 13.
    EXPECT_EQ(display->y(), 13);

    // Rows of a taller panel: the row height truncates (81 / 2 = 40).
    panel->resize(800, 81);
    viewer->PlaceInRow(bare, 2, 1);
    // Row indexes count from 0, so row 1 starts at 40, and centring within its 40 pixels adds 8.
    EXPECT_EQ(bare->y(), 48);

    // NewLabeledDisplay gives no parent, so there is no row height to work from and the top set
    // here must stay.
    TqvLabeledDisplay* loose = viewer->NewLabeledDisplay(panel.get(), "", "");
    loose->SetTop(5);
    viewer->PlaceInRow(loose, 1, 0);
    EXPECT_EQ(loose->y(), 5);
}

TEST_F(BaseViewerTest, VirtualAlarmHintShowsThePairDividedByItsScale)
{
    // The stored limits are whole numbers. With 0 or 1 decimals they are divided by 10, with 2 by
    // 100: "2950" becomes 29.50 and "-1" becomes -0.01. "-4" with 0 decimals is -0.4, which rounds
    // to 0 and is shown without a minus sign.
    struct Case {
        const char* upper;
        const char* lower;
        int decimals;
        const char* hint;
    } cases[] = {
        {"80", "-50", 1, "Virtual Alarms\nUpper Limit: 8.0\nLower Limit: -5.0"},
        // With 0 decimals the limits are still tenths, rounded to whole numbers.
        {"75", "-50", 0, "Virtual Alarms\nUpper Limit: 8\nLower Limit: -5"},
        {"2950", "-1", 2, "Virtual Alarms\nUpper Limit: 29.50\nLower Limit: -0.01"},
        {"-4", "0", 0, "Virtual Alarms\nUpper Limit: 0\nLower Limit: 0"},
    };
    for (const Case& c : cases) {
        const test::Reply reply({{"alarme3H", c.upper}, {"alarme3L", c.lower}});
        // The pair number 3 selects the fields alarme3H and alarme3L of the reply.
        viewer->ShowVirtualAlarmHint(panel.get(), "Temperatura", reply.Package(), reply.Row(), 3, c.decimals);
        EXPECT_EQ(test::Hint(*panel, "Temperatura"), c.hint) << c.upper << " " << c.decimals;
    }
    // Writing the hint must also leave it switched on, or the text would be stored but not shown.
    EXPECT_TRUE(ShowHint(display));
}

TEST_F(BaseViewerTest, EqualLimitsLeaveTheHintAsItWas)
{
    // A reply without the fields yields an equal pair, so no hint appears where there was none.
    const test::Reply absent({});
    viewer->ShowVirtualAlarmHint(panel.get(), "Temperatura", absent.Package(), absent.Row(), 1, 1);
    EXPECT_EQ(test::Hint(*panel, "Temperatura"), "");

    const test::Reply set({{"alarme1H", "80"}, {"alarme1L", "-50"}});
    viewer->ShowVirtualAlarmHint(panel.get(), "Temperatura", set.Package(), set.Row(), 1, 1);
    const std::string shown = test::Hint(*panel, "Temperatura");
    // An equal pair does not clear a hint either: the text from 80 and -50 must survive both this
    // reply and the one without fields.
    const test::Reply equal({{"alarme1H", "30"}, {"alarme1L", "30"}});
    viewer->ShowVirtualAlarmHint(panel.get(), "Temperatura", equal.Package(), equal.Row(), 1, 1);
    viewer->ShowVirtualAlarmHint(panel.get(), "Temperatura", absent.Package(), absent.Row(), 1, 1);
    EXPECT_EQ(test::Hint(*panel, "Temperatura"), shown);
}

TEST_F(BaseViewerTest, VirtualAlarmHintGoesOnlyToDirectChildDisplaysOfTheExactName)
{
    TqvLabeledDisplay* inner = viewer->AddLabeledDisplay(outputs, "", "");
    // The same name one level deeper, inside the outputs panel; the hint must not reach it.
    inner->setObjectName(QStringLiteral("Temperatura"));
    const test::Reply reply({{"alarme1H", "80"}, {"alarme1L", "-50"}});
    // The match here depends on case, unlike the one in SetDisplayValue.
    viewer->ShowVirtualAlarmHint(panel.get(), "temperatura", reply.Package(), reply.Row(), 1, 1);
    EXPECT_EQ(ControlHint(display), "");
    viewer->ShowVirtualAlarmHint(panel.get(), "Temperatura", reply.Package(), reply.Row(), 1, 1);
    EXPECT_NE(ControlHint(display), "");
    EXPECT_EQ(ControlHint(inner), "");
}

TEST_F(BaseViewerTest, VirtualAlarmHintIsPlainTextInTheViewersLanguage)
{
    UseLanguage(4);
    // Made after the language change, because the fixture's viewer was constructed before it.
    const PlainViewer french;
    const test::Reply reply({{"alarme1H", "80"}, {"alarme1L", "<b>"}});
    // A limit that is not a number raises EConvertError rather than being shown or taken as 0.
    EXPECT_THROW(french.ShowVirtualAlarmHint(panel.get(), "Temperatura", reply.Package(), reply.Row(), 1, 1),
                 EConvertError);
    const test::Reply numbers({{"alarme1H", "80"}, {"alarme1L", "-50"}});
    french.ShowVirtualAlarmHint(panel.get(), "Temperatura", numbers.Package(), numbers.Row(), 1, 1);
    EXPECT_EQ(ControlHint(display), "Alarmes Virtuelles\nLimite Sup\xE9rieure : 8.0\nLimite Inf\xE9rieure : -5.0");
    // Shown as written, never as markup.
    EXPECT_TRUE(display->toolTip().contains(QStringLiteral("Limite Sup\u00E9rieure : 8.0")));
    // Switching the hint off empties the tooltip but keeps the stored text, so it can be switched
    // on again.
    SetShowHint(display, false);
    EXPECT_TRUE(display->toolTip().isEmpty());
    EXPECT_NE(ControlHint(display), "");
}

TEST_F(BaseViewerTest, NoDataAndNotRespondingBlankTheDirectChildren)
{
    TqvOutputDisplay* direct = viewer->NewOutputDisplay(panel.get(), "DIRECT", "");
    // This lamp is a direct child of the panel, while REFRIG sits in the outputs panel; the two
    // show how deep blanking goes.
    direct->setParent(panel.get());
    // Both lamps are lit first, so that a lamp found off afterwards must have been switched off by
    // the blanking.
    viewer->SetDisplayValue(panel.get(), "DIRECT", 1, 1, false);
    viewer->SetDisplayValue(panel.get(), "REFRIG", 1, 1, false);
    display->SetCaption("4.5");

    // The caption label, the bottom line, the display and its two sub-labels,
    // the outputs panel and the direct lamp.
    EXPECT_EQ(viewer->ShowNoData(panel.get()), 7);
    EXPECT_EQ(display->Caption(), "---");
    EXPECT_EQ(test::Lamp(*panel, "DIRECT"), "off");
    EXPECT_EQ(test::Lamp(*panel, "REFRIG"), "on");

    // ShowNoData switched this lamp off, so it is lit again to make the next check mean something.
    viewer->SetDisplayValue(panel.get(), "DIRECT", 1, 1, false);
    EXPECT_EQ(viewer->ShowNotResponding(panel.get()), 7);
    EXPECT_EQ(display->Caption(), "N/R");
    EXPECT_EQ(test::Lamp(*panel, "DIRECT"), "off");
    EXPECT_EQ(test::Lamp(*panel, "REFRIG"), "on");
    EXPECT_EQ(viewer->ShowNoData(nullptr), 0);
}

TEST_F(BaseViewerTest, AClickAnywhereOnThePanelsControlsActsOnThePanel)
{
    std::vector<QObject*> senders;
    // Records who the click appears to come from, which must be the panel and not the control that
    // was clicked.
    panel->OnClick = [&](QObject* sender) { senders.push_back(sender); };
    // The handlers the factories set, and the operation itself.
    display->OnClick(display);
    lamp->OnClick(lamp);
    outputs->OnClick(outputs);
    // The lamp's direct parent is the outputs panel, so the click has to get past it to reach the
    // panel.
    viewer->DisplayClick(lamp);
    EXPECT_EQ(senders, (std::vector<QObject*>(4, panel.get())));

    // None of these may call a handler or fail: an object that is no control, null, a widget
    // without a parent, and a control whose panel has no handler.
    senders.clear();
    QObject notAControl;
    viewer->DisplayClick(&notAControl);
    viewer->DisplayClick(nullptr);
    QWidget alone;
    viewer->DisplayClick(&alone);
    panel->OnClick = nullptr;
    viewer->DisplayClick(lamp);
    EXPECT_TRUE(senders.empty());
}

TEST_F(BaseViewerTest, FactoriesMakeControlsOwnedByTheirOwner)
{
    TqvLabeledDisplay* made = viewer->NewLabeledDisplay(panel.get(), "Humidity", "%");
    EXPECT_EQ(GetOwner(made), panel.get());
    // The New factories set only the owner; the caller places the control. AddLabeledDisplay,
    // checked below through display, also sets the parent and switches the hint on.
    EXPECT_EQ(made->parentWidget(), nullptr);
    EXPECT_TRUE(made->objectName().isEmpty());
    EXPECT_EQ(made->DisplayLabel()->Caption(), "Humidity");
    EXPECT_EQ(made->DisplayLabel2()->Caption(), "%");
    EXPECT_EQ(made->DisplayLabel2()->Font().Size(), 7);
    EXPECT_EQ(made->DisplayLabel2()->Font().Color(), QColor(128, 128, 128));
    EXPECT_EQ(made->LabelSpacing(), 0);
    EXPECT_EQ(made->Font().Size(), 18);
    EXPECT_EQ(made->height(), 23);
    EXPECT_FALSE(ShowHint(made));
    EXPECT_EQ(display->parentWidget(), panel.get());
    EXPECT_TRUE(ShowHint(display));

    // An explicit name wins over the caption, the caption serves when the name is empty, and with
    // both empty the control stays unnamed. Lamps and shapes follow the same rule.
    struct Naming {
        const char* caption;
        const char* name;
        const char* objectName;
    } namings[] = {{"REFRIG", "", "REFRIG"}, {"1", "Out1", "Out1"}, {"", "", ""}};
    for (const Naming& n : namings) {
        TqvOutputDisplay* led = viewer->NewOutputDisplay(panel.get(), n.caption, n.name);
        EXPECT_EQ(FromQString(led->objectName()), n.objectName);
        TqvOutputShape* shape = viewer->NewOutputShape(panel.get(), n.caption, n.name);
        EXPECT_EQ(FromQString(shape->objectName()), n.objectName);
    }

    TqvOutputDisplay* led = viewer->NewOutputDisplay(panel.get(), "DEFROST", "");
    EXPECT_EQ(GetOwner(led), panel.get());
    EXPECT_EQ(led->parentWidget(), nullptr);
    EXPECT_EQ(led->Caption(), "DEFROST");
    EXPECT_FALSE(led->Font().Bold());
    EXPECT_EQ(led->x(), 200);
    EXPECT_EQ(led->width(), 40);
    EXPECT_EQ(GetAlign(led), TAlign::alLeft);

    TqvOutputShape* shape = viewer->NewOutputShape(panel.get(), "FAN", "");
    EXPECT_EQ(TRect::FromQRect(shape->geometry()), (TRect {3, 3, 38, 17}));
    EXPECT_EQ(shape->Brush().Style, TBrushStyle::bsClear);
    EXPECT_EQ(shape->Pen().Style, TPenStyle::psClear);
    EXPECT_EQ(shape->Alignment(), TAlignment::taLeftJustify);
    EXPECT_EQ(shape->Font().Height(), -9);
    EXPECT_EQ(shape->Font().Name(), "Tahoma");
    EXPECT_EQ(shape->Font().Styles(), 0u);
    EXPECT_EQ(shape->LedMargin().Left(), 26);
    EXPECT_EQ(shape->LedMargin().Top(), 1);
    EXPECT_EQ(shape->LedMargin().Right(), 2);
    EXPECT_EQ(shape->LedMargin().Bottom(), 1);

    // Here the third argument does not become the object name as it does in NewOutputDisplay: the
    // caption "AUX" is used.
    TqvOutputDisplay* added = viewer->AddOutputDisplay(outputs, "AUX", "Ignored");
    EXPECT_EQ(GetOwner(added), outputs);
    EXPECT_EQ(added->parentWidget(), outputs);
    EXPECT_EQ(added->objectName(), QStringLiteral("AUX"));

    TbsSkinData skin;
    // The skin is set before the row is made, because the new row takes over the panel's skin.
    panel->SetSkinData(&skin);
    TbsSkinPanel* row = viewer->NewOutputsPanel(panel.get());
    EXPECT_EQ(GetOwner(row), panel.get());
    EXPECT_EQ(row->parentWidget(), nullptr);
    EXPECT_EQ(GetAlign(row), TAlign::alRight);
    EXPECT_EQ(row->width(), 200);
    EXPECT_TRUE(row->TransparentMode());
    EXPECT_EQ(row->BorderStyle(), TbsSkinBorderStyle::bvNone);
    EXPECT_EQ(row->SkinData(), &skin);
    // The skin is a local object that dies before the fixture's panel, so the panel must let go of
    // it. The row still refers to it and is deleted while it exists.
    panel->SetSkinData(nullptr);
    delete row;

    display->SetBounds(180, 0, 50, 23);
    // The next control starts 20 pixels after the right edge: 180 + 50 + 20 = 250.
    EXPECT_EQ(viewer->NextLeft(display), 250);
}

TEST_F(BaseViewerTest, WithoutAModelTheModelOperationsDoNothing)
{
    const test::Reply reply({{"Temperatura", "5"}});
    // A new panel, since the fixture's has already been resized and filled.
    auto empty = test::MakePanel();
    viewer->BuildPanel(reply.Package(), reply.Row(), empty.get());
    viewer->UpdatePanel(reply.Package(), reply.Row(), empty.get());
    EXPECT_EQ(empty->height(), 50);
    // Without a model the length is 0 even for a null instrument, so the argument need not be
    // valid.
    EXPECT_EQ(viewer->GetGprsFrameLength(nullptr), 0);
    TInstrumento instrument;
    const std::uint8_t frame[8] = {1, 16, 1, 0, 0, 0, 0, 0};
    EXPECT_FALSE(viewer->ApplyGprsFrame(&instrument, frame, 8));
    // The rejected frame must leave the instrument untouched, with its type still at -1.
    EXPECT_EQ(instrument.Tipo, -1);
    test::FakeDialog dialog;
    viewer->FillVirtualAlarmRows(&instrument, &dialog, false);
    // The dialog records the calls made to it, so an empty list shows that no row was filled.
    EXPECT_TRUE(dialog.Calls.empty());
    EXPECT_FALSE(viewer->SaveInstrument(&instrument));
    EXPECT_FALSE(viewer->SaveInstrument(nullptr));
}

TEST_F(BaseViewerTest, VirtualAlarmPairsAreTheInstrumentsTwelveIntegers)
{
    TInstrumento instrument;
    for (int pair = 1; pair <= 6; ++pair) {
        // UpperLimit and LowerLimit return references, so assigning through them writes the
        // instrument's own fields. Each pair gets its own values, with upper and lower of opposite
        // sign, so a mixed-up mapping would show.
        TVwrBaseInstrument::UpperLimit(instrument, pair) = pair * 10;
        TVwrBaseInstrument::LowerLimit(instrument, pair) = -pair;
    }
    EXPECT_EQ(instrument.alarme1H, 10);
    EXPECT_EQ(instrument.alarme6H, 60);
    EXPECT_EQ(instrument.alarme1L, -1);
    EXPECT_EQ(instrument.alarme6L, -6);
    // Pairs run from 1 to 6; the numbers just outside, 0 and 7, must throw instead of reaching
    // other memory.
    EXPECT_THROW(TVwrBaseInstrument::UpperLimit(instrument, 0), Exception);
    EXPECT_THROW(TVwrBaseInstrument::LowerLimit(instrument, 7), Exception);
}
