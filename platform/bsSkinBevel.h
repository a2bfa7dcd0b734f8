#pragma once

#include "platform/bsSkinData.h"

#include <QWidget>

#include <string>

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum class TBevelStyle { bsLowered, bsRaised };

// A bevel painted in the colours of its skin element ("bevel"): a box, a
// frame or a line along one side, lowered (shadow, then light) or raised.
class TbsSkinBevel : public QWidget {
    Q_OBJECT
public:
    // owner frees the bevel (see platform/Component.h); it gets no parent.
    explicit TbsSkinBevel(QObject* owner = nullptr);

    TBevelShape Shape() const { return m_shape; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return m_style; }
    void SetStyle(TBevelStyle style);
    TbsSkinData* SkinData() const { return m_skinData; }
    void SetSkinData(TbsSkinData* skinData);
    const std::string& SkinDataName() const { return m_skinDataName; }
    void SetSkinDataName(const std::string& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape m_shape = TBevelShape::bsBox;
    TBevelStyle m_style = TBevelStyle::bsLowered;
    TbsSkinData* m_skinData = nullptr;
    std::string m_skinDataName = "bevel";
};
