/*
 * Colours a tree view from its skin element and lets outside scroll bars drive it. The view's own
 * bars are hidden but keep doing the work, and Follow ties each to its replacement.
 */
#include "platform/bsSkinTreeView.h"

#include "platform/Component.h"
#include "platform/bsSkinScrollBar.h"

#include <QScrollBar>

TbsSkinCustomTreeView::TbsSkinCustomTreeView(QObject* owner) : QTreeWidget(nullptr)
{
    SetOwner(this, owner);
    setHeaderHidden(true);
    ApplySkin();
}

void TbsSkinCustomTreeView::SetSkinData(TbsSkinData* skinData)
{
    m_skinData = skinData;
    ApplySkin();
}

void TbsSkinCustomTreeView::SetSkinDataName(const std::string& name)
{
    if (name == m_skinDataName)
        return;
    m_skinDataName = name;
    ApplySkin();
}

void TbsSkinCustomTreeView::ApplySkin()
{
    // The palette is a snapshot, so each change of skin data or element name has to come through
    // here.
    setPalette((m_skinData ? *m_skinData : TbsSkinData::BuiltIn()).Palette(m_skinDataName));
}

void TbsSkinCustomTreeView::SetHScrollBar(TbsSkinScrollBar* bar)
{
    m_hScrollBar = bar;
    setHorizontalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    Follow(horizontalScrollBar(), bar);
}

void TbsSkinCustomTreeView::SetVScrollBar(TbsSkinScrollBar* bar)
{
    m_vScrollBar = bar;
    setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    Follow(verticalScrollBar(), bar);
}

void TbsSkinCustomTreeView::Follow(QScrollBar* own, TbsSkinScrollBar* bar)
{
    if (!bar)
        return;
    bar->setRange(own->minimum(), own->maximum());
    bar->setPageStep(own->pageStep());
    bar->setSingleStep(own->singleStep());
    // The value follows the range, as a scroll bar clamps its value to the range it has.
    bar->setValue(own->value());
    QObject::connect(own, &QScrollBar::rangeChanged, bar, [bar, own](int min, int max) {
        bar->setRange(min, max);
        // Qt has no signal for a changed page step, so it is copied along with the range.
        bar->setPageStep(own->pageStep());
    });
    // The two connections do not loop: setValue signals only when the value really changes.
    QObject::connect(own, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    QObject::connect(bar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
}
