#pragma once

#include <QListWidget>

// The skin pack's list box.
class TbsSkinListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
};
