// The card's operations that change or write the photo: saving with every object flattened
// into the pixels, turning, mirroring, black and white, a blank photo, a background colour
// and resizing. They work on a high-quality card, whose FullPicture holds the photo.
#include "canvas/BitmapHelpers.h"
#include "canvas/CardObject.h"
#include "canvas/Codecs.h"
#include "canvas/ImageCard.h"
#include "common/ResourceText.h"
#include "common/MessageDialog.h"
#include "common/ProgressDialog.h"
#include "common/SysOrvan.h"
#include "platform/BusyCursor.h"
#include "platform/SystemLocations.h"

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

// Work files in the program folder.
QString SaveBitmapFile()
{
    return JoinPath(ProgramDir, QStringLiteral("SAVETMP.BMP"));
}
QString TurnBitmapFile()
{
    return JoinPath(ProgramDir, QStringLiteral("$$tmp.bmp"));
}
QString TurnJpegFile()
{
    return JoinPath(ProgramDir, QStringLiteral("$$tmp.jpg"));
}

// Enlarged saves stop growing at twice the normal size in each direction, so an object whose
// text never fits cannot make the rounds run until memory runs out.
constexpr qint64 MaxEnlargedPixels = 4 * MaxSavePixels;

// A new or resized photo is refused beyond the pixel limit of loading, so a mistyped size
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

