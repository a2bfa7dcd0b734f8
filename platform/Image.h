#pragma once

#include <QPixmap>
#include <QWidget>

// A picture control: draws its picture at its top-left corner (the picture's
// own transparency lets the parent show through); with AutoSize it takes the
// picture's size.
class TImage : public QWidget {
    Q_OBJECT
public:
    // owner frees the control (see platform/Component.h); it gets no parent.
    explicit TImage(QObject* owner = nullptr);

    const QPixmap& Picture() const { return m_picture; }
    void SetPicture(const QPixmap& picture);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    bool m_autoSize = false;
};
