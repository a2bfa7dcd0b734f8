#pragma once

#include "components/qvStaticDisplay.h"
#include "platform/Label.h"
#include "platform/Vcl.h"

#include <QPointer>

enum class TqvLabelPosition { lpQvAbove, lpQvBelow, lpQvLeft, lpQvRight, lpQvRightTop, lpQvRightBottom };

class TqvLabeledDisplay;

// A sub-label of a labelled display. When it sizes itself to its text, its
// owning display places both its sub-labels again.
class TqvBoundLabel : public TCustomLabel {
    Q_OBJECT
public:
    explicit TqvBoundLabel(QObject* owner = nullptr);

protected:
    void AdjustBounds() override;
};

// The value display of the instrument panels: a digital display with two
// sub-labels, DisplayLabel (the reading's caption, above by default) and
// DisplayLabel2 (the unit, right-bottom by default), placed LabelSpacing
// pixels from it. The sub-labels are owned by the display (freed with it; a
// sub-label freed elsewhere is forgotten) but stand beside it in its parent:
// they follow its parent (and are shown when it gets one), its visibility,
// and DisplayLabel its enabled state. They are placed again whenever the
// display moves or resizes (at once through SetBounds and its kin, else when
// Qt delivers the move), the spacing is set or a sub-label resizes itself.
class TqvLabeledDisplay : public TqvStaticDisplay {
    Q_OBJECT
public:
    // owner frees the display (see platform/Component.h); it gets no parent.
    explicit TqvLabeledDisplay(QObject* owner = nullptr);

    TqvBoundLabel* DisplayLabel() const { return m_label[0]; }
    TqvBoundLabel* DisplayLabel2() const { return m_label[1]; }
    TqvLabelPosition LabelPosition() const { return m_position[0]; }
    TqvLabelPosition LabelPosition2() const { return m_position[1]; }
    // index 0: DisplayLabel, 1: DisplayLabel2. Nothing is stored for a
    // sub-label that no longer exists.
    void SetLabelPosition(int index, TqvLabelPosition position);
    int LabelSpacing() const { return m_labelSpacing; }
    // Stores the gap and places both sub-labels again, also when unchanged.
    void SetLabelSpacing(int spacing);

    // Creates each sub-label that does not exist yet.
    virtual void SetupInternalLabel();
    // The display with its sub-labels (those with a text), from (0, 0).
    virtual TRect GetGlobalClientRect();
    // The same in the parent's coordinates.
    virtual TRect GetGlobalPosition();

    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, y(), width(), height()); }
    void SetTop(int top) { SetBounds(x(), top, width(), height()); }
    void SetWidth(int width) { SetBounds(x(), y(), width, height()); }
    void SetHeight(int height) { SetBounds(x(), y(), width(), height); }

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TqvBoundLabel;
    void PlaceLabels();

    QPointer<TqvBoundLabel> m_label[2];
    TqvLabelPosition m_position[2] = {TqvLabelPosition::lpQvAbove, TqvLabelPosition::lpQvRightBottom};
    int m_labelSpacing = 2;
    bool m_placing = false;
};
