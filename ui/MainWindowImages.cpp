/*
 * Paints the main window's small pictures with QPainter instead of loading them from image files.
 * Each Make function creates an empty list of one picture size, and Draw renders a shape in a
 * colour for each entry. Pictures are found by their position, so the order of the Add calls is
 * part of the contract with the callers. QPixmap needs a running QGuiApplication, so none of these
 * may be called before it exists.
 */
#include "ui/MainWindowImages.h"

#include "platform/ImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The outline to draw; colour is chosen separately, so one shape serves several states.
enum class Shape { Server, Instrument, Group, Bell, Antenna, Blank, Plus, Plug, Speaker, SpeakerMuted };

// Gives coordinates as fractions of the side, so one drawing fits every size: the outline pen, s /
// 16, is 1 pixel wide at 16 and 3 at 48. Each shape starts with a fill in the given colour and an
// outline in a darker tone of it, and changes pen or brush only for its own details.
QPixmap Draw(int size, Shape shape, const QColor& colour)
{
    QPixmap image(size, size);
    // A new QPixmap has undefined content, so it must be cleared before painting; transparency
    // lets the background show around the shape.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // As a qreal it keeps the divisions and fractions below from being cut to whole pixels.
    const qreal s = size;
    p.setPen(QPen(colour.darker(160), s / 16.0));
    p.setBrush(colour);
    switch (shape) {
    case Shape::Server:
        p.drawRoundedRect(QRectF(s * 0.2, s * 0.1, s * 0.6, s * 0.8), s * 0.08, s * 0.08);
        p.setPen(QPen(Qt::white, s / 12.0));
        p.drawLine(QPointF(s * 0.32, s * 0.3), QPointF(s * 0.68, s * 0.3));
        p.drawLine(QPointF(s * 0.32, s * 0.5), QPointF(s * 0.68, s * 0.5));
        break;
    case Shape::Instrument:
        p.drawEllipse(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
        break;
    case Shape::Group: {
        QPainterPath folder;
        folder.moveTo(s * 0.08, s * 0.25);
        folder.lineTo(s * 0.4, s * 0.25);
        folder.lineTo(s * 0.48, s * 0.35);
        folder.lineTo(s * 0.92, s * 0.35);
        folder.lineTo(s * 0.92, s * 0.85);
        folder.lineTo(s * 0.08, s * 0.85);
        folder.closeSubpath();
        p.drawPath(folder);
        break;
    }
    case Shape::Bell: {
        QPainterPath bell;
        // The right side curves down from the top, and the second curve mirrors it about x = 0.5:
        // control points at 0.8 and 0.75 become 0.2 and 0.25.
        bell.moveTo(s * 0.5, s * 0.1);
        bell.cubicTo(s * 0.8, s * 0.15, s * 0.75, s * 0.6, s * 0.9, s * 0.75);
        bell.lineTo(s * 0.1, s * 0.75);
        bell.cubicTo(s * 0.25, s * 0.6, s * 0.2, s * 0.15, s * 0.5, s * 0.1);
        p.drawPath(bell);
        p.drawEllipse(QRectF(s * 0.4, s * 0.75, s * 0.2, s * 0.18));
        break;
    }
    case Shape::Antenna:
        p.drawRect(QRectF(s * 0.3, s * 0.45, s * 0.4, s * 0.45));
        p.drawLine(QPointF(s * 0.5, s * 0.45), QPointF(s * 0.5, s * 0.1));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this
        // one runs from 30 to 150 degrees, over the tip of the mast.
        p.drawArc(QRectF(s * 0.25, s * 0.05, s * 0.5, s * 0.3), 30 * 16, 120 * 16);
        break;
    case Shape::Plus:
        p.drawRect(QRectF(s * 0.4, s * 0.15, s * 0.2, s * 0.7));
        p.drawRect(QRectF(s * 0.15, s * 0.4, s * 0.7, s * 0.2));
        break;
    case Shape::Plug:
        p.drawRect(QRectF(s * 0.25, s * 0.35, s * 0.5, s * 0.4));
        p.drawLine(QPointF(s * 0.38, s * 0.35), QPointF(s * 0.38, s * 0.1));
        p.drawLine(QPointF(s * 0.62, s * 0.35), QPointF(s * 0.62, s * 0.1));
        p.drawLine(QPointF(s * 0.5, s * 0.75), QPointF(s * 0.5, s * 0.95));
        break;
    case Shape::Speaker:
    case Shape::SpeakerMuted: {
        QPainterPath speaker;
        speaker.moveTo(s * 0.15, s * 0.38);
        speaker.lineTo(s * 0.32, s * 0.38);
        speaker.lineTo(s * 0.55, s * 0.18);
        speaker.lineTo(s * 0.55, s * 0.82);
        speaker.lineTo(s * 0.32, s * 0.62);
        speaker.lineTo(s * 0.15, s * 0.62);
        speaker.closeSubpath();
        p.drawPath(speaker);
        p.setBrush(Qt::NoBrush);
        if (shape == Shape::Speaker) {
            // Starting at -60 and spanning 120 degrees, both arcs bulge to the right, away from
            // the speaker.
            p.drawArc(QRectF(s * 0.45, s * 0.3, s * 0.25, s * 0.4), -60 * 16, 120 * 16);
            p.drawArc(QRectF(s * 0.45, s * 0.18, s * 0.4, s * 0.64), -60 * 16, 120 * 16);
        } else {
            p.setPen(QPen(QColor(200, 0, 0), s / 10.0));
            p.drawLine(QPointF(s * 0.65, s * 0.35), QPointF(s * 0.88, s * 0.65));
            p.drawLine(QPointF(s * 0.88, s * 0.35), QPointF(s * 0.65, s * 0.65));
        }
        break;
    }
    // Leaves the picture fully transparent; the colour passed with it has no effect.
    case Shape::Blank:
        break;
    }
    return image;
}

const QColor kGreen(40, 170, 60), kRed(220, 30, 30), kYellow(235, 190, 30), kGrey(150, 150, 150),
    kBlue(60, 110, 200), kOrange(240, 130, 20);

} // namespace

