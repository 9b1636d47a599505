/*
 * Leads the user through an installation: a backdrop window the size of the screen, and over it
 * modal pages for the directory, the product, the copying and the end. The windows are built on
 * one shared TInstallerState, whose Installation carries the chosen folder and options from page
 * to page. The backdrop's first show event leads to FirstActivation, which settles the starting
 * folder and calls RunInstallerPages. That function runs each page in its own exec() loop and
 * picks the next step from the dialog's result. The copying runs inside the progress page's loop
 * and reports back through callbacks set just before Run.
 */
#include "installer/InstallForms.h"
#include "widgets/PlatformMessage.h"

#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "widgets/SelectDirDialog.h"
#include "common/Paths.h"
#include "widgets/HouseStyle.h"
#include <QCursor> // the cursor shapes below need the whole class
#include "platform/BusyCursor.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

// Q_INIT_RESOURCE declares an external function and so must not be expanded inside a namespace;
// that is why this helper stands outside the unnamed one.
static void InitInstallerResources() { Q_INIT_RESOURCE(installer); }

namespace {

QLabel* NewLabel(const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

// The parent owns the button, as it owns the labels of NewLabel, so nothing here is deleted by
// hand and a result that is not kept still lives as long as its page.
QPushButton* NewButton(const QString& text, QWidget* parent, const QRect& geometry, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

// Uses the available area, which leaves out desktop panels. A 440 x 290 page has its centre at
// (219, 144); on an area of 1920 x 1040 with centre (959, 519) it moves to (740, 375). Without a
// screen the window stays where it is.
void CenterOnScreen(QWidget* w)
{
    if (const QScreen* screen = w->screen())
        w->move(screen->availableGeometry().center() - w->rect().center());
}

} // namespace

// ---- end page

TFStartProgramDialog::TFStartProgramDialog(TInstallerState& state, QWidget* parent)
    : QDialog(parent)
    , FState(state)
{
    setObjectName("FStartProgramDialog");
    setWindowTitle(Res::Text("Installation"));
    setFixedSize(360, 140);
    auto* label = NewLabel(Res::Text("Completed"), this, {20, 20, 320, 40});
    label->setAlignment(Qt::AlignCenter);
    btnStart = NewButton(Res::Text("StartProgram"), this, {40, 84, 130, 30}, "btnStart");
    btnClose = NewButton(Res::Text("Close"), this, {190, 84, 130, 30}, "btnClose");
    btnStart->setVisible(FState.ShowStartButton);
    // A lone Close button goes to the middle: (360 - 130) / 2 = 115.
    if (!FState.ShowStartButton)
        btnClose->move(115, 84);
    connect(btnStart, &QPushButton::clicked, this, &TFStartProgramDialog::btnStartClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    (FState.ShowStartButton ? btnStart : btnClose)->setFocus();
    ApplyFormStyle(this);
}

// The page closes whether or not the program could be started; a failure only leaves a warning in
// the log, because the installation itself is already complete.
void TFStartProgramDialog::btnStartClick()
{
    const Install::TInstallation& inst = FState.Installation;
    const QString program = JoinPath(inst.InstallDir, inst.ProgramExe);
    // RunInstallerPages has cut the trailing separators off InstallDir before installing, so one
    // is put back here.
    if (!Shell::OpenTarget(program, inst.InstallDir + PathDelim))
        qWarning("installer: %s cannot be started", qUtf8Printable(program));
    accept();
}

// Keys arrive here when the focused child has not used them up; Space, for one, presses the
// focused button directly. Escape is handled like other keys, so it does not reach QDialog's own
// rejection.
void TFStartProgramDialog::keyPressEvent(QKeyEvent* event)
{
    // Any key: the program starts when its button has the focus, otherwise the page closes.
    if (btnStart->isVisible() && btnStart->hasFocus())
        btnStartClick();
    else if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        accept();
    else
        QDialog::keyPressEvent(event);
}

// ---- progress

TFInstallProgress::TFInstallProgress(TInstallerState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , FState(state)
{
    setObjectName("FInstallProgress");
    setWindowTitle(Res::Text("InProgress"));
    setFixedSize(420, 120);
    lbInstalling = NewLabel(Res::Text("Installing"), this, {16, 12, 388, 22});
    lbFile = NewLabel(Res::Text("Directory"), this, {16, 40, 388, 22});
    lbFile->setObjectName("lbFile");
    Gauge = new QProgressBar(this);
    Gauge->setObjectName("Gauge");
    Gauge->setGeometry(16, 76, 388, 20);
    Gauge->setTextVisible(false);
    // A range of 0 to 0 would turn the bar into a busy indicator; 0 to 1 with value 0 shows it
    // empty until the real maximum is known.
    Gauge->setRange(0, 1);
    Gauge->setValue(0);
    Gauge->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #808080; background: white; }"
                                        "QProgressBar::chunk { background: navy; }"));
    ApplyFormStyle(this);
}

QString TFInstallProgress::FileLabelText() const { return lbFile->text(); }

// The choice is stored before exec(), because RunInstall reads it from inside that loop. FResult
// starts as false, so a dialog that ends without a finished run counts as not installed.
bool TFInstallProgress::Execute(bool installPlayer)
{
    FInstallPlayer = installPlayer;
    FResult = false;
    exec();
    return FResult;
}

void TFInstallProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Horizontally centred, 150 pixels above the bottom of the screen.
    if (const QScreen* screen = this->screen()) {
        const QRect s = screen->geometry();
        // On a 1920 x 1080 screen bottom() is 1079, so the 420 x 120 dialog goes to x = 750 and y
        // = 1079 - 150 - 120 = 809.
        move(s.left() + (s.width() - width()) / 2, s.bottom() - 150 - height());
    }
    // The work is put off to the event loop, so that the show event can finish first and done()
    // has a running exec() to end.
    if (!FRunning)
        QTimer::singleShot(10, this, &TFInstallProgress::RunInstall);
}

void TFInstallProgress::keyPressEvent(QKeyEvent* event)
{
    // No way out while files are copied.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

// QDialog would take a close request as a rejection and end the loop in Execute while Run is still
// at work, so the request is refused until FRunning is cleared.
void TFInstallProgress::closeEvent(QCloseEvent* event)
{
    if (FRunning)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TFInstallProgress::RunInstall()
{
    // Two show events before the first timer fires would queue two calls; the second must not
    // start another run.
    if (FRunning)
        return;
    FRunning = true;
    Install::TInstallation& inst = FState.Installation;
    inst.InstallPlayer = FInstallPlayer;
    // The callbacks use this dialog's widgets, so they are valid only while it lives. They stay
    // set in the shared installation until the next RunInstall replaces them with its own.
    inst.OnFileLabel = [this](const QString& text) { lbFile->setText(text); };
    // A maximum of 0 is raised to 1, again to keep the bar from becoming a busy indicator.
    inst.OnGaugeMax = [this](int max) { Gauge->setRange(0, qMax(1, max)); };
    inst.OnGaugePosition = [this](int position) {
        // QProgressBar ignores a value beyond its maximum, so it is capped: position 41 of 40
        // shows a full bar instead of leaving the old value.
        Gauge->setValue(qMin(position, Gauge->maximum()));
        // Run is still on the stack here, so the dialog paints at once instead of waiting for the
        // event loop to get its turn.
        repaint();
    };
    inst.OnStatus = [this](const QString& text) {
        // The gauge is not shown again in this dialog; another attempt gets a new dialog with its
        // own gauge.
        Gauge->hide();
        lbInstalling->setText(text);
        repaint();
    };
    inst.OnError = [](const QString& text) {
        TNormalCursor normal;
        MessageDialog().Execute(text, mkError, dbOK, 3);
    };
    FResult = inst.Run();
    repaint();
    // Cleared before done(), so closeEvent no longer refuses. done() then ends the loop in
    // Execute, which returns FResult.
    FRunning = false;
    done(FResult ? Accepted : Rejected);
}

// ---- product page

TFProductInfo::TFProductInfo(TInstallerState& state, QWidget* parent)
    : QDialog(parent)
    , FState(state)
{
    setObjectName("FProductInfo");
    setWindowTitle(Res::Text("Installation"));
    setFixedSize(440, 290);
    NewLabel(Res::Text("InstallDirIs"), this, {16, 12, 408, 20});
    edtDir = new QLineEdit(this);
    edtDir->setObjectName("edtDir");
    edtDir->setGeometry(16, 36, 408, 24);
    edtDir->setReadOnly(true);
    edtDir->setEnabled(false);
    NewLabel(Res::Text("InformationLabel"), this, {16, 70, 408, 20});
    mmInfo = new QTextEdit(this);
    mmInfo->setObjectName("mmInfo");
    mmInfo->setGeometry(16, 94, 408, 90);
    mmInfo->setReadOnly(true);
    mmInfo->setPlainText(Res::FormatText("ProductMemo", FState.Installation.ProductName));
    cbInstallPlayer = new QCheckBox(Res::Text("InstallReelvane"), this);
    cbInstallPlayer->setObjectName("cbInstallPlayer");
    cbInstallPlayer->setGeometry(16, 196, 408, 24);
    // The same page object is shown again after a failed installation and keeps the user's choice;
    // a page built anew after Back starts checked.
    cbInstallPlayer->setChecked(true);
    btnInstall = NewButton(Res::Text("Install"), this, {180, 240, 112, 30}, "btnInstall");
    btnBack = NewButton(Res::Text("Back"), this, {312, 240, 112, 30}, "btnBack");
    btnInstall->setDefault(true);
    btnInstall->setAutoDefault(true);
    connect(btnInstall, &QPushButton::clicked, this, &TFProductInfo::btnInstallClick);
    // RunInstallerPages takes any result but Accepted as going back, so Back needs no handler of
    // its own.
    connect(btnBack, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormStyle(this);
}

void TFProductInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Filled at each show, not in the constructor, because RunInstallerPages may have shortened
    // InstallDir between two showings.
    edtDir->setText(FState.Installation.InstallDir);
    CenterOnScreen(this);
    btnInstall->setFocus();
}

void TFProductInfo::btnInstallClick()
{
    // The installation runs once this page's own loop has ended (RunInstallerPages).
    FState.Installation.InstallPlayer = cbInstallPlayer->isChecked();
    accept();
}

// ---- directory page

TFInstalDir::TFInstalDir(TInstallerState& state, QWidget* parent)
    : QDialog(parent)
    , FState(state)
{
    setObjectName("FInstalDir");
    setWindowTitle(Res::Text("Installation"));
    setFixedSize(440, 170);
    NewLabel(Res::Text("SelectInstallDir"), this, {16, 12, 408, 20});
    NewLabel(Res::Text("Destination"), this, {16, 44, 408, 20});
    edtDir = new QLineEdit(this);
    edtDir->setObjectName("edtDir");
    edtDir->setGeometry(16, 68, 300, 24);
    btnBrowse = NewButton(Res::Text("Browse"), this, {324, 66, 100, 28}, "btnBrowse");
    btnNext = NewButton(Res::Text("Next"), this, {180, 120, 112, 30}, "btnNext");
    btnCancel = NewButton(Res::Text("Cancel"), this, {312, 120, 112, 30}, "btnCancel");
    // A focused auto-default button would take over the Enter key; with this off for Browse and
    // Cancel, Next remains the default.
    btnBrowse->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    btnNext->setDefault(true);
    // Each edit goes straight into the shared state, so the other handlers read InstallDir and
    // never the field. The field is still empty when this is connected, and building the page
    // emits no change that would wipe the stored folder.
    connect(edtDir, &QLineEdit::textChanged, this, [this](const QString& text) { FState.Installation.InstallDir = text; });
    connect(btnBrowse, &QPushButton::clicked, this, &TFInstalDir::btnBrowseClick);
    connect(btnNext, &QPushButton::clicked, this, &TFInstalDir::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFInstalDir::btnCancelClick);
    ApplyFormStyle(this);
}

void TFInstalDir::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Brings back the folder from an earlier pass, or the registered one that FirstActivation
    // stored.
    if (edtDir->text() != FState.Installation.InstallDir)
        edtDir->setText(FState.Installation.InstallDir);
    CenterOnScreen(this);
    btnNext->setDefault(true);
    activateWindow();
    edtDir->setFocus();
}

void TFInstalDir::btnBrowseClick()
{
    TFSelectDirDialog dialog(this);
    dialog.ShowFiles(false);
    dialog.SetPrompt(Res::Text("SelectInstallDir"));
    if (dialog.Execute(FState.Installation.InstallDir)) {
        QString folder = dialog.SelectedFolder();
        if (!folder.endsWith(PathDelim))
            folder += PathDelim;
        // Setting the text also updates InstallDir through the textChanged connection. A chosen
        // /opt/app becomes /opt/app/ first.
        edtDir->setText(folder);
    }
}

void TFInstalDir::btnNextClick()
{
    // An empty reason means that the folder is accepted.
    const QString refused = Install::DestinationRefusedReason(FState.Installation.InstallDir);
    if (!refused.isEmpty()) {
        // Only the copy for the message is tidied: /opt/app// is shown as /opt/app, while a lone /
        // stays because of the size check. InstallDir and the field keep what the user typed.
        QString shown = FState.Installation.InstallDir.trimmed();
        while (shown.size() > 1 && shown.endsWith(PathDelim))
            shown.chop(1);
        MessageDialog().Execute(Res::FormatText("DestinationRefused", {shown, refused}), mkError, dbOK, 3);
        edtDir->setFocus();
        return;
    }
    accept();
}

// No is the default answer, so a hasty Enter keeps the page open. After Yes the rejection ends
// RunInstallerPages, and FirstActivation closes the backdrop.
void TFInstalDir::btnCancelClick()
{
    if (PlatformMessage::Ask(this, QMessageBox::Question, Res::Text("Confirm"), Res::Text("AbortQuestion"), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes)
        reject();
}

// ---- background

TFMain_Inst::TFMain_Inst(TInstallerState& state, QWidget* parent)
    : QWidget(parent)
    , FState(state)
{
    // Must come before the picture is read, since the :/installer path can be found only once the
    // resources are registered.
    InitInstallerResources();
    setObjectName("FMain_Inst");
    setWindowTitle(Res::Text("Installation") + " " + FState.Installation.ProductName);
    // Qt does not clear the background of such a widget, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FPicture = QImageReader(QStringLiteral(":/installer/installer.svg")).read();
    imgPicture = new QLabel(this);
    imgPicture->setObjectName("imgPicture");
    imgPicture->setPixmap(QPixmap::fromImage(FPicture));
    imgPicture->resize(207, 303);
    imgPicture->setScaledContents(true);
    pnLogo = new QLabel(this);
    pnLogo->setObjectName("pnLogo");
    pnLogo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnLogo->setLineWidth(2);
    pnLogo->setAlignment(Qt::AlignCenter);
    pnLogo->hide();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->size());
    PlacePicture();
}

// Repeats the additions of paintEvent instead of multiplying, so rounding gives the same colour
// for the same height. With height 1024 the step is about 0.249: rows 0 to 4 stay at 255, row 5
// reaches 256.2 and wraps to 0, and row 1023 ends at 253.
QColor TFMain_Inst::RowColor(int k, int height)
{
    // The increment is accumulated in floating point, as the rows are painted.
    double blue = 255.0;
    const double step = height > 0 ? 255.0 / height : 0.0;
    for (int i = 0; i < k; ++i)
        blue += step;
    return QColor(0, 0, int(blue) % 256);
}

void TFMain_Inst::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QScreen* screen = this->screen();
    const int screenHeight = screen ? screen->size().height() : height();
    const int screenWidth = screen ? screen->size().width() : width();
    const double step = screenHeight > 0 ? 255.0 / screenHeight : 0.0;
    double blue = 255.0;
    for (int k = 0; k < screenHeight; ++k) {
        painter.setPen(QColor(0, 0, int(blue) % 256));
        // Row 0 is the bottom line of the window. The gradient therefore has a few bright blue
        // lines at the bottom, then black, growing brighter towards the top.
        const int y = height() - 1 - k;
        painter.drawLine(0, y, qMax(screenWidth, width()), y);
        blue += step;
    }
    if (height() > screenHeight) {
        painter.fillRect(0, 0, width(), height() - screenHeight, QColor(0, 0, int(blue) % 256));
    }
}

void TFMain_Inst::PlacePicture()
{
    const QScreen* screen = this->screen();
    const QSize s = screen ? screen->size() : size();
    // Centred on the screen's size, not the window's, in the window's own coordinates; the
    // window's size counts only when there is no screen.
    imgPicture->move((s.width() - imgPicture->width()) / 2, (s.height() - imgPicture->height()) / 2);
    // The pixmap is checked too, because isVisible() is false for a logo whose window is not shown
    // yet.
    if (pnLogo->isVisible() || !pnLogo->pixmap().isNull())
        pnLogo->move(50, height() - 50 - pnLogo->height());
}

void TFMain_Inst::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlacePicture();
}

