#pragma once

// The plain controls the dialogs of ui/ place by hand, each named and placed
// as the dialog's design gives it.

class QLabel;
class QObject;
class QPushButton;
class QWidget;
class TbsSkinButton;
class TbsSkinCheckRadioBox;
class TbsSkinComboBox;
class TbsSkinEdit;
class TbsSkinGroupBox;
class TbsSkinNotebook;
class TbsSkinPasswordEdit;
class TbsSkinSpinEdit;

// A plain-text label 16 pixels high.
QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width);
// A 75 x 25 button that is no default button of its own.
TbsSkinButton* MakeButton(QWidget* parent, const char* name, int left, int top);
// A button with a built-in caption (Windows-1252 bytes): the dialog's default
// button when isDefault, otherwise one that is no default button of its own.
TbsSkinButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                          int height, bool isDefault);
// Widens a button whose caption needs more room than it has in its font,
// leftwards so that its right edge stays; a caption that fits keeps the
// button's width.
void FitButtonToCaption(QPushButton* button);
// A 21-pixel edit owned by form, placed in parent; maxLength 0: no limit.
TbsSkinEdit* MakeEdit(QObject* form, QWidget* parent, const char* name, int left, int top, int width, int maxLength);
// A check box owned by form, placed in parent.
TbsSkinCheckRadioBox* MakeCheck(QObject* form, QWidget* parent, const char* name, int left, int top, int width,
                                int height);
// A 21-pixel password edit; maxLength 0: no limit.
TbsSkinPasswordEdit* MakePasswordEdit(QWidget* parent, const char* name, int left, int top, int width, int maxLength);
// A 21-pixel spin edit from low to high, showing value.
TbsSkinSpinEdit* MakeSpin(QWidget* parent, const char* name, int left, int top, int width, int low, int high,
                          int value);
// A 21-pixel combo box.
TbsSkinComboBox* MakeComboBox(QWidget* parent, const char* name, int left, int top, int width);
// A group box without a title of its own.
TbsSkinGroupBox* MakeGroupBox(QWidget* parent, const char* name, int left, int top, int width, int height);
// A notebook (pages without tabs) with that many empty pages, the first shown;
// the pages are its widget(0), widget(1)...
TbsSkinNotebook* MakeNotebook(QWidget* parent, const char* name, int left, int top, int width, int height, int pages);
