/*
 * Stores a control's hint bytes and its show switch as dynamic properties of the widget, and
 * rebuilds the tool tip from both whenever one of the setters runs.
 */
#include "viewers/ControlHint.h"

#include "platform/QtText.h"

#include <QByteArray>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kHint = "tavrolHint";
constexpr const char* kShowHint = "tavrolShowHint";

void ShowToolTip(QWidget* control)
{
    if (!ShowHint(control)) {
        control->setToolTip(QString());
        return;
    }
    control->setToolTip(PlainToolTip(ToQString(ControlHint(control))));
}

} // namespace

std::string ControlHint(const QWidget* control)
{
    const QByteArray bytes = control->property(kHint).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void SetControlHint(QWidget* control, const std::string& hint)
{
    // The length is passed along, so the bytes are kept undecoded; ToQString converts them only
    // for the tool tip.
    control->setProperty(kHint, QByteArray(hint.data(), static_cast<qsizetype>(hint.size())));
    ShowToolTip(control);
}

bool ShowHint(const QWidget* control)
{
    // A switch never set is an invalid QVariant and reads as false.
    return control->property(kShowHint).toBool();
}

void SetShowHint(QWidget* control, bool show)
{
    control->setProperty(kShowHint, show);
    ShowToolTip(control);
}
