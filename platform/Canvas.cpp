/*
 * Draws shapes and text on a QPainter by integer pixel rules and keeps text layouts for reuse.
 * Shapes convert their pen and brush to Qt's and pass on a rectangle one pixel smaller. Text takes
 * one of two paths: plain lines that do not wrap are placed by PlaceText and clipped by
 * DrawInside, the rest goes to Qt's layout. TTextCache::Draw first runs Prepare, which takes the
 * layout from its own last call, from the table shared by the controls, or from MakeLayout. Pens
 * and brushes set here stay set on the painter afterwards.
 */
#include "platform/Canvas.h"

#include "platform/Font.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool IsPlainLine(const QString& text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
           !text.contains(QLatin1Char('\t'));
}

// Where a text block of w x h stands in r by the flags: across only when
// horizontal is set, up and down only for a single line.
QPoint PlaceText(const TRect& r, unsigned flags, int w, int h, bool horizontal)
{
    int x = r.Left;
    if (horizontal) {
        // Centre wins when both flags are set. With r from 0 to 100 and w 31, x is 69 / 2 = 34;
        // with w 121 it is -10, so the text overhangs on both sides and DrawInside clips it.
        if (flags & DT_CENTER)
            x = r.Left + (r.Width() - w) / 2;
        else if (flags & DT_RIGHT)
            x = r.Right - w;
    }
    int y = r.Top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = r.Top + (r.Height() - h) / 2;
        else if (flags & DT_BOTTOM)
            y = r.Bottom - h;
    }
    return QPoint(x, y);
}

// Runs draw, clipped to r when the block at `at` reaches out of it (and
// DT_NOCLIP is not set); a block inside r needs no clip.
template <typename Draw>
void DrawInside(QPainter& canvas, const TRect& r, unsigned flags, QPoint at, int w, int h, Draw draw)
{
    const bool clip = !(flags & DT_NOCLIP) &&
                      (at.x() < r.Left || at.y() < r.Top || at.x() + w > r.Right || at.y() + h > r.Bottom);
    if (clip) {
        canvas.save();
        // Intersecting keeps a clip the caller has already set; replacing it would let the text
        // out of that area.
        canvas.setClipRect(r.ToQRect(), Qt::IntersectClip);
    }
    draw();
    if (clip)
        canvas.restore();
}

// Single-line texts and texts without line breaks are placed with integer
// arithmetic, as the canvas does; wrapped text is left to Qt's layout.
bool UsesSimplePath(const QString& text, unsigned flags)
{
    return IsPlainLine(text) && ((flags & DT_SINGLELINE) || !(flags & DT_WORDBREAK));
}

int QtFlags(unsigned flags)
{
    int q = 0;
    if (flags & DT_CENTER)
        q |= Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        q |= Qt::AlignRight;
    else
        q |= Qt::AlignLeft;
    if (flags & DT_SINGLELINE) {
        q |= Qt::TextSingleLine;
        if (flags & DT_VCENTER)
            q |= Qt::AlignVCenter;
        else if (flags & DT_BOTTOM)
            q |= Qt::AlignBottom;
        else
            q |= Qt::AlignTop;
    } else {
        q |= Qt::AlignTop;
    }
    if (flags & DT_WORDBREAK)
        q |= Qt::TextWordWrap;
    if (flags & DT_EXPANDTABS)
        q |= Qt::TextExpandTabs;
    if (flags & DT_NOCLIP)
        q |= Qt::TextDontClip;
    return q;
}

QPen PenOf(const TPen& pen)
{
    if (pen.Style == TPenStyle::psClear)
        return QPen(Qt::NoPen);
    QPen qpen(pen.Color);
    // Width 0 is Qt's cosmetic pen, one pixel wide however the painter is scaled.
    qpen.setWidth(pen.Width <= 1 ? 0 : pen.Width);
    qpen.setJoinStyle(Qt::MiterJoin);
    return qpen;
}

QBrush BrushOf(const TBrush& brush)
{
    return brush.Style == TBrushStyle::bsClear ? QBrush(Qt::NoBrush) : QBrush(brush.Color);
}

// The rectangle Qt strokes so that the outline covers r's pixels, Right and
// Bottom excluded; without a pen it is also the area filled.
QRect ShapeRect(const TRect& r)
{
    // A one-pixel outline on a QRect of width n covers n + 1 pixels. For r from 0 to 10 the QRect
    // is 9 wide and the stroke covers columns 0 to 9, leaving column 10 alone.
    return QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
}

} // namespace