// The array order gives the indexes: servers at 0 to 2 and 4, the blank at 3, instruments at 5 to
// 7, groups at 8 and 9, the bell at 10 and antennas at 11 to 15. A new picture belongs at the end,
// since an insertion would renumber those after it.
std::unique_ptr<TImageList> MakeTreeImages()
{
    auto list = std::make_unique<TImageList>(16, 16);
    const struct {
        Shape shape;
        QColor colour;
    } images[] = {
        {Shape::Server, kGreen},      {Shape::Server, kRed},        {Shape::Server, kYellow},
        {Shape::Blank, kGrey},        {Shape::Server, kGrey},       {Shape::Instrument, kGreen},
        {Shape::Instrument, kGrey},   {Shape::Instrument, kRed},    {Shape::Group, kBlue},
        {Shape::Group, kRed},         {Shape::Bell, kRed},          {Shape::Antenna, kGreen},
        {Shape::Antenna, kRed},       {Shape::Antenna, kYellow},    {Shape::Antenna, kGrey},
        {Shape::Antenna, kOrange},
    };
    for (const auto& image : images)
        list->Add(Draw(16, image.shape, image.colour));
    return list;
}

std::unique_ptr<TImageList> MakePanelMarks()
{
    auto list = std::make_unique<TImageList>(18, 18);
    list->Add(Draw(18, Shape::Bell, kRed));
    return list;
}

// Indexes are 0 for the plug, 1 for the plus and 2 for the group.
std::unique_ptr<TImageList> MakeToolImages()
{
    auto list = std::make_unique<TImageList>(16, 16);
    list->Add(Draw(16, Shape::Plug, kGreen));
    list->Add(Draw(16, Shape::Plus, kGreen));
    list->Add(Draw(16, Shape::Group, kBlue));
    return list;
}

std::unique_ptr<TImageList> MakeSideImages()
{
    auto list = std::make_unique<TImageList>(48, 48);
    list->Add(Draw(48, Shape::Speaker, kBlue));
    list->Add(Draw(48, Shape::SpeakerMuted, kGrey));
    list->Add(Draw(48, Shape::Antenna, kOrange));
    return list;
}
