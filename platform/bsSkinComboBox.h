#pragma once

#include <QComboBox>

// The skin pack's combo box. The dialogs use it as a fixed list: the user
// chooses an entry and types nothing.
class TbsSkinComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};
