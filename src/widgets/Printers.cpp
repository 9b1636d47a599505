/*
 * Answers the default printer's name and the available printers' names through QPrinterInfo.
 */
#include "widgets/Printers.h"

#include <QtPrintSupport/QPrinterInfo>

namespace Printers {

QString DefaultName()
{
    return QPrinterInfo::defaultPrinterName().trimmed();
}

QStringList Names()
{
    return QPrinterInfo::availablePrinterNames();
}

} // namespace Printers
