// Printing for real: a CUPS scheduler of the test program's own with a PDF queue as the
// default printer; contact sheets and a single photo go through the options dialog and the
// preview to the queue, and the PDFs that arrive are checked page by page (page count, page
// size, and the photos in their cells after rasterising with pdftoppm). "Select" in the
// options dialog is driven through the platform's print dialog to a second queue, whose PDFs
// arrive in a folder of their own. Without a printer the options and the preview still open,
// the print buttons say why nothing prints, and the pages are saved as a photo and as a PDF
// (checked as the printed jobs are), whole or not at all.
#include "support/PdfPages.h"
#include "PrivateCups.h"
#include "support/SolidPhotos.h"
#include "albums/AlbumIndex.h"
#include "widgets/MessageDialog.h"
#include "imaging/Codecs.h"
#include "common/ResourceText.h"
#include "common/SystemSettings.h"
#include "widgets/Printers.h"
#include "common/VimoSettings.h"
#include "editor/SaveFotoDialog.h"
#include "platform/SystemLocations.h"
#include "printing/ImagePrinter.h"
#include "printing/Printing.h"
#include "printing/Report.h"
#include "printing/ReportOptions.h"
#include "support/ChildHelper.h"
#include "support/DialogDriver.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

const char* const QueueName = "sheets";

// The scheduler of the whole test program, started before any test runs (so nothing speaks to
// the machine's CUPS first); when it cannot start, the tests that print fail with the reason.
class TCupsEnvironment : public testing::Environment {
public:
    static TPrivateCups* Cups;
    static QString Error;
    void SetUp() override
    {
        // Never the machine's scheduler, even when ours does not start.
        qputenv("CUPS_SERVER", (QDir::tempPath() + "/no-scheduler.sock").toLocal8Bit());
        Cups = new TPrivateCups;
        if (!Cups->Start(Error) || !Cups->AddQueue(QueueName, true, Error))
            return;
        Cups->Use();
    }
    void TearDown() override
    {
        delete Cups;
        Cups = nullptr;
    }
};
TPrivateCups* TCupsEnvironment::Cups = nullptr;
QString TCupsEnvironment::Error;
[[maybe_unused]] testing::Environment* const CupsEnvironment = testing::AddGlobalTestEnvironment(new TCupsEnvironment);

// Answers the windows of a print run as they come up: OK in the options dialog, the
// scenario in the preview (which must close it), the scenario in the platform's print dialog
// (closed with Cancel when it leaves it open), and every message (recorded, then closed).
class TPrintRunDriver {
public:
    std::function<void(TReport*)> InPreview;
    std::function<void(TReportOptions*)> InOptions; // before OK
    std::function<void(QPrintDialog*)> InPrintDialog;
    std::function<void(QWidget*)> InOther; // any other window (left open when it leaves it so)
    QStringList Messages;
    // When set, each message is also left in the artifacts folder as <MessageShots>-<n>.png.
    QString MessageShots;
    int OptionsShown = 0;
    int PreviewsShown = 0;
    int PrintDialogsShown = 0;

    TPrintRunDriver() { Next(); }

private:
    // A new timer for every look, so one comes up inside the modal loop of a window that is
    // being answered (a timer is not run again while its own handler runs).
    void Next()
    {
        QTimer::singleShot(20, &FContext, [this] {
            Next();
            Tick();
        });
    }

    void Tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        // A window being answered may open another (the options from the preview).
        if (!w || !w->isVisible() || FHandling.contains(w))
            return;
        FHandling.insert(w);
        if (auto* message = qobject_cast<TMessageDialog*>(w)) {
            QStringList texts;
            for (QLabel* l : message->findChildren<QLabel*>())
                if (!l->text().trimmed().isEmpty())
                    texts << l->text().trimmed();
            Messages << texts.join('\n');
            if (!MessageShots.isEmpty())
                message->grab().save(QDir(ArtifactsDir()).filePath(QString("%1-%2.png").arg(MessageShots).arg(Messages.size())));
            static_cast<QDialog*>(message)->done(drOK);
        } else if (auto* options = qobject_cast<TReportOptions*>(w)) {
            ++OptionsShown;
            if (InOptions)
                InOptions(options);
            for (QPushButton* b : options->findChildren<QPushButton*>())
                if (b->text() == "OK")
                    b->click();
        } else if (auto* report = qobject_cast<TReport*>(w)) {
            ++PreviewsShown;
            if (InPreview)
                InPreview(report);
            if (report->isVisible())
                report->accept();
        } else if (auto* print = qobject_cast<QPrintDialog*>(w)) {
            ++PrintDialogsShown;
            if (InPrintDialog)
                InPrintDialog(print);
            if (print->isVisible())
                print->reject();
        } else if (InOther) {
            InOther(w);
        }
        FHandling.remove(w);
    }
    QObject FContext; // pending looks end with the driver
    QSet<QWidget*> FHandling;
};

// Where a point of the sheet (page units) lies on the rasterised paper: the sheet as large as
// fits into the printable area less 200 device units on each side, its shape kept, centred.
QPoint OnPaper(const QPrinter& printer, const QImage& paper, QSize sheet, QPoint at)
{
    const int res = printer.resolution();
    const QRect full = printer.pageLayout().fullRectPixels(res);
    const QRect paint = printer.pageLayout().paintRectPixels(res);
    const double width = paint.width() - 400, height = paint.height() - 400;
    const double scale = std::min(width / sheet.width(), height / sheet.height());
    const double x = paint.left() + 200 + (width - sheet.width() * scale) / 2 + at.x() * scale;
    const double y = paint.top() + 200 + (height - sheet.height() * scale) / 2 + at.y() * scale;
    return QPoint(int(x * paper.width() / full.width()), int(y * paper.height() / full.height()));
}

