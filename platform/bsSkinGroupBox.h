#pragma once

#include <QGroupBox>

// The skin pack's group box: a framed box with its caption as title.
class TbsSkinGroupBox : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
};
