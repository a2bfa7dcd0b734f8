#pragma once

#include <QPushButton>

// The skin pack's push button; its caption is the button text. A dialog's
// handler ends the dialog with the button's modal result itself, after its
// checks, so that a failed check keeps the dialog open.
class TbsSkinButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};
