// The card's operations that change or write the photo: saving with every object flattened
// into the pixels, black and white and a blank photo. They work on a high-quality card, whose
// FullPicture holds the photo.
#include "canvas/BitmapHelpers.h"
#include "canvas/CardObject.h"
#include "canvas/Codecs.h"
#include "canvas/ImageCard.h"
#include "common/ResourceText.h"
#include "common/MessageDialog.h"
#include "common/ProgressDialog.h"
#include "common/SysOrvan.h"
#include "platform/BusyCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace {

QString SavingText() { return Res::Text("SavingPhotoWait"); }
QString EnlargeQuestion() { return Res::Text("TextTooSmall"); }

// The work file of a JPEG save, in the program folder.
QString SaveBitmapFile()
{
    return JoinPath(ProgramDir, QStringLiteral("SAVETMP.BMP"));
}

// Enlarged saves stop growing at twice the normal size in each direction, so an object whose
// text never fits cannot make the rounds run until memory runs out.
constexpr qint64 MaxEnlargedPixels = 4 * MaxSavePixels;

// A new photo is refused beyond the pixel limit of loading, so a mistyped size
// cannot take all memory.
bool TooManyPixels(int width, int height)
{
    return qint64(width) * qint64(height) > DefaultMaxPixels;
}

bool IsJpegName(const QString& name)
{
    return QFileInfo(name).suffix().compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0
        && !QFileInfo(name).fileName().isEmpty();
}

// The full-resolution colour photo while black and white is on, so switching it off gives
// the photo back at its own size. A child of the card, so it goes with it.
class TColorPictureKeeper : public QObject {
public:
    explicit TColorPictureKeeper(QObject* card)
        : QObject(card)
    {
        setObjectName(Name());
    }
    static QString Name() { return QStringLiteral("glimColorPicture"); }
    QImage Picture;
};

TColorPictureKeeper* ColorKeeper(const QObject* card)
{
    return dynamic_cast<TColorPictureKeeper*>(
        card->findChild<QObject*>(TColorPictureKeeper::Name(), Qt::FindDirectChildrenOnly));
}

QImage AsRgb888(QImage image)
{
    if (!image.isNull() && image.format() != QImage::Format_RGB888)
        image = image.convertToFormat(QImage::Format_RGB888);
    return image;
}

// The photo stretched to Size (24-bit), turned black and white when asked.
QImage MakeOutput(const QImage& photo, QSize size, bool blackWhite, int threshold)
{
    QImage output = StretchBitmap(photo, size);
    if (!output.isNull() && blackWhite)
        ThresholdBlackWhite(output, { 0, 0, threshold }, output);
    return output;
}

// Objects in drawing order: creation order, or ascending Sequence (ties in creation order,
// so an object with a duplicate or out-of-range Sequence is still drawn).
QList<TCardObject*> DrawingOrder(const QList<TCardObject*>& objects, bool sequenceOrder)
{
    QList<TCardObject*> order = objects;
    if (sequenceOrder)
        std::stable_sort(order.begin(), order.end(),
            [](const TCardObject* a, const TCardObject* b) { return a->Sequence() < b->Sequence(); });
    return order;
}

} // namespace

bool TClientImageCard::Save(const QString& name)
{
    FLastError.clear();
    if (FullPicture.isNull()) {
        FLastError = QStringLiteral("There is no photo to save");
        return false;
    }
    TBusyCursor busy;
    const QPointer<TClientImageCard> self(this);

    // Parentless, so closing the card's window while the gauge lets events through cannot
    // free it under us.
    std::unique_ptr<TProgressDialog> progress;
    const QList<TCardObject*> order = DrawingOrder(FCardObjects, SequenceOrder);
    if (ShowProgress) {
        progress = std::make_unique<TProgressDialog>();
        progress->SetMax(int(order.size()));
        progress->SetText(SavingText());
        progress->Start();
    }
    // An object deleted while events run during the save is skipped.
    QList<QPointer<QWidget>> alive;
    for (TCardObject* object : order)
        alive.append(QPointer<QWidget>(object->ObjectWidget()));

    const bool jpeg = IsJpegName(name);
    const QString writePath = jpeg ? SaveBitmapFile() : name;
    const QSize displaySize(ImageWidth(), ImageHeight());
    const QPoint imageOrigin(ImageLeft(), ImageTop());
    const QSize cardSize = size();

    auto scaleFor = [&](QSize outputSize) {
        TOutputScale scale;
        scale.Fx = displaySize.width() > 0 ? double(outputSize.width()) / displaySize.width() : 1.0;
        scale.Fy = displaySize.height() > 0 ? double(outputSize.height()) / displaySize.height() : 1.0;
        scale.ImageOrigin = imageOrigin;
        scale.CardSize = cardSize;
        scale.OutputSize = outputSize;
        return scale;
    };

    // The rounds: whether every text stays readable decides the size. Drawing does not change
    // that answer, so the photo is drawn once, at the size the rounds end with.
    QSize outputSize = LimitPixelCount(FullPicture.size());
    bool enlarging = false, asked = false, done = true;
    do {
        done = true;
        const TOutputScale scale = scaleFor(outputSize);
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (progress) {
                progress->Step();
                if (!self)
                    return false;
            }
            if (!alive.at(i) || order.at(i)->TextFitsForOutput(scale))
                continue;
            if (enlarging) {
                done = false;
            } else if (!asked) {
                asked = true;
                bool yes = false;
                {
                    const TNormalCursor asking;
                    yes = AskEnlarge ? AskEnlarge()
                                     : MessageDialog().Execute(EnlargeQuestion(), mkAttention, dbYes | dbNo, 0) == drYes;
                }
                if (!self)
                    return false;
                if (yes) {
                    enlarging = true;
                    done = false;
                }
            }
        }
        if (!done) {
            const QSize next(int(outputSize.width() * 1.1), int(outputSize.height() * 1.1));
            if (qint64(next.width()) * next.height() > MaxEnlargedPixels)
                break;
            outputSize = next;
        }
    } while (!done);

    QImage output = MakeOutput(FullPicture, outputSize, FBlackWhite, Threshold);
    if (output.isNull()) {
        FLastError
            = QStringLiteral("Not enough memory for a %1 x %2 photo").arg(outputSize.width()).arg(outputSize.height());
        return false;
    }
    {
        const TOutputScale scale = scaleFor(outputSize);
        QPainter painter(&output);
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (!alive.at(i))
                continue;
            painter.save();
            order.at(i)->DrawForOutput(painter, scale);
            painter.restore();
        }
    }

    QString error;
    if (!WriteBmp24(output, writePath, &error)) {
        FLastError = writePath + QStringLiteral(": ") + error;
        return false;
    }
    if (jpeg) {
        // The intermediate bitmap holds exactly the output's pixels, so the JPEG is encoded
        // from the output still in memory instead of reading the bitmap back.
        const bool encoded = EncodeJpegFile(output, name, 100, &error);
        QFile::remove(writePath);
        if (!encoded) {
            FLastError = name + QStringLiteral(": ") + error;
            return false;
        }
    }
    return true;
}

