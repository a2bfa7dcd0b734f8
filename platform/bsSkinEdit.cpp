/*
 * A one-line edit that takes and gives its text as std::string and lets OnKeyPress see a typed
 * character as one Windows-1252 byte before Qt handles it. Characters without such a byte bypass
 * the handler.
 */
#include "platform/bsSkinEdit.h"

#include "platform/Component.h"
#include "platform/QtText.h"
#include "platform/Win1252.h"

#include <QKeyEvent>

TbsSkinEdit::TbsSkinEdit(QObject* owner) : QLineEdit(nullptr)
{
    SetOwner(this, owner);
    m_defaultFont.OnChange = [this] { setFont(m_defaultFont.ToQFont()); };
    setFont(m_defaultFont.ToQFont());
}

std::string TbsSkinEdit::Text() const
{
    return FromQString(text());
}

void TbsSkinEdit::SetText(const std::string& text)
{
    setText(ToQString(text));
}

void TbsSkinEdit::SetSkinData(TbsSkinData* skinData)
{
    m_skinData = skinData;
    setPalette((m_skinData ? *m_skinData : TbsSkinData::BuiltIn()).Palette("edit"));
}

void TbsSkinEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Control characters below 0x20, such as Backspace and Enter, skip the handler and keep Qt's
    // own handling.
    if (OnKeyPress && typed.size() == 1 && typed.at(0).unicode() >= 0x20) {
        const int byte = win1252::FromCodePoint(typed.at(0).unicode());
        if (byte >= 0) {
            char key = static_cast<char>(byte);
            OnKeyPress(this, key);
            if (key == 0) {
                event->accept();
                return;
            }
            if (key != static_cast<char>(byte)) {
                // insert writes into a read-only edit too, hence the check. The cast to unsigned
                // char keeps bytes from 0x80 up positive where char is signed: 0xE4 would
                // otherwise arrive as -28.
                if (!isReadOnly())
                    insert(QString(QChar(static_cast<char16_t>(win1252::ToCodePoint(static_cast<unsigned char>(key))))));
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}
