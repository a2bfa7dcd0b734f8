/*
 * Filters typed keys into a right-aligned number field and converts between its text and a double.
 * A key passes the length limit, then OnKeyPress, then the validator inside QLineEdit.
 */
#include "platform/bsSkinNumericEdit.h"

#include "platform/Numbers.h"
#include "platform/QtText.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

TbsSkinNumericEdit::TbsSkinNumericEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), this));
    setText(QStringLiteral("0"));
}

void TbsSkinNumericEdit::SetDecimals(std::uint8_t decimals)
{
    m_decimals = decimals;
}

double TbsSkinNumericEdit::Value() const
{
    // The validator also lets "", "-" and "." stand, so the conversion can fail.
    return TryStrToFloat(Text()).value_or(0.0);
}

void TbsSkinNumericEdit::SetValue(double value)
{
    setText(ToQString(FormatFixed(value, m_decimals)));
}

std::string TbsSkinNumericEdit::Text() const
{
    return FromQString(text());
}

void TbsSkinNumericEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool printable = typed.size() == 1 && typed[0].isPrint();
    // The key replaces the selection, so that does not count: with a limit of 5, "12345" with two
    // characters selected still takes one. At the limit the key is dropped before OnKeyPress.
    if (printable && m_maxLength > 0 && text().size() - selectedText().size() >= m_maxLength)
        return;
    // Control characters such as backspace, and characters outside ASCII, skip the handler.
    if (OnKeyPress && typed.size() == 1 && typed[0].unicode() >= 0x20 && typed[0].unicode() < 0x7F) {
        char key = static_cast<char>(typed[0].unicode());
        OnKeyPress(this, key);
        if (key == 0)
            return;
        if (key != typed[0].unicode()) {
            // A replaced key, say ',' made '.', still goes through the validator; returning keeps
            // the original from being typed as well.
            QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(QLatin1Char(key)));
            QLineEdit::keyPressEvent(&replaced);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TbsSkinNumericEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (OnEnter)
        OnEnter(this);
}
