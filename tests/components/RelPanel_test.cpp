/*
 * Exercises a filter row made of a check box, a condition button and a minimum and maximum field.
 * The check box enables the rest, and the condition then decides which of the two fields take a
 * value. Tests drive the panel through its setters, by calling its click handlers directly, or
 * with simulated mouse and key input. A recording menu stands in for the real popup, so the
 * position and the check marks can be examined without a menu opening. Tests that need keyboard
 * focus use a panel that is already shown and activated.
 */
#include "components/qvRelPanel.h"
#include "tests/components/ComponentTestSupport.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A condition menu that records where it was asked to open instead of opening.
class RecordingMenu : public TbsSkinPopupMenu {
public:
    using TbsSkinPopupMenu::TbsSkinPopupMenu;
    // The base method is not called, so no menu opens and the click handler returns at once to the
    // test.
    void Popup(int x, int y) override
    {
        ++popups;
        at = QPoint(x, y);
    }
    int popups = 0;
    QPoint at;
};

// A widget has focus only in an active window, so the focus and typing tests start from a panel
// that is shown and has been given time to become active.
struct ShownPanel {
    ShownPanel()
    {
        panel.show();
        panel.activateWindow();
        (void)QTest::qWaitForWindowActive(&panel);
    }
    TqvRelPanel panel;
};

} // namespace

TEST(RelPanel, NewPanelIsUncheckedAndDisabled)
{
    TqvRelPanel panel;
    EXPECT_EQ(panel.size(), QSize(330, 50));
    EXPECT_FALSE(panel.Checked());
    EXPECT_EQ(panel.GetCondicao(), "");
    EXPECT_FALSE(panel.CondicaoButton()->isEnabled());
    EXPECT_FALSE(panel.MinField()->isEnabled());
    EXPECT_FALSE(panel.MaxField()->isEnabled());
    EXPECT_FALSE(panel.AteLabel()->isEnabled());
    EXPECT_EQ(panel.AteLabel()->Caption(), "a");
    EXPECT_EQ(panel.CondicaoButton()->focusPolicy(), Qt::NoFocus);
}

TEST(RelPanel, PartsArePlacedFromTheRightEdge)
{
    TqvRelPanel panel;
    // At the default width of 330 the parts stand at fixed distances from the right edge: button
    // 160, minimum 120, label 80, maximum 40.
    EXPECT_EQ(panel.CondicaoButton()->x(), 170);
    EXPECT_EQ(panel.AteLabel()->x(), 250);
    EXPECT_EQ(panel.MinField()->x(), 210);
    EXPECT_EQ(panel.MaxField()->x(), 290);
    EXPECT_EQ(panel.CheckBox()->x(), 6);
    // The check box fills what is left between its margin and the button: 170 - 6 = 164.
    EXPECT_EQ(panel.CheckBox()->width(), 164);
    // Integer division rounds the centred position down: 33 / 2 gives 16.
    EXPECT_EQ(panel.CheckBox()->y(), (50 - 17) / 2);
    EXPECT_EQ(panel.MinField()->y(), 16);
    panel.resize(430, 30);
    panel.show();
    test::Settle();
    // With 100 pixels more width the button goes from 170 to 270, and the check box grows by the
    // same 100.
    EXPECT_EQ(panel.CondicaoButton()->pos(), QPoint(270, 5));
    EXPECT_EQ(panel.CheckBox()->width(), 264);
}

TEST(RelPanel, CheckingEnablesTheConditionAndFocusesTheMinimum)
{
    ShownPanel s;
    TqvRelPanel& panel = s.panel;
    // The click lands 5 pixels from the left edge, on the box itself and halfway down.
    QTest::mouseClick(panel.CheckBox(), Qt::LeftButton, {}, QPoint(5, panel.CheckBox()->height() / 2));
    EXPECT_TRUE(panel.Checked());
    EXPECT_EQ(panel.GetCondicao(), "[ ]");
    EXPECT_TRUE(panel.CondicaoButton()->isEnabled());
    EXPECT_TRUE(panel.MinField()->isEnabled());
    EXPECT_TRUE(panel.MaxField()->isEnabled());
    EXPECT_TRUE(panel.AteLabel()->isEnabled());
    EXPECT_TRUE(panel.MinField()->hasFocus());

    // Values are filled in first so that unchecking can be seen to clear them, not just to disable
    // their fields.
    panel.SetMinValue("1.5");
    panel.SetMaxValue("9");
    panel.SetChecked(false);
    EXPECT_FALSE(panel.Checked());
    EXPECT_EQ(panel.GetCondicao(), "");
    EXPECT_EQ(panel.GetMinValue(), "");
    EXPECT_EQ(panel.GetMaxValue(), "");
    EXPECT_FALSE(panel.MinField()->isEnabled());
    EXPECT_FALSE(panel.CondicaoButton()->isEnabled());
}

