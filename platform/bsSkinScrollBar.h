#pragma once

#include "platform/bsSkinData.h"

#include <QScrollBar>

// The skin pack's scroll bar, in the colours of its skin element.
class TbsSkinScrollBar : public QScrollBar {
    Q_OBJECT
public:
    // owner frees the bar (see platform/Component.h); it gets no parent.
    explicit TbsSkinScrollBar(QObject* owner = nullptr, Qt::Orientation kind = Qt::Horizontal);

    TbsSkinData* SkinData() const { return m_skinData; }
    void SetSkinData(TbsSkinData* skinData);

private:
    TbsSkinData* m_skinData = nullptr;
};
