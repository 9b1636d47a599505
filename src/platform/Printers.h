#pragma once
// The printing system's printers, through Qt Print Support (CUPS on Linux).
//
// Link note: these routines need Qt6::PrintSupport. Only a program that calls them pulls this
// file in from the static library, so it links Qt6::PrintSupport itself until glim_platform
// does.
#include <QString>
#include <QStringList>

namespace Printers {

// The name of the current (default) printer; empty when there is none (no printer installed,
// none marked as default, or the printing system cannot be reached).
QString DefaultName();
// The names of every installed printer.
QStringList Names();

} // namespace Printers
