// The options dialog: what it starts with, its rules, and what OK and Cancel store.
#include "common/VimoSettings.h"
#include "printing/ReportOptions.h"
#include "support/DialogDriver.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QtPrintSupport/QPrinter>

#include <gtest/gtest.h>

namespace {

// Finds the box by its visible text, so a changed label breaks the tests that use it. ADD_FAILURE
// does not stop the test, so callers must check for null before using the result.
QCheckBox* Check(TReportOptions& d, const QString& text)
{
    for (QCheckBox* c : d.findChildren<QCheckBox*>())
        if (c->text() == text)
            return c;
    ADD_FAILURE() << "no check box " << text.toStdString();
    return nullptr;
}

// gtest builds a new fixture for each test, so an orientation set on Printer in one test does not
// reach the next.
class ReportOptions : public testing::Test {
protected:
    TSandbox Box;
    QPrinter Printer {QPrinter::HighResolution};
};

TEST_F(ReportOptions, MissingSettingsGiveBestFitAndOnePhotoPerPage)
{
    // The printer is turned to landscape first, so that code 0 below shows the dialog does not
    // take its start value from the printer.
    Printer.setPageOrientation(QPageLayout::Landscape);
    TReportOptions dialog(nullptr, &Printer);
    EXPECT_EQ(dialog.Options(), TSheetOptions {});
    EXPECT_EQ(dialog.OrientationCode(), 0);
    EXPECT_EQ(dialog.ImagesPerPage(), 1);
}

TEST_F(ReportOptions, StoredValuesAreLoaded)
{
    // The rows run through the orientation codes 0 to 2 and mix the switches, so that two swapped
    // fields show up. 24 and 9 are in the dialog's list, 7 and 36 are not and fall back to 1.
    const struct {
        int Orientation, PerPage;
        bool Stretch, Scale, Name, Frame;
        int ExpectedPerPage;
    } cases[] = {
        {2, 24, false, true, true, true, 24},
        {1, 9, true, false, false, true, 9},
        {0, 7, false, false, true, false, 1},  // a count the list does not offer: one per page
        {1, 36, false, false, false, false, 1},
    };
    for (const auto& c : cases) {
        VimoSettings::TPrinterOptions stored;
        stored.Orientation = c.Orientation;
        stored.ImagesPerPage = c.PerPage;
        stored.Stretch = c.Stretch;
        stored.Scale = c.Scale;
        stored.DrawImageName = c.Name;
        stored.DrawFrame = c.Frame;
        ASSERT_TRUE(VimoSettings::SetPrinterOptions(stored));
        // Built after the values are stored, because the options are read from it with no further
        // loading call.
        TReportOptions dialog(nullptr, &Printer);
        const TSheetOptions o = dialog.Options();
        EXPECT_EQ(o.OrientationCode, c.Orientation);
        EXPECT_EQ(o.ImagesPerPage, c.ExpectedPerPage);
        EXPECT_EQ(o.Stretch, c.Stretch);
        EXPECT_EQ(o.Scale, c.Scale);
        EXPECT_EQ(o.DrawImageName, c.Name);
        EXPECT_EQ(o.DrawFrame, c.Frame);
    }
}

// The switches of [printer] as another program (or a hand) may have written them: only 1 is on.
TEST_F(ReportOptions, ASwitchIsOnOnlyWhenItIsExactlyOne)
{
    // 2, 5 and -1 rule out a "not zero" test, and 1.0 rules out reading the value as a fraction.
    // Spaces around the 1 do no harm.
    const struct {
        const char* Stored;
        bool On;
    } cases[] = {{"1", true}, {" 1 ", true}, {"0", false}, {"2", false}, {"-1", false}, {"5", false},
                 {"yes", false}, {"", false}, {"1.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        // Written as raw text because the bool fields of SetPrinterOptions could not carry a value
        // such as "yes". All four switches get the same text.
        WriteFile(VimoSettings::FileName(), QByteArray("[printer]\nstretch=") + c.Stored + "\nscale=" + c.Stored +
                                                "\ndrawimagename=" + c.Stored + "\ndrawframe=" + c.Stored + "\n");
        const VimoSettings::TPrinterOptions o = VimoSettings::PrinterOptions();
        EXPECT_EQ(o.Stretch, c.On);
        EXPECT_EQ(o.Scale, c.On);
        EXPECT_EQ(o.DrawImageName, c.On);
        EXPECT_EQ(o.DrawFrame, c.On);
        // The dialog is checked as well as the settings reader, so the rule must hold on the way
        // to the check boxes too.
        TReportOptions dialog(nullptr, &Printer);
        EXPECT_EQ(dialog.Options().Stretch, c.On);
        EXPECT_EQ(dialog.Options().DrawFrame, c.On);
    }
}

TEST_F(ReportOptions, FullPageDisablesScale)
{
    TReportOptions dialog(nullptr, &Printer);
    QCheckBox* full = Check(dialog, "Full page");
    QCheckBox* scale = Check(dialog, "Scale");
    ASSERT_TRUE(full && scale);
    EXPECT_TRUE(scale->isEnabled());
    // The first click ticks the box and the second clears it. SetStretch must have the same effect
    // as a click, so the rule has to follow the box's state however it was changed.
    full->click();
    EXPECT_FALSE(scale->isEnabled());
    full->click();
    EXPECT_TRUE(scale->isEnabled());
    dialog.SetStretch(true);
    EXPECT_FALSE(scale->isEnabled());
}

TEST_F(ReportOptions, TheListOffersTheTenCounts)
{
    TReportOptions dialog(nullptr, &Printer);
    auto* list = dialog.findChild<QComboBox*>("cbImagesPerPage");
    ASSERT_TRUE(list);
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    // Compared item by item, so the order counts too. A count added to the list also affects
    // StoredValuesAreLoaded, which relies on 7 and 36 not being offered.
    EXPECT_EQ(items, QStringList({"1", "2", "4", "6", "8", "9", "12", "16", "20", "24"}));
}

TEST_F(ReportOptions, CancelAndEscapeStoreNothing)
{
    VimoSettings::TPrinterOptions stored;
    stored.Orientation = 2;
    stored.ImagesPerPage = 4;
    ASSERT_TRUE(VimoSettings::SetPrinterOptions(stored));
    // The file is compared byte for byte, so rewriting it with equal values in another form would
    // fail as well.
    const QByteArray before = ReadFile(VimoSettings::FileName());
    for (bool escape : {false, true}) {
        TReportOptions dialog(nullptr, &Printer);
        // These changes differ from what was stored, so that a dialog which saved in spite of
        // Cancel would alter the file.
        dialog.SetImagesPerPage(24);
        dialog.SetDrawFrame(true);
        // The key or button press has to be arranged before Execute, since nothing in this loop
        // runs between its call and its return.
        if (escape)
            DialogDriver::PressKeyInNext(Qt::Key_Escape);
        else
            DialogDriver::AnswerNext("Cancel");
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(ReadFile(VimoSettings::FileName()), before);
    }
}

TEST_F(ReportOptions, OkStoresTheSixValues)
{
    TReportOptions dialog(nullptr, &Printer);
    TSheetOptions chosen;
    chosen.OrientationCode = 1;
    chosen.ImagesPerPage = 12;
    // Stretch disables the Scale box, yet Scale is expected to be stored as true: a disabled box
    // keeps its tick and its value is still saved.
    chosen.Stretch = true;
    chosen.Scale = true;
    chosen.DrawImageName = true;
    // The one switch that is off, so that a mix-up between the frame and another switch is
    // noticed.
    chosen.DrawFrame = false;
    dialog.SetOptions(chosen);
    DialogDriver::AnswerNext("OK");
    EXPECT_TRUE(dialog.Execute());
    const VimoSettings::TPrinterOptions stored = VimoSettings::PrinterOptions();
    EXPECT_EQ(stored.Orientation, 1);
    EXPECT_EQ(stored.ImagesPerPage, 12);
    EXPECT_TRUE(stored.Stretch);
    EXPECT_TRUE(stored.Scale);
    EXPECT_TRUE(stored.DrawImageName);
    EXPECT_FALSE(stored.DrawFrame);
}

} // namespace