// The smallest rectangle holding every pixel of Paper near Color.
QRect Extent(const QImage& paper, QColor color)
{
    QRect box;
    for (int y = 0; y < paper.height(); ++y)
        for (int x = 0; x < paper.width(); ++x)
            if (Near(paper.pixel(x, y), color, 40))
                box |= QRect(x, y, 1, 1);
    return box;
}

QPoint CellCentre(QSize sheet, int perPage, int k)
{
    TDocumentRectangle grid(sheet.width(), sheet.height(), perPage);
    return grid.GetCell(k).Rect().center();
}

class Printing : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(TCupsEnvironment::Cups, nullptr);
        ASSERT_TRUE(TCupsEnvironment::Error.isEmpty()) << TCupsEnvironment::Error.toStdString();
        FJobsBefore = int(TCupsEnvironment::Cups->Finished().size());
    }
    // The PDFs of the jobs this test printed, in order, once Count of them have arrived.
    QStringList Jobs(int count)
    {
        EXPECT_TRUE(TCupsEnvironment::Cups->WaitForJobs(FJobsBefore + count)) << TCupsEnvironment::Cups->ErrorLog().toStdString();
        return TCupsEnvironment::Cups->Finished().mid(FJobsBefore);
    }
    TSandbox Box;
    const QColor Colors[5] = {QColor(220, 30, 30), QColor(30, 180, 40), QColor(30, 40, 220), QColor(230, 200, 20),
        QColor(200, 40, 200)};
    int FJobsBefore = 0;
};

TEST_F(Printing, TheDefaultPrinterIsThePrivateQueue)
{
    EXPECT_TRUE(PrinterAvailable());
    EXPECT_EQ(DefaultPrinterName(), QueueName);
}

TEST_F(Printing, ContactSheetsPrintTheCurrentPageAndAllPages)
{
    QStringList photos;
    for (int k = 0; k < 5; ++k)
        photos << WriteSolidPhoto(Box.Path(QString("Albums/album1/p%1.jpg").arg(k + 1)), 640, 480, Colors[k]);
    VimoSettings::TPrinterOptions stored;
    stored.Orientation = 1;
    stored.ImagesPerPage = 2;
    stored.Scale = true;
    ASSERT_TRUE(VimoSettings::SetPrinterOptions(stored));

    QPrinter printer(QPrinter::HighResolution);
    ASSERT_EQ(printer.printerName(), QueueName);
    TPrintRunDriver driver;
    QStringList labels;
    int pageAfterPrinting = 0;
    bool forwardAtEnd = true;
    driver.InPreview = [&](TReport* report) {
        labels << report->PageLabel();
        report->GoLast(); // straight from page 1 to page 3
        labels << report->PageLabel();
        forwardAtEnd = report->CanGoForward();
        report->btnPrintPageClick();
        report->BtnPrintClick();
        pageAfterPrinting = report->CurrentPage();
        labels << report->PageLabel();
    };
    PrintPhotoList(nullptr, JoinSelectionText(photos), {}, &printer);
    EXPECT_EQ(driver.OptionsShown, 1);
    EXPECT_EQ(driver.PreviewsShown, 1);
    EXPECT_TRUE(driver.Messages.isEmpty()) << driver.Messages.join('|').toStdString();
    EXPECT_EQ(labels, QStringList({"Page 1 out of 3", "Page 3 out of 3", "Page 3 out of 3"}));
    EXPECT_FALSE(forwardAtEnd);
    EXPECT_EQ(pageAfterPrinting, 3);
    EXPECT_TRUE(PrinterLandscape(printer));

    const QStringList jobs = Jobs(2);
    ASSERT_EQ(jobs.size(), 2);
    const QSize sheet = SheetPageSize(true);
    // (page, cell) -> colour; -1 white.
    const QList<QList<int>> expected {{4, -1}, {0, 1}, {2, 3}, {4, -1}};
    int expectedRow = 0;
    for (int job = 0; job < 2; ++job) {
        SCOPED_TRACE(job == 0 ? "current page" : "all pages");
        const int pages = job == 0 ? 1 : 3;
        const TPdfInfo info = PdfInfo(jobs[job]);
        EXPECT_EQ(info.Pages, pages);
        ASSERT_EQ(info.Sizes.size(), pages);
        for (const QSizeF& size : info.Sizes) {
            // A4 in landscape.
            EXPECT_NEAR(size.width(), 841.89, 1.0);
            EXPECT_NEAR(size.height(), 595.28, 1.0);
        }
        const QList<QImage> paper = Rasterise(jobs[job], pages, job == 0 ? "printed-sheet-current" : "printed-sheet-all");
        for (int p = 0; p < paper.size(); ++p, ++expectedRow) {
            for (int k = 0; k < 2; ++k) {
                const QPoint at = OnPaper(printer, paper[p], sheet, CellCentre(sheet, 2, k));
                const QRgb pixel = paper[p].pixel(at);
                const int colour = expected[expectedRow][k];
                if (colour < 0)
                    EXPECT_TRUE(Near(pixel, Qt::white, 10)) << "page " << p + 1 << " cell " << k << Describe(pixel);
                else
                    EXPECT_TRUE(Near(pixel, Colors[colour], 40)) << "page " << p + 1 << " cell " << k << Describe(pixel);
            }
            // The border of 200 device units stays white.
            EXPECT_TRUE(Near(paper[p].pixel(2, 2), Qt::white, 10));
        }
    }
}

