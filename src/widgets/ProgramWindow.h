#pragma once
// The program's main window and what the suite does to it.
#include <QSize>

class QWidget;

// The program's main window: the top of the active window's parent chain, otherwise the one
// parentless window whose closing ends the program (a shown one first). Null when there is no
// such window or several are equally likely.
QWidget* ProgramMainWindow();
// Takes the program's task-bar button away: the program's main window (or Window's top-level
// window) becomes a tool window, hidden and shown again when it was visible. Only that window:
// closing it still ends the program as before, and the program's other windows are untouched.
void HideTaskbarButton();
void HideTaskbarButton(QWidget* window);

// Resizes the picture control to FitImageToPictureSize (common/SizeFit.h).
void FitImageToPicture(QWidget* imageControl, QSize picture);
