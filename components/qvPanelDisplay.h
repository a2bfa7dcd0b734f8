#pragma once

#include "platform/Label.h"
#include "platform/Vcl.h"
#include "platform/bsSkinPanel.h"

#include <string>

class TbsSkinBevel;

// The caption label of an instrument panel: a plain label.
class TqvCustomLabel : public TCustomLabel {
    Q_OBJECT
public:
    explicit TqvCustomLabel(QObject* owner = nullptr);
};

// The row panel of one instrument: its caption as a word-wrapped label at
// CaptionMargin, CaptionWidth wide and as high as the panel; a picture (the
// Glyph, else the caption image of the list) centred in the margin; a thin
// line along the bottom; and the displays and lamps a viewer puts on it,
// which it owns and finds by name. Selected gives it the "panel_BG" look with
// a frame and no bottom line. A click on the caption acts as a click on the
// panel. Data is left to the panel's user. The panel keeps its Caption apart
// from its control text and takes over a changed control text
// (TakeOverControlText).
class TqvPanelDisplay : public TbsSkinPanel {
    Q_OBJECT
public:
    // owner frees the panel (see platform/Component.h); it gets no parent.
    explicit TqvPanelDisplay(QObject* owner = nullptr);
    ~TqvPanelDisplay() override;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    int CaptionMargin() const { return m_captionMargin; }
    void SetCaptionMargin(int margin);
    int CaptionWidth() const { return m_captionWidth; }
    void SetCaptionWidth(int width);
    TAlignment CaptionAlignment() const { return m_captionAlignment; }
    void SetCaptionAlignment(TAlignment alignment);
    TqvCustomLabel* LabelCaption() const { return m_labelCaption; }
    TbsSkinBevel* BottomLine() const { return m_bottomLine; }

    bool Selected() const { return m_selected; }
    void SetSelected(bool selected);

    void* Data() const { return m_data; }
    void SetData(void* data) { m_data = data; }

    // The component the panel owns by that name (letter case ignored), or nullptr.
    QObject* FindComponent(const std::string& name) const;

    // Moves and sizes the panel; the caption label takes its new height at once.
    void SetBounds(int left, int top, int width, int height);

protected:
    void Paint(QPainter& canvas) override;
    bool HasPaint() const override { return true; }
    void ChangeSkinData() override;
    void TextChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LabelClicEvent(QObject* sender);
    bool HasPicture() const;

    std::string m_caption;
    int m_captionMargin = 10;
    int m_captionWidth = 150;
    TAlignment m_captionAlignment = TAlignment::taLeftJustify;
    bool m_selected = false;
    void* m_data = nullptr;
    TqvCustomLabel* m_labelCaption = nullptr;
    TbsSkinBevel* m_bottomLine = nullptr;
};
