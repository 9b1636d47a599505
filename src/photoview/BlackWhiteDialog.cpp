#include "photoview/BlackWhiteDialog.h"

#include "canvas/BitmapHelpers.h"
#include "common/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/SysOrvan.h"
#include "document/PhotoDocument.h"
#include "platform/BusyCursor.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

// --- preview ---

TPreviewImage::TPreviewImage(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
}

void TPreviewImage::SetImage(const QImage& image)
{
    FImage = image;
    update();
}

void TPreviewImage::paintEvent(QPaintEvent*)
{
    if (FImage.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect(), FImage);
}

void TPreviewImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit Pressed(event->position().toPoint());
}

void TPreviewImage::mouseMoveEvent(QMouseEvent* event) { emit Moved(event->position().toPoint()); }

void TPreviewImage::enterEvent(QEnterEvent*) { emit Entered(); }

void TPreviewImage::leaveEvent(QEvent*) { emit Left(); }

TPreviewArea::TPreviewArea(QWidget* parent)
    : QWidget(parent)
    , FPreview(new TPreviewImage(this))
{
    setMinimumSize(200, 150);
}

void TPreviewArea::SetPictureSize(QSize size)
{
    FPictureSize = size;
    Place();
}

void TPreviewArea::resizeEvent(QResizeEvent*) { Place(); }

void TPreviewArea::Place()
{
    // The preview takes the area, reduced to the picture's aspect, and is centred.
    const QSize preview = FPictureSize.isEmpty() ? size() : FitInBox(FPictureSize, width(), height());
    FPreview->setGeometry(width() / 2 - preview.width() / 2, height() / 2 - preview.height() / 2, preview.width(),
                          preview.height());
}

QImage PreviewCopy(const QImage& picture)
{
    if (picture.isNull())
        return QImage();
    QSize limit(1920, 1200);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        limit = limit.expandedTo(screen->size());
    QImage copy = picture.convertToFormat(QImage::Format_RGB888);
    if (copy.width() > limit.width() || copy.height() > limit.height()) {
        const QSize fitted = FitInBox(copy.size(), limit.width(), limit.height());
        const QImage smaller = StretchBitmap(copy, fitted);
        if (!smaller.isNull())
            copy = smaller;
    }
    return copy;
}

int ToleranceOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::clamp(n, 0, 255) : 0;
}

// --- the dialog ---

TBlackWhiteDialog::TBlackWhiteDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Res::Text("BlackWhiteOptions"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    pnPreview = new TPreviewArea(this);
    cbBlackWhite = new QCheckBox(Res::Text("DisplayBlackWhite"), this);
    cbBlackWhite->setObjectName("cbBlackWhite");
    cbBlackWhite->setChecked(true);
    auto* lblTolerance = new QLabel(Res::Text("Tolerance"), this);
    edtTolerance = new QLineEdit(this);
    edtTolerance->setObjectName("edtTolerance");
    edtTolerance->setMaxLength(3);
    edtTolerance->setValidator(new QIntValidator(0, 255, edtTolerance));
    edtTolerance->setFixedWidth(48);
    lblTolerance->setBuddy(edtTolerance);
    tbTolerance = new QSlider(Qt::Horizontal, this);
    tbTolerance->setObjectName("tbTolerance");
    tbTolerance->setRange(0, 255);
    tbTolerance->setTickPosition(QSlider::TicksBelow);
    tbTolerance->setTickInterval(10);
    tbTolerance->setPageStep(4);
    tbTolerance->setToolTip(Res::Text("ToleranceSlider"));
    tbTolerance->setAccessibleName(Res::Text("ToleranceSlider"));
    btnHelp = new QPushButton(Res::Text("Help"), this);
    btnHelp->setAutoDefault(false);
    btnOK = new QPushButton(Res::Text("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Res::Text("Cancel"), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(cbBlackWhite);
    bar->addSpacing(12);
    bar->addWidget(lblTolerance);
    bar->addWidget(edtTolerance);
    bar->addWidget(tbTolerance, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnPreview, 1);
    layout->addLayout(bar);
    layout->addLayout(buttons);

    connect(tbTolerance, &QSlider::valueChanged, this, [this](int n) {
        if (n == FThreshold)
            return;
        SetThreshold(n);
        Render();
    });
    connect(edtTolerance, &QLineEdit::textEdited, this, [this](const QString& text) {
        SetThreshold(ToleranceOf(text));
        Render();
    });
    connect(cbBlackWhite, &QCheckBox::toggled, this, [this] { Render(); });
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(QStringLiteral("05")); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    SetThreshold(FThreshold);
    resize(619, 551);
}

void TBlackWhiteDialog::SetPicture(const QImage& picture)
{
    FCopy = PreviewCopy(picture);
    pnPreview->SetPictureSize(FCopy.size());
    pnPreview->Preview()->SetImage(FCopy);
}

void TBlackWhiteDialog::SetThreshold(int n)
{
    FThreshold = std::clamp(n, 0, 255);
    if (!edtTolerance->hasFocus())
        edtTolerance->setText(QString::number(FThreshold));
    if (!tbTolerance->hasFocus() && !tbTolerance->isSliderDown()) {
        const QSignalBlocker block(tbTolerance);
        tbTolerance->setValue(FThreshold);
    }
}

bool TBlackWhiteDialog::BlackWhite() const { return cbBlackWhite->isChecked(); }

void TBlackWhiteDialog::Render()
{
    if (FCopy.isNull())
        return;
    if (!cbBlackWhite->isChecked()) {
        pnPreview->Preview()->SetImage(FCopy);
        return;
    }
    QImage shown;
    ThresholdBlackWhite(FCopy, TPixelPick{0, 0, FThreshold}, shown);
    pnPreview->Preview()->SetImage(shown);
}

QImage TBlackWhiteDialog::Rendered() const { return pnPreview->Preview()->Image(); }

bool TBlackWhiteDialog::Execute()
{
    Render();
    const bool confirmed = exec() == QDialog::Accepted;
    FCopy = QImage();
    pnPreview->Preview()->SetImage(QImage());
    return confirmed;
}

bool TBlackWhiteDialog::BlackWhitePhoto(TPhotoDocument* document, QWidget* parent)
{
    if (!document || !document->HasPhoto())
        return false;
    TBlackWhiteDialog dialog(parent);
    // The threshold always applies to the colour photo.
    dialog.SetPicture(document->BlackWhite() && !document->ColorPhoto().isNull() ? document->ColorPhoto()
                                                                                 : document->Photo());
    dialog.SetThreshold(document->Threshold());
    if (!dialog.Execute())
        return false;
    bool ok = false;
    {
        TBusyCursor busy;
        ok = document->SetBlackWhite(dialog.BlackWhite(), dialog.Threshold());
    }
    if (!ok && !document->LastError().isEmpty())
        MessageDialog().Execute(document->LastError(), mkError, dbOK, 3);
    return ok;
}
