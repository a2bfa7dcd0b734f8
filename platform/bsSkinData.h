#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <map>
#include <string>
#include <vector>

// One element of the skin (a panel, a button, a list...): the colours its
// controls paint with.
struct TbsSkinElement {
    QColor Face;    // background
    QColor Frame;   // outline and frame border
    QColor Light;   // raised edges
    QColor Shadow;  // lowered edges, bottom lines
    QColor Text;    // captions and values
    QColor Hover;   // outline under the mouse
};

// The program's skin, our light stand-in for the skin pack: looks by skin
// element name, and the skin's own translated texts (message-box buttons and
// captions, window menu...), "KEY=text" lines, empty for the built-in English.
class TbsSkinData {
public:
    TbsSkinData();

    // The element of that name; an unknown name gives the "panel" element.
    const TbsSkinElement& Element(const std::string& name) const;
    void SetElement(const std::string& name, const TbsSkinElement& element);
    bool HasElement(const std::string& name) const { return m_elements.count(name) != 0; }
    std::vector<std::string> ElementNames() const;
    QPalette Palette(const std::string& name) const;

    void SetResourceStrings(const std::vector<std::string>& lines);
    const std::vector<std::string>& ResourceStrings() const { return m_resourceLines; }
    // The skin's text for a key (case-insensitive), or builtIn when the current
    // strings have none.
    std::string ResourceString(const std::string& key, const std::string& builtIn) const;

    std::string SkinName = "Option2";

private:
    std::map<std::string, TbsSkinElement> m_elements;
    std::vector<std::string> m_resourceLines;
    std::map<std::string, std::string> m_resources; // upper-cased key -> text
};
