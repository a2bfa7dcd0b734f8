/*
 * Shows a list of lines as one word-wrapped caption and converts the list to and from a single
 * text. SetLinesText ends in SetLines, which keeps m_lines and the caption in step.
 */
#include "platform/bsSkinTextLabel.h"

TbsSkinTextLabel::TbsSkinTextLabel(QObject* owner) : TCustomLabel(owner)
{
    SetWordWrap(true);
}

void TbsSkinTextLabel::SetLines(const std::vector<std::string>& lines)
{
    m_lines = lines;
    std::string caption;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            caption += '\n';
        caption += m_lines[i];
    }
    SetCaption(caption);
}

std::string TbsSkinTextLabel::LinesText() const
{
    // The last line gets its CR LF too: "a" and "b" give "a\r\nb\r\n".
    std::string text;
    for (const std::string& line : m_lines)
        text += line + "\r\n";
    return text;
}

void TbsSkinTextLabel::SetLinesText(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // CR LF counts as one break, so "a\r\n\r\nb" gives "a", "" and "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // A break at the end adds no empty line, so what LinesText returns splits into the same lines
    // again.
    if (!line.empty())
        lines.push_back(line);
    SetLines(lines);
}

void TbsSkinTextLabel::SetSkinData(TbsSkinData* skinData)
{
    m_skinData = skinData;
    update();
}

void TbsSkinTextLabel::SetSkinDataName(const std::string& name)
{
    m_skinDataName = name;
    update();
}

void TbsSkinTextLabel::SetUseSkinColors(bool useSkinColors)
{
    m_useSkinColors = useSkinColors;
    update();
}

QColor TbsSkinTextLabel::TextColor() const
{
    return m_useSkinColors ? TbsSkinData::ElementOf(m_skinData, m_skinDataName).Text : TCustomLabel::TextColor();
}
