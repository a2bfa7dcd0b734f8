#pragma once

#include "platform/QtText.h"

#include "platform/Font.h"
#include "platform/Vcl.h"
#include "platform/bsSkinData.h"

#include <QWidget>

#include <string>

// The skin pack's button with a menu: a face in the colours of its skin
// element and a centred caption. The separate menu-track part is not made.
class TbsSkinMenuButton : public QWidget {
    Q_OBJECT
    // The caption as form translation sets it, by name through Qt's meta-object system.
    Q_PROPERTY(QString Caption READ TranslatedCaption WRITE SetTranslatedCaption)
public:
    QString TranslatedCaption() const { return ToQString(Caption()); }
    void SetTranslatedCaption(const QString& text) { SetCaption(FromQString(text)); }
    // owner frees the button (see platform/Component.h); it gets no parent.
    explicit TbsSkinMenuButton(QObject* owner = nullptr);

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    TbsSkinData* SkinData() const { return m_skinData; }
    void SetSkinData(TbsSkinData* skinData);
    const std::string& SkinDataName() const { return m_skinDataName; }
    void SetSkinDataName(const std::string& name);
    // The font used while the skin's font is not.
    TFont& DefaultFont() { return m_defaultFont; }
    int Margin() const { return m_margin; }
    void SetMargin(int margin);

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::string m_caption;
    QString m_captionText;
    TbsSkinData* m_skinData = nullptr;
    std::string m_skinDataName = "button";
    TFont m_defaultFont;
    int m_margin = -1;
    bool m_down = false;
    TClickTracker m_click;
};
