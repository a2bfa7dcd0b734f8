#pragma once

#include <QStackedWidget>

// The skin pack's notebook: pages without tabs, one shown at a time.
class TbsSkinNotebook : public QStackedWidget {
    Q_OBJECT
public:
    using QStackedWidget::QStackedWidget;
};
