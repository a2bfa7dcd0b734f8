#include "platform/bsSkinPasswordEdit.h"

#include "platform/QtText.h"

#include <QValidator>

namespace {

// Takes only what the system's 8-bit texts can hold: a character outside
// the code page would become '?', and two different passwords the same.
class TCodePageValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return ToQString(FromQString(input)) == input ? Acceptable : Invalid;
    }
};

} // namespace

TbsSkinPasswordEdit::TbsSkinPasswordEdit(QWidget* parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setValidator(new TCodePageValidator(this));
}

std::string TbsSkinPasswordEdit::Text() const
{
    return FromQString(text());
}

void TbsSkinPasswordEdit::SetText(const std::string& text)
{
    setText(ToQString(text));
}
