#pragma once

#include "platform/Shape.h"
#include "platform/Vcl.h"

#include <QString>

#include <string>

// A digital value display: its Caption in red seven-segment digits, centred
// on a black field with a sunken edge, inside a margin of BorderSize pixels
// (white). It keeps its Caption apart from its control text and takes over a
// changed control text (TakeOverControlText). Every setter repaints only when
// the value changes; a font change repaints at once.
class TqvStaticDisplay : public TShape {
    Q_OBJECT
public:
    // owner frees the display (see platform/Component.h); it gets no parent.
    explicit TqvStaticDisplay(QObject* owner = nullptr);

    const std::string& Caption() const { return m_caption; }
    // Compares exactly (letter case counts).
    void SetCaption(const std::string& caption);
    // Where the caption stands across the field (centred by default).
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    int BorderSize() const { return m_borderSize; }
    void SetBorderSize(int borderSize);

    // The inherited scaling, then a positive BorderSize scaled by M / D, rounded.
    void ChangeScale(int M, int D) override;

protected:
    void Paint(QPainter& canvas) override;
    void TextChanged() override;
    void FontChanged() override { Repaint(); }

private:
    // The black field with its edge and the caption, at (0, 0).
    void DrawField(QPainter& canvas, int width, int height, unsigned flags, bool enabled);

    std::string m_caption = "000";
    QString m_captionText = QStringLiteral("000");
    TAlignment m_alignment = TAlignment::taCenter;
    int m_borderSize = 0;
    TTextCache m_textCache;
};
