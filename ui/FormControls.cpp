/*
 * Creates the dialogs' controls, each with its object name and a fixed place, and returns them as
 * plain pointers. The Qt parent deletes the control, so callers don't. Coordinates are pixels
 * relative to that parent. Captions and fonts may change later, which is why fitting a button to
 * its caption is a separate step to call once both are settled.
 */
#include "ui/FormControls.h"

#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinComboBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinGroupBox.h"
#include "platform/bsSkinNotebook.h"
#include "platform/bsSkinPasswordEdit.h"
#include "platform/bsSkinSpinEdit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

#include <algorithm>

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Without this Qt guesses the format, and a caption that looks like HTML would be shown as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(left, top, width, 16);
    return label;
}

TbsSkinButton* MakeButton(QWidget* parent, const char* name, int left, int top)
{
    // The caption starts empty and is left to the caller.
    return MakeButton(parent, name, "", left, top, 75, 25, false);
}

TbsSkinButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                          int height, bool isDefault)
{
    auto* button = new TbsSkinButton(ToQString(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, width, height);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // the focused one instead of the dialog's default button.
    if (isDefault)
        button->setDefault(true);
    else
        button->setAutoDefault(false);
    return button;
}

void FitButtonToCaption(QPushButton* button)
{
    // The caption stands inside the button's frame and margin on both sides.
    const QStyle* style = button->style();
    const int border = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) +
                       style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2;
    // In a button's text "&&" stands for one visible ampersand, so it is measured as one. The
    // replacement works on a copy; the button keeps its text.
    const QString caption = button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    const int needed = QFontMetrics(button->font()).horizontalAdvance(caption) + 2 * border;
    // Only ever widens: after a change to a shorter caption the button keeps the width it has.
    if (needed <= button->width())
        return;
    const QRect place = button->geometry();
    // With a frame of 2 and a margin of 6 the border is 2 + 3 = 5, so a caption 90 wide needs 100.
    // A button 75 wide at x 82 then moves to x 57 and still ends at 157.
    button->setGeometry(place.right() + 1 - needed, place.top(), needed, place.height());
}

TbsSkinEdit* MakeEdit(QObject* form, QWidget* parent, const char* name, int left, int top, int width, int maxLength)
{
    auto* edit = new TbsSkinEdit(form);
    // The edit is put into its parent before it is placed, because the geometry is relative to the
    // parent.
    edit->setParent(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, top, width, 21);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

TbsSkinCheckRadioBox* MakeCheck(QObject* form, QWidget* parent, const char* name, int left, int top, int width,
                                int height)
{
    auto* box = new TbsSkinCheckRadioBox(form);
    box->setParent(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(left, top, width, height);
    return box;
}

TbsSkinPasswordEdit* MakePasswordEdit(QWidget* parent, const char* name, int left, int top, int width, int maxLength)
{
    auto* edit = new TbsSkinPasswordEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, top, width, 21);
    // Zero isn't passed on, since in Qt a maximum length of 0 admits no text at all.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

TbsSkinSpinEdit* MakeSpin(QWidget* parent, const char* name, int left, int top, int width, int low, int high,
                          int value)
{
    auto* spin = new TbsSkinSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setGeometry(left, top, width, 21);
    // The range comes before the value: a Qt spin box clips a value to the range in force, which
    // is 0 to 99 at first, so a larger value set earlier would be cut.
    spin->setRange(low, high);
    spin->SetValue(value);
    return spin;
}

TbsSkinComboBox* MakeComboBox(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* combo = new TbsSkinComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setGeometry(left, top, width, 21);
    return combo;
}

TbsSkinGroupBox* MakeGroupBox(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* box = new TbsSkinGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(left, top, width, height);
    return box;
}

TbsSkinNotebook* MakeNotebook(QWidget* parent, const char* name, int left, int top, int width, int height, int pages)
{
    auto* notebook = new TbsSkinNotebook(parent);
    notebook->setObjectName(QString::fromLatin1(name));
    notebook->setGeometry(left, top, width, height);
    // The pages are added in index order, and a count of 0 leaves the notebook empty.
    for (int page = 0; page < pages; ++page)
        notebook->addWidget(new QWidget(notebook));
    return notebook;
}
