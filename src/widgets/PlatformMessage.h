#pragma once
// The platform's own message box (QMessageBox), its standard buttons captioned from the
// program's string table ("Yes", "No", "Cancel", "OK") instead of Qt's own words, for the
// windows that ask with the platform's box rather than the suite's message dialog.
#include <QMessageBox>

namespace PlatformMessage {

// Shows the box and answers the button pressed (NoButton when it was closed otherwise).
QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// Gives Box's standard buttons their captions from the string table; a button that Qt gives a
// key letter gets the first letter of the table's word as its key letter.
void CaptionButtons(QMessageBox& box);

} // namespace PlatformMessage
