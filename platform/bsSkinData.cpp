/*
 * Holds two tables looked up by name, element colours and texts, each with a fallback for unknown
 * names. The constructor fills in the default colours and SetElement adds or replaces one element,
 * while SetResourceStrings replaces all the texts at once. Palette goes through Element, so an
 * unknown name gives the panel's colours there too.
 */
#include "platform/bsSkinData.h"

#include "platform/Win1252.h"

TbsSkinData::TbsSkinData()
{
    // The values follow the order of the struct's fields: Face, Frame, Light, Shadow, Text, Hover.
    // Reordering the fields would swap colours without an error.
    const TbsSkinElement panel{QColor(0xF4, 0xF6, 0xF9), QColor(0x8A, 0x9B, 0xB0), QColor(0xFF, 0xFF, 0xFF),
                               QColor(0xB8, 0xC2, 0xCE), QColor(0x1E, 0x2A, 0x38), QColor(0x3A, 0x7B, 0xD5)};
    m_elements["panel"] = panel;
    TbsSkinElement selected = panel;
    selected.Face = QColor(0xDD, 0xE9, 0xF8);
    selected.Frame = QColor(0x3A, 0x7B, 0xD5);
    m_elements["panel_BG"] = selected;
    TbsSkinElement button = panel;
    button.Face = QColor(0xE6, 0xEA, 0xF0);
    m_elements["button"] = button;
    m_elements["toolbutton"] = button;
    TbsSkinElement edit = panel;
    edit.Face = QColor(0xFF, 0xFF, 0xFF);
    m_elements["edit"] = edit;
    m_elements["listbox"] = edit;
    m_elements["stdlabel"] = panel;
    m_elements["bevel"] = panel;
}

const TbsSkinElement& TbsSkinData::Element(const std::string& name) const
{
    const auto it = m_elements.find(name);
    // at would throw without a "panel" entry; the constructor adds it and no method removes
    // elements.
    return it != m_elements.end() ? it->second : m_elements.at("panel");
}

std::vector<std::string> TbsSkinData::ElementNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_elements)
        names.push_back(entry.first);
    return names;
}

void TbsSkinData::SetElement(const std::string& name, const TbsSkinElement& element)
{
    m_elements[name] = element;
}

QPalette TbsSkinData::Palette(const std::string& name) const
{
    const TbsSkinElement& e = Element(name);
    QPalette palette;
    // Setting a role without a colour group sets it for active, inactive and disabled alike, so a
    // disabled control gets the same colours.
    palette.setColor(QPalette::Window, e.Face);
    palette.setColor(QPalette::Base, e.Face);
    palette.setColor(QPalette::Button, e.Face);
    palette.setColor(QPalette::WindowText, e.Text);
    palette.setColor(QPalette::Text, e.Text);
    palette.setColor(QPalette::ButtonText, e.Text);
    palette.setColor(QPalette::Light, e.Light);
    palette.setColor(QPalette::Dark, e.Shadow);
    palette.setColor(QPalette::Mid, e.Frame);
    palette.setColor(QPalette::Highlight, e.Hover);
    return palette;
}

void TbsSkinData::SetResourceStrings(const std::vector<std::string>& lines)
{
    m_resourceLines = lines;
    m_resources.clear();
    for (const std::string& line : lines) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // The first equals sign splits the line: "ok=a=b" gives the key "OK" and the text "a=b".
        // emplace keeps the first of two lines with the same key.
        m_resources.emplace(AnsiUpperCase(line.substr(0, eq)), line.substr(eq + 1));
    }
}

std::string TbsSkinData::ResourceString(const std::string& key, const std::string& builtIn) const
{
    const auto it = m_resources.find(AnsiUpperCase(key));
    return it != m_resources.end() ? it->second : builtIn;
}
