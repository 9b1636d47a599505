// Printer queries against the printing system.
#include "common/SystemSettings.h"
#include "widgets/Printers.h"
#include "platform/FakeTools.h"

#include <gtest/gtest.h>

namespace {

// Without a reachable printing system (and so without a default printer) nothing is
// available, and the answers are empty rather than an error.
TEST(Printers, NoPrinterWithoutAPrintingSystem)
{
    TSandbox box;
    TUserPlaces places(box);
    TEnvVar server("CUPS_SERVER", box.Path("no-cups.sock"));
    TEnvVar printer("PRINTER", "Sheets");
    TEnvVar lpdest("LPDEST", "Sheets");
    EXPECT_FALSE(PrinterAvailable());
    EXPECT_EQ(DefaultPrinterName(), "");
    EXPECT_TRUE(Printers::Names().isEmpty());
}

} // namespace