TEST_F(Printing, PrintedPhotosKeepTheirShape)
{
    // Without margins, and on a printer that cannot print near the edges.
    const QString margins = "margins";
    QString error;
    ASSERT_TRUE(TCupsEnvironment::Cups->AddQueue(margins, false, error, true)) << error.toStdString();
    const auto removeMargins = qScopeGuard([&] { TCupsEnvironment::Cups->RemoveQueue(margins, error); });
    // A wide and a tall photo, each as large as its cell allows.
    const QSize sizes[] = {{800, 450}, {300, 600}};
    QStringList photos;
    for (int k = 0; k < 2; ++k)
        photos << WriteSolidPhoto(Box.Path(QString("Albums/album1/shape%1.jpg").arg(k + 1)), sizes[k].width(),
                                  sizes[k].height(), Colors[k]);
    const struct {
        QString Queue;
        int Orientation;
    } runs[] = {{QueueName, 1}, {QueueName, 2}, {margins, 1}, {margins, 2}};
    for (const auto& run : runs) {
        const QString name = QString("shape-%1-%2").arg(run.Queue).arg(run.Orientation == 1 ? "landscape" : "portrait");
        SCOPED_TRACE(name.toStdString());
        VimoSettings::TPrinterOptions stored;
        stored.Orientation = run.Orientation;
        stored.ImagesPerPage = 2;
        stored.Scale = true;
        ASSERT_TRUE(VimoSettings::SetPrinterOptions(stored));
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(run.Queue);
        TPrintRunDriver driver;
        driver.InPreview = [](TReport* report) { report->BtnPrintClick(); };
        const int before = int(TCupsEnvironment::Cups->Finished(run.Queue).size());
        PrintPhotoList(nullptr, JoinSelectionText(photos), {}, &printer);
        EXPECT_TRUE(driver.Messages.isEmpty()) << driver.Messages.join('|').toStdString();
        ASSERT_TRUE(TCupsEnvironment::Cups->WaitForJobs(before + 1, run.Queue)) << TCupsEnvironment::Cups->ErrorLog().toStdString();
        const QList<QImage> paper = Rasterise(TCupsEnvironment::Cups->Finished(run.Queue).last(), 1, name, 100);
        ASSERT_EQ(paper.size(), 1);
        for (int k = 0; k < 2; ++k) {
            const QRect printed = Extent(paper[0], Colors[k]);
            ASSERT_GT(printed.width(), 50) << "photo " << k + 1;
            ASSERT_GT(printed.height(), 50) << "photo " << k + 1;
            const double shape = double(printed.width()) / printed.height();
            const double photo = double(sizes[k].width()) / sizes[k].height();
            // Within a pixel or two of each edge's rasterising.
            EXPECT_NEAR(shape / photo, 1.0, 0.02) << "photo " << k + 1 << " printed " << printed.width() << " x "
                                                  << printed.height();
        }
    }
}

