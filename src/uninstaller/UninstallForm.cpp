/*
 * Builds the uninstaller's fixed-size dialog by hand and runs the removal from its start button.
 * The constructor makes the widgets and the core object that does the work. A click settles the
 * albums question, passes the choice and three progress callbacks to the core, and the callbacks
 * redraw the window while the removal is under way. A message box tells the outcome, and the
 * dialog then closes as accepted, whether or not anything was removed.
 */
#include "uninstaller/UninstallForm.h"
#include "widgets/PlatformMessage.h"

#include "common/ResourceText.h"
#include "common/Paths.h"
#include "widgets/HouseStyle.h"
#include "widgets/ProgramWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

// Kept outside the namespace because Q_INIT_RESOURCE declares the resource's init function where
// it is expanded, and inside one it would name a different function.
static void InitUninstallerResources() { Q_INIT_RESOURCE(uninstaller); }

namespace Uninstall {

TForm1::TForm1(const QString& keyName, const QString& startedFrom, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // Must come before FormCreate, which reads its picture from these resources.
    InitUninstallerResources();
    FormCreate(keyName, startedFrom);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(const QString& keyName, const QString& startedFrom)
{
    setFixedSize(420, 243);
    Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    Image2->setGeometry(12, 12, 129, 219);
    Image2->setScaledContents(true);
    const QImage picture = QImageReader(QStringLiteral(":/uninstaller/uninstall.svg")).read();
    Image2->setPixmap(QPixmap::fromImage(picture));
    FitImageToPicture(Image2, picture.size());

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(156, 16, 252, 80);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setGeometry(156, 104, 252, 20);
    Gauge1->setTextVisible(false);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #808080; background: white; }"
                                         "QProgressBar::chunk { background: rgb(0, 64, 128); }"));

    CheckBox1 = new QCheckBox(Res::Text("AlsoDeleteAlbums"), this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(156, 140, 252, 24);
    CheckBox1->setChecked(true);

    btnStart = new QPushButton(Res::Text("Uninstall"), this);
    btnStart->setObjectName("btnStart");
    btnStart->setGeometry(156, 196, 112, 28);
    btnCancel = new QPushButton(Res::Text("Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(296, 196, 112, 28);
    btnCancel->setDefault(true);
    connect(btnStart, &QPushButton::clicked, this, &TForm1::btnStartClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FUninstaller = std::make_unique<Uninstall::TUninstaller>(keyName, startedFrom);
    setWindowTitle(Res::FormatText("RemoveCaption", keyName));
    QString shown = keyName;
    // Cuts the last extension for the label only: "Name.exe" is shown as "Name". A name whose only
    // dot comes first stays whole, since its index is 0.
    const int dot = shown.lastIndexOf('.');
    if (dot > 0)
        shown = shown.left(dot);
    Label1->setText(Res::FormatText("Removing", shown));
    // The player has no albums.
    if (FUninstaller->IsPlayer()) {
        // Hiding alone is not enough: the click handler and DoUninstall read the checked state, so
        // a hidden checked box would still ask about albums.
        CheckBox1->setChecked(false);
        CheckBox1->hide();
    }
    ApplyFormStyle(this);
}

void TForm1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    btnCancel->setFocus();
}

void TForm1::btnStartClick()
{
    if (CheckBox1->isChecked()) {
        const auto answer = PlatformMessage::Ask(this, QMessageBox::Question, Res::Text("Confirm"), Res::Text("RemoveAlbumsQuestion"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                                  QMessageBox::Cancel);
        // Leaves the form as it was, so the user can change the check box and start again. No goes
        // on with the removal but keeps the albums.
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton)
            return;
        if (answer == QMessageBox::No)
            CheckBox1->setChecked(false);
    }
    btnStart->setEnabled(false);
    DoUninstall();
    accept();
}

void TForm1::DoUninstall()
{
    FUninstaller->AlsoDeleteAlbums = CheckBox1->isChecked();
    FUninstaller->OnCaption = [this](const QString& caption) {
        setWindowTitle(caption);
        // The click handler has not returned to the event loop yet, so the window is drawn at once
        // instead of by a queued update.
        repaint();
    };
    FUninstaller->OnMax = [this](int max) {
        // A range of 0 to 0 would turn the bar into a busy indicator, hence at least 1. The gauge
        // starts at 1: with 5 files the steps show 2, 3, 4, 5, and the fifth stays at 5.
        Gauge1->setRange(0, qMax(1, max));
        Gauge1->setValue(qMin(1, Gauge1->maximum()));
    };
    FUninstaller->OnStep = [this] {
        Gauge1->setValue(qMin(Gauge1->value() + 1, Gauge1->maximum()));
        Gauge1->repaint();
    };
    QString reason;
    if (!FUninstaller->DoUninstall(&reason)) {
        // Nothing is removed: the registered folder is missing, replaced, or not the product's.
        qWarning("Uninstall: nothing removed: %s", qUtf8Printable(reason));
        PlatformMessage::Ask(this, QMessageBox::Critical, Res::Text("Error"),
                              Res::FormatText("RemovedOrReplaced", FUninstaller->ReceivedName()), QMessageBox::Ok);
        return;
    }
    PlatformMessage::Ask(this, QMessageBox::Information, Res::Text("Information"),
                             CapitalizeFirst(Res::FormatText("Removed", FUninstaller->ReceivedName())), QMessageBox::Ok);
}

} // namespace Uninstall
