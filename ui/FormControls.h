#pragma once

// The plain controls the dialogs of ui/ place by hand, each named and placed
// as the dialog's design gives it.

class QLabel;
class QObject;
class QWidget;
class TbsSkinButton;
class TbsSkinCheckRadioBox;
class TbsSkinEdit;

// A plain-text label 16 pixels high.
QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width);
// A 75 x 25 button that is no default button of its own.
TbsSkinButton* MakeButton(QWidget* parent, const char* name, int left, int top);
// A 21-pixel edit owned by form, placed in parent; maxLength 0: no limit.
TbsSkinEdit* MakeEdit(QObject* form, QWidget* parent, const char* name, int left, int top, int width, int maxLength);
// A check box owned by form, placed in parent.
TbsSkinCheckRadioBox* MakeCheck(QObject* form, QWidget* parent, const char* name, int left, int top, int width,
                                int height);
