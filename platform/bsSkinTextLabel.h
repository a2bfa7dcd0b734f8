#pragma once

#include <QStringList>

#include "platform/QtText.h"

#include "platform/Label.h"
#include "platform/bsSkinData.h"

#include <string>
#include <vector>

// The skin pack's text label: lines of text, word-wrapped, in the colours of
// its skin element ("stdlabel") while UseSkinColors is on.
class TbsSkinTextLabel : public TCustomLabel {
    Q_OBJECT
    // The lines as form translation sets them, by name through Qt's meta-object system.
    Q_PROPERTY(QStringList Lines READ TranslatedLines WRITE SetTranslatedLines)
public:
    QStringList TranslatedLines() const { return ToQStringList(Lines()); }
    void SetTranslatedLines(const QStringList& lines) { SetLines(FromQStringList(lines)); }
    // owner frees the label (see platform/Component.h); it gets no parent.
    explicit TbsSkinTextLabel(QObject* owner = nullptr);

    const std::vector<std::string>& Lines() const { return m_lines; }
    void SetLines(const std::vector<std::string>& lines);
    // The lines as one text, joined by CR LF.
    std::string LinesText() const;
    // Splits a text into lines at CR LF, CR or LF.
    void SetLinesText(const std::string& text);

    TbsSkinData* SkinData() const { return m_skinData; }
    void SetSkinData(TbsSkinData* skinData);
    const std::string& SkinDataName() const { return m_skinDataName; }
    void SetSkinDataName(const std::string& name);
    bool UseSkinColors() const { return m_useSkinColors; }
    void SetUseSkinColors(bool useSkinColors);
    bool UseSkinFont() const { return m_useSkinFont; }
    void SetUseSkinFont(bool useSkinFont) { m_useSkinFont = useSkinFont; }

protected:
    QColor TextColor() const override;

private:
    std::vector<std::string> m_lines;
    TbsSkinData* m_skinData = nullptr;
    std::string m_skinDataName = "stdlabel";
    bool m_useSkinColors = true;
    bool m_useSkinFont = true;
};
