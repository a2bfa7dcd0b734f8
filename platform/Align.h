#pragma once

class QWidget;

// Docking of child controls to the sides of their parent, as the class
// library aligns them: top-aligned children stack down from the top in the
// order of their Top, bottom-aligned ones up from the bottom, then left and
// right ones fill the rest of the height from the sides, and a client-aligned
// one takes what is left. Hidden children take no room. A parent re-aligns
// its children when it is resized and when an aligned child is shown, hidden,
// moved, resized or re-parented.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

void SetAlign(QWidget* control, TAlign align);
TAlign GetAlign(const QWidget* control);
// Places the aligned children of parent now.
void AlignControls(QWidget* parent);
// The bottom of the lowest top-aligned child of parent, shown or hidden (0
// for none): a control given this Top or a larger one before it is aligned
// to the top is placed below all of them, however many there are.
int TopAlignedBottom(const QWidget* parent);