// The size of the displayed picture for a photo of Photo's size: the present display copy's
// size, or the size loading would give.
QSize TClientImageCard::DisplayCopySize(QSize photo) const
{
    const QImage shown = DisplayPicture();
    if (!shown.isNull() && !shown.size().isEmpty())
        return shown.size();
    const QSize box = FitDisplayToPanel && FInnerPanel ? FInnerPanel->size() : ScreenSize();
    const QSize display = DisplaySizeFor(photo, box);
    return display.isEmpty() ? photo : display;
}

void TClientImageCard::SetBlackWhite(bool on)
{
    FLastError.clear();
    FBlackWhite = on;
    TColorPictureKeeper* keeper = ColorKeeper(this);
    if (on) {
        if (FullPicture.isNull())
            return;
        // The threshold always applies to the colour photo, so a new threshold is not
        // applied to an already black-and-white picture.
        if (!keeper) {
            keeper = new TColorPictureKeeper(this);
            keeper->Picture = AsRgb888(FullPicture);
        }
        // The display copy stays at its display size rather than becoming a second full-size
        // picture; it is thresholded after reducing so it is pure black and white too.
        const QSize shown = DisplayCopySize(keeper->Picture.size());
        QImage bw;
        ThresholdBlackWhite(keeper->Picture, { 0, 0, Threshold }, bw);
        FullPicture = bw;
        FullPictureIsJpeg = false;
        if (shown == bw.size()) {
            SetDisplayPicture(bw);
        } else {
            QImage display = StretchBitmap(keeper->Picture, shown);
            ThresholdBlackWhite(display, { 0, 0, Threshold }, display);
            SetDisplayPicture(display);
        }
    } else if (keeper) {
        // The kept colour photo has the photo's present size; the display copy is made
        // from it at the present display size.
        // Without a switch on before there is nothing to give back and nothing changes.
        const QSize shown = DisplayCopySize(keeper->Picture.size());
        const QImage display
            = shown == keeper->Picture.size() ? keeper->Picture : StretchBitmap(keeper->Picture, shown);
        if (display.isNull()) {
            FBlackWhite = true;
            FLastError = QStringLiteral("Not enough memory to show the photo in colour");
            return;
        }
        FullPicture = std::move(keeper->Picture);
        FullPictureIsJpeg = false;
        delete keeper;
        SetDisplayPicture(display);
    }
    update();
}

void TClientImageCard::NewImage(int width, int height)
{
    FLastError.clear();
    if (width <= 0 || height <= 0) {
        FLastError = QStringLiteral("A new photo needs a width and a height");
        return;
    }
    if (TooManyPixels(width, height)) {
        FLastError = QStringLiteral("A %1 x %2 photo is too large").arg(width).arg(height);
        return;
    }
    QImage photo(width, height, QImage::Format_RGB888);
    if (photo.isNull()) {
        FLastError = QStringLiteral("Not enough memory for a %1 x %2 photo").arg(width).arg(height);
        return;
    }
    BuildInnerControls();
    delete ColorKeeper(this);
    // A new bitmap holds no pure blue, so filling up to blue from the centre whitens it all.
    photo.fill(Qt::white);
    FullPicture = photo;
    FullPictureIsJpeg = false;
    FInnerPanel->setGeometry(0, 0, this->width(), this->height());
    const QSize display = DisplaySizeFor(QSize(width, height), ScreenSize());
    ReplaceImage(display);
    QImage shown(display, QImage::Format_RGB888);
    shown.fill(Qt::white);
    SetDisplayPicture(shown);
    FitImage();
    UpdateFrame();
}
