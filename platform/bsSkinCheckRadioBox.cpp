/*
 * A check box that keeps its caption as it was given and shows a converted copy of it. A click of
 * the user and a call of SetChecked both end in OnClick. WrapCaption works from the stored
 * caption, not from the shown text, and SetCaption shows the text unwrapped again, so wrapping has
 * to follow a change of caption, font or width.
 */
#include "platform/bsSkinCheckRadioBox.h"

#include "platform/Component.h"
#include "platform/QtText.h"

#include <QFontMetrics>

TbsSkinCheckRadioBox::TbsSkinCheckRadioBox(QObject* owner) : QCheckBox(nullptr)
{
    SetOwner(this, owner);
    m_defaultFont.OnChange = [this] { setFont(m_defaultFont.ToQFont()); };
    setFont(m_defaultFont.ToQFont());
    QObject::connect(this, &QCheckBox::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TbsSkinCheckRadioBox::SetCaption(const std::string& caption)
{
    m_caption = caption;
    // Shown as it is: an ampersand is no mnemonic here.
    setText(ToQString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void TbsSkinCheckRadioBox::SetChecked(bool checked)
{
    // setChecked emits no clicked signal, so OnClick is called by hand and runs once.
    setChecked(checked);
    if (OnClick)
        OnClick(this);
}

void TbsSkinCheckRadioBox::SetSkinData(TbsSkinData* skinData)
{
    m_skinData = skinData;
    setPalette((m_skinData ? *m_skinData : TbsSkinData::BuiltIn()).Palette("checkbox"));
}

void WrapCaption(TbsSkinCheckRadioBox* box)
{
    const QFontMetrics metrics(box->font());
    const int room = box->width() - 24; // less the check mark
    QString wrapped, line;
    for (const QString& word : ToQString(box->Caption()).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // With a room of 100, a line that would grow to 110 breaks before the word. A line's first
        // word is taken without this test, so a word wider than the room gets a line of its own.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
            wrapped += line + QLatin1Char('\n');
            line = word;
        } else {
            line = longer;
        }
    }
    box->setText(wrapped + line);
}
