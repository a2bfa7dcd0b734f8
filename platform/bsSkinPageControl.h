#pragma once

#include <QTabWidget>
#include <QWidget>

// The skin pack's page control and its tab sheets. A sheet's caption is the
// text of its tab (form translation writes it there).
class TbsSkinPageControl : public QTabWidget {
    Q_OBJECT
public:
    using QTabWidget::QTabWidget;
};

class TbsSkinTabSheet : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
