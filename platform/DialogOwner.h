#pragma once

class QWidget;

// The window a box or dialog shown now belongs to: the window it is shown
// from, so that the window manager stacks it above that window and gives it
// the focus. A window without one may be put anywhere, behind a maximised
// main window too, where nobody can reach it while it blocks every other
// window of the program.
//
// That is a modal window being shown now (between its show event and its
// showing: a dialog that begins something as it shows), else the active
// window, unless a modal window blocks it (the window
// system tells of a modal window's activation some time after it shows);
// a tool window (the stay-on-top wait of a long operation, which steps
// aside for a question) stands for the modal window open under it, else for
// its own owner. With no window of the program active, the open modal
// window, else the program's main window. Nil only when no window shows.
// Main thread.
QWidget* DialogOwner();

// Before a window is shown: it stands above DialogOwner as a window of its
// own would, and takes the focus from it, while no window takes it over.
// For the message service's boxes (which stay open to be answered when the
// window under them goes by itself, as a GPRS time-out dialog does), a crash
// report's assistant and the plug-ins' windows, which others hold; and for
// the windows the GPRS module server shows by itself (its wait, its
// connection time-out dialog, its lost-instruments question), which keep
// the main window as their parent and holder: above a modal dialog they
// stand above that dialog, which then lets them take clicks and keys. A
// window with a parent that DialogOwner is (or is inside) stays above its
// parent, as Qt has it. Main thread.
void StandAboveDialogOwner(QWidget* window);