TEST_F(Printing, ASinglePhotoPrintsFromAPrivateTemporaryFile)
{
    // A photo of the same name in the program folder is the user's: it must survive.
    const QByteArray userBytes("the user's own photo");
    WriteFile(Box.Path("Holiday.jpg"), userBytes);
    QImage photo(800, 600, QImage::Format_RGB888);
    photo.fill(Colors[1]);
    for (int y = 0; y < 600; ++y)
        for (int x = 400; x < 800; ++x)
            photo.setPixel(x, y, Colors[4].rgb());
    VimoSettings::TPrinterOptions stored;
    stored.Orientation = 1;
    stored.ImagesPerPage = 1;
    stored.Scale = true;
    stored.DrawImageName = true;
    ASSERT_TRUE(VimoSettings::SetPrinterOptions(stored));

    QPrinter printer(QPrinter::HighResolution);
    TPrintRunDriver driver;
    QString temporaryFile;
    driver.InPreview = [&](TReport* report) {
        temporaryFile = report->ImagePrinter()->Files().value(0);
        EXPECT_TRUE(QFileInfo::exists(temporaryFile));
        report->BtnPrintClick();
    };
    PrintPhoto(nullptr, photo, Box.Path("Holiday.jpg"), {}, &printer);
    EXPECT_TRUE(driver.Messages.isEmpty()) << driver.Messages.join('|').toStdString();
    EXPECT_EQ(QFileInfo(temporaryFile).fileName(), "Holiday.jpg");
    EXPECT_FALSE(temporaryFile.startsWith(Box.ProgramFolder()));
    EXPECT_FALSE(QFileInfo::exists(temporaryFile));
    EXPECT_TRUE(QDir(SystemLocations::TempDir()).entryList({"print-*"}, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(ReadFile(Box.Path("Holiday.jpg")), userBytes);

    const QStringList jobs = Jobs(1);
    ASSERT_EQ(jobs.size(), 1);
    const TPdfInfo info = PdfInfo(jobs[0]);
    EXPECT_EQ(info.Pages, 1);
    const QList<QImage> paper = Rasterise(jobs[0], 1, "printed-photo");
    ASSERT_EQ(paper.size(), 1);
    const QSize sheet = SheetPageSize(true);
    const QRgb left = paper[0].pixel(OnPaper(printer, paper[0], sheet, {400, 550}));
    const QRgb right = paper[0].pixel(OnPaper(printer, paper[0], sheet, {1200, 550}));
    EXPECT_TRUE(Near(left, Colors[1], 40)) << Describe(left);
    EXPECT_TRUE(Near(right, Colors[4], 40)) << Describe(right);
}

TEST_F(Printing, CancellingTheOptionsPrintsNothing)
{
    const QString photo = WriteSolidPhoto(Box.Path("Albums/album1/a.jpg"), 64, 48, Colors[0]);
    const QByteArray before = ReadFile(VimoSettings::FileName());
    DialogDriver::AnswerNext("Cancel");
    QPrinter printer(QPrinter::HighResolution);
    PrintPhotoList(nullptr, JoinSelectionText({photo}), {}, &printer);
    EXPECT_EQ(ReadFile(VimoSettings::FileName()), before);
    // A photo window's photo is not even flattened.
    bool rendered = false;
    DialogDriver::AnswerNext("Cancel");
    PrintPhoto(nullptr, [&] { rendered = true; return QImage(8, 8, QImage::Format_RGB888); }, Box.Path("x.jpg"), {}, &printer);
    EXPECT_FALSE(rendered);
    EXPECT_TRUE(QDir(SystemLocations::TempDir()).entryList({"print-*"}, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(ReadFile(VimoSettings::FileName()), before);
    EXPECT_EQ(TCupsEnvironment::Cups->Finished().size(), FJobsBefore);
}

TEST_F(Printing, SavingAPageGoesThroughTheGivenDialog)
{
    const QString photo = WriteSolidPhoto(Box.Path("Albums/album1/a.jpg"), 64, 48, Colors[2]);
    VimoSettings::SetAlbum(Box.Path("Albums/album1/"));
    TSavePageRequest asked;
    const TSavePageDialog dialog = [&](QWidget*, const TSavePageRequest& request) {
        asked = request;
        return Box.Path("Albums/album1/Sheet.BMP");
    };
    TPrintRunDriver driver;
    driver.InPreview = [](TReport* report) { report->BtnSaveClick(); };
    QPrinter printer(QPrinter::HighResolution);
    PrintPhotoList(nullptr, JoinSelectionText({photo}), dialog, &printer);
    EXPECT_EQ(asked.Extension, ".jpg");
    EXPECT_EQ(asked.AlbumPath, Box.Path("Albums/album1/"));
    EXPECT_EQ(asked.Prompt, Res::Text("EnterPagePreviewFileName"));
    EXPECT_TRUE(QFileInfo::exists(Box.Path("Albums/album1/Sheet.jpg")));
    EXPECT_FALSE(QFileInfo::exists(Box.Path("Albums/album1/Sheet.BMP")));
}

TEST_F(Printing, SavingAPageAsksBeforeReplacingThePhotoItWouldWrite)
{
    // The user's photo in the album, and the name typed for the page.
    ReadAlbumIndex(); // makes the index with its first album
    const QString folder = CreateAlbum("Holiday");
    ASSERT_FALSE(folder.isEmpty());
    const QString album = Box.Path("Albums/" + folder + "/");
    ASSERT_EQ(FindAlbumName(folder), "Holiday") << album.toStdString();
    const QString photo = WriteSolidPhoto(album + "Beach.jpg", 64, 48, Colors[2]);
    const QByteArray userBytes = ReadFile(photo);
    VimoSettings::SetAlbum(album);
    // The editor's save-photo dialog, as the editor gives it to the preview.
    const TSavePageDialog dialog = [](QWidget* parent, const TSavePageRequest& request) {
        TSaveFotoDialog save(parent);
        save.SetExtension(request.Extension);
        save.SetFolder(request.AlbumPath);
        save.SetPrompt(request.Prompt);
        return save.Execute() ? save.Name() : QString();
    };
    struct TCase {
        const char* Typed;
        bool Asked;      // whether to replace the photo, before anything is written
        QString Written;       // the page's file, empty when nothing is written
    };
    const TCase cases[] = {
        {"Beach", true, {}},
        {"Beach.BMP", true, {}},
        {"Sheet", false, album + "Sheet.jpg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        TPrintRunDriver driver;
        QStringList others;
        driver.InOther = [&](QWidget* w) {
            auto* save = qobject_cast<TSaveFotoDialog*>(w);
            if (!save) {
                // Nothing else is expected: noted, and closed.
                if (auto* box = qobject_cast<QMessageBox*>(w))
                    others << box->text();
                else
                    others << w->metaObject()->className();
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                return;
            }
            save->NameField()->setText(c.Typed);
            save->OKButton()->click(); // the question, if any, is closed without Yes
            if (save->isVisible())
                save->reject();
        };
        driver.InPreview = [](TReport* report) { report->BtnSaveClick(); };
        QPrinter printer(QPrinter::HighResolution);
        PrintPhotoList(nullptr, JoinSelectionText({photo}), dialog, &printer);
        EXPECT_TRUE(others.isEmpty()) << others.join('|').toStdString();
        ASSERT_EQ(driver.Messages.size(), c.Asked ? 1 : 0) << driver.Messages.join('|').toStdString();
        if (c.Asked)
            EXPECT_TRUE(driver.Messages[0].contains("BEACH already exists")) << driver.Messages[0].toStdString();
        EXPECT_EQ(ReadFile(photo), userBytes) << "the user's photo is replaced";
        QStringList written = QDir(album).entryList(QDir::Files);
        written.removeAll("Beach.jpg");
        EXPECT_EQ(written, c.Written.isEmpty() ? QStringList() : QStringList{QFileInfo(c.Written).fileName()});
        if (!c.Written.isEmpty())
            QFile::remove(c.Written);
    }
}

TEST_F(Printing, ThePreviewNavigatesAndStartsOverWithNewOptions)
{
    QStringList photos;
    for (int k = 0; k < 5; ++k)
        photos << WriteSolidPhoto(Box.Path(QString("Albums/album1/p%1.jpg").arg(k + 1)), 64, 48, Colors[k]);
    VimoSettings::TPrinterOptions stored;
    stored.Orientation = 1;
    stored.ImagesPerPage = 2;
    stored.Stretch = true;
    ASSERT_TRUE(VimoSettings::SetPrinterOptions(stored));
    const QSize sheet = SheetPageSize(true);
    auto shownCell = [&](TReport* report, int perPage, int k) {
        const QImage page = report->ShownPage();
        return page.isNull() ? QRgb(0) : page.pixel(CellCentre(sheet, perPage, k));
    };
    QPrinter printer(QPrinter::HighResolution);
    TPrintRunDriver driver;
    QStringList labels;
    QList<bool> back, forward;
    QList<QRgb> shown;
    bool oldPagesKept = true;
    driver.InPreview = [&](TReport* report) {
        auto note = [&] {
            labels << report->PageLabel();
            back << report->CanGoBack();
            forward << report->CanGoForward();
            shown << shownCell(report, report->ImagePrinter()->ImagesPerPage, 0);
        };
        note();
        report->grab().save(QDir(ArtifactsDir()).filePath("preview-page1.png"));
        report->GoNext();
        note();
        report->GoLast();
        note();
        report->GoPrior();
        note();
        report->GoFirst();
        note();
        driver.InOptions = [](TReportOptions* options) { options->SetImagesPerPage(6); };
        report->btnOptionsClick();
        note();
        oldPagesKept = report->ImagePrinter()->FindPage(2) != nullptr;
    };
    PrintPhotoList(nullptr, JoinSelectionText(photos), {}, &printer);
    EXPECT_EQ(driver.OptionsShown, 2);
    EXPECT_EQ(driver.PreviewsShown, 1);
    EXPECT_TRUE(driver.Messages.isEmpty()) << driver.Messages.join('|').toStdString();
    EXPECT_EQ(labels, QStringList({"Page 1 out of 3", "Page 2 out of 3", "Page 3 out of 3", "Page 2 out of 3",
                          "Page 1 out of 3", "Page 1 out of 1"}));
    EXPECT_EQ(back, QList<bool>({false, true, true, true, false, false}));
    EXPECT_EQ(forward, QList<bool>({true, true, false, true, true, false}));
    const int firstOfPage[] = {0, 2, 4, 2, 0, 0};
    for (int i = 0; i < shown.size(); ++i)
        EXPECT_TRUE(Near(shown[i], Colors[firstOfPage[i]], 24)) << i << Describe(shown[i]);
    EXPECT_FALSE(oldPagesKept);
    EXPECT_EQ(VimoSettings::PrinterOptions().ImagesPerPage, 6);
    EXPECT_EQ(TCupsEnvironment::Cups->Finished().size(), FJobsBefore);
}

// The platform print dialog's printer list and its buttons, found as a person finds them:
// the list that offers the queues, the button that says what it does.
QComboBox* PrinterList(QPrintDialog* dialog, const QString& queue)
{
    for (QComboBox* c : dialog->findChildren<QComboBox*>())
        if (c->isVisible() && c->findText(queue) >= 0)
            return c;
    return nullptr;
}

QAbstractButton* DialogButton(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().remove('&') == text)
            return b;
    return nullptr;
}

// "Select" of the options dialog, on its "Printer" page (where a person goes to find it).
QAbstractButton* SelectButton(TReportOptions* options)
{
    if (auto* pages = options->findChild<QTabWidget*>())
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == "Printer")
                pages->setCurrentIndex(i);
    return DialogButton(options, "Select");
}

TEST_F(Printing, SelectChoosesTheQueueAndCancelKeepsThePrinter)
{
    const QString second = "second";
    QString error;
    ASSERT_TRUE(TCupsEnvironment::Cups->AddQueue(second, false, error)) << error.toStdString();
    const auto removeSecond = qScopeGuard([&] { TCupsEnvironment::Cups->RemoveQueue(second, error); });
    QStringList photos;
    for (int k = 0; k < 2; ++k)
        photos << WriteSolidPhoto(Box.Path(QString("Albums/album1/s%1.jpg").arg(k + 1)), 64, 48, Colors[k]);
    VimoSettings::TPrinterOptions stored;
    stored.Orientation = 1;
    stored.ImagesPerPage = 1;
    stored.Scale = true;
    ASSERT_TRUE(VimoSettings::SetPrinterOptions(stored));

    // The same printer for both runs, as the program keeps its current printer between runs.
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_EQ(printer.printerName(), QueueName);
    const struct {
        const char* Scenario;
        QString Choose;
        const char* Button;
        QString FieldBefore; // the printer the options dialog names when it opens
        QString Queue;       // where the sheets go
    } runs[] = {
        {"chosen", second, "Print", QueueName, second},
        {"cancelled", QueueName, "Cancel", second, second},
    };
    int jobsAtDefault = int(TCupsEnvironment::Cups->Finished(QueueName).size());
    int jobsAtSecond = int(TCupsEnvironment::Cups->Finished(second).size());
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Scenario);
        TPrintRunDriver driver;
        QString fieldBefore, fieldAfter;
        QStringList offered;
        bool toFile = true, pageRange = true;
        bool answered = false;
        driver.InOptions = [&](TReportOptions* options) {
            QAbstractButton* select = SelectButton(options);
            auto* field = options->findChild<QLineEdit*>("edtPrinter");
            if (!field || !select) {
                ADD_FAILURE() << "no printer field or Select button";
                return;
            }
            fieldBefore = field->text();
            select->click();
            fieldAfter = field->text();
        };
        driver.InPrintDialog = [&](QPrintDialog* dialog) {
            QComboBox* list = PrinterList(dialog, second);
            QAbstractButton* button = DialogButton(dialog, run.Button);
            if (!list || !button)
                return; // closed with Cancel by the driver; the checks below fail
            for (int i = 0; i < list->count(); ++i)
                offered << list->itemText(i);
            toFile = dialog->testOption(QAbstractPrintDialog::PrintToFile);
            pageRange = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
            list->setCurrentIndex(list->findText(run.Choose));
            button->click();
            answered = !dialog->isVisible();
        };
        driver.InPreview = [](TReport* report) { report->BtnPrintClick(); };
        PrintPhotoList(nullptr, JoinSelectionText(photos), {}, &printer);
        EXPECT_TRUE(driver.Messages.isEmpty()) << driver.Messages.join('|').toStdString();
        EXPECT_EQ(driver.PrintDialogsShown, 1);
        EXPECT_TRUE(answered);
        // Printers only: neither a file nor pages to choose (the preview chooses the pages).
        offered.sort();
        EXPECT_EQ(offered, QStringList({second, QueueName}));
        EXPECT_FALSE(toFile);
        EXPECT_FALSE(pageRange);
        EXPECT_EQ(fieldBefore, run.FieldBefore);
        EXPECT_EQ(fieldAfter, run.Queue);
        EXPECT_EQ(printer.printerName(), run.Queue);

        // The job arrives at the queue of the run, and only there.
        ++(run.Queue == second ? jobsAtSecond : jobsAtDefault);
        ASSERT_TRUE(TCupsEnvironment::Cups->WaitForJobs(jobsAtSecond, second)) << TCupsEnvironment::Cups->ErrorLog().toStdString();
        ASSERT_TRUE(TCupsEnvironment::Cups->WaitForJobs(jobsAtDefault, QueueName));
        const QStringList atSecond = TCupsEnvironment::Cups->Finished(second);
        EXPECT_EQ(atSecond.size(), jobsAtSecond);
        EXPECT_EQ(TCupsEnvironment::Cups->Finished(QueueName).size(), jobsAtDefault);
        ASSERT_FALSE(atSecond.isEmpty());
        EXPECT_EQ(PdfInfo(atSecond.last()).Pages, 2);
        const QList<QImage> paper = Rasterise(atSecond.last(), 2, QString("selected-queue-%1").arg(run.Scenario));
        const QSize sheet = SheetPageSize(true);
        for (int p = 0; p < paper.size(); ++p) {
            const QRgb pixel = paper[p].pixel(OnPaper(printer, paper[p], sheet, CellCentre(sheet, 1, 0)));
            EXPECT_TRUE(Near(pixel, Colors[p], 40)) << "page " << p + 1 << Describe(pixel);
        }
    }
}

TEST_F(Printing, SelectSetsTheOrientationItemWhenThePrinterTurns)
{
    const struct {
        const char* Scenario;
        const char* Button;
        int ExpectedCode;
        bool ExpectedLandscape;
    } runs[] = {
        {"confirmed", "Print", 1, true},
        {"cancelled", "Cancel", 2, false},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Scenario);
        VimoSettings::TPrinterOptions stored;
        stored.Orientation = 2;
        ASSERT_TRUE(VimoSettings::SetPrinterOptions(stored));
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Portrait);
        TReportOptions options(nullptr, &printer);
        ASSERT_EQ(options.OrientationCode(), 2);
        TPrintRunDriver driver;
        bool turned = false;
        int codeAfterSelect = -1;
        driver.InOptions = [&](TReportOptions* dialog) {
            if (QAbstractButton* select = SelectButton(dialog))
                select->click();
            codeAfterSelect = dialog->OrientationCode();
        };
        driver.InPrintDialog = [&](QPrintDialog* dialog) {
            QAbstractButton* properties = DialogButton(dialog, "Properties");
            QAbstractButton* button = DialogButton(dialog, run.Button);
            if (!properties || !button)
                return;
            // The printer's page set to landscape in the properties, as a person does it.
            QTimer::singleShot(50, dialog, [&] {
                auto* page = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!page || page == dialog)
                    return;
                if (QAbstractButton* landscape = DialogButton(page, "Landscape")) {
                    landscape->click();
                    turned = true;
                }
                if (QAbstractButton* ok = DialogButton(page, "OK"))
                    ok->click();
                else
                    page->reject();
            });
            properties->click();
            button->click();
        };
        ASSERT_TRUE(options.Execute());
        EXPECT_EQ(driver.PrintDialogsShown, 1);
        EXPECT_TRUE(turned);
        EXPECT_EQ(codeAfterSelect, run.ExpectedCode);
        EXPECT_EQ(PrinterLandscape(printer), run.ExpectedLandscape);
        EXPECT_EQ(VimoSettings::PrinterOptions().Orientation, run.ExpectedCode);
    }
}

