/*
 * Checks a wide panel with a caption label, a picture in the margin before it and a line along its
 * bottom edge. The picture is a glyph if one is set, otherwise an entry of an image list, and is
 * found in renderings by its pure colour. Selecting the panel switches border, skin element and
 * bottom line together. Text, margin, width and height are passed on to the label, and a click on
 * the label comes back as a click on the panel. Components are found by name among those the panel
 * owns.
 */
#include "components/qvLabeledDisplay.h"
#include "components/qvOutputShape.h"
#include "components/qvPanelDisplay.h"
#include "platform/ImageList.h"
#include "platform/bsSkinBevel.h"
#include "tests/components/ComponentTestSupport.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor kBlue{0, 0, 255};
const QColor kYellow{255, 255, 0};

QPixmap Solid(int w, int h, const QColor& colour)
{
    QPixmap p(w, h);
    p.fill(colour);
    return p;
}

// The bounding box of the pixels of one colour.
QRect Box(const QImage& image, const QColor& colour)
{
    // The null rectangle takes the first match as it is, so a colour that isn't found leaves the
    // box empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A 40-high panel with a 25-pixel margin showing image 0 of an 18 x 18 list
// of one blue image.
struct ImagePanel {
    ImagePanel() : images(18, 18)
    {
        images.Add(Solid(18, 18, kBlue));
        panel.SetBounds(0, 0, 500, 40);
        panel.SetCaptionMargin(25);
        panel.SetCaptionImageList(&images);
        panel.SetCaptionImageIndex(0);
    }
    // Declared before the panel, which is given its address, so that it is destroyed after it.
    TImageList images;
    TqvPanelDisplay panel;
};

} // namespace

TEST(PanelDisplay, NewPanelHasTheDefaults)
{
    TqvPanelDisplay panel;
    EXPECT_EQ(panel.size(), QSize(500, 50));
    EXPECT_EQ(panel.CaptionMargin(), 10);
    EXPECT_EQ(panel.CaptionWidth(), 150);
    EXPECT_EQ(panel.CaptionAlignment(), TAlignment::taLeftJustify);
    EXPECT_EQ(panel.CaptionImageIndex(), -1);
    EXPECT_FALSE(panel.Selected());
    EXPECT_EQ(panel.BorderStyle(), TbsSkinBorderStyle::bvNone);
    EXPECT_EQ(panel.Data(), nullptr);
    TqvCustomLabel* label = panel.LabelCaption();
    EXPECT_EQ(label->geometry(), QRect(10, 0, 150, 50));
    EXPECT_TRUE(label->WordWrap());
    EXPECT_EQ(label->Layout(), TTextLayout::tlCenter);
    EXPECT_EQ(label->Font().Name(), "Arial");
    EXPECT_EQ(label->Font().Size(), 9);
    EXPECT_TRUE(label->Font().Bold());
    EXPECT_EQ(panel.BottomLine()->Shape(), TBevelShape::bsBottomLine);
}

TEST(PanelDisplay, ImageIsCentredInTheMargin)
{
    ImagePanel f;
    TqvPanelDisplay& panel = f.panel;
    // (25 - 18) / 2 = 3 across the margin and (40 - 18) / 2 = 11 down.
    EXPECT_EQ(Box(test::Render(panel), kBlue), QRect(3, 11, 18, 18));
    EXPECT_EQ(panel.LabelCaption()->x(), 25);
    EXPECT_EQ(panel.LabelCaption()->height(), 40);

    // An index equal to the count draws nothing; nor does -1.
    panel.SetCaptionImageIndex(1);
    EXPECT_TRUE(Box(test::Render(panel), kBlue).isEmpty());
    panel.SetCaptionImageIndex(-1);
    EXPECT_TRUE(Box(test::Render(panel), kBlue).isEmpty());
    EXPECT_EQ(panel.CaptionMargin(), 25);
}

TEST(PanelDisplay, GlyphWinsOverTheImageList)
{
    ImagePanel f;
    TqvPanelDisplay& panel = f.panel;
    panel.SetGlyph(Solid(10, 10, kYellow));
    const QImage image = test::Render(panel);
    EXPECT_TRUE(Box(image, kBlue).isEmpty());
    // The middle of the margin is 25 / 2 = 12, and half the glyph's width goes left of it.
    EXPECT_EQ(Box(image, kYellow), QRect(12 - 5, 15, 10, 10));
    EXPECT_EQ(panel.CaptionMargin(), 25);
}

TEST(PanelDisplay, DisabledPanelDrawsTheSecondPictureOfATwoPictureGlyph)
{
    QPixmap glyph(20, 10);
    glyph.fill(kYellow);
    {
        // The braces end the painter before the pixmap is handed on.
        QPainter p(&glyph);
        p.fillRect(10, 0, 10, 10, kBlue);
    }
    TqvPanelDisplay panel;
    panel.SetBounds(0, 0, 500, 40);
    panel.SetCaptionMargin(24);
    panel.SetGlyph(glyph);
    // Two pictures halve the 20-pixel glyph: one of 10 is centred at (24 - 10) / 2 = 7, where the
    // undivided glyph would start at 2.
    panel.SetNumGlyphs(2);
    EXPECT_EQ(Box(test::Render(panel), kYellow), QRect(7, 15, 10, 10));
    panel.setEnabled(false);
    const QImage image = test::Render(panel);
    EXPECT_EQ(Box(image, kBlue), QRect(7, 15, 10, 10));
    EXPECT_TRUE(Box(image, kYellow).isEmpty());
}

