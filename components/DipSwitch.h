#pragma once

#include "platform/Font.h"
#include "platform/Shape.h"
#include "platform/Vcl.h"

#include <QWidget>

// The picture of one key of a DIP switch: two squares, the lit one sky-blue,
// over the key's number (0 to 9).
class TDipSwitch : public QWidget {
    Q_OBJECT
public:
    // owner frees the switch (see platform/Component.h); it gets no parent.
    explicit TDipSwitch(QObject* owner = nullptr);

    int KeyNum() const { return m_keyNum; }
    // Raises Exception "Value must be between 0 and 9" outside 0 to 9.
    void setKeyNum(int value);
    bool ON() const { return m_on; }
    void setON(bool value);
    TFont& Font() { return m_font; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

protected:
    // Makes the two squares at x = column * 9.
    void CreateDipSwitch(int column);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void DrawKeyNumber(QPainter& canvas);

    int m_keyNum = 1;
    bool m_on = false;
    TFont m_font;
    TClickTracker m_click;
};
