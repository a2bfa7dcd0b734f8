#include "platform/bsSkinSpinEdit.h"

#include <limits>

TbsSkinSpinEdit::TbsSkinSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setRange(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

std::int32_t TbsSkinSpinEdit::Value() const
{
    // A text that does not make a value of the range yet (a port typed as
    // "0" in 1..65000) would otherwise read as the value before it, which
    // the user no longer sees.
    const_cast<TbsSkinSpinEdit*>(this)->interpretText();
    return value();
}
