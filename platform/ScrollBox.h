#pragma once

#include <QColor>
#include <QScrollArea>

// The class library's scroll box: a scrolled room whose aligned children
// (platform/Align.h) are placed in Content(), which is as wide as the view
// (or its minimum width, when that is more) and as high as the bottom of its
// lowest visible child, so the box scrolls when they do not fit.
class TScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TScrollBox(QWidget* parent = nullptr);
    // Where the box's controls are placed.
    QWidget* Content() const { return m_content; }
    // Fits the content to the view's width and its children's height.
    void FitContent();
    // The content is never narrower than this (0, the default, for no
    // minimum): a narrower view scrolls sideways across it.
    void SetMinContentWidth(int width);
    int MinContentWidth() const { return m_minContentWidth; }
    // The box's colour: the view and the content are filled with it, its
    // controls keep their own (no colour is handed down to them). Invalid,
    // the default, leaves the view as the style paints it.
    void SetColor(const QColor& color);
    QColor Color() const { return m_color; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class TContent;
    QWidget* m_content;
    QColor m_color;
    int m_minContentWidth = 0;
    bool m_fitting = false;
};
