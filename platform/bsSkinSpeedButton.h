#pragma once

#include <QToolButton>

// The skin pack's flat speed button; its caption is the button text.
class TbsSkinSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TbsSkinSpeedButton(QWidget* parent = nullptr) : QToolButton(parent) { setAutoRaise(true); }
};
