#include "photoview/TransparentDialog.h"

#include "canvas/BitmapHelpers.h"
#include "common/ResourceText.h"
#include "common/SysOrvan.h"
#include "objects/PictureRules.h"
#include "photoview/BlackWhiteDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TTransparentDialog::TTransparentDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Res::Text("TransparencyOptions"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    pnPreview = new TPreviewArea(this);
    // The hint lies over the top of the preview; the mouse reaches the preview through it.
    lblHint = new QLabel(Res::Text("ClickColorHint"), pnPreview);
    QFont bold = lblHint->font();
    bold.setBold(true);
    lblHint->setFont(bold);
    lblHint->setAlignment(Qt::AlignCenter);
    lblHint->setAutoFillBackground(true);
    lblHint->setAttribute(Qt::WA_TransparentForMouseEvents, true);

    cbTransparent = new QCheckBox(Res::Text("Transparent"), this);
    cbTransparent->setObjectName("cbTransparent");
    cbTransparent->setChecked(true);
    auto swatch = [this](const char* name) {
        auto* frame = new QFrame(this);
        frame->setObjectName(name);
        frame->setFrameShape(QFrame::Box);
        frame->setFixedSize(24, 24);
        frame->setAutoFillBackground(true);
        return frame;
    };
    shTransparentColor = swatch("shTransparentColor");
    shSelectedColor = swatch("shSelectedColor");
    auto* lblTransparentColor = new QLabel(Res::Text("TransparentColor"), this);
    auto* lblSelectedColor = new QLabel(Res::Text("SelectedColor"), this);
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
    bar->addWidget(cbTransparent);
    bar->addSpacing(8);
    bar->addWidget(lblTransparentColor);
    bar->addWidget(shTransparentColor);
    bar->addSpacing(8);
    bar->addWidget(lblSelectedColor);
    bar->addWidget(shSelectedColor);
    bar->addSpacing(8);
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

    TPreviewImage* preview = pnPreview->Preview();
    connect(preview, &TPreviewImage::Pressed, this, [this](QPoint p) { PickAt(p); });
    connect(preview, &TPreviewImage::Moved, this, [this](QPoint p) { HoverAt(p); });
    connect(preview, &TPreviewImage::Entered, this, [this] {
        lblHint->setText(QString());
        lblHint->setAutoFillBackground(false);
    });
    connect(preview, &TPreviewImage::Left, this, [this] {
        lblHint->setText(Res::Text("ClickColorHint"));
        lblHint->setAutoFillBackground(true);
    });
    connect(tbTolerance, &QSlider::valueChanged, this, [this](int n) {
        if (n == FTolerance)
            return;
        SetTolerance(n);
        Render();
    });
    connect(edtTolerance, &QLineEdit::textEdited, this, [this](const QString& text) {
        SetTolerance(ToleranceOf(text));
        Render();
    });
    connect(cbTransparent, &QCheckBox::toggled, this, [this] { Render(); });
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(QStringLiteral("12")); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    SetTolerance(FTolerance);
    resize(619, 551);
}

void TTransparentDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceHint();
}

void TTransparentDialog::PlaceHint()
{
    lblHint->setGeometry(0, 0, pnPreview->width(), lblHint->sizeHint().height() + 4);
    lblHint->raise();
}

void TTransparentDialog::SetPicture(const QImage& picture)
{
    // Picture objects are stored at most at 1,920,000 pixels: the dialog works on the picture
    // itself, so the chosen point is a pixel of the picture.
    FPicture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB888);
    pnPreview->SetPictureSize(FPicture.size());
    pnPreview->Preview()->SetImage(FPicture);
    PlaceHint();
}

void TTransparentDialog::SetTolerance(int n)
{
    FTolerance = std::clamp(n, 0, 255);
    if (!edtTolerance->hasFocus())
        edtTolerance->setText(QString::number(FTolerance));
    if (!tbTolerance->hasFocus() && !tbTolerance->isSliderDown()) {
        const QSignalBlocker block(tbTolerance);
        tbTolerance->setValue(FTolerance);
    }
}

bool TTransparentDialog::Transparent() const { return cbTransparent->isChecked(); }

QColor TTransparentDialog::PixelColor(QPoint p) const
{
    if (FPicture.isNull() || !FPicture.rect().contains(p))
        return QColor();
    return FPicture.pixelColor(p);
}

void TTransparentDialog::PaintSwatch(QFrame* swatch, const QColor& color)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, color.isValid() ? color : palette.color(QPalette::Button));
    swatch->setPalette(palette);
}

QPoint TTransparentDialog::PicturePoint(QPoint previewPos) const
{
    const QSize preview = pnPreview->Preview()->size();
    if (FPicture.isNull() || preview.isEmpty())
        return QPoint();
    // Rounded as the mouse maps onto the picture; the last column and row stay on it.
    const int x = int(std::nearbyint(double(FPicture.width()) * previewPos.x() / preview.width()));
    const int y = int(std::nearbyint(double(FPicture.height()) * previewPos.y() / preview.height()));
    return QPoint(std::clamp(x, 0, FPicture.width() - 1), std::clamp(y, 0, FPicture.height() - 1));
}

void TTransparentDialog::PickAt(QPoint previewPos)
{
    if (FPicture.isNull())
        return;
    {
        const QSignalBlocker block(cbTransparent);
        cbTransparent->setChecked(true);
    }
    FPick = PicturePoint(previewPos);
    Render();
    FTransparentColor = PixelColor(FPick);
    PaintSwatch(shTransparentColor, FTransparentColor);
}

void TTransparentDialog::HoverAt(QPoint previewPos)
{
    FSelectedColor = PixelColor(PicturePoint(previewPos));
    PaintSwatch(shSelectedColor, FSelectedColor);
}

void TTransparentDialog::Render()
{
    if (FPicture.isNull())
        return;
    if (!cbTransparent->isChecked()) {
        pnPreview->Preview()->SetImage(FPicture);
        return;
    }
    QImage keyed;
    MakeColorTransparent(FPicture, TPixelPick{FPick.x(), FPick.y(), FTolerance}, keyed);
    pnPreview->Preview()->SetImage(DrawnPicture(keyed, true));
}

QImage TTransparentDialog::Rendered() const { return pnPreview->Preview()->Image(); }

bool TTransparentDialog::Execute()
{
    Render();
    FTransparentColor = PixelColor(FPick);
    PaintSwatch(shTransparentColor, FTransparentColor);
    const bool confirmed = exec() == QDialog::Accepted;
    FPicture = QImage();
    pnPreview->Preview()->SetImage(QImage());
    return confirmed;
}
