/*
 * Shows a picture file in a modal window, at its own size with scrolling or scaled to the window,
 * and makes such a file from a document. PreviewPhoto flattens the document into a temporary JPEG
 * and passes it to ShowPicture, which decodes it through LoadPicture and runs the dialog. Layout
 * puts the rectangle computed by PreviewLayout into effect after loading, on resizing and when
 * fitting is switched on.
 */
#include "photoview/PreviewWindow.h"

#include "imaging/Codecs.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/StartupGlobals.h"
#include "widgets/HouseStyle.h"
#include "widgets/HelpWindow.h"
#include "photoview/BlackWhiteDialog.h"
#include "platform/BusyCursor.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int RoundEven(double v) { return int(std::nearbyint(v)); }

// Removes the preview's file when the preview ends, on every path.
class TTempFile {
public:
    explicit TTempFile(QString name)
        : FName(std::move(name))
    {
    }
    ~TTempFile() { QFile::remove(FName); }
    // A copy would delete the file at the end of its own life while the first object still counts
    // on it.
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

private:
    QString FName;
};

} // namespace

TFPicturePreview::TFPicturePreview(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    btnBack = new QPushButton(Res::Text("Back"), this);
    btnFullScreen = new QPushButton(Res::Text("FullScreenPreview"), this);
    btnHelp = new QPushButton(Res::Text("Help"), this);
    // Push buttons in a dialog are auto-default, so Enter would otherwise press one of them.
    for (QPushButton* b : {btnBack, btnFullScreen, btnHelp})
        b->setAutoDefault(false);
    sbPicture = new QScrollArea(this);
    // With automatic resizing off, the canvas keeps the size Layout gives it, which sets the
    // scroll range.
    sbPicture->setWidgetResizable(false);
    sbPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FCanvas = new QWidget;
    imgPicture = new TPreviewImage(FCanvas);
    sbPicture->setWidget(FCanvas);
    auto* bar = new QHBoxLayout;
    bar->addWidget(btnBack);
    bar->addWidget(btnFullScreen);
    bar->addStretch(1);
    bar->addWidget(btnHelp); // kept at the bar's right edge
    bar->addSpacing(5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(sbPicture, 1);
    connect(btnBack, &QPushButton::clicked, this, &QDialog::close);
    connect(btnFullScreen, &QPushButton::clicked, this, [this] { FullScreenClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(QStringLiteral("06")); });
    resize(800, 600);
}

QRect TFPicturePreview::PreviewLayout(QSize picture, QSize area, bool fit, bool* fullScreenEnabled)
{
    const int aw = area.width(), ah = area.height();
    const int pw = picture.width(), ph = picture.height();
    if (fullScreenEnabled)
        *fullScreenEnabled = !fit && (pw > aw - 10 || ph > ah - 10);
    int cw = pw, ch = ph;
    if (fit && pw > 0 && ph > 0) {
        cw = aw - 10;
        ch = ah - 10;
        // The longer side takes the full room and the other follows from the proportions, so a
        // small picture is enlarged: 200 x 100 in an area of 810 x 610 becomes 800 x 400.
        if (pw > ph)
            ch = RoundEven(double(cw) / pw * ph);
        else
            cw = RoundEven(double(ch) / ph * pw);
        // The derived side can still be too long, so both shrink in steps of 5 percent. A 1000 x
        // 800 picture in 810 x 610 starts at 800 x 640, goes to 760 x 608 and ends at 722 x 578,
        // within 800 x 600.
        while ((ch > ah - 10 || cw > aw - 10) && cw > 0 && ch > 0) {
            ch = RoundEven(ch * 0.95);
            cw = RoundEven(cw * 0.95);
        }
        // An area under 10 pixels gives negative lengths, which the loop above leaves alone.
        cw = std::max(cw, 0);
        ch = std::max(ch, 0);
    }
    // A picture larger than the area starts at 0; a negative place would put its left or top part
    // beyond the reach of scrolling.
    const int left = std::max(0, (aw - 6) / 2 - cw / 2);
    const int top = std::max(0, (ah - 6) / 2 - ch / 2);
    return QRect(left, top, cw, ch);
}

void TFPicturePreview::Layout()
{
    // Resize events can arrive before a picture has been loaded.
    if (FPicture.isNull())
        return;
    const QSize area = sbPicture->size();
    bool enabled = false;
    const QRect place = PreviewLayout(FPicture.size(), area, FFit, &enabled);
    btnFullScreen->setEnabled(enabled);
    imgPicture->setGeometry(place);
    // The scroll box scrolls over the whole picture; a small one lies centred inside it.
    const QSize viewport = sbPicture->maximumViewportSize();
    // QRect::right() is left + width - 1, hence the + 1 to cover the last column; the same holds
    // for the bottom row.
    FCanvas->resize(std::max(place.right() + 1, std::min(viewport.width(), area.width())),
                    std::max(place.bottom() + 1, std::min(viewport.height(), area.height())));
}

QRect TFPicturePreview::PictureRect() const { return imgPicture->geometry(); }

void TFPicturePreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Layout();
}

void TFPicturePreview::FullScreenClick()
{
    imgPicture->hide();
    // Nothing here turns fitting off again, so later resizes fit the picture anew.
    FFit = true;
    Layout();
    imgPicture->show();
}

bool TFPicturePreview::LoadPicture(const QString& file)
{
    ApplyFormStyle(this);
    const TDecodeResult picture = DecodeImageFile(file);
    // A failed load leaves the former picture and layout in place.
    if (!picture.Ok()) {
        QMessageBox::critical(parentWidget(), Res::Text("Error"),
                              Res::Display(Res::FormatText("CardCannotOpen", file) + QStringLiteral("\r") + picture.Error));
        return false;
    }
    FPicture = picture.Image;
    imgPicture->SetImage(FPicture);
    Layout();
    setWindowTitle(Res::Text("PreviewOriginalSize"));
    return true;
}

bool TFPicturePreview::ShowPicture(const QString& file)
{
    if (!LoadPicture(file))
        return false;
    setWindowState(windowState() | Qt::WindowMaximized);
    // Returns when the window closes, so the file has to exist only until ShowPicture is done.
    exec();
    return true;
}

// One fixed path serves every preview, so two previews must not overlap.
QString TFPicturePreview::TempFileName() { return JoinPath(ProgramDir, QStringLiteral("PRVTMP.JPG")); }

bool TFPicturePreview::PreviewPhoto(TPhotoDocument* document, QWidget* parent)
{
    if (!document || !document->HasPhoto())
        return false;
    const QString file = TempFileName();
    // Declared ahead of the encoding and the dialog, so it is destroyed after both and also covers
    // the early return.
    TTempFile remove(file);
    {
        TBusyCursor busy;
        const QSize size = document->OutputSize();
        const QImage flat = document->Flatten(size);
        QString error;
        if (flat.isNull())
            error = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
        else
            EncodeJpegFile(flat, file, 100, &error);
        // The existence test also catches a write that failed without leaving an error text.
        if (!error.isEmpty() || !QFile::exists(file)) {
            TNormalCursor normal;
            QMessageBox::critical(parent, Res::Text("Error"),
                                  Res::Display(Res::FormatText("CannotBeProcessed", file) + QStringLiteral("\r") + error));
            return false;
        }
    }
    TFPicturePreview preview(parent);
    return preview.ShowPicture(file);
}