TEST(RelPanel, ConditionDecidesWhichFieldsTakeAValue)
{
    // The condition is what is set and shown is what is read back; minimum tells whether the first
    // field is enabled, range whether the label and the second field are.
    struct Case {
        const char* condition;
        const char* shown;
        bool minimum;
        bool range;
    } cases[] = {
        {"[ ]", "[ ]", true, true}, {"[x]", "[x]", true, true}, {">", ">", true, false},
        {" > ", ">", true, false},  {"<", "<", true, false},    {"=", "=", true, false},
        {"err", "err", false, false}, {"abc", "abc", true, false},
    };
    // Each case gets a new panel, so no state carries over from the condition before.
    for (const Case& c : cases) {
        TqvRelPanel panel;
        panel.SetChecked(true);
        // Both fields are filled before the condition is set, to show which values survive it.
        panel.SetMinValue("1");
        panel.SetMaxValue("2");
        panel.SetCondicao(c.condition);
        EXPECT_EQ(panel.GetCondicao(), c.shown);
        EXPECT_EQ(panel.MinField()->isEnabled(), c.minimum) << c.condition;
        EXPECT_EQ(panel.AteLabel()->isEnabled(), c.range) << c.condition;
        EXPECT_EQ(panel.MaxField()->isEnabled(), c.range) << c.condition;
        // A condition without a range empties the maximum: ">" turns "2" into "", while "[x]"
        // keeps it.
        EXPECT_EQ(panel.GetMaxValue(), c.range ? "2" : "") << c.condition;
        // The minimum survives even "err", which disables its field.
        EXPECT_EQ(panel.GetMinValue(), "1") << c.condition;
    }
}

TEST(RelPanel, MenuMarksTheConditionAndItemsSetOnlyTheButton)
{
    // The menu is declared after the panel and so is destroyed first; the panel must cope with its
    // menu going away before it.
    TqvRelPanel panel;
    RecordingMenu menu;
    for (const char* caption : {"[ ] between", "[x] outside", ">  greater", "<  less", "=  equal", "err error", "x"})
        menu.AddItem(caption);
    panel.SetSkinPopupMenu(&menu);
    panel.SetChecked(true);
    panel.SetCondicao(">");
    int popups = 0;
    panel.OnPopupCondiction = [&](QObject* sender) {
        EXPECT_EQ(sender, &panel);
        ++popups;
    };
    panel.CondicaoClick(panel.CondicaoButton());
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(menu.popups, 1);
    // The menu opens at the button's lower left corner, given in screen coordinates.
    EXPECT_EQ(menu.at, panel.CondicaoButton()->mapToGlobal(QPoint(0, panel.CondicaoButton()->height())));
    // Only ">  greater", at index 2, matches the current condition; the one-letter last item must
    // not be marked either.
    for (int i = 0; i < menu.ItemCount(); ++i)
        EXPECT_EQ(menu.Item(i)->isChecked(), i == 2) << i;

    panel.CondicaoItemClick(menu.Item(5));
    EXPECT_EQ(panel.GetCondicao(), "err");
    // An item click changes the button's text alone. SetCondicao("err") would have disabled this
    // field.
    EXPECT_TRUE(panel.MinField()->isEnabled());
    panel.CondicaoItemClick(menu.Item(2));
    EXPECT_EQ(panel.GetCondicao(), ">");
    // The panel is not a menu action, so a sender of that kind leaves the condition as it was.
    panel.CondicaoItemClick(&panel);
    EXPECT_EQ(panel.GetCondicao(), ">");
}

TEST(RelPanel, ShortOrMissingMenuIsHandled)
{
    TqvRelPanel panel;
    // No menu has been assigned yet, so the click has nothing to open and must simply return.
    panel.CondicaoClick(nullptr);
    // Allocated on the heap so that it can be deleted while the panel still lives.
    auto* menu = new RecordingMenu;
    // Two items are fewer than the set of conditions, so marking must go by the items present.
    menu->AddItem("[ ]");
    menu->AddItem("[x]");
    panel.SetSkinPopupMenu(menu);
    panel.SetChecked(true);
    panel.CondicaoClick(nullptr);
    EXPECT_TRUE(menu->Item(0)->isChecked());
    EXPECT_EQ(menu->popups, 1);
    delete menu;
    // The panel must notice the deletion and report null, or the next click would use a dead
    // pointer.
    EXPECT_EQ(panel.CondictionMenu(), nullptr);
    panel.CondicaoClick(nullptr);
}

TEST(RelPanel, CommaAndPointTypeTheDecimalSeparator)
{
    ShownPanel s;
    s.panel.SetChecked(true);
    // Either key gives the separator in use, here a point: "1,5" arrives as "1.5".
    QTest::keyClicks(s.panel.MinField(), QStringLiteral("1,5"));
    QTest::keyClicks(s.panel.MaxField(), QStringLiteral("2.25"));
    EXPECT_EQ(s.panel.GetMinValue(), "1.5");
    EXPECT_EQ(s.panel.GetMaxValue(), "2.25");
}

TEST(RelPanel, CaptionsAndControlText)
{
    TqvRelPanel panel;
    panel.SetCaption("Temperature");
    EXPECT_EQ(panel.CheckBox()->Caption(), "Temperature");
    panel.SetCaptionAte("to");
    EXPECT_EQ(panel.AteLabel()->Caption(), "to");
    panel.SetText("Pressure & level");
    EXPECT_EQ(panel.Caption(), "Pressure & level");
    // Qt takes a single ampersand in a button's text as a shortcut mark, so it is doubled for
    // display while Caption keeps the original.
    EXPECT_EQ(panel.CheckBox()->text(), QStringLiteral("Pressure && level"));
    // Control text is cut at 254 characters, so the last 6 of these 260 are lost.
    panel.SetText(std::string(260, 'p'));
    EXPECT_EQ(panel.Caption(), std::string(254, 'p'));
}
