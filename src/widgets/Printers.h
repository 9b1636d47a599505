#pragma once
// The printing system's printers, through Qt Print Support (CUPS on Linux).
// Qt Print Support stands on Qt Widgets, so they live in the window library.
#include <QString>
#include <QStringList>

namespace Printers {

// The name of the current (default) printer; empty when there is none (no printer installed,
// none marked as default, or the printing system cannot be reached).
QString DefaultName();
// The names of every installed printer.
QStringList Names();

} // namespace Printers

// Printer queries through the printing system (Qt Print Support over CUPS).
// True when the printing system has a current (default) printer with a non-empty name.
inline bool PrinterAvailable() { return !Printers::DefaultName().isEmpty(); }
// The current printer's name; empty when there is none.
inline QString DefaultPrinterName() { return Printers::DefaultName(); }
