/*
 * Gives a Qt scroll bar the palette of the "scrollbar" element, from the built-in skin when the
 * skin data is null.
 */
#include "platform/bsSkinScrollBar.h"

#include "platform/Component.h"

TbsSkinScrollBar::TbsSkinScrollBar(QObject* owner, Qt::Orientation kind) : QScrollBar(kind, nullptr)
{
    SetOwner(this, owner);
}

void TbsSkinScrollBar::SetSkinData(TbsSkinData* skinData)
{
    m_skinData = skinData;
    setPalette((m_skinData ? *m_skinData : TbsSkinData::BuiltIn()).Palette("scrollbar"));
}
