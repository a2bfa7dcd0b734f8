#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>

#include <functional>
#include <optional>
#include <string>

// A control's font as the class library describes it: a family name, a height
// in pixels (negative: the character height; positive: the cell height with
// the internal leading), a size in points at 96 pixels per inch, a colour and
// a style. The owning control hears every change through OnChange. The Qt
// font and its metrics are made once per change and cached.
class TFont {
public:
    enum Style : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

    TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name);
    int Height() const { return m_height; }
    void SetHeight(int height);
    // Points at 96 pixels per inch: -Height * 72 / 96, rounded.
    int Size() const;
    void SetSize(int points);
    const QColor& Color() const { return m_color; }
    void SetColor(const QColor& color);
    unsigned Styles() const { return m_style; }
    void SetStyles(unsigned styles);
    bool Bold() const { return (m_style & fsBold) != 0; }
    // Text direction in tenths of a degree, counter-clockwise (900 reads upward).
    int Orientation() const { return m_orientation; }
    void SetOrientation(int tenths);

    // Copies every attribute of another font and notifies once.
    void Assign(const TFont& other);

    const QFont& ToQFont() const;
    // The Qt font's identity text (equal for equal fonts).
    const QString& Key() const;
    // Grows with every change of what the Qt font is made from.
    unsigned Version() const { return m_version; }
    const QFontMetrics& Metrics() const;

    // Called after every change; set by the control that owns the font.
    std::function<void()> OnChange;

private:
    void Changed();

    std::string m_name = "MS Sans Serif";
    int m_height = -11;
    QColor m_color{0, 0, 0};
    unsigned m_style = 0;
    int m_orientation = 0;
    unsigned m_version = 0;
    mutable std::optional<QFont> m_font;
    mutable std::optional<QFontMetrics> m_metrics;
    mutable QString m_key;
};
