#include "components/qvStaticDisplay.h"

#include "components/Resources.h"
#include "platform/Canvas.h"
#include "platform/QtText.h"

#include <QFontMetrics>
#include <QHash>
#include <QSet>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

TqvStaticDisplay::TqvStaticDisplay(QObject* owner) : TShape(owner)
{
    InstallDigitalFontFallback();
    Font().SetName(kDigitalFontName);
    Font().SetHeight(-40);
    Font().SetColor(clRed);
    SetBrush(TBrush{clWhite, TBrushStyle::bsSolid});
    SetPenStyle(TPenStyle::psClear);
    resize(76, 45);
}

void TqvStaticDisplay::SetCaption(const std::string& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_captionText = ToQString(caption);
    // Only the inside of the field shows the caption.
    const int inset = m_borderSize + 2;
    update(QRect(inset, inset, width() - 2 * inset - 1, height() - 2 * inset - 1));
}

void TqvStaticDisplay::SetAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    Repaint();
}

void TqvStaticDisplay::SetBorderSize(int borderSize)
{
    if (borderSize == m_borderSize)
        return;
    m_borderSize = borderSize;
    Repaint();
}

void TqvStaticDisplay::ChangeScale(int M, int D)
{
    TShape::ChangeScale(M, D);
    if (m_borderSize > 0)
        SetBorderSize(MulDiv(m_borderSize, M, D));
}

void TqvStaticDisplay::TextChanged()
{
    if (const auto taken = TakeOverControlText(Text()))
        SetCaption(*taken);
}

namespace {

// The field of a display (black, with its sunken edge and the caption on
// it), drawn once for each look and then copied: a panel's displays show the
// same few readings and status texts again and again.
struct TFieldKey {
    int width;
    int height;
    QString caption;
    QString font;
    QRgb colour;
    unsigned flags;
    bool enabled;
    bool operator==(const TFieldKey&) const = default;
};

size_t qHash(const TFieldKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.caption, key.font, key.colour, key.flags, key.enabled);
}

// Used on the GUI thread only; emptied when it grows large. A look gets a
// picture the second time it is drawn: a look seen once is drawn directly.
QHash<TFieldKey, QPixmap>& FieldPictures()
{
    static QHash<TFieldKey, QPixmap> pictures;
    return pictures;
}

QSet<size_t>& LooksSeenOnce()
{
    static QSet<size_t> seen;
    return seen;
}

constexpr qsizetype kMaxFieldPictures = 2048;

} // namespace

void TqvStaticDisplay::Paint(QPainter& canvas)
{
    // Without a margin or an outline the shape lies wholly under the field.
    if (m_borderSize != 0 || Pen().Style != TPenStyle::psClear)
        TShape::Paint(canvas);
    const TRect field{m_borderSize, m_borderSize, width() - m_borderSize - 1, height() - m_borderSize - 1};
    if (field.Width() <= 0 || field.Height() <= 0)
        return;
    unsigned flags = DT_VCENTER | DT_SINGLELINE;
    if (m_alignment == TAlignment::taCenter)
        flags |= DT_CENTER;
    else if (m_alignment == TAlignment::taRightJustify)
        flags |= DT_RIGHT;
    const bool enabled = IsOwnEnabled(this);
    QHash<TFieldKey, QPixmap>& pictures = FieldPictures();
    TFieldKey key{field.Width(), field.Height(), m_captionText, Font().Key(), Font().Color().rgba(), flags, enabled};
    const auto it = pictures.constFind(key);
    if (it != pictures.constEnd()) {
        canvas.drawPixmap(field.Left, field.Top, *it);
        return;
    }
    QSet<size_t>& seen = LooksSeenOnce();
    const size_t hash = qHash(key);
    if (!seen.contains(hash)) {
        if (seen.size() >= kMaxFieldPictures)
            seen.clear();
        seen.insert(hash);
        canvas.translate(field.Left, field.Top);
        DrawField(canvas, field.Width(), field.Height(), flags, enabled);
        canvas.translate(-field.Left, -field.Top);
        return;
    }
    if (pictures.size() >= kMaxFieldPictures)
        pictures.clear();
    QPixmap picture(field.Width(), field.Height());
    {
        QPainter p(&picture);
        DrawField(p, field.Width(), field.Height(), flags, enabled);
    }
    canvas.drawPixmap(field.Left, field.Top, *pictures.insert(std::move(key), picture));
}

