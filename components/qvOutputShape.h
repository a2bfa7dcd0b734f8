#pragma once

#include "platform/Shape.h"
#include "platform/Vcl.h"

#include <QString>

#include <functional>
#include <string>

// The state of an output lamp.
enum class TqvLedStatus { qvStatusOn, qvStatusOff, qvStatusInactive, qvStatusUnused };

// qvStatusOn for true, qvStatusOff for false.
TqvLedStatus qvStatusBool(bool value);

// The margins of a compact lamp: its distances from the right, top and
// bottom edges and the least x of its left edge. OnChange runs after any side
// changed.
class TqvMargin {
public:
    int Left() const { return m_side[0]; }
    int Top() const { return m_side[1]; }
    int Right() const { return m_side[2]; }
    int Bottom() const { return m_side[3]; }
    // index 0 Left, 1 Top, 2 Right, 3 Bottom; stores and notifies on a change.
    void SetSide(int index, int value);
    int Side(int index) const { return m_side[index]; }
    void SetLeft(int value) { SetSide(0, value); }
    void SetTop(int value) { SetSide(1, value); }
    void SetRight(int value) { SetSide(2, value); }
    void SetBottom(int value) { SetSide(3, value); }

    std::function<void(TqvMargin* sender)> OnChange;

private:
    int m_side[4] = {3, 3, 2, 3};
};

// An output lamp with a caption, the base of the two forms. It keeps its
// Caption apart from its control text: setting Caption sets the control text
// too, and a changed control text is taken over (TakeOverControlText). The
// state, caption and alignment setters repaint on a change; the colour
// setters do not (the new colour shows at the next paint).
class TqvCustomOutput : public TShape {
    Q_OBJECT
public:
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    const QColor& LedOnColor() const { return m_ledColor[0]; }
    const QColor& LedOffColor() const { return m_ledColor[1]; }
    const QColor& LedInactiveColor() const { return m_ledColor[2]; }
    // index 1 LedOnColor, 2 LedOffColor, 3 LedInactiveColor.
    void SetLedColor(int index, const QColor& color);
    TqvLedStatus LedStatus() const { return m_ledStatus; }
    void SetLedStatus(TqvLedStatus status);
    // The colour of the current state (the brush colour while unused).
    QColor GetLedColor() const;
    // The bottom of the caption as last drawn.
    int CaptionBottom() const { return m_captionBottom; }

protected:
    explicit TqvCustomOutput(QObject* owner);

    void Paint(QPainter& canvas) override;
    void TextChanged() override;
    // Draws the caption in r with the format and the caption's alignment,
    // embossed when disabled; CaptionBottom follows.
    virtual void DrawCaptionText(QPainter& canvas, unsigned format, const TRect& r);
    virtual void DrawCaption(QPainter& canvas) = 0;
    virtual void DrawLed(QPainter& canvas) = 0;
    // Draws the lamp in r, an ellipse or a rectangle, by the lamp rules.
    void DrawLamp(QPainter& canvas, const TRect& r, bool ellipse) const;
    // Where the lamp is drawn (the whole control while unknown).
    virtual TRect LedRect() const { return TRect{0, 0, width(), height()}; }

private:
    std::string m_caption = "1";
    QString m_captionText = QStringLiteral("1");
    TAlignment m_alignment = TAlignment::taCenter;
    QColor m_ledColor[3] = {clRed, clGray, clSilver};
    TqvLedStatus m_ledStatus = TqvLedStatus::qvStatusOff;
    int m_captionBottom = 0;
    bool m_settingCaption = false;
    TTextCache m_textCache;
};

// A round lamp of LedSize pixels below its caption, Spacing pixels under it
// (-1: centred in the room below the caption); with CenterVertical caption
// and lamp together are centred in the height.
class TqvOutputDisplay : public TqvCustomOutput {
    Q_OBJECT
public:
    // owner frees the lamp (see platform/Component.h); it gets no parent.
    explicit TqvOutputDisplay(QObject* owner = nullptr);

    int LedSize() const { return m_ledSize; }
    void SetLedSize(int size);
    int Spacing() const { return m_spacing; }
    // A value below -1 is stored as -1.
    void SetSpacing(int spacing);
    bool CenterVertical() const { return m_centerVertical; }
    void SetCenterVertical(bool center);

    void ChangeScale(int M, int D) override;

protected:
    void DrawCaption(QPainter& canvas) override;
    void DrawLed(QPainter& canvas) override;
    void FontChanged() override { Repaint(); }
    TRect LedRect() const override;

private:
    int m_ledSize = 17;
    bool m_captionDrawn = false;
    int m_spacing = 3;
    bool m_centerVertical = true;
};

// A compact lamp: the caption at the left, a rectangular lamp at the right
// bounded by LedMargin.
class TqvOutputShape : public TqvCustomOutput {
    Q_OBJECT
public:
    // owner frees the lamp (see platform/Component.h); it gets no parent.
    explicit TqvOutputShape(QObject* owner = nullptr);

    TqvMargin& LedMargin() { return m_ledMargin; }
    const TqvMargin& LedMargin() const { return m_ledMargin; }
    // Copies the four sides of margin.
    void SetLedMargin(const TqvMargin& margin);

    void ChangeScale(int M, int D) override;

protected:
    void DrawCaption(QPainter& canvas) override;
    void DrawLed(QPainter& canvas) override;
    void FontChanged() override { Repaint(); }
    TRect LedRect() const override;

private:
    // The x where the caption ends and the lamp begins.
    int Split() const;

    TqvMargin m_ledMargin;
};
