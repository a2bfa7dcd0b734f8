#pragma once

#include "platform/bsSkinPanel.h"

#include <QString>

#include <functional>
#include <string>

class QToolButton;

// The skin pack's collapsible panel: a caption bar (caption image, bold
// caption, roll button and optional close button) above the room where its
// aligned children stack. Rolled up it is only as high as its caption bar;
// unrolling gives it back its height.
class TbsSkinExPanel : public TbsSkinPanel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ CaptionText WRITE SetCaptionText)
public:
    static constexpr int CaptionHeight = 21;

    explicit TbsSkinExPanel(QWidget* parent = nullptr);

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    QString CaptionText() const;
    void SetCaptionText(const QString& caption);

    bool RollState() const { return m_rolled; }
    // Rolls up (true) or down; the height while unrolled is kept.
    void SetRollState(bool rolled);
    // The height the panel has while unrolled.
    int FullHeight() const { return m_rolled ? m_fullHeight : height(); }
    void SetFullHeight(int height);

    void SetShowCloseButton(bool show);
    void SetShowRollButton(bool show);
    // Left and right columns (the right-hand button bar) roll sideways.
    void SetRollHorizontal(bool horizontal) { m_rollHorizontal = horizontal; }

    // The close button was pressed.
    std::function<void()> OnClose;
    std::function<void()> OnRollChanged;

protected:
    void Paint(QPainter& canvas) override;
    bool HasPaint() const override { return true; }
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceButtons();

    std::string m_caption;
    bool m_rolled = false;
    bool m_rollHorizontal = false;
    int m_fullHeight = 0;
    QToolButton* m_rollButton = nullptr;
    QToolButton* m_closeButton = nullptr;
};
