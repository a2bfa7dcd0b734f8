#pragma once

#include "platform/bsSkinData.h"

#include <QPointer>
#include <QTreeWidget>

#include <string>

class TbsSkinScrollBar;

// The skin pack's tree view, in the colours of its skin element
// ("treeview"). It may scroll through skinned scroll bars of its own: the
// bars given to it take the place of the view's own, which are hidden and
// follow them both ways.
class TbsSkinCustomTreeView : public QTreeWidget {
    Q_OBJECT
public:
    // owner frees the view (see platform/Component.h); it gets no parent.
    explicit TbsSkinCustomTreeView(QObject* owner = nullptr);

    TbsSkinData* SkinData() const { return m_skinData; }
    void SetSkinData(TbsSkinData* skinData);
    const std::string& SkinDataName() const { return m_skinDataName; }
    void SetSkinDataName(const std::string& name);

    TbsSkinScrollBar* HScrollBar() const { return m_hScrollBar; }
    void SetHScrollBar(TbsSkinScrollBar* bar);
    TbsSkinScrollBar* VScrollBar() const { return m_vScrollBar; }
    void SetVScrollBar(TbsSkinScrollBar* bar);

private:
    void ApplySkin();
    void Follow(QScrollBar* own, TbsSkinScrollBar* bar);

    TbsSkinData* m_skinData = nullptr;
    std::string m_skinDataName = "treeview";
    QPointer<TbsSkinScrollBar> m_hScrollBar;
    QPointer<TbsSkinScrollBar> m_vScrollBar;
};