void TFMain_Inst::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Deferred so that the show event returns before the modal pages start their own loops.
    if (!FActivated)
        QTimer::singleShot(0, this, [this] { FirstActivation(); });
}

void TFMain_Inst::FirstActivation(int waitMs)
{
    if (FActivated)
        return;
    // Set before the wait, the question and the pages, because each runs a nested event loop in
    // which another show event could otherwise start a second pass.
    FActivated = true;
    Install::TInstallation& inst = FState.Installation;
    // The logo of the medium; a picture that cannot be read is left out.
    const QString logoFile = inst.LogoFile;
    if (!logoFile.isEmpty()) {
        const QImage logo = QImageReader(JoinPath(inst.SourceDir, logoFile)).read();
        if (!logo.isNull()) {
            pnLogo->setPixmap(QPixmap::fromImage(logo));
            // The raised frame is 2 pixels wide on each side, hence 4 more in both directions.
            pnLogo->resize(logo.width() + 4, logo.height() + 4);
            pnLogo->move(50, height() - 50 - pnLogo->height());
            pnLogo->show();
        }
    }
    repaint();
    if (waitMs > 0) {
        // A local loop keeps the window painting and answering during the wait, which a plain
        // sleep would not.
        QEventLoop wait;
        QTimer::singleShot(waitMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (inst.AlreadyInstalled()) {
        if (PlatformMessage::Ask(this, QMessageBox::Question, Res::Text("Confirm"), Res::FormatText("AlreadyInstalled", inst.ProductName),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes) {
            close();
            return;
        }
        // Has to happen before the pages open, so that the directory page offers the folder of the
        // existing installation.
        inst.InstallDir = inst.RegisteredFolder();
    }
    RunInstallerPages(FState, this);
    close();
}

// ---- the pages in turn

void RunInstallerPages(TInstallerState& state, QWidget* parent)
{
    // Each page ends its own loop and the next one opens after it, so going back is showing
    // the previous page again.
    for (;;) {
        // Built anew on each pass; what the user entered survives in the shared state, not in the
        // page.
        TFInstalDir directory(state, parent);
        if (directory.exec() != QDialog::Accepted)
            return; // cancelled
        // Lives outside the inner loop, so a failed installation returns to the same page.
        TFProductInfo product(state, parent);
        for (;;) {
            if (product.exec() != QDialog::Accepted)
                break; // "<< Back": the directory page again
            Install::TInstallation& inst = state.Installation;
            // /opt/app/ becomes /opt/app before the installation uses it; the size check keeps a
            // lone / from becoming empty.
            while (inst.InstallDir.size() > 1 && inst.InstallDir.endsWith(PathDelim))
                inst.InstallDir.chop(1);
            bool installed = false;
            {
                // The block destroys the progress dialog before the end page opens or the product
                // page returns.
                TFInstallProgress progress(state, parent);
                installed = progress.Execute(inst.InstallPlayer);
            }
            if (installed) {
                TFStartProgramDialog end(state, parent);
                end.exec();
                return;
            }
            // A failed installation (its message shown): the product page again.
        }
    }
}
