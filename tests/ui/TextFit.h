#pragma once

// Whether every text a window shows can be read whole: each caption of a
// label, button, check box or group box measured in its own font
// (QFontMetrics::horizontalAdvance, line by line) must fit its control, stay
// inside every control around it, and lie under no other control that is
// shown. The window need not be shown: what counts is what would show.

#include "platform/Image.h"
#include "platform/Label.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace test {

// One text a control shows, where it would be drawn in the window's
// coordinates, and whether the control leaves it room.
struct ShownText {
    QWidget* control = nullptr;
    QString text;
    QRect drawn;   // the text's own rectangle, in the window's coordinates
    // The parts of a one-line text that leaves a gap of blanks for another
    // control ("Limit to      messages"), each where it is drawn.
    std::vector<QRect> parts;
    bool fitsControl = true;
};

inline QString NameOf(const QWidget* widget)
{
    const QString name = widget->objectName();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

// Width and height a text of one or more lines takes in a font.
inline QSize TextSize(const QFontMetrics& metrics, const QString& text)
{
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return QSize(width, metrics.height() * static_cast<int>(lines.size()));
}

// The shown text of a control, or none (empty text) for a control that
// shows no caption of its own or wraps it at its width.
inline ShownText TextOf(QWidget* control, QWidget* window)
{
    ShownText shown;
    shown.control = control;
    const QPoint origin = control->mapTo(window, QPoint(0, 0));
    const QFontMetrics metrics(control->font());
    auto place = [&](const QRect& room, Qt::Alignment alignment) {
        const QSize size = TextSize(metrics, shown.text);
        int left = room.left();
        if (alignment & Qt::AlignRight)
            left = room.right() + 1 - size.width();
        else if (alignment & Qt::AlignHCenter)
            left = room.left() + (room.width() - size.width()) / 2;
        shown.fitsControl = size.width() <= room.width();
        // The text's height is the control's where the control is lower
        // than one line (a label of 13 pixels in a font of 15 still reads).
        const int height = std::min(size.height(), std::max(room.height(), metrics.ascent()));
        shown.drawn = QRect(origin + QPoint(left, room.top()), QSize(size.width(), height));
        static const QRegularExpression gap(QStringLiteral("  +"));
        if (shown.text.contains(QLatin1Char('\n')) || !shown.text.contains(gap)) {
            shown.parts = {shown.drawn};
            return;
        }
        qsizetype from = 0;
        for (QRegularExpressionMatchIterator it = gap.globalMatch(shown.text);; ) {
            const bool more = it.hasNext();
            const QRegularExpressionMatch match = more ? it.next() : QRegularExpressionMatch();
            const qsizetype to = more ? match.capturedStart() : shown.text.size();
            const int start = metrics.horizontalAdvance(shown.text.left(from));
            const int width = metrics.horizontalAdvance(shown.text.mid(from, to - from));
            shown.parts.push_back(QRect(shown.drawn.left() + start, shown.drawn.top(), width, height));
            if (!more)
                break;
            from = match.capturedEnd();
        }
    };
    if (auto* label = qobject_cast<TCustomLabel*>(control)) {
        if (label->WordWrap() || label->Caption().empty())
            return {};
        shown.text = label->TranslatedCaption();
        const TAlignment alignment = label->Alignment();
        place(control->rect(), alignment == TAlignment::taRightJustify ? Qt::AlignRight
                               : alignment == TAlignment::taCenter     ? Qt::AlignHCenter
                                                                       : Qt::AlignLeft);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        // Rich text (a logo's styled caption) lays itself out.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (label->wordWrap() || label->text().isEmpty() || rich)
            return {};
        shown.text = label->text();
        const int margin = label->margin() + label->frameWidth();
        place(control->rect().adjusted(margin, margin, -margin, -margin), label->alignment());
    } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        auto* box = static_cast<QAbstractButton*>(control);
        if (box->text().isEmpty())
            return {};
        shown.text = box->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const auto contents =
            qobject_cast<QCheckBox*>(control) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        place(box->style()->subElementRect(contents, &option, box), Qt::AlignLeft);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        if (button->text().isEmpty())
            return {};
        shown.text = button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        // The text stands inside the button's frame and margins.
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) +
                          button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2;
        int room = button->width() - 2 * frame;
        if (!button->icon().isNull())
            room -= button->iconSize().width() + 4;
        place(QRect(frame, 0, room, button->height()).adjusted(0, 0, 0, 0), Qt::AlignHCenter);
        shown.drawn = QRect(origin + QPoint(frame, 0), QSize(std::min(shown.drawn.width(), room), button->height()));
        shown.parts = {shown.drawn};
    } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
        if (box->title().isEmpty())
            return {};
        shown.text = box->title().replace(QStringLiteral("&&"), QStringLiteral("&"));
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (box->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        option.textAlignment = box->alignment();
        const QRect label =
            box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        const QSize size = TextSize(metrics, shown.text);
        shown.fitsControl = label.left() + size.width() <= box->width();
        // Only the title's line: the box's children stand below it.
        shown.drawn = QRect(origin + label.topLeft(), QSize(size.width(), std::min(label.height(), metrics.ascent())));
        shown.parts = {shown.drawn};
    }
    return shown;
}

