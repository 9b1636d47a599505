#pragma once
// Where the suite's dialogs open: centred on the window that asked for them. That window is the
// dialog's parent window; a tool window (the object properties window, a floating bar) asks on
// behalf of the window it belongs to, and a dialog without a parent belongs to the active
// window, else to the program's main window. A dialog the program places itself (moved before
// it is shown, or moving itself when shown) keeps its own place.
class QAbstractButton;
class QWidget;

// Once per program, before its first dialog: every window shown from then on has its captions
// fitted (FitCaptions) and every dialog is placed so.
void InstallDialogPlacement();
// The window Dialog is centred on (null: none, the dialog keeps Qt's place).
QWidget* DialogOwnerWindow(const QWidget* dialog);
// Centres Dialog's frame on Owner's frame, kept inside Owner's screen.
void CentreOnWindow(QWidget* dialog, const QWidget* owner);

// The width Button needs to show its whole caption at its font, with the style's margins.
int CaptionWidth(const QAbstractButton* button);
// Grows what is too narrow for its caption under Root (the designs' sizes were made for other
// fonts): a button placed by the program grows with its column and moves what stands to its
// right; a laid-out button of fixed width gets the width; containers and a fixed-size window
// grow by what their content grew; a dialog's width leaves room for its whole title.
void FitCaptions(QWidget* root);
