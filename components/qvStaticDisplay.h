#pragma once

#include "platform/Font.h"
#include "platform/Shape.h"
#include "platform/Vcl.h"

#include <QString>

#include <string>

// A digital value display: its Caption in red seven-segment digits, centred
// on a black field with a sunken edge, inside a margin of BorderSize pixels
// (white). It keeps its Caption apart from its control text and takes over a
// changed control text (TakeOverControlText). Every setter repaints only when
// the value changes; a font change repaints at once.
//
// The seven-segment fonts at hand draw their digits over the whole character
// height, where the digital font the sizes were chosen for leaves room above
// and below: a display keeps its size and Font, and draws its caption in the
// largest size up to Font's whose digits and status texts fit inside its
// field, a pixel inside its edge, so that a reading is never cut by its own edge.
// A decimal point is drawn by the display itself, a dot as thick as the
// segments in a gap of its own: the fonts' own point is a pixel wide at a
// panel's size, squeezed between two digits.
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

    // The drawn font for an area: made smaller for the digits' height (the
    // same for every caption, so that a reading keeps its size), then for
    // this caption's width.
    const TFont& FittedFont(int width, int height);

    std::string m_caption = "000";
    QString m_captionText = QStringLiteral("000");
    TAlignment m_alignment = TAlignment::taCenter;
    int m_borderSize = 0;
    TTextCache m_textCache;
    TFont m_drawnFont;
    unsigned m_drawnForVersion = 0;
    int m_drawnForHeight = -1;
    int m_heightFitPixels = 0;
    int m_drawnForWidth = -1;
    QString m_drawnForCaption;
};
