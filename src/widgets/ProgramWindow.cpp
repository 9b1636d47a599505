/*
 * Finds the window that stands for the whole program and changes how it appears. ProgramMainWindow
 * prefers the active window's topmost ancestor and otherwise searches the top-level windows;
 * HideTaskbarButton works on its result or on a given window. FitImageToPicture is a separate
 * helper that resizes a picture control.
 */
#include "widgets/ProgramWindow.h"
#include "common/SizeFit.h"

#include <QApplication>
#include <QWidget>

namespace {

// A parentless window whose closing ends the program (what Qt counts for quitting).
bool IsProgramWindow(const QWidget* w)
{
    if (!w->isWindow() || w->parentWidget() || !w->testAttribute(Qt::WA_QuitOnClose))
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

} // namespace

QWidget* ProgramMainWindow()
{
    if (QWidget* active = QApplication::activeWindow()) {
        QWidget* top = active->window();
        // Climbs from a dialog to the window that owns it, level by level, until a window has no
        // parent.
        while (top->parentWidget())
            top = top->parentWidget()->window();
        if (IsProgramWindow(top))
            return top;
    }
    QWidget* shown = nullptr;
    QWidget* hidden = nullptr;
    int shownCount = 0, hiddenCount = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!IsProgramWindow(w))
            continue;
        if (w->isVisible()) {
            shown = w;
            ++shownCount;
        } else {
            hidden = w;
            ++hiddenCount;
        }
    }
    // Hidden windows count only when none is shown: two shown and one hidden give null, not the
    // hidden one.
    if (shownCount > 0)
        return shownCount == 1 ? shown : nullptr;
    return hiddenCount == 1 ? hidden : nullptr;
}

void HideTaskbarButton(QWidget* window)
{
    if (!window)
        return;
    // Visibility and WA_QuitOnClose are both read before the flag changes, because changing it
    // alters them.
    QWidget* w = window->window();
    const bool visible = w->isVisible();
    const bool endsProgram = w->testAttribute(Qt::WA_QuitOnClose);
    if (visible)
        w->hide();
    w->setWindowFlag(Qt::Tool, true);
    // Qt takes a tool window out of the windows whose closing ends the program; this one
    // still is the program's window.
    w->setAttribute(Qt::WA_QuitOnClose, endsProgram);
    if (visible)
        w->show();
}

void HideTaskbarButton()
{
    HideTaskbarButton(ProgramMainWindow());
}

void FitImageToPicture(QWidget* imageControl, QSize picture)
{
    if (imageControl)
        imageControl->resize(FitImageToPictureSize(imageControl->size(), picture));
}