TEST(PanelDisplay, SelectingChangesBorderLookAndBottomLineOnce)
{
    TqvPanelDisplay panel;
    panel.show();
    test::Settle();
    EXPECT_TRUE(panel.BottomLine()->isVisible());
    // The line's box takes the last 5 of the 50 rows; the coloured rows checked further down are
    // 48 and 49.
    EXPECT_EQ(panel.BottomLine()->geometry(), QRect(0, 45, 500, 5));
    test::PaintCounter paints(&panel);
    // The panel is already unselected, so no paint may follow.
    panel.SetSelected(false);
    test::Settle();
    EXPECT_EQ(paints.count, 0);

    panel.SetSelected(true);
    test::Settle();
    // Border, skin element and bottom line change in one call, and Qt merges the updates into one
    // paint.
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(panel.BorderStyle(), TbsSkinBorderStyle::bvFrame);
    EXPECT_EQ(panel.SkinDataName(), "panel_BG");
    EXPECT_FALSE(panel.BottomLine()->isVisible());
    const QImage image = test::Render(panel);
    const TbsSkinElement& selected = TbsSkinData::BuiltIn().Element("panel_BG");
    // The frame colour stands in the outermost columns, 0 and 499, and the face colour inside.
    EXPECT_EQ(test::Pixel(image, 0, 20), selected.Frame);
    EXPECT_EQ(test::Pixel(image, 499, 20), selected.Frame);
    EXPECT_EQ(test::Pixel(image, 300, 20), selected.Face);

    panel.SetSelected(false);
    test::Settle();
    EXPECT_EQ(panel.SkinDataName(), "panel");
    EXPECT_EQ(panel.BorderStyle(), TbsSkinBorderStyle::bvNone);
    EXPECT_TRUE(panel.BottomLine()->isVisible());
    const QImage plain = test::Render(panel);
    const TbsSkinElement& bevel = TbsSkinData::BuiltIn().Element("bevel");
    EXPECT_EQ(test::Pixel(plain, 300, 48), bevel.Shadow);
    EXPECT_EQ(test::Pixel(plain, 300, 49), bevel.Light);
}

TEST(PanelDisplay, CaptionClickIsAClickOnThePanel)
{
    TqvPanelDisplay panel;
    panel.SetCaption("Freezer 1");
    panel.show();
    test::Settle();
    // No handler is set yet: the click must pass without one.
    QTest::mouseClick(panel.LabelCaption(), Qt::LeftButton);
    QObject* sender = nullptr;
    int clicks = 0;
    panel.OnClick = [&](QObject* s) {
        sender = s;
        ++clicks;
    };
    QTest::mouseClick(panel.LabelCaption(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, &panel);
}

TEST(PanelDisplay, CaptionFollowsTextAndSettings)
{
    TqvPanelDisplay panel;
    panel.SetCaption("Camara 2");
    EXPECT_EQ(panel.LabelCaption()->Caption(), "Camara 2");
    panel.SetText("From the control text");
    EXPECT_EQ(panel.Caption(), "From the control text");
    // Empty text leaves the caption, and the 400 characters after it are cut to 254.
    panel.SetText("");
    EXPECT_EQ(panel.Caption(), "From the control text");
    panel.SetText(std::string(400, 'x'));
    EXPECT_EQ(panel.Caption().size(), 254u);
    panel.SetCaptionWidth(200);
    panel.SetCaptionAlignment(TAlignment::taRightJustify);
    EXPECT_EQ(panel.LabelCaption()->width(), 200);
    EXPECT_EQ(panel.LabelCaption()->Alignment(), TAlignment::taRightJustify);
    panel.SetBounds(0, 0, 500, 40);
    EXPECT_EQ(panel.LabelCaption()->height(), 40);
}

TEST(PanelDisplay, FindsTheComponentsItOwnsByName)
{
    TqvPanelDisplay panel;
    auto* display = new TqvLabeledDisplay(&panel);
    display->setObjectName(QStringLiteral("Temperatura"));
    display->setParent(&panel);
    auto* outputs = new TbsSkinPanel(&panel);
    // Owned by the panel but placed in outputs: the search goes by owner, not by parent widget.
    auto* led = new TqvOutputShape(&panel);
    led->setObjectName(QStringLiteral("Compressor"));
    led->setParent(outputs);
    // Owned by outputs, so the panel's search doesn't reach it.
    auto* stranger = new TqvOutputShape(outputs);
    stranger->setObjectName(QStringLiteral("Other"));
    stranger->setParent(outputs);

    EXPECT_EQ(panel.FindComponent("temperatura"), display);
    EXPECT_EQ(panel.FindComponent("COMPRESSOR"), led);
    EXPECT_EQ(panel.FindComponent("Other"), nullptr);
    EXPECT_EQ(panel.FindComponent("SubLabel1"), nullptr);
    // The outputs panel gets no name here, and an empty name must not find it.
    EXPECT_EQ(panel.FindComponent(""), nullptr);
    // Deleting a component must also take it out of the owner's search.
    delete led;
    EXPECT_EQ(panel.FindComponent("Compressor"), nullptr);
}
