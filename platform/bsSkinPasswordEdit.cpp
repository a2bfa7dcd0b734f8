#include "platform/bsSkinPasswordEdit.h"

#include "platform/QtText.h"

TbsSkinPasswordEdit::TbsSkinPasswordEdit(QWidget* parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

std::string TbsSkinPasswordEdit::Text() const
{
    return FromQString(text());
}

void TbsSkinPasswordEdit::SetText(const std::string& text)
{
    setText(ToQString(text));
}
