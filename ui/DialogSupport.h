#pragma once

#include "core/SkinMessage.h"

#include <string>

class QWidget;

// What the viewer's dialogs share.

// The program's skinned message box (an unskinned one while there is no
// global data module).
const TbsSkinMessage& SkinMsgBox();

// Places a dialog at the centre of its owner's window (nothing without an owner).
void CentreOnOwner(QWidget* dialog);