void FillRect(QPainter& canvas, const TRect& r, const QColor& color)
{
    if (r.Width() > 0 && r.Height() > 0)
        canvas.fillRect(r.ToQRect(), color);
}

void DrawRectangle(QPainter& canvas, const TRect& r, const TBrush& brush, const TPen& pen)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    if (pen.Style == TPenStyle::psClear) {
        if (brush.Style != TBrushStyle::bsClear && r.Width() > 1 && r.Height() > 1)
            canvas.fillRect(ShapeRect(r), brush.Color);
        return;
    }
    canvas.setPen(PenOf(pen));
    canvas.setBrush(BrushOf(brush));
    canvas.drawRect(ShapeRect(r));
}

void DrawEllipse(QPainter& canvas, const TRect& r, const TBrush& brush, const TPen& pen)
{
    if (r.Width() <= 1 || r.Height() <= 1)
        return;
    canvas.setPen(PenOf(pen));
    canvas.setBrush(BrushOf(brush));
    canvas.drawEllipse(ShapeRect(r));
}

void DrawEllipseCached(QPainter& canvas, const TRect& r, const TBrush& brush, const TPen& pen)
{
    if (r.Width() <= 1 || r.Height() <= 1)
        return;
    struct Key {
        int w, h;
        QRgb fill, outline;
        bool hasFill, hasPen;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        QPixmap picture;
    };
    // A few lamp looks are in use at a time; used on the GUI thread only.
    static std::vector<Entry> cache;
    const Key key{r.Width(), r.Height(), brush.Color.rgba(), pen.Color.rgba(), brush.Style != TBrushStyle::bsClear,
                  pen.Style != TPenStyle::psClear};
    auto it = std::find_if(cache.begin(), cache.end(), [&key](const Entry& e) { return e.key == key; });
    if (it == cache.end()) {
        // Entries stand in the order they were made, so the one dropped is the oldest, even if it
        // was drawn a moment ago.
        if (cache.size() >= 32)
            cache.erase(cache.begin());
        QPixmap picture(r.Width(), r.Height());
        picture.fill(Qt::transparent);
        {
            // The inner block ends this painter before the picture is copied into the cache; a
            // pixmap should not be copied while it is being painted on.
            QPainter p(&picture);
            DrawEllipse(p, TRect{0, 0, r.Width(), r.Height()}, brush, pen);
        }
        cache.push_back(Entry{key, picture});
        it = cache.end() - 1;
    }
    canvas.drawPixmap(r.Left, r.Top, it->picture);
}

void DrawRoundRect(QPainter& canvas, const TRect& r, int ellipseWidth, int ellipseHeight, const TBrush& brush,
                   const TPen& pen)
{
    if (r.Width() <= 1 || r.Height() <= 1)
        return;
    canvas.setPen(PenOf(pen));
    canvas.setBrush(BrushOf(brush));
    canvas.drawRoundedRect(ShapeRect(r), ellipseWidth / 2.0, ellipseHeight / 2.0);
}

void DrawEdgeSunken(QPainter& canvas, TRect& r, bool adjust)
{
    // For e from 0 to 10 the upper and left lines cover pixels 0 to 8, the lower and right ones 0
    // to 9, so the corners (9, 0) and (0, 9) take lowerRight.
    auto edge = [&canvas](const TRect& e, const QColor& upperLeft, const QColor& lowerRight) {
        if (e.Width() <= 0 || e.Height() <= 0)
            return;
        // Upper and left lines stop short of the lower-left and upper-right
        // corners, which belong to the lower and right lines.
        canvas.fillRect(QRect(e.Left, e.Top, 1, e.Height() - 1), upperLeft);
        canvas.fillRect(QRect(e.Left, e.Top, e.Width() - 1, 1), upperLeft);
        canvas.fillRect(QRect(e.Right - 1, e.Top, 1, e.Height()), lowerRight);
        canvas.fillRect(QRect(e.Left, e.Bottom - 1, e.Width(), 1), lowerRight);
    };
    edge(r, clBtnShadow, clBtnHighlight);
    TRect inner = r;
    inner.Inflate(-1, -1);
    edge(inner, cl3DDkShadow, cl3DLight);
    if (adjust)
        r.Inflate(-2, -2);
}

