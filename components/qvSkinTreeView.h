#pragma once

#include "platform/bsSkinTreeView.h"
#include "platform/bsSkinPanel.h"
#include "platform/bsSkinScrollBar.h"

#include <QPointer>


// A skinned tree view with a pair of skinned scroll bars of its own, on a
// host panel beside it: the host panel is owned by the tree's owner and
// placed in it when that owner is a widget; the vertical bar stands at the
// panel's right, the horizontal one at its bottom. The tree itself stays out
// of the host panel. The tree frees the bars, then the panel.
class TqvSkinTreeView : public TbsSkinCustomTreeView {
    Q_OBJECT
public:
    explicit TqvSkinTreeView(QObject* owner = nullptr);
    ~TqvSkinTreeView() override;

    TbsSkinPanel* HostPanel() const { return m_hostPanel; }

private:
    QPointer<TbsSkinPanel> m_hostPanel;
    QPointer<TbsSkinScrollBar> m_vertical;
    QPointer<TbsSkinScrollBar> m_horizontal;
};
