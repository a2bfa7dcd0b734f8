#pragma once

#include <QScrollArea>

// The class library's scroll box: a scrolled room whose aligned children
// (platform/Align.h) are placed in Content(), which is as wide as the view
// and as high as the bottom of its lowest visible child, so the box scrolls
// when they do not fit.
class TScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TScrollBox(QWidget* parent = nullptr);
    // Where the box's controls are placed.
    QWidget* Content() const { return m_content; }
    // Fits the content to the view's width and its children's height.
    void FitContent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content;
    bool m_fitting = false;
};
