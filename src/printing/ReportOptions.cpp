/*
 * Lets the user choose how sheets are laid out and which printer they go to. The controls
 * themselves hold the choices: SetOptions writes a TSheetOptions into them and Options reads one
 * back, also after the dialog has closed. Construction loads the stored options, a caller may then
 * replace them, and Execute runs the dialog; only OK stores the choices again. The printer is
 * different, as Select works directly on the shared QPrinter rather than on a copy.
 */
#include "printing/ReportOptions.h"

#include "common/ResourceText.h"
#include "widgets/HouseStyle.h"
#include "widgets/HelpWindow.h"
#include "common/SystemSettings.h"
#include "widgets/Printers.h"
#include "common/VimoSettings.h"
#include "printing/ImagePrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

TReportOptions::TReportOptions(QWidget* parent, QPrinter* printer)
    : QDialog(parent)
    , FPrinter(printer)
{
    FormCreate();
}

void TReportOptions::FormCreate()
{
    setObjectName(QStringLiteral("ReportOptions"));
    auto* layout = new QVBoxLayout(this);
    pcOptions = new QTabWidget(this);
    layout->addWidget(pcOptions);

    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    auto* orientation = new QGroupBox(Res::Text("Orientation"), page);
    auto* orientationLayout = new QVBoxLayout(orientation);
    // Radio buttons with the same parent exclude each other, so checking one of the three clears
    // the others. OrientationCode relies on that.
    rbPortrait = new QRadioButton(Res::Text("Portrait"), orientation);
    rbLandscape = new QRadioButton(Res::Text("Landscape"), orientation);
    rbBestFit = new QRadioButton(Res::Text("BestFit"), orientation);
    for (QRadioButton* b : {rbPortrait, rbLandscape, rbBestFit})
        orientationLayout->addWidget(b);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(Res::Text("PhotosPerPage"), page));
    cbImagesPerPage = new QComboBox(page);
    cbImagesPerPage->setObjectName(QStringLiteral("cbImagesPerPage"));
    // Each entry carries its number as item data, which is what ImagesPerPage and SetImagesPerPage
    // work with, not the text.
    for (int count : OfferedImagesPerPage())
        cbImagesPerPage->addItem(QString::number(count), count);
    right->addWidget(cbImagesPerPage);
    auto* options = new QGroupBox(Res::Text("Options"), page);
    auto* optionsLayout = new QVBoxLayout(options);
    cbScale = new QCheckBox(Res::Text("Scale"), options);
    cbScale->setToolTip(Res::Text("ScaleHint"));
    cbFullPage = new QCheckBox(Res::Text("FullPage"), options);
    cbFullPage->setToolTip(Res::Text("FullPageHint"));
    cbPrintFilename = new QCheckBox(Res::Text("PrintFilename"), options);
    cbPrintFrame = new QCheckBox(Res::Text("PrintFrame"), options);
    for (QCheckBox* c : {cbScale, cbFullPage, cbPrintFilename, cbPrintFrame})
        optionsLayout->addWidget(c);
    right->addWidget(options);
    pageLayout->addWidget(orientation);
    pageLayout->addLayout(right);
    pcOptions->addTab(page, Res::Text("Page"));

    auto* printerPage = new QWidget;
    auto* printerLayout = new QVBoxLayout(printerPage);
    printerLayout->addWidget(new QLabel(Res::Text("CurrentPrinter"), printerPage));
    auto* printerRow = new QHBoxLayout;
    edtPrinter = new QLineEdit(printerPage);
    edtPrinter->setObjectName(QStringLiteral("edtPrinter"));
    edtPrinter->setReadOnly(true);
    btnSelect = new QPushButton(Res::Text("Select"), printerPage);
    printerRow->addWidget(edtPrinter, 1);
    printerRow->addWidget(btnSelect);
    printerLayout->addLayout(printerRow);
    printerLayout->addStretch(1);
    pcOptions->addTab(printerPage, Res::Text("Printer"));

    auto* buttons = new QHBoxLayout;
    btnHelp = new QPushButton(Res::Text("Help"), this);
    btnOK = new QPushButton(Res::Text("OK"), this);
    btnCancel = new QPushButton(Res::Text("Cancel"), this);
    btnOK->setDefault(true);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    setWindowTitle(Res::Text("Options"));
    ApplyFormStyle(this);

    // toggled also fires when code changes the box, not just on a click, so cbScale follows in
    // both cases.
    connect(cbFullPage, &QCheckBox::toggled, this, [this] { cbFullPageClick(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(QStringLiteral("11")); });

    // The printer's orientation first; the stored options (best fit when missing) then win.
    QPrinter& printer = FPrinter ? *FPrinter : CurrentPrinter();
    SetOrientationCode(PrinterLandscape(printer) ? 1 : 2);
    SetImagesPerPage(1);
    SetScale(false);
    const VimoSettings::TPrinterOptions stored = VimoSettings::PrinterOptions();
    SetOptions(TSheetOptions {.OrientationCode = stored.Orientation,
        .ImagesPerPage = stored.UsedImagesPerPage(),
        .Stretch = stored.Stretch,
        .Scale = stored.Scale,
        .DrawImageName = stored.DrawImageName,
        .DrawFrame = stored.DrawFrame});
}

