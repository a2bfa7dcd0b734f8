#pragma once

#include "platform/QtText.h"

#include "platform/Vcl.h"
#include "platform/bsSkinPanel.h"
#include "platform/Label.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinMenuButton.h"
#include "platform/bsSkinPopupMenu.h"

#include <QPointer>

#include <string>


// A condition row: a check box with a caption, a small button showing the
// condition ("[ ]", "[x]", ">", "<", "=" or "err") that opens the condition
// menu, and a minimum and a maximum field with a small label between them.
// Unchecked, the button, the fields and the label are disabled and empty;
// checking it enables them with the condition "[ ]". The condition decides
// which fields take a value. The parts are laid out again whenever the
// panel's size changes.
class TqvRelPanel : public TbsSkinPanel {
    Q_OBJECT
    // The caption as form translation sets it, by name through Qt's meta-object system.
    Q_PROPERTY(QString Caption READ TranslatedCaption WRITE SetTranslatedCaption)
public:
    QString TranslatedCaption() const { return ToQString(Caption()); }
    void SetTranslatedCaption(const QString& text) { SetCaption(FromQString(text)); }
    // owner frees the panel (see platform/Component.h); it gets no parent.
    explicit TqvRelPanel(QObject* owner = nullptr);
    ~TqvRelPanel() override;

    // The menu of conditions, its first six items in the order "[ ]", "[x]",
    // ">", "<", "=", "err"; forgotten when it is destroyed.
    TbsSkinPopupMenu* CondictionMenu() const { return m_menu; }
    void SetSkinPopupMenu(TbsSkinPopupMenu* menu);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    const std::string& CaptionAte() const { return m_captionAte; }
    void SetCaptionAte(const std::string& caption);
    std::string GetCondicao() const;
    // Shows the condition, trimmed of blanks, and enables the fields it takes.
    void SetCondicao(const std::string& condition);
    std::string GetMinValue() const;
    void SetMinValue(const std::string& value);
    std::string GetMaxValue() const;
    void SetMaxValue(const std::string& value);

    // Runs just before the condition menu opens.
    TNotifyEvent OnPopupCondiction;

    void CheckClick(QObject* sender);
    void CondicaoClick(QObject* sender);
    // The click handler for the condition menu's items (sender: the item):
    // the button shows the first three characters of its caption, trimmed.
    void CondicaoItemClick(QObject* sender);
    // A typed "," or "." becomes the program's decimal separator.
    void ValueKeyPress(QObject* sender, char& key);
    void ArrumaPanel();

    TbsSkinCheckRadioBox* CheckBox() const { return m_check; }
    TbsSkinMenuButton* CondicaoButton() const { return m_condicao; }
    TLabel* AteLabel() const { return m_ate; }
    TbsSkinEdit* MinField() const { return m_min; }
    TbsSkinEdit* MaxField() const { return m_max; }

protected:
    void ChangeSkinData() override;
    void TextChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<TbsSkinPopupMenu> m_menu;
    bool m_checked = false;
    std::string m_caption;
    std::string m_captionAte;
    QPointer<TbsSkinCheckRadioBox> m_check;
    QPointer<TbsSkinMenuButton> m_condicao;
    QPointer<TLabel> m_ate;
    QPointer<TbsSkinEdit> m_min;
    QPointer<TbsSkinEdit> m_max;
};