// Bitmap file -> JPEG of quality 100; the target is replaced only when the whole file is written.
bool BitmapToJpeg(const QString& bitmapFile, const QString& jpegFile, QString& error)
{
    const TDecodeResult bitmap = DecodeImageFile(bitmapFile);
    if (!bitmap.Ok()) {
        error = bitmapFile + QStringLiteral(": ") + bitmap.Error;
        return false;
    }
    if (!EncodeJpegFile(bitmap.Image, jpegFile, 100, &error)) {
        error = jpegFile + QStringLiteral(": ") + error;
        return false;
    }
    return true;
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

bool TClientImageCard::BitmapFileToJpeg(const QString& bitmapFile, const QString& jpegFile)
{
    QString error;
    return BitmapToJpeg(bitmapFile, jpegFile, error);
}

bool TClientImageCard::SaveToFile(const QString& name)
{
    if (!FImage)
        LoadImage();
    return Save(name);
}

bool TClientImageCard::SaveToNewFile(const QString& name)
{
    // The file is replaced by a rename once the new one is complete; deleting it first would
    // lose it when the save fails.
    return Save(name);
}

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

namespace {

enum class TTurn { None, Rotate90, Rotate180, Rotate270, Mirror, Flip };

bool TurnsInPlace(TTurn turn)
{
    return turn == TTurn::Rotate180 || turn == TTurn::Mirror || turn == TTurn::Flip;
}

void ApplyTurn(QImage& bitmap, TTurn turn)
{
    switch (turn) {
    case TTurn::Rotate90:
        RotateBitmap90(bitmap);
        break;
    case TTurn::Rotate180:
        RotateBitmap180(bitmap);
        break;
    case TTurn::Rotate270:
        RotateBitmap270(bitmap);
        break;
    case TTurn::Mirror:
        MirrorBitmap(bitmap);
        break;
    case TTurn::Flip:
        FlipBitmap(bitmap);
        break;
    case TTurn::None:
        break;
    }
}

// Turns Bitmap, or leaves it exactly as it was and returns false when the memory for the
// turn cannot be had. A quarter turn builds a second bitmap while the first is kept; the
// other turns swap pixels in place, on pixels this bitmap alone holds (a copy first when the
// display copy shares them), so they need no second full-size bitmap.
bool TurnKeepingOnFailure(QImage& bitmap, TTurn turn)
{
    if (bitmap.isNull() || turn == TTurn::None)
        return true;
    QImage work;
    try {
        if (bitmap.format() != QImage::Format_RGB888) {
            work = bitmap.convertToFormat(QImage::Format_RGB888);
            if (work.isNull())
                return false;
        } else if (TurnsInPlace(turn)) {
            work = std::move(bitmap);
            bitmap = QImage();
            if (!work.isDetached()) {
                QImage own = work.copy();
                if (own.isNull()) {
                    bitmap = std::move(work);
                    return false;
                }
                work = std::move(own);
            }
        } else {
            work = bitmap;
        }
        // A quarter turn throws before it changes Work; an in-place turn can only fail
        // before its first pixel moves (the row buffer of the flip).
        ApplyTurn(work, turn);
        bitmap = std::move(work);
        return true;
    } catch (const std::bad_alloc&) {
        if (bitmap.isNull())
            bitmap = std::move(work);
        return false;
    }
}

QString NoMemoryToTurn(QSize size)
{
    return QStringLiteral("Not enough memory to turn the %1 x %2 photo; the photo is unchanged")
        .arg(size.width())
        .arg(size.height());
}

} // namespace

// Turns or mirrors the photo, the colour backup and the kept colour photo alike. The photo
// goes through "$$tmp.bmp" and "$$tmp.jpg" in the program folder, so FullPicture is a JPEG
// again afterwards; the bitmap stays behind. When memory runs out on the way, the photo, the
// kept colour photo and the backup all stay as they were and the result is false, with the
// reason in LastError.
static bool TurnPhoto(TClientImageCard* card, QImage& fullPicture, bool& fullPictureIsJpeg,
    std::optional<QImage>& backup, QString& lastError, TTurn turn)
{
    lastError.clear();
    if (fullPicture.isNull() || turn == TTurn::None)
        return true;
    const QSize before = fullPicture.size();
    TColorPictureKeeper* keeper = ColorKeeper(card);
    QImage* const targets[] = { &fullPicture, keeper ? &keeper->Picture : nullptr, backup ? &*backup : nullptr };
    constexpr int Count = 3;
    // Every picture is turned before any is replaced. A quarter turn leaves its target in
    // place and makes a new bitmap; an in-place turn takes its target's pixels, so a picture
    // turned in place is turned back when a later one fails (these turns undo themselves).
    const bool inPlace = TurnsInPlace(turn);
    QImage work[Count];
    bool turned[Count] = {};
    bool ok = true;
    for (int i = 0; i < Count && ok; ++i) {
        if (!targets[i])
            continue;
        if (inPlace) {
            work[i] = std::move(*targets[i]);
            *targets[i] = QImage();
        } else {
            work[i] = *targets[i];
        }
        turned[i] = TurnKeepingOnFailure(work[i], turn);
        ok = turned[i];
        if (!ok && inPlace)
            *targets[i] = std::move(work[i]);
    }
    QImage display;
    if (ok) {
        // The display copy keeps the display size rather than a second full-size copy.
        const QImage& b = work[0];
        const QSize shown = TClientImageCard::DisplaySizeFor(b.size(), TClientImageCard::ScreenSize());
        try {
            display = shown == b.size() ? b : StretchBitmap(b, shown);
        } catch (const std::bad_alloc&) {
            display = QImage();
        }
        ok = !display.isNull();
    }
    if (!ok) {
        for (int i = 0; i < Count; ++i) {
            if (!targets[i] || !turned[i] || !inPlace)
                continue;
            try {
                ApplyTurn(work[i], turn);
            } catch (const std::bad_alloc&) {
                // Only the flip's one-row buffer can fail here; the picture stays turned.
            }
            *targets[i] = std::move(work[i]);
        }
        lastError = NoMemoryToTurn(before);
        return false;
    }
    for (int i = 1; i < Count; ++i)
        if (targets[i])
            *targets[i] = std::move(work[i]);
    QImage b = std::move(work[0]);
    fullPicture = QImage(); // the photo comes back from the work files, or as B

    QString error;
    const QString bitmapFile = TurnBitmapFile(), jpegFile = TurnJpegFile();
    bool reloaded = false;
    bool written = false;
    try {
        written = WriteBmp24(b, bitmapFile, &error);
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("not enough memory");
    }
    if (written) {
        try {
            ConvertBmpToJpg(bitmapFile);
            TDecodeResult turnedPhoto = DecodeJpegFile(jpegFile);
            if (turnedPhoto.Ok()) {
                fullPicture = std::move(turnedPhoto.Image);
                fullPictureIsJpeg = true;
                reloaded = true;
            } else {
                error = jpegFile + QStringLiteral(": ") + turnedPhoto.Error;
            }
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        QFile::remove(jpegFile);
    } else {
        error = bitmapFile + QStringLiteral(": ") + error;
    }
    if (!reloaded) {
        // The turn still holds in memory; only the work files could not be used.
        fullPicture = std::move(b);
        fullPictureIsJpeg = false;
        lastError = error;
    }
    card->SetDisplayPicture(display);
    card->FitImage();
    card->update();
    return true;
}

bool TClientImageCard::RotateImage(int degrees)
{
    const TTurn turn = degrees == 90 ? TTurn::Rotate90
        : degrees == 180             ? TTurn::Rotate180
        : degrees == 270             ? TTurn::Rotate270
                                     : TTurn::None;
    return TurnPhoto(this, FullPicture, FullPictureIsJpeg, FBackupBitmap, FLastError, turn);
}

bool TClientImageCard::FlipImage(char axis)
{
    const TTurn turn = axis == 'H' ? TTurn::Mirror : axis == 'V' ? TTurn::Flip : TTurn::None;
    return TurnPhoto(this, FullPicture, FullPictureIsJpeg, FBackupBitmap, FLastError, turn);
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
        // The kept colour photo follows every turn and resize, so it always has the photo's
        // present size; the display copy is made from it at the present display size.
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

void TClientImageCard::SetBackgroundColor(unsigned color)
{
    FLastError.clear();
    FBackgroundColor = color;
    const QRgb fill = ColorFromTColor(color).rgb();
    const QRgb black = qRgb(0, 0, 0);
    QImage shown = DisplayPicture();
    if (!shown.isNull()) {
        FloodFillToBorder(shown, QPoint(1, 1), fill, black);
        SetDisplayPicture(shown);
    }
    if (!FullPicture.isNull()) {
        FloodFillToBorder(FullPicture, QPoint(1, 1), fill, black);
        FullPictureIsJpeg = false;
    }
    if (TColorPictureKeeper* keeper = ColorKeeper(this))
        FloodFillToBorder(keeper->Picture, QPoint(1, 1), fill, black);
    update();
}

void TClientImageCard::ResizeImage(int width, int height)
{
    FLastError.clear();
    if (FullPicture.isNull())
        return;
    if (width <= 0 || height <= 0) {
        FLastError = QStringLiteral("A photo needs a width and a height");
        return;
    }
    if (TooManyPixels(width, height)) {
        FLastError = QStringLiteral("A %1 x %2 photo is too large").arg(width).arg(height);
        return;
    }
    const QSize wanted(width, height);
    // While black and white is on, the kept colour photo is resized too and the photo is
    // made again from it, so it stays pure black and white and switching off gives back
    // the colour photo at the new size.
    TColorPictureKeeper* keeper = ColorKeeper(this);
    QImage colour, resized;
    if (keeper) {
        colour = StretchBitmap(keeper->Picture, wanted);
        if (!colour.isNull() && FBlackWhite)
            ThresholdBlackWhite(colour, { 0, 0, Threshold }, resized);
        else
            resized = StretchBitmap(FullPicture, wanted);
    } else {
        resized = StretchBitmap(FullPicture, wanted);
    }
    if (resized.isNull() || (keeper && colour.isNull())) {
        FLastError = QStringLiteral("Not enough memory for a %1 x %2 photo").arg(width).arg(height);
        return;
    }
    const QString file = SystemLocations::TempBitmapFile();
    QString error;
    if (file.isEmpty()) {
        SystemLocations::TempDir(&error);
        FLastError = error;
        return;
    }
    if (!WriteBmp24(resized, file, &error)) {
        FLastError = file + QStringLiteral(": ") + error;
        return;
    }
    if (keeper)
        keeper->Picture = std::move(colour);
    const QString previous = FFilename;
    FullPicture = QImage(); // the load below brings the photo back at its new size
    SetFilename(file);
    FFilename = previous;
    if (FullPicture.size() != wanted) {
        // A card that is not on screen does not load; it takes the new photo directly.
        FullPicture = std::move(resized);
        FIsJpeg = false;
        const QSize display = DisplaySizeFor(wanted, ScreenSize());
        ReplaceImage(display);
        SetDisplayPicture(StretchBitmap(FullPicture, display));
    }
    FullPictureIsJpeg = false;
    if (keeper && FBlackWhite) {
        // As when switching on: reduced from the colour photo, then made pure black and white.
        QImage shown = StretchBitmap(keeper->Picture, DisplayCopySize(wanted));
        if (!shown.isNull()) {
            ThresholdBlackWhite(shown, { 0, 0, Threshold }, shown);
            SetDisplayPicture(shown);
        }
    }
    // The colour backup shows the resized photo too, at the new display size.
    if (FBackupBitmap) {
        const QImage& source = keeper ? keeper->Picture : FullPicture;
        const QImage backup = StretchBitmap(source, DisplayCopySize(source.size()));
        if (!backup.isNull())
            FBackupBitmap = backup;
    }
    FitImage();
    DoSendToBack();
}