TRect CalcTextRect(const QFontMetrics& metrics, const QString& text, const TRect& r, unsigned flags)
{
    TRect out = r;
    if (UsesSimplePath(text, flags)) {
        out.Right = r.Left + metrics.horizontalAdvance(text);
        out.Bottom = r.Top + metrics.height();
        return out;
    }
    // Without wrapping the field is made so wide that lines end just at the text's own breaks. An
    // empty or inverted r still gets a wrap width of 1.
    const int width = (flags & DT_WORDBREAK) ? std::max(r.Width(), 1) : 1 << 20;
    const QRect box = metrics.boundingRect(QRect(0, 0, width, 1 << 20), QtFlags(flags & ~DT_NOCLIP) & ~Qt::AlignVertical_Mask, text);
    out.Right = r.Left + box.width();
    out.Bottom = r.Top + box.height();
    return out;
}

int DrawText(QPainter& canvas, const QFontMetrics& metrics, const QString& text, TRect& r, unsigned flags)
{
    if (flags & DT_CALCRECT) {
        r = CalcTextRect(metrics, text, r, flags);
        return r.Height();
    }
    if (!UsesSimplePath(text, flags)) {
        const QRect box = r.ToQRect();
        QRect used;
        canvas.drawText(box, QtFlags(flags), text, &used);
        return used.height();
    }
    const int textWidth = metrics.horizontalAdvance(text);
    const int textHeight = metrics.height();
    const QPoint at = PlaceText(r, flags, textWidth, textHeight, true);
    // QPainter::drawText takes the baseline, so the ascent is added to the top: a top of 10 and an
    // ascent of 12 draw at y 22.
    DrawInside(canvas, r, flags, at, textWidth, textHeight,
               [&] { canvas.drawText(QPoint(at.x(), at.y() + metrics.ascent()), text); });
    return textHeight;
}

int DrawText(QPainter& canvas, const QString& text, TRect& r, unsigned flags)
{
    return DrawText(canvas, canvas.fontMetrics(), text, r, flags);
}

QString FitText(const QFontMetrics& metrics, const QString& text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString t = text;
    // The text is known to be too wide, so one character goes before the first measurement. With
    // characters 10 wide, dots 15 together and width 50, "abcdef" is tried as "abcde..." (65) and
    // "abcd..." (55) and returned as "abc..." (45). A bare "..." may still be wider than width.
    do {
        t.chop(1);
    } while (!t.isEmpty() && metrics.horizontalAdvance(t + dots) > width);
    return t + dots;
}

namespace {
// The flags that can change a wrapped layout. Vertical placement and clipping are applied when
// drawing, so they stay out of the key and do not split equal layouts.
constexpr unsigned kLayoutFlags = DT_CENTER | DT_RIGHT | DT_WORDBREAK | DT_SINGLELINE;
} // namespace

namespace {

// Laid-out texts shared by every control: displays and lamps show the same
// few texts in the same fonts over and over ("---", "OUT1", readings).
struct TLayoutKey {
    QString text;
    QString font;
    int width;
    unsigned flags;
    bool operator==(const TLayoutKey&) const = default;
};

size_t qHash(const TLayoutKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.width, key.flags);
}

struct TLayout {
    QStaticText text;
    int width = 0;
    int height = 0;
};

// Used on the GUI thread only; emptied when it grows large.
QHash<TLayoutKey, TLayout>& SharedLayouts()
{
    static QHash<TLayoutKey, TLayout> layouts;
    return layouts;
}

constexpr qsizetype kMaxSharedLayouts = 8192;

TLayout MakeLayout(const TFont& font, const QString& text, int width, bool wrap, unsigned flags)
{
    TLayout layout;
    layout.text.setText(text);
    // QStaticText otherwise guesses the format, and a text that looks like markup would be drawn
    // as rich text.
    layout.text.setTextFormat(Qt::PlainText);
    if (wrap) {
        QTextOption option(Qt::Alignment(QtFlags(flags) & Qt::AlignHorizontal_Mask));
        option.setWrapMode(QTextOption::WordWrap);
        layout.text.setTextOption(option);
        layout.text.setTextWidth(std::max(width, 1));
        // The font must be given before size() is asked, or the size would be that of a layout in
        // another font.
        layout.text.prepare(QTransform(), font.ToQFont());
        const QSizeF size = layout.text.size();
        layout.width = static_cast<int>(std::ceil(size.width()));
        layout.height = static_cast<int>(std::ceil(size.height()));
    } else {
        layout.text.prepare(QTransform(), font.ToQFont());
        // The laid-out width: measuring the text apart would shape it twice.
        layout.width = qRound(layout.text.size().width());
        // The font's line height, as in DrawText's simple path, so that PlaceText finds the same y
        // with and without the cache.
        layout.height = font.Metrics().height();
    }
    return layout;
}

} // namespace

