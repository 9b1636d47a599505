/*
 * Gives derived dialogs a live preview of an effect steered by a check box and a tolerance from 0
 * to 255. A derived class hands over its picture with SetShownPicture and implements Effect; user
 * changes to the slider, the field or the box end in Render, which puts either the effect's result
 * or the plain picture into the preview. FTolerance is the value behind both field and slider, and
 * SetToleranceValue is the one place that changes it. RunModal renders first, waits for the answer
 * and then releases the images.
 */
#include "photoview/ToleranceDialog.h"

#include "imaging/BitmapHelpers.h"
#include "common/ResourceText.h"
#include "common/SizeFit.h"
#include "widgets/HelpWindow.h"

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
    // Without tracking, Qt sends move events only while a button is held, and Moved would not
    // follow a hovering pointer.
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
    // The image is stretched to the widget without regard to its aspect; TPreviewArea keeps it
    // undistorted by giving the widget matching proportions.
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
    // Centring halves both sizes: an area 400 wide with a preview 300 wide puts it at 200 - 150 =
    // 50.
    FPreview->setGeometry(width() / 2 - preview.width() / 2, height() / 2 - preview.height() / 2, preview.width(),
                          preview.height());
}

QImage PreviewCopy(const QImage& picture)
{
    if (picture.isNull())
        return QImage();
    QSize limit(1920, 1200);
    // The screen can only raise the limit, each dimension on its own: a 2560 x 1080 screen gives
    // 2560 x 1200. With no screen the default stands.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        limit = limit.expandedTo(screen->size());
    QImage copy = picture.convertToFormat(QImage::Format_RGB888);
    // One dimension over the limit is enough to shrink the copy; a picture within it keeps its
    // size and is never enlarged.
    if (copy.width() > limit.width() || copy.height() > limit.height()) {
        const QSize fitted = FitInBox(copy.size(), limit.width(), limit.height());
        // If scaling yields a null image, the full-size copy is returned instead.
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
    // "300" becomes 255 and "-5" becomes 0; an empty field fails the conversion and also counts as
    // 0.
    return ok ? std::clamp(n, 0, 255) : 0;
}

// --- the dialog ---

TToleranceDialog::TToleranceDialog(QWidget* parent, const QString& title, const QString& checkText,
    const char* checkName, const QString& helpTopic, int tolerance)
    : QDialog(parent)
{
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    pnPreview = new TPreviewArea(this);
    FEffectBox = new QCheckBox(checkText, this);
    FEffectBox->setObjectName(checkName);
    FEffectBox->setChecked(true);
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

    FBar = new QHBoxLayout;
    FBar->addWidget(FEffectBox);
    FBar->addWidget(lblTolerance);
    FBar->addWidget(edtTolerance);
    FBar->addWidget(tbTolerance, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnPreview, 1);
    layout->addLayout(FBar);
    layout->addLayout(buttons);

    connect(tbTolerance, &QSlider::valueChanged, this, [this](int n) {
        // A slider that arrives at the value already held needs no new run of the effect.
        if (n == FTolerance)
            return;
        SetToleranceValue(n);
        Render();
    });
    // textEdited reports only the user's typing, not setText, so the field update in
    // SetToleranceValue does not come back here.
    connect(edtTolerance, &QLineEdit::textEdited, this, [this](const QString& text) {
        SetToleranceValue(ToleranceOf(text));
        Render();
    });
    connect(FEffectBox, &QCheckBox::toggled, this, [this] { Render(); });
    connect(btnHelp, &QPushButton::clicked, this, [helpTopic] { ShowHelp(helpTopic); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the value without rendering: there is no picture yet, and Effect belongs to a derived
    // class that is not constructed at this point.
    SetToleranceValue(tolerance);
    resize(619, 551);
}

void TToleranceDialog::AddToBar(QWidget* widget)
{
    // Index 0 is the check box. The counter makes extras appear in the order of the calls: the
    // first goes to 1, the second to 2, both ahead of the tolerance label.
    FBar->insertWidget(1 + FBarExtras++, widget);
}

void TToleranceDialog::AddBarSpace(int size)
{
    // A gap takes up a layout index like a widget, so it must advance the same counter.
    FBar->insertSpacing(1 + FBarExtras++, size);
}

void TToleranceDialog::SetShownPicture(const QImage& picture)
{
    // The picture appears without the effect until Render runs.
    FPicture = picture;
    pnPreview->SetPictureSize(FPicture.size());
    pnPreview->Preview()->SetImage(FPicture);
}

void TToleranceDialog::SetToleranceValue(int n)
{
    FTolerance = std::clamp(n, 0, 255);
    // Rewriting a field in use would disturb typing: clearing it to enter a new number would at
    // once put "0" back.
    if (!edtTolerance->hasFocus())
        edtTolerance->setText(QString::number(FTolerance));
    if (!tbTolerance->hasFocus() && !tbTolerance->isSliderDown()) {
        // Keeps setValue from running the valueChanged handler; the caller decides whether to
        // render.
        const QSignalBlocker block(tbTolerance);
        tbTolerance->setValue(FTolerance);
    }
}

void TToleranceDialog::Render()
{
    if (FPicture.isNull())
        return;
    // The effect starts from the untouched FPicture each time, so successive changes do not add
    // up.
    pnPreview->Preview()->SetImage(FEffectBox->isChecked() ? Effect(FPicture) : FPicture);
}

QImage TToleranceDialog::Rendered() const { return pnPreview->Preview()->Image(); }

bool TToleranceDialog::RunModal()
{
    Render();
    const bool confirmed = exec() == QDialog::Accepted;
    // From here on Rendered() returns a null image, and the picture must be set again before
    // another run.
    FPicture = QImage();
    pnPreview->Preview()->SetImage(QImage());
    return confirmed;
}
