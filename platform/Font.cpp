/*
 * Holds a control's font attributes and turns them into a QFont on demand. A setter that meets a
 * new value stores it and calls Changed, which drops the cached font, key and metrics together;
 * ToQFont, Key and Metrics rebuild them when next asked, the last two from ToQFont. SetColor
 * notifies without touching the caches or the version.
 */
#include "platform/Font.h"

#include "platform/QtText.h"
#include "platform/Vcl.h"

#include <algorithm>

namespace {

constexpr int kPixelsPerInch = 96;

QFont MakeFont(const std::string& name, int pixelSize, unsigned style)
{
    QFont font(ToQString(name));
    font.setPixelSize(std::max(pixelSize, 1));
    font.setBold((style & TFont::fsBold) != 0);
    font.setItalic((style & TFont::fsItalic) != 0);
    font.setUnderline((style & TFont::fsUnderline) != 0);
    font.setStrikeOut((style & TFont::fsStrikeOut) != 0);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

} // namespace

TFont::TFont() = default;

void TFont::SetName(const std::string& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Changed();
}

void TFont::SetHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    Changed();
}

int TFont::Size() const
{
    return -MulDiv(m_height, 72, kPixelsPerInch);
}

void TFont::SetSize(int points)
{
    // Eight points give 8 * 96 / 72 = 10.67, so a height of -11; Size turns -11 into 8.25 and
    // reports 8.
    SetHeight(-MulDiv(points, kPixelsPerInch, 72));
}

void TFont::SetColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    // The colour is not part of the Qt font: the cache stays.
    if (OnChange)
        OnChange();
}

void TFont::SetStyles(unsigned styles)
{
    if (styles == m_style)
        return;
    m_style = styles;
    Changed();
}

void TFont::SetOrientation(int tenths)
{
    if (tenths == m_orientation)
        return;
    m_orientation = tenths;
    Changed();
}

void TFont::Assign(const TFont& other)
{
    if (&other == this)
        return;
    m_name = other.m_name;
    m_height = other.m_height;
    m_color = other.m_color;
    m_style = other.m_style;
    m_orientation = other.m_orientation;
    Changed();
}

const QFont& TFont::ToQFont() const
{
    if (!m_font) {
        if (m_height <= 0) {
            // Height 0 falls back to 11 pixels; -13 asks for characters of 13 pixels.
            m_font = MakeFont(m_name, m_height == 0 ? 11 : -m_height, m_style);
        } else {
            // A cell height: the largest character size whose line fits in it.
            int size = m_height;
            QFont font = MakeFont(m_name, size, m_style);
            // Starts at the cell height itself and steps down a pixel at a time; size 1 is taken
            // even if its line is still too high.
            while (size > 1 && QFontMetrics(font).height() > m_height) {
                --size;
                font = MakeFont(m_name, size, m_style);
            }
            m_font = font;
        }
    }
    // The reference holds until the next Changed, which destroys the cached font.
    return *m_font;
}

const QString& TFont::Key() const
{
    if (m_key.isEmpty())
        m_key = ToQFont().key();
    return m_key;
}

const QFontMetrics& TFont::Metrics() const
{
    if (!m_metrics)
        m_metrics.emplace(ToQFont());
    return *m_metrics;
}

void TFont::Changed()
{
    ++m_version;
    // The caches go before OnChange runs, since a handler may ask for the font at once, as
    // TCustomLabel's does.
    m_font.reset();
    m_key.clear();
    m_metrics.reset();
    if (OnChange)
        OnChange();
}
