/*
 * Shows composed pages one at a time in a modal window and turns clicks into calls on one
 * TImagePrinter, which OpenPreview makes and sets up from Options. GoToPage asks that object for a
 * page, and its callbacks ShowPage and OnPageChanged bring the picture, label and buttons up to
 * date. Confirming new options drops the object with its pages and opens the same list again in
 * the window already shown. FImagePrinter is null before OpenPreview and after the window closes,
 * so it is tested before use. The page area and navigation buttons are placed by hand from an
 * event filter.
 */
#include "printing/Report.h"

#include "widgets/ButtonPanel.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "widgets/HouseStyle.h"
#include "widgets/HelpWindow.h"
#include "common/VimoSettings.h"
#include "platform/BusyCursor.h"
#include "platform/UserDirs.h"
#include "printing/ImagePrinter.h"
#include "printing/ReportOptions.h"
#include "printing/SheetPdf.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtPrintSupport/QPrinter>

#include <cmath>

// The page bitmap, stretched over the whole widget.
class TPageImage : public QWidget {
public:
    explicit TPageImage(QWidget* parent)
        : QWidget(parent)
    {
    }
    void SetPicture(const QImage& picture)
    {
        FPicture = picture;
        update();
    }
    const QImage& Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The sheet stays blank white while there is no picture, as after a page that could not be
        // composed.
        painter.fillRect(rect(), Qt::white);
        if (!FPicture.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect(), FPicture);
        }
    }

private:
    QImage FPicture;
};

namespace {

// The arrows of the navigation buttons: Direction -1 points left, 1 right; Bar adds a stop.
QPixmap ArrowPicture(int direction, bool bar)
{
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 128));
    // The picture is 24 pixels wide. Pointing left, the tip is at x 6 and the bar fills 3 to 6;
    // pointing right, the tip is at 18 and the bar fills 18 to 21, so the bar touches the tip
    // either way.
    const int tip = direction < 0 ? 6 : 18, back = direction < 0 ? 17 : 7;
    painter.drawPolygon(QPolygon({QPoint(tip, 12), QPoint(back, 4), QPoint(back, 20)}));
    if (bar)
        painter.drawRect(direction < 0 ? 3 : 18, 4, 3, 16);
    return picture;
}

} // namespace

TReport::TReport(QWidget* parent, QPrinter* printer)
    : QDialog(parent)
    , FPrinter(printer ? *printer : CurrentPrinter())
{
    FormCreate();
}

TReport::~TReport() = default;

