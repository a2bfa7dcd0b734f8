/*
 * Turns a skin into lines of text and keeps them only in compressed form. Store builds and
 * compresses the text, and ApplyTo unpacks it and sets the elements one by one. The stream methods
 * move the compressed bytes unchanged, with no length in front, so a stored skin has to be the
 * last thing in its stream. Loading and applying both go through Uncompressed, which decides
 * whether bytes are a skin.
 */
#include "platform/bsCompressedStoredSkin.h"

#include "platform/Stream.h"
#include "platform/bsSkinData.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

namespace {

constexpr const char* kMagic = "TavrolSkin 1";
// A stored skin is a few kilobytes; anything far larger is not one.
constexpr qsizetype kMaxStoredSize = 1 << 20;

// The order of the six colours is the stored format and must match the targets in ParseElement.
// Each is written as #rrggbb, so alpha is not kept.
QByteArray ColourList(const TbsSkinElement& e)
{
    QByteArray text;
    for (const QColor& c : {e.Face, e.Frame, e.Light, e.Shadow, e.Text, e.Hover}) {
        if (!text.isEmpty())
            text += ',';
        text += c.name(QColor::HexRgb).toLatin1();
    }
    return text;
}

// Colours are assigned as they are read, so after a false result the element may be partly filled
// and should be dropped, as ApplyTo does.
bool ParseElement(const QByteArray& colours, TbsSkinElement& element)
{
    const QList<QByteArray> parts = colours.split(',');
    if (parts.size() != 6)
        return false;
    QColor* targets[] = {&element.Face, &element.Frame, &element.Light, &element.Shadow, &element.Text, &element.Hover};
    for (int i = 0; i < 6; ++i) {
        const QColor colour = QColor::fromString(QString::fromLatin1(parts[i]));
        if (!colour.isValid())
            return false;
        *targets[i] = colour;
    }
    return true;
}

// The stored text, or an empty array when the compressed bytes are not a skin.
QByteArray Uncompressed(const std::string& compressed)
{
    if (compressed.size() < 4)
        return {};
    const auto* b = reinterpret_cast<const unsigned char*>(compressed.data());
    // qCompress puts the uncompressed length in front as four bytes, highest first: 00 00 10 00
    // means 4096. Checking it here turns away oversized claims before qUncompress runs.
    const std::uint32_t expected = (std::uint32_t(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    if (expected == 0 || expected > kMaxStoredSize)
        return {};
    const QByteArray text = qUncompress(b, static_cast<qsizetype>(compressed.size()));
    return text.startsWith(kMagic) ? text : QByteArray();
}

} // namespace

void TbsCompressedStoredSkin::Store(const TbsSkinData& skin)
{
    QByteArray text = QByteArray(kMagic) + '\n' + QByteArray::fromStdString(skin.SkinName) + '\n';
    for (const std::string& name : skin.ElementNames())
        text += QByteArray::fromStdString(name) + '=' + ColourList(skin.Element(name)) + '\n';
    const QByteArray compressed = qCompress(text, 9);
    m_compressed.assign(compressed.constData(), static_cast<std::size_t>(compressed.size()));
}

bool TbsCompressedStoredSkin::ApplyTo(TbsSkinData& skin) const
{
    const QByteArray text = Uncompressed(m_compressed);
    if (text.isEmpty())
        return false;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2)
        return false;
    skin.SkinName = lines[1].toStdString();
    for (qsizetype i = 2; i < lines.size(); ++i) {
        // The final newline leaves an empty last piece, where indexOf gives -1. Such lines, lines
        // without a name and lines with bad colours are passed over, and the rest still apply.
        const qsizetype eq = lines[i].indexOf('=');
        TbsSkinElement element;
        if (eq > 0 && ParseElement(lines[i].mid(eq + 1), element))
            skin.SetElement(lines[i].left(eq).toStdString(), element);
    }
    return true;
}

void TbsCompressedStoredSkin::SaveToCompressStream(TStream& stream) const
{
    stream.Write(m_compressed.data(), m_compressed.size());
}

bool TbsCompressedStoredSkin::LoadFromCompressStream(TStream& stream)
{
    const std::int64_t size = stream.Size() - stream.Position();
    if (size <= 0 || size > kMaxStoredSize)
        return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!stream.ReadExact(bytes.data(), bytes.size()))
        return false;
    // Tested on the local copy, so a failure leaves m_compressed as it was, though the stream has
    // already been read.
    if (Uncompressed(bytes).isEmpty())
        return false;
    m_compressed = std::move(bytes);
    return true;
}