void TTextCache::Prepare(const TFont& font, const QString& text, int width, unsigned flags)
{
    const bool wrap = (flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE);
    // With -1 the key of an unwrapped text does not depend on r's width, so a resized control
    // needs no new layout.
    const int layoutWidth = wrap ? width : -1;
    // Unwrapped text is aligned by PlaceText, so its alignment flags are dropped: DT_CENTER,
    // DT_VCENTER and DT_SINGLELINE (0x25) become 0x20. Wrapped text is aligned inside its layout
    // and keeps them: DT_WORDBREAK, DT_CENTER and DT_NOCLIP (0x111) become 0x11.
    const unsigned layoutFlags = flags & (wrap ? kLayoutFlags : DT_SINGLELINE);
    // The address alone would not show a font changed in place, hence the version beside it. The
    // stored pointer is compared, not dereferenced.
    if (m_valid && m_font == &font && m_fontVersion == font.Version() && m_width == layoutWidth &&
        m_flags == layoutFlags && m_text == text)
        return;
    m_font = &font;
    m_fontVersion = font.Version();
    m_width = layoutWidth;
    m_flags = layoutFlags;
    m_text = text;
    m_valid = true;
    QHash<TLayoutKey, TLayout>& shared = SharedLayouts();
    TLayoutKey key{text, font.Key(), layoutWidth, layoutFlags};
    auto it = shared.constFind(key);
    if (it == shared.constEnd()) {
        // Each TTextCache holds its own QStaticText in m_static, so emptying the table takes no
        // text away from a control; it costs new layouts when they are next asked for.
        if (shared.size() >= kMaxSharedLayouts)
            shared.clear();
        it = shared.insert(std::move(key), MakeLayout(font, text, width, wrap, flags));
    }
    m_static = it->text;
    m_textWidth = it->width;
    m_textHeight = it->height;
}

int TTextCache::TextHeight(const TFont& font, const QString& text, const TRect& r, unsigned flags)
{
    if (!IsPlainLine(text))
        return CalcTextRect(font.Metrics(), text, r, flags).Height();
    Prepare(font, text, r.Width(), flags);
    return m_textHeight;
}

int TTextCache::Draw(QPainter& canvas, const TFont& font, const QString& text, TRect& r, unsigned flags)
{
    // DT_CALCRECT has to change r, which the cached path below does not do.
    if (!IsPlainLine(text) || (flags & DT_CALCRECT))
        return DrawText(canvas, font.Metrics(), text, r, flags);
    Prepare(font, text, r.Width(), flags);
    // A wrapped block is aligned line by line by its layout.
    const bool wrap = (flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE);
    const QPoint at = PlaceText(r, flags, m_textWidth, m_textHeight, !wrap);
    // drawStaticText takes the top left corner, not the baseline, so no ascent is added here.
    DrawInside(canvas, r, flags, at, m_textWidth, m_textHeight, [&] { canvas.drawStaticText(at, m_static); });
    return m_textHeight;
}

int TTextCache::DrawInState(QPainter& canvas, const TFont& font, const QString& text, TRect& r, unsigned flags,
                            bool enabled, const QColor& colour)
{
    if (enabled) {
        canvas.setPen(colour);
        return Draw(canvas, font, text, r, flags);
    }
    // The highlight goes first, so that the shadow text lies over it where they overlap. It is
    // drawn in a moved copy, so r and the returned height come from the drawing in place.
    TRect shifted = r;
    shifted.Offset(1, 1);
    canvas.setPen(clBtnHighlight);
    Draw(canvas, font, text, shifted, flags);
    canvas.setPen(clBtnShadow);
    return Draw(canvas, font, text, r, flags);
}