TEST_F(Printing, TheCurrentPrinterFollowsTheDefaultWhenItsQueueIsGone)
{
    EXPECT_EQ(CurrentPrinter().printerName(), QueueName);
    QString error;
    ASSERT_TRUE(TCupsEnvironment::Cups->AddQueue("shortlived", false, error)) << error.toStdString();
    CurrentPrinter().setPrinterName("shortlived");
    EXPECT_EQ(CurrentPrinter().printerName(), "shortlived");
    ASSERT_TRUE(TCupsEnvironment::Cups->RemoveQueue("shortlived", error)) << error.toStdString();
    EXPECT_EQ(CurrentPrinter().printerName(), QueueName);
}

TEST_F(Printing, AnUnreadablePhotoIsReportedAndThePreviewStaysUsable)
{
    const QString fine = WriteSolidPhoto(Box.Path("Albums/album1/fine.jpg"), 64, 48, Colors[1]);
    const QString broken = WriteFile(Box.Path("Albums/album1/broken.jpg"), QByteArray::fromHex("FFD8FFE0") + "garbage");
    VimoSettings::TPrinterOptions stored;
    stored.Orientation = 1;
    stored.ImagesPerPage = 1;
    ASSERT_TRUE(VimoSettings::SetPrinterOptions(stored));
    QPrinter printer(QPrinter::HighResolution);
    TPrintRunDriver driver;
    QStringList labels;
    bool secondShown = false;
    driver.InPreview = [&](TReport* report) {
        labels << report->PageLabel();
        report->GoNext();
        labels << report->PageLabel();
        secondShown = !report->ShownPage().isNull();
    };
    PrintPhotoList(nullptr, JoinSelectionText({broken, fine}), {}, &printer);
    ASSERT_EQ(driver.Messages.size(), 1);
    EXPECT_TRUE(driver.Messages[0].contains("broken.jpg")) << driver.Messages[0].toStdString();
    EXPECT_EQ(driver.PreviewsShown, 1);
    EXPECT_EQ(labels, QStringList({"Page 1 out of 2", "Page 2 out of 2"}));
    EXPECT_TRUE(secondShown);
}

