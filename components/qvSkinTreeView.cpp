/*
 * Builds the tree's two scroll bars on a separate host panel and hands them to the tree, which
 * deletes all three.
 */
#include "components/qvSkinTreeView.h"

#include "platform/Align.h"
#include "platform/Component.h"
#include "platform/bsSkinPanel.h"
#include "platform/bsSkinScrollBar.h"

TqvSkinTreeView::TqvSkinTreeView(QObject* owner) : TbsSkinCustomTreeView(owner)
{
    m_hostPanel = new TbsSkinPanel(qobject_cast<QWidget*>(owner));
    SetOwner(m_hostPanel, owner);
    m_vertical = new TbsSkinScrollBar(this, Qt::Vertical);
    m_vertical->setParent(m_hostPanel);
    SetAlign(m_vertical, TAlign::alRight);
    m_horizontal = new TbsSkinScrollBar(this, Qt::Horizontal);
    m_horizontal->setParent(m_hostPanel);
    SetAlign(m_horizontal, TAlign::alBottom);
    SetVScrollBar(m_vertical);
    SetHScrollBar(m_horizontal);
}

TqvSkinTreeView::~TqvSkinTreeView()
{
    // A QPointer turns null once its object is destroyed, so deleting one that is already gone
    // does nothing.
    delete m_vertical;
    delete m_horizontal;
    delete m_hostPanel;
}
