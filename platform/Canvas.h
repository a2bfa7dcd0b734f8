#pragma once

#include "platform/Vcl.h"

#include <QColor>
#include <QStaticText>
#include <QString>

class QFontMetrics;
class QPainter;
class TFont;

// Drawing with the rules of the class library's canvas, on a QPainter without
// antialiasing: every rectangle excludes its Right column and Bottom row, an
// outline is drawn inside that rectangle, and a shape without a pen is one
// pixel smaller on the right and at the bottom.

enum class TBrushStyle { bsSolid, bsClear };
enum class TPenStyle { psSolid, psClear };

struct TBrush {
    QColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
    bool operator==(const TBrush&) const = default;
};

struct TPen {
    QColor Color = clBlack;
    TPenStyle Style = TPenStyle::psSolid;
    int Width = 1;
    bool operator==(const TPen&) const = default;
};

// An ellipse as DrawEllipse draws it, kept as a picture per size and colours
// and drawn with one copy (lamps are drawn many times alike).
void DrawEllipseCached(QPainter& canvas, const TRect& r, const TBrush& brush, const TPen& pen);

// Text drawing flags.
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;   // single line only
inline constexpr unsigned DT_BOTTOM = 0x8;    // single line only
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;

void FillRect(QPainter& canvas, const TRect& r, const QColor& color);
void DrawRectangle(QPainter& canvas, const TRect& r, const TBrush& brush, const TPen& pen);
void DrawEllipse(QPainter& canvas, const TRect& r, const TBrush& brush, const TPen& pen);
void DrawRoundRect(QPainter& canvas, const TRect& r, int ellipseWidth, int ellipseHeight, const TBrush& brush,
                   const TPen& pen);
// A sunken two-pixel edge along r (shadow above and left, light below and
// right); with adjust, r shrinks by the edge's width.
void DrawEdgeSunken(QPainter& canvas, TRect& r, bool adjust);

// Draws text in r with the painter's font and pen colour, clipped to r unless
// DT_NOCLIP. With DT_CALCRECT nothing is drawn: r's Right and Bottom become
// the text's extent (wrapped at r's width with DT_WORDBREAK). Returns the
// text's height.
int DrawText(QPainter& canvas, const QFontMetrics& metrics, const QString& text, TRect& r, unsigned flags);
int DrawText(QPainter& canvas, const QString& text, TRect& r, unsigned flags);
// Measures as DrawText with DT_CALCRECT does, without a painter.
TRect CalcTextRect(const QFontMetrics& metrics, const QString& text, const TRect& r, unsigned flags);

// The text fitted to a width: when it is wider, characters are removed from
// its end until it fits with "..." appended, or nothing is left but "...".
QString FitText(const QFontMetrics& metrics, const QString& text, int width);

// A control's text laid out once for repeated drawing: drawn as DrawText
// draws it, laid out again only when the text, the font, the wrap width or
// the flags change. Texts with line breaks or tabs are drawn without it.
class TTextCache {
public:
    int Draw(QPainter& canvas, const TFont& font, const QString& text, TRect& r, unsigned flags);
    // Draws in colour while enabled; disabled, embossed: in the highlight
    // colour a pixel down and right, then in the shadow colour in place.
    int DrawInState(QPainter& canvas, const TFont& font, const QString& text, TRect& r, unsigned flags, bool enabled,
                    const QColor& colour);
    // The height the text takes in r (wrapped at r's width with DT_WORDBREAK).
    int TextHeight(const TFont& font, const QString& text, const TRect& r, unsigned flags);

private:
    void Prepare(const TFont& font, const QString& text, int width, unsigned flags);

    QStaticText m_static;
    QString m_text;
    const TFont* m_font = nullptr;
    unsigned m_fontVersion = 0;
    int m_width = -1;
    unsigned m_flags = 0;
    int m_textWidth = 0;
    int m_textHeight = 0;
    bool m_valid = false;
};