void TReport::FormCreate()
{
    setObjectName(QStringLiteral("Report"));
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto button = [this, top](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        top->addWidget(b);
        return b;
    };
    btnOptions = button("btnOptions", Res::Text("PrintOptions"));
    BtnPrint = button("BtnPrint", Res::Text("PrintAllPages"));
    btnPrintPage = button("btnPrintPage", Res::Text("PrintCurrentPage"));
    BtnSave = button("BtnSave", Res::Text("Save"));
    BtnSavePdf = button("BtnSavePdf", Res::Text("SaveSheetPdf"));
    BtnSavePdf->setToolTip(Res::Text("SaveSheetPdfHint"));
    btnClose = button("btnClose", Res::Text("Close"));
    top->addStretch(1);
    btnHelp = button("btnHelp", Res::Text("Help"));
    layout->addLayout(top);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMinimumSize(200, 150);
    // pnReport and lbPageCount lie in Panel2 without a layout; this filter is what makes
    // ScaleReportImage run when Panel2 changes size.
    Panel2->installEventFilter(this);
    layout->addWidget(Panel2, 1);
    pnReport = new QWidget(Panel2);
    pnReport->setObjectName(QStringLiteral("pnReport"));
    pnReport->setAutoFillBackground(true);
    QPalette white = pnReport->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnReport->setPalette(white);
    // The page picture inside pnReport has no layout either and follows its size through the
    // filter.
    pnReport->installEventFilter(this);
    lbPageCount = new QLabel(Panel2);
    lbPageCount->setObjectName(QStringLiteral("lbPageCount"));
    lbPageCount->setAlignment(Qt::AlignCenter);
    QFont bold = lbPageCount->font();
    bold.setBold(true);
    lbPageCount->setFont(bold);

    pnNavigation = new QWidget(this);
    pnNavigation->setObjectName(QStringLiteral("pnNavigation"));
    pnNavigation->setFixedHeight(40);
    pnNavigation->installEventFilter(this);
    auto nav = [this](const char* name, const char* hint, int direction, bool bar) {
        auto* b = new TImageButtonPanel(pnNavigation);
        b->setObjectName(QLatin1String(name));
        b->SetPicture(ArrowPicture(direction, bar));
        b->setToolTip(Res::Text(QLatin1String(hint)));
        b->resize(34, 32);
        return b;
    };
    BtnFirst = nav("BtnFirst", "First", -1, true);
    btnPrior = nav("btnPrior", "Previous", -1, false);
    BtnNext = nav("BtnNext", "Next", 1, false);
    BtnLast = nav("BtnLast", "Last", 1, true);
    layout->addWidget(pnNavigation);

    setWindowTitle(Res::Text("PrintPreview"));
    ApplyFormStyle(this);
    resize(900, 700);

    connect(btnOptions, &QPushButton::clicked, this, [this] { btnOptionsClick(); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    connect(btnPrintPage, &QPushButton::clicked, this, [this] { btnPrintPageClick(); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    connect(BtnSavePdf, &QPushButton::clicked, this, [this] { BtnSavePdfClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(QStringLiteral("11")); });
    connect(BtnFirst, &TButtonPanel::OnClick, this, [this] { GoFirst(); });
    connect(btnPrior, &TButtonPanel::OnClick, this, [this] { GoPrior(); });
    connect(BtnNext, &TButtonPanel::OnClick, this, [this] { GoNext(); });
    connect(BtnLast, &TButtonPanel::OnClick, this, [this] { GoLast(); });
}

void TReport::ShowError(const QString& text)
{
    TNormalCursor normal;
    MessageDialog().Execute(text, mkError, dbOK, 3);
}

// The callbacks and options are set before Prepare, because Prepare already goes to page 1 and so
// composes with those options and calls back into this window.
void TReport::OpenPreview(const QString& listText)
{
    FImagePrinter = std::make_unique<TImagePrinter>(FPrinter);
    FImagePrinter->OnPageChanged = [this](TImagePrinter*, int page) { UpdatePageInfo(page); };
    FImagePrinter->ShowPage = [this] { ShowPage(); };
    FImagePrinter->ProgressParent = this;
    FImagePrinter->DrawFrame = Options.DrawFrame;
    FImagePrinter->DrawImageName = Options.DrawImageName;
    FImagePrinter->Stretch = Options.Stretch;
    // A count of 0 or less becomes 1, so the grid has at least one photo to a page.
    FImagePrinter->ImagesPerPage = std::max(1, Options.ImagesPerPage);
    FImagePrinter->Scale = Options.Scale;
    FImagePrinter->SetFiles(listText);
    FImagePrinter->SetOrientationCode(Options.OrientationCode);
    BtnSave->setEnabled(bool(SavePageDialog));
    try {
        FImagePrinter->Prepare();
    } catch (const TSheetError& e) {
        // Prepare may have thrown before the callbacks ran, so the picture and label are set here.
        // The window still opens after the message, and the options can be changed from it.
        ShowPage();
        UpdatePageInfo(1);
        ShowError(QString::fromStdString(e.what()));
    }
    // Comes after Prepare, which sets the page size that gives the sheet its shape.
    ScaleReportImage();
    // On the first call the window is hidden and exec holds the caller until it closes. When
    // btnOptionsClick calls again the window is visible, exec is skipped and the new pages stay in
    // use.
    if (!isVisible()) {
        setWindowState(windowState() | Qt::WindowMaximized);
        exec();
        // Frees the page bitmaps now rather than with the dialog; from here CurrentPage answers 0.
        FImagePrinter.reset();
    }
}

int TReport::CurrentPage() const
{
    return FImagePrinter ? FImagePrinter->CurrentPage() : 0;
}

QString TReport::PageLabel() const
{
    return lbPageCount->text();
}

QImage TReport::ShownPage() const
{
    return imReport ? imReport->Picture() : QImage();
}

void TReport::ShowPage()
{
    // Deleting the old widget also takes it out of pnReport, its parent. The pointer is replaced
    // at once, so eventFilter does not meet a stale one.
    delete imReport;
    imReport = new TPageImage(pnReport);
    imReport->setObjectName(QStringLiteral("imReport"));
    // Leaves a white margin of 25 pixels on each side: a sheet of 500 by 700 gives a picture of
    // 450 by 650. The resize branch of eventFilter uses the same numbers and has to change with
    // these.
    imReport->setGeometry(25, 25, pnReport->width() - 50, pnReport->height() - 50);
    if (FImagePrinter)
        if (const TDocument* document = FImagePrinter->FindPage(FImagePrinter->CurrentPage()))
            imReport->SetPicture(document->Page);
    // A child added to a parent that is already visible stays hidden until it is shown itself.
    imReport->show();
}

void TReport::UpdatePageInfo(int page)
{
    const int count = FImagePrinter ? FImagePrinter->PageCount() : 0;
    lbPageCount->setText(Res::FormatText("PageOf", {QString::number(page), QString::number(count)}));
    btnPrintPage->setText(Res::Text("PrintCurrentPage"));
    // On page 1 of 3 the two back buttons are off and the two forward ones on; on page 3 it is the
    // reverse. With a count of 0 and page 1 all four are off.
    BtnFirst->SetClickEnabled(page > 1);
    btnPrior->SetClickEnabled(page > 1);
    BtnNext->SetClickEnabled(page < count);
    BtnLast->SetClickEnabled(page < count);
}

bool TReport::CanGoBack() const
{
    return CurrentPage() > 1;
}

bool TReport::CanGoForward() const
{
    return FImagePrinter && CurrentPage() < FImagePrinter->PageCount();
}

// On success nothing is updated here, since the TImagePrinter callbacks do it.
void TReport::GoToPage(int page)
{
    if (!FImagePrinter)
        return;
    try {
        FImagePrinter->GoToPage(page);
    } catch (const TSheetError& e) {
        // After a failure ShowPage draws what FindPage has for the current page, or blank white,
        // and the label names the page that was asked for.
        ShowPage();
        UpdatePageInfo(page);
        ShowError(QString::fromStdString(e.what()));
    }
}

void TReport::GoFirst()
{
    if (CanGoBack())
        GoToPage(1);
}

void TReport::GoPrior()
{
    if (CanGoBack())
        GoToPage(CurrentPage() - 1);
}

void TReport::GoNext()
{
    if (CanGoForward())
        GoToPage(CurrentPage() + 1);
}

void TReport::GoLast()
{
    if (CanGoForward())
        GoToPage(FImagePrinter->PageCount());
}

// Both print buttons pass the method to run as a pointer to member, so they share one way of
// reporting failure, including a missing printer. The preview stays open afterwards. The get() in
// the call is needed because unique_ptr has no ->* operator.
void TReport::Print(void (TImagePrinter::*job)())
{
    if (!FImagePrinter)
        return;
    try {
        (FImagePrinter.get()->*job)();
    } catch (const TSheetError& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

void TReport::btnPrintPageClick() { Print(&TImagePrinter::PrintCurrentPage); }

void TReport::BtnPrintClick() { Print(&TImagePrinter::PrintAllPages); }

void TReport::BtnSaveClick()
{
    if (!SavePageDialog || !FImagePrinter)
        return;
    const TDocument* document = FImagePrinter->FindPage(FImagePrinter->CurrentPage());
    if (!document)
        return;
    // A QImage copy shares its pixels and keeps them alive, so the page saved is the one shown
    // when the button was pressed, whatever happens to document while the dialog runs.
    const QImage page = document->Page;
    TSavePageRequest request;
    request.Extension = QStringLiteral(".jpg"); // the name the page is written under
    request.AlbumPath = VimoSettings::Album();
    request.Prompt = Res::Text("EnterPagePreviewFileName");
    const QString name = SavePageDialog(this, request);
    if (name.isEmpty())
        return;
    try {
        // Declared inside the try, so it is destroyed before the handler shows its message.
        TBusyCursor busy;
        SaveSheetPageAsPhoto(page, name);
    } catch (const TSheetError& e) {
        ShowError(QString::fromStdString(e.what()));
    }
}

QString TReport::AskPdfFileName()
{
    QFileDialog dialog(this, Res::Text("SaveSheetPdfTitle"), UserDirs::XdgUserDir(QStringLiteral("DOCUMENTS")));
    dialog.setObjectName(QStringLiteral("SavePdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({Res::Text("PdfFilesFilter")});
    // Qt adds this only to a name without any suffix: "sheet" becomes "sheet.pdf" within the
    // dialog.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(Res::Text("PrintJobName") + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString name = dialog.selectedFiles().first();
    // A name with another suffix gets past the default one: "sheet.v2" comes back unchanged and
    // becomes "sheet.v2.pdf" here. "SHEET.PDF" is kept, as case is ignored.
    if (QFileInfo(name).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0) {
        // The dialog asked about the name it was given; a file of the new name is asked about.
        name += QStringLiteral(".pdf");
        if (QFileInfo::exists(name)
            && MessageDialog().Execute(Res::FormatText("SheetPdfExistsOverwrite", QFileInfo(name).fileName()),
                   mkAttention, dbYes | dbNo, 0) != drYes)
            return {};
    }
    return name;
}

void TReport::BtnSavePdfClick()
{
    if (!FImagePrinter)
        return;
    const QString name = AskPdfFileName();
    if (name.isEmpty())
        return;
    int pages = 0;
    try {
        pages = FImagePrinter->SaveAllPagesAsPdf(name);
    } catch (const TSheetCancelled&) {
        // Caught ahead of TSheetError, so that cancelling does not bring up the error message.
        return; // nothing was written; the user knows why
    } catch (const TSheetError& e) {
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    TNormalCursor normal;
    MessageDialog().Execute(pages == 1 ? Res::FormatText("SheetPdfSavedOne", name)
                                       : Res::FormatText("SheetPdfSaved", {QString::number(pages), name}),
        mkInformation, dbOK, 3);
}

void TReport::btnOptionsClick()
{
    if (!FImagePrinter)
        return;
    TReportOptions dialog(this, &FPrinter);
    // The dialog loads the stored options when it is built; these replace them with the ones the
    // present pages were made with.
    TSheetOptions preset = FImagePrinter->Options();
    dialog.SetOptions(preset);
    if (!dialog.Execute())
        return;
    pnReport->hide();
    Options = dialog.Options();
    // Has to be read before the reset below, which destroys the object holding it. The reset in
    // turn frees the old bitmaps before new ones are composed.
    const QString listText = FImagePrinter->FileListText();
    FImagePrinter.reset();
    OpenPreview(listText);
    pnReport->show();
}

// Fits the sheet into Panel2 in the shape of the page. With a panel of 880 by 600 and a page of
// 1000 by 1500, the height starts at 580 and the width at 386. Two rounds of shrinking give 378 by
// 568, then 370 by 556, which is within 840 by 560. The sheet goes to (255, 22).
void TReport::ScaleReportImage()
{
    // Before a page size is known, the standard sheet for the printer's orientation gives the
    // shape.
    const QSize page = FImagePrinter && !FImagePrinter->PageSize().isEmpty() ? FImagePrinter->PageSize()
                                                                             : SheetPageSize(PrinterLandscape(FPrinter));
    const int W = Panel2->width(), H = Panel2->height();
    double w, h;
    if (page.width() > page.height()) {
        w = W - 20;
        h = std::trunc(double(W - 20) / page.width() * page.height());
    } else {
        h = H - 20;
        w = std::trunc(double(H - 20) / page.height() * page.width());
    }
    // Truncation takes at least 1 off a positive side in each round, so the loop ends. In a very
    // small panel a side can reach 0 or start below it; the loop then stops, and the size is held
    // at 0 below.
    while (w > 0 && h > 0 && (w > W - 40 || h > H - 40)) {
        w = std::trunc(w * 0.98);
        h = std::trunc(h * 0.98);
    }
    // A change of size here sends pnReport a resize event, through which eventFilter resizes the
    // picture.
    pnReport->setGeometry((W - int(w)) / 2, (H - int(h)) / 2, std::max(0, int(w)), std::max(0, int(h)));
    const int labelHeight = lbPageCount->sizeHint().height();
    lbPageCount->setGeometry(0, H - 5 - labelHeight, W, labelHeight);
    // The sheet can reach down into the label's strip, and the label has to stay on top.
    lbPageCount->raise();
}

void TReport::PlaceNavigation()
{
    const QList<TImageButtonPanel*> buttons {BtnFirst, btnPrior, BtnNext, BtnLast};
    const int gap = 6, width = 34;
    // The row is 4 * 34 + 3 * 6 = 154 wide. In a panel of 900 it starts at x 373 and the buttons
    // follow at 413, 453 and 493.
    int x = (pnNavigation->width() - (4 * width + 3 * gap)) / 2;
    for (TImageButtonPanel* b : buttons) {
        b->setGeometry(x, (pnNavigation->height() - 32) / 2, width, 32);
        x += width + gap;
    }
}

bool TReport::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends the resize event after the geometry has changed, so width() and height() are
    // already the new ones. The event is passed on, not consumed. imReport is null until the first
    // ShowPage.
    if (event->type() == QEvent::Resize) {
        if (watched == Panel2)
            ScaleReportImage();
        else if (watched == pnNavigation)
            PlaceNavigation();
        else if (watched == pnReport && imReport)
            imReport->setGeometry(25, 25, pnReport->width() - 50, pnReport->height() - 50);
    }
    return QDialog::eventFilter(watched, event);
}
