#pragma once

#include "platform/QtText.h"

#include "platform/Canvas.h"
#include "platform/Font.h"
#include "platform/Vcl.h"

#include <QWidget>

#include <string>

// A static text control: its caption drawn from the top of its client area,
// word-wrapped and aligned, over its Color, inside an optional border.
class TStaticText : public QWidget {
    Q_OBJECT
    // The caption as form translation sets it, by name through Qt's meta-object system.
    Q_PROPERTY(QString Caption READ TranslatedCaption WRITE SetTranslatedCaption)
public:
    QString TranslatedCaption() const { return ToQString(Caption()); }
    void SetTranslatedCaption(const QString& text) { SetCaption(FromQString(text)); }
    enum class TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

    // owner frees the control (see platform/Component.h); it gets no parent.
    explicit TStaticText(QObject* owner = nullptr);

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    TFont& Font() { return m_font; }
    const TFont& Font() const { return m_font; }
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TStaticBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TStaticBorderStyle style);
    const QColor& Color() const { return m_color; }
    void SetColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::string m_caption;
    QString m_captionText;
    TFont m_font;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    TStaticBorderStyle m_borderStyle = TStaticBorderStyle::sbsNone;
    QColor m_color = clBtnFace;
    TTextCache m_textCache;
};