namespace {

// A decimal point as the display draws it: a square dot as thick as the
// digits' segments, alone in a gap of its own between the digits. The
// seven-segment font's own point takes no room and, at a panel's size, is
// one pixel wide squeezed between two digits ("-18.5" would read "- 185").
struct TPointShape {
    int dot = 0;
    int gap = 0;
    // The bottom of the digits' ink, from the baseline (the dot's bottom).
    int bottom = 0;
};

const QString kDigits = QStringLiteral("0123456789");

TPointShape PointShape(const QFontMetrics& metrics)
{
    const QRect digits = metrics.tightBoundingRect(kDigits);
    TPointShape shape;
    shape.dot = std::max(2, qRound(digits.height() / 7.0));
    shape.gap = shape.dot + 2 * std::max(1, shape.dot / 3);
    shape.bottom = digits.bottom();
    return shape;
}

// The width a caption takes as the display draws it, its ink included.
int CaptionWidth(const QFontMetrics& metrics, const QString& text)
{
    const auto pieceWidth = [&metrics](const QString& piece) {
        if (piece.isEmpty())
            return 0;
        return std::max(metrics.horizontalAdvance(piece), metrics.tightBoundingRect(piece).width());
    };
    if (!text.contains(QLatin1Char('.')))
        return pieceWidth(text);
    const QStringList pieces = text.split(QLatin1Char('.'));
    int width = static_cast<int>(pieces.size() - 1) * PointShape(metrics).gap;
    for (const QString& piece : pieces)
        width += pieceWidth(piece);
    return width;
}

} // namespace

void TqvStaticDisplay::DrawField(QPainter& canvas, int width, int height, unsigned flags, bool enabled)
{
    TRect r{0, 0, width, height};
    FillRect(canvas, r, clBlack);
    DrawEdgeSunken(canvas, r, true);
    if (m_captionText.isEmpty())
        return;
    const TFont& font = FittedFont(r.Width(), r.Height());
    canvas.setFont(font.ToQFont());
    if (!m_captionText.contains(QLatin1Char('.'))) {
        m_textCache.DrawInState(canvas, font, m_captionText, r, flags, enabled, Font().Color());
        return;
    }
    // The pieces between the points, left to right, with each point's dot
    // in its gap; the whole placed as the caption would be.
    const QFontMetrics& metrics = font.Metrics();
    const TPointShape point = PointShape(metrics);
    const int captionWidth = CaptionWidth(metrics, m_captionText);
    int x = r.Left;
    if (flags & DT_CENTER)
        x = r.Left + (r.Width() - captionWidth) / 2;
    else if (flags & DT_RIGHT)
        x = r.Right - captionWidth;
    const int baseline = r.Top + (r.Height() - metrics.height()) / 2 + metrics.ascent();
    const auto drawDot = [&](int left) {
        const QRect dot(left + (point.gap - point.dot) / 2, baseline + point.bottom - point.dot + 1, point.dot,
                        point.dot);
        if (enabled) {
            canvas.fillRect(dot, Font().Color());
        } else {
            canvas.fillRect(dot.translated(1, 1), clBtnHighlight);
            canvas.fillRect(dot, clBtnShadow);
        }
    };
    const QStringList pieces = m_captionText.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            drawDot(x);
            x += point.gap;
        }
        const QString& piece = pieces[i];
        if (piece.isEmpty())
            continue;
        TRect area{x, r.Top, std::max(x, r.Right), r.Bottom};
        m_textCache.DrawInState(canvas, font, piece, area, DT_VCENTER | DT_SINGLELINE, enabled, Font().Color());
        x += CaptionWidth(metrics, piece);
    }
}

namespace {

// What a display shows besides numbers: the status texts and "Off".
const QString kTallestTexts = QStringLiteral("0123456789-.ENR/rOf");
constexpr int kSmallestPixels = 6;

// The ink of text drawn as a single line centred in a width x height area
// (as DrawText with DT_VCENTER places it), one pixel clear of the area's edge.
bool InkFits(const QFontMetrics& metrics, const QString& text, int width, int height, bool across)
{
    const QRect ink = metrics.tightBoundingRect(text);
    const int baseline = (height - metrics.height()) / 2 + metrics.ascent();
    if (baseline + ink.top() < 1 || baseline + ink.bottom() > height - 2)
        return false;
    return !across || CaptionWidth(metrics, text) <= width - 2;
}

} // namespace

const TFont& TqvStaticDisplay::FittedFont(int width, int height)
{
    const TFont& font = Font();
    // Nothing is drawn yet while m_drawnForHeight is -1.
    if (m_drawnForVersion == font.Version() && m_drawnForHeight == height && m_drawnForWidth == width &&
        m_drawnForCaption == m_captionText)
        return m_drawnFont;
    const int fontPixels = font.ToQFont().pixelSize();
    if (m_drawnForVersion != font.Version() || m_drawnForHeight != height) {
        m_drawnFont.Assign(font);
        int pixels = fontPixels;
        while (pixels > kSmallestPixels && !InkFits(m_drawnFont.Metrics(), kTallestTexts, width, height, false)) {
            --pixels;
            m_drawnFont.SetHeight(-pixels);
        }
        m_heightFitPixels = pixels;
    }
    // A caption too wide for the field is made smaller still; the next one
    // starts again from the height's size.
    int pixels = m_heightFitPixels;
    const int heightFit = pixels == fontPixels ? font.Height() : -pixels;
    if (m_drawnFont.Height() != heightFit)
        m_drawnFont.SetHeight(heightFit);
    while (pixels > kSmallestPixels && !InkFits(m_drawnFont.Metrics(), m_captionText, width, height, true)) {
        --pixels;
        m_drawnFont.SetHeight(-pixels);
    }
    m_drawnForVersion = font.Version();
    m_drawnForHeight = height;
    m_drawnForWidth = width;
    m_drawnForCaption = m_captionText;
    return m_drawnFont;
}