// Saving every page as a PDF: the standard file dialog answered with Name (its folder made
// first), the messages of the run recorded by the driver.
void AnswerPdfDialog(TPrintRunDriver& driver, const QString& name, QString* title = nullptr, QString* proposed = nullptr)
{
    driver.InOther = [=](QWidget* w) {
        // The dialog's own question about replacing a file of the name.
        if (auto* question = qobject_cast<QMessageBox*>(w)) {
            if (QAbstractButton* yes = question->button(QMessageBox::Yes))
                yes->click();
            return;
        }
        auto* files = qobject_cast<QFileDialog*>(w);
        if (!files)
            return;
        if (title)
            *title = files->windowTitle();
        if (proposed)
            *proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
        QDir().mkpath(QFileInfo(name).absolutePath());
        // The whole path typed into the name field, as a person may type it.
        auto* field = files->findChild<QLineEdit*>("fileNameEdit");
        if (!field) {
            ADD_FAILURE() << "no name field in the file dialog";
            files->reject();
            return;
        }
        field->setText(name);
        static_cast<QDialog*>(files)->accept();
        if (files->isVisible())
            files->reject();
    };
}

// The child: a contact-sheet run on a machine without a default printer (CUPS_SERVER names a
// scheduler without a queue, one whose queue is not the default, or none), the photos of $SHEET_PHOTOS two to a landscape page: the options,
// the preview, both print buttons, Save (a page as a photo) and Save as PDF... to $SHEET_PDF.
// What it saw is printed for the parent.
GLIM_CHILD_HELPER(SheetsWithoutPrinter)
{
    TSandbox box;
    VimoSettings::TPrinterOptions stored;
    stored.Orientation = 1;
    stored.ImagesPerPage = 2;
    stored.Scale = true;
    VimoSettings::SetPrinterOptions(stored);
    TPrintRunDriver driver;
    driver.MessageShots = "message-without-printer";
    QString field, title, proposed;
    bool selectEnabled = true;
    driver.InOptions = [&](TReportOptions* options) {
        QAbstractButton* select = SelectButton(options);
        auto* edit = options->findChild<QLineEdit*>("edtPrinter");
        field = edit ? edit->text() : "?";
        selectEnabled = !select || select->isEnabled();
        options->grab().save(QDir(ArtifactsDir()).filePath("options-without-printer.png"));
    };
    AnswerPdfDialog(driver, qEnvironmentVariable("SHEET_PDF"), &title, &proposed);
    QStringList labels;
    driver.InPreview = [&](TReport* report) {
        labels << report->PageLabel();
        report->grab().save(QDir(ArtifactsDir()).filePath("preview-without-printer.png"));
        report->btnPrintPageClick();
        report->BtnPrintClick();
        report->BtnSaveClick();
        report->BtnSavePdfClick();
        labels << report->PageLabel();
    };
    const QString photo = box.Path("Albums/album1/Sheet.jpg");
    QDir().mkpath(QFileInfo(photo).absolutePath());
    PrintPhotoList(nullptr, qEnvironmentVariable("SHEET_PHOTOS"), [&](QWidget*, const TSavePageRequest&) { return photo; });
    std::printf("available=%d options=%d previews=%d\n", int(PrinterAvailable()), driver.OptionsShown, driver.PreviewsShown);
    std::printf("field=%s select=%d\n", qPrintable(field), int(selectEnabled));
    std::printf("dialog=%s proposed=%s\n", qPrintable(title), qPrintable(proposed));
    for (const QString& l : labels)
        std::printf("label=%s\n", qPrintable(l));
    for (const QString& m : driver.Messages)
        std::printf("message=%s\n", qPrintable(QString(m).replace('\n', ' ')));
    const TDecodeResult saved = DecodeImageFile(photo);
    std::printf("photo=%dx%d\n", saved.Image.width(), saved.Image.height());
    return 0;
}