// Whether a control counts as drawn over a text: a shown control that is not
// the text's own, none of its containers and none of its parts.
inline bool Covers(QWidget* other, QWidget* control, QWidget* window)
{
    if (other == control || !other->isVisibleTo(window) || other->isAncestorOf(control) ||
        control->isAncestorOf(other) || other->isWindow())
        return false;
    // A picture stacked below the text's control is its background (a
    // caption written over a splash picture).
    if (qobject_cast<TImage*>(other) && other->parentWidget() == control->parentWidget()) {
        const QObjectList& siblings = control->parentWidget()->children();
        return siblings.indexOf(other) > siblings.indexOf(control);
    }
    return true;
}

// Faults as "window/control: "text" why" lines, none when every text reads.
inline std::vector<std::string> CutOrCoveredTexts(QWidget* window)
{
    std::vector<std::string> faults;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* control : all) {
        if (!control->isVisibleTo(window) || control->isWindow())
            continue;
        const ShownText shown = TextOf(control, window);
        if (shown.text.isEmpty())
            continue;
        const QString where = NameOf(window) + QLatin1Char('/') + NameOf(control) + QStringLiteral(": \"") +
                              shown.text + QStringLiteral("\" ");
        if (!shown.fitsControl) {
            faults.push_back((where + QStringLiteral("is cut by its own width")).toStdString());
            continue;
        }
        // Every container around the control clips what it draws.
        bool clipped = false;
        for (QWidget* parent = control->parentWidget(); parent && parent != window->parentWidget();
             parent = parent->parentWidget()) {
            const QRect inside(parent->mapTo(window, QPoint(0, 0)), parent->size());
            if (!inside.contains(shown.drawn)) {
                faults.push_back((where + QStringLiteral("is cut by ") + NameOf(parent)).toStdString());
                clipped = true;
                break;
            }
            if (parent == window)
                break;
        }
        if (clipped)
            continue;
        for (QWidget* other : all) {
            if (!Covers(other, control, window))
                continue;
            // A label draws nothing but its text; any other control its whole place.
            std::vector<QRect> places;
            auto* picture = qobject_cast<QLabel*>(other);
            if ((picture && picture->pixmap().isNull()) || qobject_cast<TCustomLabel*>(other))
                places = TextOf(other, window).parts;
            else
                places = {QRect(other->mapTo(window, QPoint(0, 0)), other->size())};
            const auto hit = [&](const QRect& part) {
                return std::any_of(places.begin(), places.end(), [&](const QRect& p) { return p.intersects(part); });
            };
            if (std::any_of(shown.parts.begin(), shown.parts.end(), hit)) {
                faults.push_back((where + QStringLiteral("is covered by ") + NameOf(other)).toStdString());
                break;
            }
        }
    }
    return faults;
}

} // namespace test
