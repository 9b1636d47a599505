#pragma once
// Where the suite's dialogs open: centred on the window that asked for them. That window is the
// dialog's parent window; a tool window (the object properties window, a floating bar) asks on
// behalf of the window it belongs to, and a dialog without a parent belongs to the active
// window, else to the program's main window. A dialog the program places itself (moved before
// it is shown, or moving itself when shown) keeps its own place.
class QWidget;

// Once per program, before its first dialog: every dialog shown from then on is placed so.
void InstallDialogPlacement();
// The window Dialog is centred on (null: none, the dialog keeps Qt's place).
QWidget* DialogOwnerWindow(const QWidget* dialog);
// Centres Dialog's frame on Owner's frame, kept inside Owner's screen.
void CentreOnWindow(QWidget* dialog, const QWidget* owner);
