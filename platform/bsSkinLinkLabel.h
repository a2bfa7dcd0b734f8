#pragma once

#include <QLabel>

// The skin pack's link label: an underlined caption that acts when clicked.
class TbsSkinLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TbsSkinLinkLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