TEST(SheetsWithoutPrinter, ThePreviewShowsThePagesAndSavesThemAsAPdf)
{
    TSandbox box;
    const QColor colors[] = {QColor(220, 30, 30), QColor(30, 180, 40), QColor(30, 40, 220), QColor(230, 200, 20),
        QColor(200, 40, 200)};
    QStringList photos;
    for (int k = 0; k < 5; ++k)
        photos << WriteSolidPhoto(box.Path(QString("photos/p%1.jpg").arg(k + 1)), 640, 480, colors[k]);
    TPrivateCups cups, notDefault;
    QString error;
    ASSERT_TRUE(cups.Start(error)) << error.toStdString();
    ASSERT_TRUE(notDefault.Start(error)) << error.toStdString();
    ASSERT_TRUE(notDefault.AddQueue("notdefault", false, error)) << error.toStdString();
    const struct {
        const char* Name;
        QString Server;
        const char* Field; // what the options dialog names and whether Select is on
        bool Prints;       // the print buttons print; otherwise each says why it cannot
    } runs[] = {
        {"scheduler-without-queue", cups.Socket(), "field=No printer installed select=0\n", false},
        {"no-scheduler", box.Path("no-scheduler.sock"), "field=No printer installed select=0\n", false},
        // A queue, none the default: the sheets go to the one queue, which the field names.
        {"no-default-queue", notDefault.Socket(), "field=notdefault select=1\n", true},
    };
    const QString noPrinter = Res::Text("SheetNoPrinterInstalled");
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Name);
        const QString folder = box.Path(QString("out-%1").arg(run.Name));
        const QString pdf = folder + "/sheets.pdf";
        QProcess child;
        QProcessEnvironment env = ChildHelper::Environment("SheetsWithoutPrinter");
        env.insert("CUPS_SERVER", run.Server);
        env.remove("PRINTER");
        env.remove("LPDEST");
        env.insert("LC_ALL", "C"); // the locale's paper: A4
        env.insert("SHEET_PDF", pdf);
        env.insert("SHEET_PHOTOS", JoinSelectionText(photos));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains("available=0 options=1 previews=1\n")) << out.toStdString();
        EXPECT_TRUE(out.contains(run.Field)) << out.toStdString();
        EXPECT_TRUE(out.contains("dialog=Save contactsheet as PDF proposed=Contactsheet.pdf\n")) << out.toStdString();
        // The preview stays on its page through it all.
        EXPECT_TRUE(out.contains("label=Page 1 out of 3\nlabel=Page 1 out of 3\n")) << out.toStdString();
        // Each print button prints or says why nothing is printed; the save says where the
        // pages went.
        const QString saved = "message=3 pages saved as " + pdf + "\n";
        const QString messages = run.Prints ? saved : "message=" + noPrinter + "\nmessage=" + noPrinter + "\n" + saved;
        EXPECT_TRUE(out.contains(messages)) << out.toStdString();
        EXPECT_EQ(out.count("message="), run.Prints ? 1 : 3) << out.toStdString();
        if (run.Prints) {
            // The current page, then all three.
            ASSERT_TRUE(notDefault.WaitForJobs(2)) << notDefault.ErrorLog().toStdString();
            EXPECT_EQ(PdfInfo(notDefault.Finished().value(0)).Pages, 1);
            EXPECT_EQ(PdfInfo(notDefault.Finished().value(1)).Pages, 3);
        }
        // A page saved as a photo: the page with its white border of 20 units.
        EXPECT_TRUE(out.contains("photo=1640x1240\n")) << out.toStdString();

        EXPECT_EQ(FolderNames(folder), QStringList {"sheets.pdf"});
        const TPdfInfo info = PdfInfo(pdf);
        EXPECT_EQ(info.Pages, 3);
        ASSERT_EQ(info.Sizes.size(), 3);
        for (const QSizeF& size : info.Sizes) {
            // A4 in landscape.
            EXPECT_NEAR(size.width(), 841.89, 1.0);
            EXPECT_NEAR(size.height(), 595.28, 1.0);
        }
        const QList<QImage> pages = Rasterise(pdf, 3, QString("saved-pdf-%1").arg(run.Name));
        const QSize sheet = SheetPageSize(true);
        const int expected[3][2] = {{0, 1}, {2, 3}, {4, -1}};
        for (int p = 0; p < pages.size(); ++p) {
            for (int k = 0; k < 2; ++k) {
                const QRgb pixel = pages[p].pixel(OnPdfPage(info.Sizes[p], pages[p], sheet, CellCentre(sheet, 2, k)));
                const int colour = expected[p][k];
                if (colour < 0)
                    EXPECT_TRUE(Near(pixel, Qt::white, 10)) << "page " << p + 1 << " cell " << k << Describe(pixel);
                else
                    EXPECT_TRUE(Near(pixel, colors[colour], 40)) << "page " << p + 1 << " cell " << k << Describe(pixel);
            }
            // The border stays white.
            EXPECT_TRUE(Near(pages[p].pixel(2, 2), Qt::white, 10));
        }
    }
    EXPECT_TRUE(cups.Finished().isEmpty());
}

