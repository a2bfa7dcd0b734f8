#pragma once

#include "platform/Vcl.h"
#include "platform/bsSkinData.h"

#include <QPixmap>
#include <QWidget>

#include <string>

class QPainter;
class TImageList;

enum class TbsSkinBorderStyle { bvFrame, bvRaised, bvLowered, bvNone };

// A panel painted by the skin: the face and border of its skin element, an
// optional caption text of its own (the control text) and a caption image.
// The base of the program's panels; derived panels paint on top of it. A
// border takes one pixel on each side from the room of aligned children
// (platform/Align.h).
class TbsSkinPanel : public QWidget {
    Q_OBJECT
public:
    explicit TbsSkinPanel(QWidget* parent = nullptr);

    TbsSkinData* SkinData() const { return m_skinData; }
    void SetSkinData(TbsSkinData* skinData);
    const std::string& SkinDataName() const { return m_skinDataName; }
    void SetSkinDataName(const std::string& name);
    TbsSkinBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TbsSkinBorderStyle style);

    // The panel's own control text; derived classes take it over on change.
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& text);

    TImageList* CaptionImageList() const { return m_captionImageList; }
    void SetCaptionImageList(TImageList* list);
    int CaptionImageIndex() const { return m_captionImageIndex; }
    virtual void SetCaptionImageIndex(int index);
    const QPixmap& Glyph() const { return m_glyph; }
    virtual void SetGlyph(const QPixmap& glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count) { m_numGlyphs = count; }
    int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing) { m_spacing = spacing; }

    // The element's colours (the skin data's, or the built-in skin's when none is set).
    const TbsSkinElement& SkinElement() const;

    // In transparent mode the panel paints no face: its parent shows through.
    bool TransparentMode() const { return m_transparentMode; }
    void SetTransparentMode(bool transparent);

    // A left click (press and release on the panel itself, not on a child
    // that takes the mouse); a double click.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Paints the panel: face and border. Derived panels paint on after it.
    virtual void Paint(QPainter& canvas);
    // False when Paint would draw nothing (a transparent panel without a
    // border): no painter is made then. Panels that paint more say true.
    virtual bool HasPaint() const;
    virtual void Click();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Called after the skin data or element changed.
    virtual void ChangeSkinData() { update(); }
    // Called after the control text changed.
    virtual void TextChanged() {}

private:
    TbsSkinData* m_skinData = nullptr;
    std::string m_skinDataName = "panel";
    TbsSkinBorderStyle m_borderStyle = TbsSkinBorderStyle::bvFrame;
    std::string m_text;
    TImageList* m_captionImageList = nullptr;
    int m_captionImageIndex = -1;
    QPixmap m_glyph;
    int m_numGlyphs = 1;
    int m_spacing = 2;
    bool m_transparentMode = false;
    TClickTracker m_click;
};
