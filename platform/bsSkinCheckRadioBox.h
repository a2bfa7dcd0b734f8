#pragma once

#include "platform/QtText.h"

#include "platform/Font.h"
#include "platform/Vcl.h"
#include "platform/bsSkinData.h"

#include <QCheckBox>

#include <string>

// The skin pack's check box. Its click handler runs on every click of the
// user and on every SetChecked, also when the state does not change.
class TbsSkinCheckRadioBox : public QCheckBox {
    Q_OBJECT
    // The caption as form translation sets it, by name through Qt's meta-object system.
    Q_PROPERTY(QString Caption READ TranslatedCaption WRITE SetTranslatedCaption)
public:
    QString TranslatedCaption() const { return ToQString(Caption()); }
    void SetTranslatedCaption(const QString& text) { SetCaption(FromQString(text)); }
    // owner frees the box (see platform/Component.h); it gets no parent.
    explicit TbsSkinCheckRadioBox(QObject* owner = nullptr);

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);
    TbsSkinData* SkinData() const { return m_skinData; }
    void SetSkinData(TbsSkinData* skinData);
    bool UseSkinFont() const { return m_useSkinFont; }
    void SetUseSkinFont(bool useSkinFont) { m_useSkinFont = useSkinFont; }
    // The font used while the skin's font is not.
    TFont& DefaultFont() { return m_defaultFont; }

    TNotifyEvent OnClick;

private:
    std::string m_caption;
    TbsSkinData* m_skinData = nullptr;
    bool m_useSkinFont = true;
    TFont m_defaultFont;
};

// Breaks the box's caption into lines at blanks where it is wider than the
// box (the box then shows it wrapped).
void WrapCaption(TbsSkinCheckRadioBox* box);