TEST_F(Printing, ThePdfIsWrittenWholeOrNotAtAll)
{
    const QString fine = WriteSolidPhoto(Box.Path("Albums/album1/fine.jpg"), 64, 48, Colors[1]);
    const QString broken = WriteFile(Box.Path("Albums/album1/broken.jpg"), QByteArray::fromHex("FFD8FFE0") + "garbage");
    VimoSettings::TPrinterOptions stored;
    stored.Orientation = 1;
    stored.ImagesPerPage = 1;
    ASSERT_TRUE(VimoSettings::SetPrinterOptions(stored));
    const QString folder = Box.Path("pdfs");
    const QByteArray oldBytes("%PDF-1.4 the user's older sheets");
    const QString old = WriteFile(folder + "/old.pdf", oldBytes);
    const struct {
        const char* Name;
        QString Target;
        bool FullDisk;
        QStringList Photos;
        const char* Says;
    } cases[] = {
        {"a new name on a full disk", folder + "/new.pdf", true, {fine, fine}, "could not be saved"},
        {"an old PDF on a full disk", old, true, {fine, fine}, "could not be saved"},
        // Page 1 is shown; page 2 is composed only for the PDF, and cannot be.
        {"a photo that cannot be read", folder + "/new.pdf", false, {fine, broken}, "broken.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList before = FolderNames(folder);
        QPrinter printer(QPrinter::HighResolution);
        TPrintRunDriver driver;
        AnswerPdfDialog(driver, c.Target);
        driver.InPreview = [&](TReport* report) {
            std::optional<TFullDisk> full;
            if (c.FullDisk)
                full.emplace();
            report->BtnSavePdfClick();
        };
        PrintPhotoList(nullptr, JoinSelectionText(c.Photos), {}, &printer);
        ASSERT_EQ(driver.Messages.size(), 1) << driver.Messages.join('|').toStdString();
        EXPECT_TRUE(driver.Messages[0].contains(c.Says)) << driver.Messages[0].toStdString();
        EXPECT_TRUE(driver.Messages[0].contains("No file was written")) << driver.Messages[0].toStdString();
        EXPECT_EQ(FolderNames(folder), before);
        EXPECT_EQ(ReadFile(old), oldBytes);
    }
    // And with room on the disk the same run writes the file.
    QPrinter printer(QPrinter::HighResolution);
    {
        TPrintRunDriver driver;
        AnswerPdfDialog(driver, folder + "/new.pdf");
        driver.InPreview = [](TReport* report) { report->BtnSavePdfClick(); };
        PrintPhotoList(nullptr, JoinSelectionText({fine, fine}), {}, &printer);
        EXPECT_EQ(driver.Messages, QStringList {"2 pages saved as " + folder + "/new.pdf"});
        EXPECT_EQ(PdfInfo(folder + "/new.pdf").Pages, 2);
    }
    // One page is said as one.
    TPrintRunDriver single;
    AnswerPdfDialog(single, folder + "/one.pdf");
    single.InPreview = [](TReport* report) { report->BtnSavePdfClick(); };
    PrintPhotoList(nullptr, JoinSelectionText({fine}), {}, &printer);
    EXPECT_EQ(single.Messages, QStringList {"The page was saved as " + folder + "/one.pdf"}) << single.Messages.join('|').toStdString();
    EXPECT_EQ(PdfInfo(folder + "/one.pdf").Pages, 1);
    EXPECT_EQ(TCupsEnvironment::Cups->Finished().size(), FJobsBefore);
}

} // namespace
