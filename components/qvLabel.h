#pragma once

#include "platform/Label.h"

// A label whose text runs upward (rotated by 90 degrees counter-clockwise,
// read from bottom to top), starting at its bottom edge. Its alignment,
// layout and word wrap stay as made (left, bottom, off); with AutoSize it
// takes the text's height as its width and the text's width as its height.
class TqvLabel : public TCustomLabel {
    Q_OBJECT
public:
    // owner frees the label (see platform/Component.h); it gets no parent.
    explicit TqvLabel(QObject* owner = nullptr);

protected:
    void Paint(QPainter& canvas) override;
    void AdjustBounds() override;
};
