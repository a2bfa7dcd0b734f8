#pragma once

#include "platform/QtText.h"

#include "platform/Canvas.h"
#include "platform/Font.h"
#include "platform/Vcl.h"

#include <QWidget>

#include <functional>
#include <string>

class QPainter;

// A label as the class library has it: a caption drawn as plain text with the
// label's font, alignment, vertical layout and word wrap; sized to its text
// while AutoSize is on (an empty caption measures as one blank); drawn over
// its parent when Transparent, else over its Color; embossed when disabled.
class TCustomLabel : public QWidget {
    Q_OBJECT
    // The caption as form translation sets it, by name through Qt's meta-object system.
    Q_PROPERTY(QString Caption READ TranslatedCaption WRITE SetTranslatedCaption)
public:
    QString TranslatedCaption() const { return ToQString(Caption()); }
    void SetTranslatedCaption(const QString& text) { SetCaption(FromQString(text)); }
    // owner frees the label (see platform/Component.h); it gets no parent.
    explicit TCustomLabel(QObject* owner = nullptr);

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    TFont& Font() { return m_font; }
    const TFont& Font() const { return m_font; }
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wordWrap);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    const QColor& Color() const { return m_color; }
    void SetColor(const QColor& color);

    // Sizes the label to its caption now (while AutoSize is on).
    void AdjustSizeToText() { AdjustBounds(); }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    std::function<void(QObject* sender, Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;

protected:
    // Sizes the label to its caption while AutoSize is on: Left stays (a
    // right-aligned label keeps its right edge), width and height become the
    // text's, wrapped at the current width when WordWrap is on.
    virtual void AdjustBounds();
    virtual void Paint(QPainter& canvas);
    // The colour the caption is drawn in while enabled.
    virtual QColor TextColor() const { return m_font.Color(); }
    // Draws (or with DT_CALCRECT measures) the caption in r: an empty caption
    // measures as a blank; a disabled label draws it embossed.
    void DoDrawText(QPainter* canvas, TRect& r, unsigned flags) const;
    // The caption as Qt text, converted once per change.
    const QString& CaptionText() const { return m_captionText; }

    void paintEvent(QPaintEvent* event) final;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::string m_caption;
    QString m_captionText;
    TFont m_font;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    TTextLayout m_layout = TTextLayout::tlTop;
    bool m_wordWrap = false;
    bool m_autoSize = true;
    bool m_transparent = false;
    QColor m_color = clBtnFace;
    TClickTracker m_click;
    mutable TTextCache m_textCache;
};

class TLabel : public TCustomLabel {
    Q_OBJECT
public:
    using TCustomLabel::TCustomLabel;
};