// Fills in the printer tab afresh on each call, then runs the dialog. The answer is true only
// after OK, by which time btnOKClick has stored the options.
bool TReportOptions::Execute()
{
    // The printer the sheets go to: the default one unless "Select" chose another earlier.
    const QString name = (FPrinter ? *FPrinter : CurrentPrinter()).printerName();
    const QStringList installed = Printers::Names();
    // A printer object without a name stands for the default printer here. A name that is not
    // among the installed ones is replaced below by a text: one when nothing is installed, another
    // when printers exist but none of them is chosen.
    QString shown = name.isEmpty() ? DefaultPrinterName() : name;
    // Without a printer the sheets are still previewed and saved; the field says why printing
    // will not go, and Select has nothing to offer.
    if (shown.isEmpty() || !installed.contains(shown))
        shown = Res::Text(installed.isEmpty() ? "SheetNoPrinterName" : "SheetNoPrinterChosenName");
    edtPrinter->setText(shown);
    btnSelect->setEnabled(!installed.isEmpty());
    pcOptions->setCurrentIndex(0);
    return exec() == QDialog::Accepted;
}

// Stores the options before closing, so the next dialog starts from them. Cancel goes straight to
// reject and leaves the stored ones as they were.
void TReportOptions::btnOKClick()
{
    const TSheetOptions o = Options();
    VimoSettings::SetPrinterOptions({.Orientation = o.OrientationCode,
        .ImagesPerPage = o.ImagesPerPage,
        .Stretch = o.Stretch,
        .Scale = o.Scale,
        .DrawImageName = o.DrawImageName,
        .DrawFrame = o.DrawFrame});
    accept();
}

void TReportOptions::cbFullPageClick()
{
    // Scale is only greyed out and keeps its check mark, so Options still reports it and it comes
    // back unchanged when full page is switched off.
    cbScale->setEnabled(!cbFullPage->isChecked());
}

void TReportOptions::btnSelectClick()
{
    // The same object the preview prints with, so an accepted choice takes effect without being
    // handed over.
    QPrinter& printer = FPrinter ? *FPrinter : CurrentPrinter();
    const bool wasLandscape = PrinterLandscape(printer);
    // The print dialog sets the printer up as soon as another one is picked in its list, before
    // it is confirmed: what it changes is put back when it is cancelled.
    const QString name = printer.printerName();
    const QPrinter::OutputFormat format = printer.outputFormat();
    const QString outputFile = printer.outputFileName();
    const QPageLayout layout = printer.pageLayout();
    QPrintDialog dialog(&printer, this);
    // A printer is chosen here; the pages to print are chosen in the preview.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) {
        // Format and name are set only where the dialog changed them. The layout is put back last,
        // after the calls that can switch the output or the printer and with it the page setup.
        if (printer.outputFormat() != format)
            printer.setOutputFormat(format);
        if (printer.printerName() != name)
            printer.setPrinterName(name);
        printer.setOutputFileName(outputFile);
        printer.setPageLayout(layout);
        return;
    }
    edtPrinter->setText(printer.printerName());
    // The orientation buttons move only if the print dialog turned the paper. With best fit
    // checked and a printer that stays portrait, best fit remains; if the printer goes from
    // portrait to landscape, landscape is checked instead.
    const bool landscape = PrinterLandscape(printer);
    if (landscape != wasLandscape)
        SetOrientationCode(landscape ? 1 : 2);
}

TSheetOptions TReportOptions::Options() const
{
    TSheetOptions o;
    o.OrientationCode = OrientationCode();
    o.ImagesPerPage = ImagesPerPage();
    o.Stretch = Stretch();
    o.Scale = Scale();
    o.DrawImageName = DrawImageName();
    o.DrawFrame = DrawFrame();
    return o;
}

// The order of Stretch and Scale does not matter: setChecked works on a disabled box too, so both
// values are kept even when full page greys out Scale.
void TReportOptions::SetOptions(const TSheetOptions& o)
{
    SetOrientationCode(o.OrientationCode);
    SetImagesPerPage(o.ImagesPerPage);
    SetStretch(o.Stretch);
    SetScale(o.Scale);
    SetDrawImageName(o.DrawImageName);
    SetDrawFrame(o.DrawFrame);
}

// The codes are those TImagePrinter takes: 2 portrait, 1 landscape, 0 best fit. Best fit is also
// the answer when no button is checked.
int TReportOptions::OrientationCode() const
{
    if (rbPortrait->isChecked())
        return 2;
    if (rbLandscape->isChecked())
        return 1;
    return 0;
}

// Any code other than 1 or 2 checks best fit, so an odd stored value still leaves one button
// chosen.
void TReportOptions::SetOrientationCode(int code)
{
    (code == 2 ? rbPortrait : code == 1 ? rbLandscape : rbBestFit)->setChecked(true);
}

int TReportOptions::ImagesPerPage() const
{
    return cbImagesPerPage->currentData().toInt();
}

void TReportOptions::SetImagesPerPage(int count)
{
    // findData answers -1 for a number that is not offered, and the first entry is taken then.
    // Passing -1 on would clear the box, and ImagesPerPage would read 0.
    const int index = cbImagesPerPage->findData(count);
    cbImagesPerPage->setCurrentIndex(index >= 0 ? index : 0);
}

bool TReportOptions::Stretch() const { return cbFullPage->isChecked(); }
void TReportOptions::SetStretch(bool on)
{
    cbFullPage->setChecked(on);
    // toggled is not sent when the box already has the wanted state, so cbScale is brought into
    // line here in any case. When the state did change this runs twice, which does no harm as it
    // only sets the enabled state again.
    cbFullPageClick();
}
bool TReportOptions::Scale() const { return cbScale->isChecked(); }
void TReportOptions::SetScale(bool on) { cbScale->setChecked(on); }
bool TReportOptions::DrawImageName() const { return cbPrintFilename->isChecked(); }
void TReportOptions::SetDrawImageName(bool on) { cbPrintFilename->setChecked(on); }
bool TReportOptions::DrawFrame() const { return cbPrintFrame->isChecked(); }
void TReportOptions::SetDrawFrame(bool on) { cbPrintFrame->setChecked(on); }
