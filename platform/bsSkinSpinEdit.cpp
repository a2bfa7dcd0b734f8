#include "platform/bsSkinSpinEdit.h"

#include <limits>

TbsSkinSpinEdit::TbsSkinSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setRange(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}
