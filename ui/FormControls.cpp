#include "ui/FormControls.h"

#include "platform/bsSkinButton.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinEdit.h"

#include <QLabel>

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(left, top, width, 16);
    return label;
}

TbsSkinButton* MakeButton(QWidget* parent, const char* name, int left, int top)
{
    auto* button = new TbsSkinButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, 75, 25);
    button->setAutoDefault(false);
    return button;
}

TbsSkinEdit* MakeEdit(QObject* form, QWidget* parent, const char* name, int left, int top, int width, int maxLength)
{
    auto* edit = new TbsSkinEdit(form);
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
