/*
 * Gives dialogs a message box that works even without the global data module, and centres them
 * over their owner's top-level window.
 */
#include "ui/DialogSupport.h"

#include "core/UdmGlobal.h"

#include <QWidget>

const TbsSkinMessage& SkinMsgBox()
{
    static const TbsSkinMessage unskinned(nullptr);
    return dmGlobal && dmGlobal->SkinMsg ? *dmGlobal->SkinMsg : unskinned;
}

void CentreOnOwner(QWidget* dialog)
{
    if (QWidget* owner = dialog->parentWidget())
        dialog->move(owner->window()->frameGeometry().center() - dialog->rect().center());
}
