#include "document/PhotoDocument.h"

#include "imaging/BitmapHelpers.h"
#include "imaging/Codecs.h"
#include "document/DocumentTexts.h"
#include "document/GreyTones.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QUndoCommand>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Enlarged saves stop growing at twice the normal size in each direction, so an object whose
// text never fits cannot make the rounds run until memory runs out.
constexpr qint64 MaxEnlargedPixels = 4 * MaxSavePixels;

// A new or resized photo is refused beyond the pixel limit of loading, so a mistyped size
// cannot take all memory.
bool TooManyPixels(int width, int height) { return qint64(width) * qint64(height) > DefaultMaxPixels; }

QImage AsRgb888(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB888)
        return image;
    return image.convertToFormat(QImage::Format_RGB888);
}

// Whether two names are the same existing file.
bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

qint64 ImageBytes(const QImage& image) { return image.isNull() ? 0 : qint64(image.sizeInBytes()); }

// Throws std::bad_alloc with Bitmap unchanged when the memory for the turn cannot be had.
void TurnBitmap(QImage& bitmap, TTurn turn)
{
    if (bitmap.isNull())
        return;
    switch (turn) {
    case tnTurn90: RotateBitmap90(bitmap); break;
    case tnTurn180: RotateBitmap180(bitmap); break;
    case tnTurn270: RotateBitmap270(bitmap); break;
    case tnMirror: MirrorBitmap(bitmap); break;
    case tnUpsideDown: FlipBitmap(bitmap); break;
    default: break;
    }
}

// An object's place after its photo (of size Photo) is turned: its middle goes where that
// spot of the photo goes, its shape stays upright (a text or balloon still reads the same way).
QPoint TurnedPosition(const QRect& bounds, QSize photo, TTurn turn)
{
    // In half pixels, so the middle of any bounds is a whole number.
    const qint64 cx = 2 * qint64(bounds.x()) + bounds.width(), cy = 2 * qint64(bounds.y()) + bounds.height();
    const qint64 w = 2 * qint64(photo.width()), h = 2 * qint64(photo.height());
    qint64 nx = cx, ny = cy;
    switch (turn) {
    case tnTurn90: nx = h - cy; ny = cx; break;     // a quarter clockwise: the left edge becomes the top
    case tnTurn180: nx = w - cx; ny = h - cy; break;
    case tnTurn270: nx = cy; ny = w - cx; break;     // a quarter anticlockwise
    case tnMirror: nx = w - cx; break;
    case tnUpsideDown: ny = h - cy; break;
    default: break;
    }
    auto half = [](qint64 twice) { return int(twice >= 0 ? twice / 2 : -((-twice + 1) / 2)); };
    return QPoint(half(nx - bounds.width()), half(ny - bounds.height()));
}

// The objects of a photo resampled by (Fx, Fy), keeping their place on it; the pointer and
// lines follow the longer side, as when they are drawn into a saved photo.
TPhotoObject ScaledObject(TPhotoObject o, double fx, double fy, bool landscape)
{
    const double k = landscape ? fx : fy;
    const double fs = std::trunc(o.Shape.FocusSize * k);
    auto strip = [&](double& m) { if (m != 0.0) m = fs; };
    o.Shape.FocusSize = fs;
    strip(o.Shape.FocusLeft);
    strip(o.Shape.FocusTop);
    strip(o.Shape.FocusRight);
    strip(o.Shape.FocusBottom);
    o.Position = QPoint(int(o.Position.x() * fx), int(o.Position.y() * fy));
    o.Shape.Width = int(o.Shape.Width * fx);
    o.Shape.Height = int(o.Shape.Height * fy);
    o.Shape.CornerDegree = int(o.Shape.CornerDegree * k);
    o.Shape.LineWidth = std::max(1, int(o.Shape.LineWidth * k));
    o.Shape.Tip = QPoint(int(o.Shape.Tip.x() * fx), int(o.Shape.Tip.y() * fy));
    return o;
}

// A dragged pointer's tip (relative to the bounds' top-left) after the photo's turn: it turns
// about the object's middle with the photo, the object staying upright.
QPoint TurnedTip(QPoint tip, QSize size, TTurn turn)
{
    // In half pixels about the middle.
    const int x = 2 * tip.x() + 1 - size.width(), y = 2 * tip.y() + 1 - size.height();
    int nx = x, ny = y;
    switch (turn) {
    case tnTurn90: nx = -y; ny = x; break;
    case tnTurn180: nx = -x; ny = -y; break;
    case tnTurn270: nx = y; ny = -x; break;
    case tnMirror: nx = -x; break;
    case tnUpsideDown: ny = -y; break;
    default: break;
    }
    auto half = [](int twice) { return twice >= 0 ? twice / 2 : -((-twice + 1) / 2); };
    return QPoint(half(nx + size.width() - 1), half(ny + size.height() - 1));
}

bool SameObjects(const QList<TPhotoObject>& a, const QList<TPhotoObject>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!SameObject(a.at(i), b.at(i)))
            return false;
    return true;
}

const TPhotoObject* FindObject(const QList<TPhotoObject>& list, int id)
{
    for (const TPhotoObject& o : list)
        if (o.Id == id)
            return &o;
    return nullptr;
}

} // namespace

// One change of the document: what it needs to go forward and back.
class TDocumentStep {
public:
    virtual ~TDocumentStep() = default;
    virtual void Redo(TPhotoDocument& d) = 0;
    virtual void Undo(TPhotoDocument& d) = 0;
    // Memory of photo copies and pictures only this step keeps alive (counted generously).
    virtual qint64 Bytes() const { return 0; }
    virtual int MergeId() const { return -1; }
    // Takes Next into this step; false when they stay two steps.
    virtual bool Absorb(const TDocumentStep&) { return false; }
    // Going forward changes nothing (a drag that ended where it began).
    virtual bool Empty() const { return false; }
    QString Name;
};

// The document's steps on its QUndoStack. The document applies a change itself and then
// pushes the step, so the first redo is skipped; a step rebuilt into a trimmed stack is
// pushed the same way.
class TStepCommand : public QUndoCommand {
public:
    TStepCommand(TPhotoDocument* document, std::shared_ptr<TDocumentStep> step)
        : QUndoCommand(step->Name)
        , FDocument(document)
        , FStep(std::move(step))
    {
    }
    void redo() override
    {
        if (FSkipRedo) {
            FSkipRedo = false;
            return;
        }
        FDocument->EndNudges();
        FStep->Redo(*FDocument);
        FDocument->Touch();
    }
    void undo() override
    {
        FDocument->EndNudges();
        FStep->Undo(*FDocument);
        FDocument->Touch();
    }
    int id() const override { return FDocument->FRebuilding ? -1 : FStep->MergeId(); }
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = dynamic_cast<const TStepCommand*>(other);
        if (!next || !FStep->Absorb(*next->FStep))
            return false;
        if (FStep->Empty())
            setObsolete(true);
        return true;
    }
    const std::shared_ptr<TDocumentStep>& Step() const { return FStep; }

private:
    TPhotoDocument* FDocument;
    std::shared_ptr<TDocumentStep> FStep;
    bool FSkipRedo = true;
};

// Everything of the photo a resize, a background colour or a new photo replaces.
struct TPhotoState {
    QImage Photo;
    QImage ColorPhoto;
    bool BlackWhite = false;
    int Threshold = 128;
    bool GreyTones = false;
    QColor Background;
    QList<TPhotoObject> Objects;
};

class TPhotoStep : public TDocumentStep {
public:
    static TPhotoState Capture(const TPhotoDocument& d)
    {
        return TPhotoState{d.FPhoto, d.FColorPhoto, d.FBlackWhite, d.FThreshold, d.FGreyTones, d.FBackgroundColor, d.FObjects};
    }
    static void Restore(TPhotoDocument& d, const TPhotoState& s)
    {
        d.FPhoto = s.Photo;
        d.FColorPhoto = s.ColorPhoto;
        d.FBlackWhite = s.BlackWhite;
        d.FThreshold = s.Threshold;
        d.FGreyTones = s.GreyTones;
        d.FBackgroundColor = s.Background;
        d.FObjects = s.Objects;
    }
    void Redo(TPhotoDocument& d) override { Restore(d, After); }
    void Undo(TPhotoDocument& d) override { Restore(d, Before); }
    qint64 Bytes() const override
    {
        return ImageBytes(Before.Photo) + ImageBytes(Before.ColorPhoto) + ImageBytes(After.Photo)
            + ImageBytes(After.ColorPhoto);
    }
    TPhotoState Before;
    TPhotoState After;
};

// Turns and flips go back by the opposite turn, so they keep no copy of the photo. The
// objects turn their places with it; the step keeps both lists (pictures shared, no copy),
// so going back gives every object its own pixel again.
class TTurnStep : public TDocumentStep {
public:
    void Redo(TPhotoDocument& d) override
    {
        d.ApplyTurn(Turn);
        d.FObjects = After;
    }
    void Undo(TPhotoDocument& d) override
    {
        d.ApplyTurn(InverseTurn(Turn));
        d.FObjects = Before;
    }
    TTurn Turn = tnNone;
    QList<TPhotoObject> Before;
    QList<TPhotoObject> After;
};

// Black and white is made again from the kept colour photo, so it keeps no copy either.
class TBlackWhiteStep : public TDocumentStep {
public:
    void Redo(TPhotoDocument& d) override { d.ApplyBlackWhite(On, Threshold, Grey); }
    void Undo(TPhotoDocument& d) override { d.ApplyBlackWhite(WasOn, OldThreshold, WasGrey); }
    bool On = false, WasOn = false;
    int Threshold = 0, OldThreshold = 0;
    bool Grey = false, WasGrey = false;
};

class TObjectsStep : public TDocumentStep {
public:
    void Redo(TPhotoDocument& d) override { d.FObjects = After; }
    void Undo(TPhotoDocument& d) override { d.FObjects = Before; }
    qint64 Bytes() const override
    {
        // Pictures of objects that exist on one side only (added or deleted).
        qint64 bytes = 0;
        for (const TPhotoObject& o : Before)
            if (!FindObject(After, o.Id))
                bytes += ImageBytes(o.Source);
        for (const TPhotoObject& o : After)
            if (!FindObject(Before, o.Id))
                bytes += ImageBytes(o.Source);
        return bytes;
    }
    int MergeId() const override { return Gesture ? 1 : Nudge ? 2 : -1; }
    bool Absorb(const TDocumentStep& next) override
    {
        const auto* n = dynamic_cast<const TObjectsStep*>(&next);
        if (!n || n->ObjectId != ObjectId)
            return false;
        const bool sameGesture = Gesture && n->Gesture == Gesture;
        const bool sameNudges = Nudge && n->Nudge == Nudge;
        if (!sameGesture && !sameNudges)
            return false;
        After = n->After;
        return true;
    }
    bool Empty() const override { return SameObjects(Before, After); }
    QList<TPhotoObject> Before;
    QList<TPhotoObject> After;
    int Gesture = 0;   // moves and resizes of one object within one gesture are one step
    int Nudge = 0;     // so are the arrow-key moves of one run
    int ObjectId = 0;
};

TPhotoDocument::TPhotoDocument(QObject* parent)
    : QObject(parent)
{
    FStack.setUndoLimit(UndoStepLimit);
    // While the stack is built again its clean state flickers; the news comes once afterwards.
    connect(&FStack, &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (!FRebuilding)
            emit ModifiedChanged(!clean);
    });
}

TPhotoDocument::~TPhotoDocument()
{
    // The commands refer to the document; they go before its fields, without news.
    disconnect(&FStack, nullptr, this, nullptr);
    FRebuilding = true;
    FStack.clear();
}

void TPhotoDocument::Restart()
{
    const bool wasModified = IsModified();
    FRebuilding = true;
    FStack.clear();
    FStack.setClean();
    FRebuilding = false;
    FGesture = 0;
    FNudgeRun = 0;
    if (wasModified)
        emit ModifiedChanged(false);
}

TFileStamp FileStampOf(const QString& fileName)
{
    TFileStamp stamp;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return stamp;
    const QFileInfo info(file);
    stamp.ModifiedMs = info.lastModified().toMSecsSinceEpoch();
    // A word-at-a-time multiply-xor hash: a few milliseconds for a camera's photo, and any
    // change of the bytes changes it in practice.
    constexpr qint64 Chunk = qint64(1) << 20;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    quint64 h = 0x243F6A8885A308D3ull;
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(buffer.data(), Chunk);
        if (got < 0)
            return TFileStamp();
        if (got == 0)
            break;
        const auto* bytes = reinterpret_cast<const uchar*>(buffer.constData());
        qint64 i = 0;
        for (; i + 8 <= got; i += 8) {
            quint64 w;
            std::memcpy(&w, bytes + i, 8);
            h = (h ^ w) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        for (; i < got; ++i) {
            h = (h ^ bytes[i]) * 0x100000001B3ull;
            h ^= h >> 29;
        }
        total += got;
    }
    stamp.Size = total;
    stamp.Hash = h ^ quint64(total);
    return stamp;
}

bool TPhotoDocument::Open(const QString& fileName)
{
    return Open(DecodeImageFile(fileName), fileName);
}

bool TPhotoDocument::Open(const TDecodeResult& decoded, const QString& fileName)
{
    FLastError.clear();
    if (!decoded.Ok() || decoded.Image.isNull()) {
        FLastError = fileName + QStringLiteral(": ") + decoded.Error;
        return false;
    }
    if (!SetPhoto(decoded.Image))
        return false;
    if (!decoded.DisplayCopy.isNull()) {
        FOpenedDisplayCopy = decoded.DisplayCopy;
        FOpenedPhotoKey = FPhoto.cacheKey();
    }
    FFileName = fileName;
    // A damaged file always says so, also when the decoder gave no reason.
    FLoadWarning = !decoded.CorruptData      ? QString()
                   : decoded.Warning.isEmpty() ? DocumentText::Damaged()
                                               : decoded.Warning;
    FOpenedFile = fileName;
    FOpenedStamp = FileStampOf(fileName);
    FOpenedDamaged = decoded.CorruptData;
    if (ImageKindOf(fileName) == TImageKind::Jpeg) {
        FMetadata = ReadJpegMetadataFile(fileName);
        FPixelProfile = PixelProfileOf(FMetadata);
    }
    return true;
}

bool TPhotoDocument::SetPhoto(const QImage& photo)
{
    FLastError.clear();
    const QImage rgb = AsRgb888(photo);
    if (rgb.isNull() || rgb.size().isEmpty()) {
        FLastError = DocumentText::NoPhoto();
        return false;
    }
    FPhoto = rgb;
    FOpenedDisplayCopy = QImage();
    FOpenedPhotoKey = 0;
    FColorPhoto = QImage();
    FBlackWhite = false;
    FGreyTones = false;
    FBackgroundColor = Qt::white;
    FObjects.clear();
    FLoadWarning.clear();
    FOpenedFile.clear();
    FOpenedStamp = TFileStamp();
    FOpenedDamaged = false;
    FMetadata = TPhotoMetadata();
    FPixelProfile.clear();
    Restart();
    Touch();
    return true;
}

// --- history ---

void TPhotoDocument::Push(std::shared_ptr<TDocumentStep> step)
{
    // Any other step ends a run of nudges.
    const auto* objects = dynamic_cast<const TObjectsStep*>(step.get());
    if (!objects || !objects->Nudge)
        EndNudges();
    FStack.push(new TStepCommand(this, std::move(step)));
    Touch();
    EnforceUndoBudget();
}

qint64 TPhotoDocument::UndoBytes() const
{
    qint64 total = 0;
    for (int i = 0; i < FStack.count(); ++i)
        if (const auto* c = dynamic_cast<const TStepCommand*>(FStack.command(i)))
            total += c->Step()->Bytes();
    return total;
}

void TPhotoDocument::SetUndoByteBudget(qint64 bytes)
{
    FUndoByteBudget = std::max<qint64>(0, bytes);
    EnforceUndoBudget();
}

void TPhotoDocument::EnforceUndoBudget()
{
    // A QUndoStack drops its oldest steps only by count, so beyond the byte budget the
    // stack is built again from the steps that stay; they keep their state and names.
    const int count = FStack.count();
    if (count <= 1 || FStack.index() != count)
        return;
    QList<std::shared_ptr<TDocumentStep>> steps;
    qint64 total = 0;
    for (int i = 0; i < count; ++i) {
        const auto* c = dynamic_cast<const TStepCommand*>(FStack.command(i));
        if (!c)
            return; // a macro of a view: left as it is
        steps << c->Step();
        total += c->Step()->Bytes();
    }
    if (total <= FUndoByteBudget)
        return;
    int drop = 0;
    while (drop < count - 1 && total > FUndoByteBudget)
        total -= steps.at(drop++)->Bytes();
    const int clean = FStack.cleanIndex() - drop; // where the saved state lies afterwards
    const bool wasModified = IsModified();
    FRebuilding = true;
    FStack.clear();
    if (clean < 0)
        FStack.resetClean();
    for (int i = drop; i < count; ++i) {
        FStack.push(new TStepCommand(this, steps.at(i)));
        if (clean > 0 && i - drop + 1 == clean)
            FStack.setClean();
    }
    FRebuilding = false;
    if (IsModified() != wasModified)
        emit ModifiedChanged(IsModified());
}

// --- photo operations ---

bool TPhotoDocument::ApplyTurn(TTurn turn)
{
    // The photo is taken out of the document while it turns, so a mirror or flip works on
    // its own pixels instead of copying them first.
    QImage photo = std::move(FPhoto);
    QImage colour = std::move(FColorPhoto);
    FPhoto = QImage();
    FColorPhoto = QImage();
    bool photoTurned = false;
    try {
        TurnBitmap(photo, turn);
        photoTurned = true;
        TurnBitmap(colour, turn);
    } catch (const std::bad_alloc&) {
        if (photoTurned) {
            try {
                TurnBitmap(photo, InverseTurn(turn));
            } catch (const std::bad_alloc&) {
                // Only the flip's row buffer can fail here.
            }
        }
        FPhoto = std::move(photo);
        FColorPhoto = std::move(colour);
        FLastError = DocumentText::NoMemoryToTurn(FPhoto.width(), FPhoto.height());
        return false;
    }
    FPhoto = std::move(photo);
    FColorPhoto = std::move(colour);
    return true;
}

bool TPhotoDocument::TurnPhoto(TTurn turn)
{
    if (!PhotoForChange())
        return false;
    if (!IsTurn(turn)) {
        FLastError = DocumentText::BadTurn();
        return false;
    }
    const bool mirror = turn == tnMirror || turn == tnUpsideDown;
    return Turn(turn, mirror ? DocumentText::FlipPhoto() : DocumentText::TurnPhoto());
}

bool TPhotoDocument::Turn(TTurn turn, const QString& name)
{
    const QSize before = FPhoto.size();
    if (!ApplyTurn(turn))
        return false;
    auto step = std::make_shared<TTurnStep>();
    step->Turn = turn;
    step->Name = name;
    step->Before = FObjects;
    for (TPhotoObject& o : FObjects) {
        o.Position = TurnedPosition(o.Bounds(), before, turn);
        if (o.Shape.FreeTip)
            o.Shape.Tip = TurnedTip(o.Shape.Tip, QSize(o.Shape.Width, o.Shape.Height), turn);
    }
    step->After = FObjects;
    Push(step);
    return true;
}

QImage TPhotoDocument::MadeBlackWhite(const QImage& colour) const
{
    if (FGreyTones)
        return ::GreyTones(colour);
    QImage bw;
    ThresholdBlackWhite(colour, TPixelPick{0, 0, FThreshold}, bw);
    return bw;
}

void TPhotoDocument::ApplyBlackWhite(bool on, int threshold, bool greyTones)
{
    FThreshold = threshold;
    FGreyTones = on && greyTones;
    if (on) {
        // The threshold (or the grey) always applies to the colour photo.
        if (FColorPhoto.isNull())
            FColorPhoto = AsRgb888(FPhoto);
        FPhoto = MadeBlackWhite(FColorPhoto);
        FBlackWhite = true;
    } else {
        if (!FColorPhoto.isNull())
            FPhoto = std::move(FColorPhoto);
        FColorPhoto = QImage();
        FBlackWhite = false;
    }
}

bool TPhotoDocument::SetBlackWhite(bool on, int threshold, bool greyTones)
{
    if (!PhotoForChange())
        return false;
    if (threshold < 0 || threshold > 255) {
        FLastError = DocumentText::BadThreshold();
        return false;
    }
    greyTones = on && greyTones;
    if (on == FBlackWhite && (!on || (threshold == FThreshold && greyTones == FGreyTones)))
        return true; // nothing changes, so no step
    auto step = std::make_shared<TBlackWhiteStep>();
    step->WasOn = FBlackWhite;
    step->OldThreshold = FThreshold;
    step->WasGrey = FGreyTones;
    step->On = on;
    step->Threshold = threshold;
    step->Grey = greyTones;
    step->Name = DocumentText::BlackWhite();
    ApplyBlackWhite(on, threshold, greyTones);
    Push(step);
    return true;
}

bool TPhotoDocument::ResizePhoto(int width, int height)
{
    if (!PhotoForChange())
        return false;
    if (width <= 0 || height <= 0) {
        FLastError = DocumentText::NeedsSize();
        return false;
    }
    if (TooManyPixels(width, height)) {
        FLastError = DocumentText::TooLarge(width, height);
        return false;
    }
    const QSize wanted(width, height);
    if (wanted == FPhoto.size())
        return true;
    auto step = std::make_shared<TPhotoStep>();
    step->Name = DocumentText::ResizePhoto();
    step->Before = TPhotoStep::Capture(*this);
    TPhotoState& after = step->After;
    after = step->Before;
    // While black and white is on the colour photo is resized and the photo made again from
    // it, so it stays pure black and white and switching off gives the colour at the new size.
    if (!FColorPhoto.isNull()) {
        after.ColorPhoto = StretchBitmap(FColorPhoto, wanted);
        if (!after.ColorPhoto.isNull() && FBlackWhite)
            after.Photo = MadeBlackWhite(after.ColorPhoto);
        else
            after.Photo = StretchBitmap(FPhoto, wanted);
    } else {
        after.Photo = StretchBitmap(FPhoto, wanted);
    }
    if (after.Photo.isNull() || (!FColorPhoto.isNull() && after.ColorPhoto.isNull())) {
        FLastError = DocumentText::NoMemory(width, height);
        return false;
    }
    const double fx = double(width) / FPhoto.width(), fy = double(height) / FPhoto.height();
    for (TPhotoObject& o : after.Objects)
        o = ScaledObject(o, fx, fy, width > height);
    TPhotoStep::Restore(*this, after);
    Push(step);
    return true;
}

bool TPhotoDocument::SetBackgroundColor(const QColor& color)
{
    if (!PhotoForChange())
        return false;
    if (!color.isValid()) {
        FLastError = DocumentText::BadColor();
        return false;
    }
    auto step = std::make_shared<TPhotoStep>();
    step->Name = DocumentText::BackgroundColor();
    step->Before = TPhotoStep::Capture(*this);
    TPhotoState after = step->Before;
    const QRgb fill = color.rgb(), black = qRgb(0, 0, 0);
    after.Background = color;
    FloodFillToBorder(after.Photo, QPoint(1, 1), fill, black);
    if (!after.ColorPhoto.isNull())
        FloodFillToBorder(after.ColorPhoto, QPoint(1, 1), fill, black);
    step->After = after;
    TPhotoStep::Restore(*this, after);
    Push(step);
    return true;
}

bool TPhotoDocument::NewPhoto(int width, int height)
{
    FLastError.clear();
    if (width <= 0 || height <= 0) {
        FLastError = DocumentText::NeedsSize();
        return false;
    }
    if (TooManyPixels(width, height)) {
        FLastError = DocumentText::TooLarge(width, height);
        return false;
    }
    QImage photo(width, height, QImage::Format_RGB888);
    if (photo.isNull()) {
        FLastError = DocumentText::NoMemory(width, height);
        return false;
    }
    photo.fill(Qt::white);
    auto step = std::make_shared<TPhotoStep>();
    step->Name = DocumentText::NewPhoto();
    step->Before = TPhotoStep::Capture(*this);
    step->After = step->Before;
    step->After.Photo = photo;
    step->After.ColorPhoto = QImage();
    step->After.BlackWhite = false;
    step->After.GreyTones = false;
    TPhotoStep::Restore(*this, step->After);
    Push(step);
    return true;
}

// --- objects ---

const TPhotoObject* TPhotoDocument::Object(int id) const { return FindObject(FObjects, id); }

int TPhotoDocument::IndexOfObject(int id) const
{
    for (qsizetype i = 0; i < FObjects.size(); ++i)
        if (FObjects.at(i).Id == id)
            return int(i);
    return -1;
}

bool TPhotoDocument::PhotoForChange()
{
    FLastError.clear();
    if (!HasPhoto())
        FLastError = DocumentText::NoPhoto();
    return HasPhoto();
}

int TPhotoDocument::ObjectForChange(int id)
{
    FLastError.clear();
    const int index = IndexOfObject(id);
    if (index < 0)
        FLastError = DocumentText::NoSuchObject();
    return index;
}

QList<int> TPhotoDocument::DrawingOrder() const
{
    QList<const TPhotoObject*> order;
    for (const TPhotoObject& o : FObjects)
        order << &o;
    std::stable_sort(order.begin(), order.end(),
                     [](const TPhotoObject* a, const TPhotoObject* b) { return a->Sequence < b->Sequence; });
    QList<int> ids;
    for (const TPhotoObject* o : order)
        ids << o->Id;
    return ids;
}

bool TPhotoDocument::ObjectsInsidePhoto() const
{
    const QRect photo(QPoint(0, 0), FPhoto.size());
    for (const TPhotoObject& o : FObjects)
        if (!photo.contains(o.Bounds()))
            return false;
    return true;
}

bool TPhotoDocument::ChangeObjects(const QList<TPhotoObject>& after, const QString& name, int gestureObject,
                                   int nudgeRun)
{
    if (SameObjects(after, FObjects))
        return true;
    auto step = std::make_shared<TObjectsStep>();
    step->Name = name;
    step->Before = FObjects;
    step->After = after;
    if (gestureObject) {
        step->Gesture = nudgeRun ? 0 : FGesture;
        step->Nudge = nudgeRun;
        step->ObjectId = gestureObject;
    }
    FObjects = after;
    Push(step);
    return true;
}

int TPhotoDocument::AddObject(const TPhotoObject& object)
{
    return AddObject(object, int(FObjects.size()), true); // on top
}

int TPhotoDocument::AddObjectKeepingSequence(const TPhotoObject& object)
{
    return AddObject(object, object.Sequence, false);
}

int TPhotoDocument::AddObject(const TPhotoObject& object, int sequence, bool made)
{
    FLastError.clear();
    TPhotoObject o = object;
    o.Id = FNextId++;
    if (made)
        FLastAdded = o.Id; // known before the news of the change goes out
    o.Sequence = sequence;
    o.Shape.Width = std::max(0, o.Shape.Width);
    o.Shape.Height = std::max(0, o.Shape.Height);
    o.Look.MouseIsDown = o.Look.PaintLock = o.Look.Printing = false;
    if (o.Kind == okPicture && !o.Source.isNull())
        o.Source = AsRgb888(o.Source);
    QList<TPhotoObject> after = FObjects;
    after << o;
    ChangeObjects(after, DocumentText::AddObject(), 0);
    return o.Id;
}

bool TPhotoDocument::DeleteObject(int id)
{
    const int index = ObjectForChange(id);
    if (index < 0)
        return false;
    QList<TPhotoObject> after = FObjects;
    const int sequence = after.at(index).Sequence;
    after.removeAt(index);
    for (TPhotoObject& o : after)
        if (o.Sequence > sequence)
            --o.Sequence;
    return ChangeObjects(after, DocumentText::DeleteObject(), 0);
}

bool TPhotoDocument::MoveObject(int id, QPoint topLeft)
{
    const int index = ObjectForChange(id);
    if (index < 0)
        return false;
    QList<TPhotoObject> after = FObjects;
    after[index].Position = topLeft;
    return ChangeObjects(after, DocumentText::MoveObject(), FGesture ? id : 0);
}

bool TPhotoDocument::NudgeObject(int id, QPoint topLeft)
{
    const int index = ObjectForChange(id);
    if (index < 0)
        return false;
    if (!FNudgeRun || FNudgeObject != id) {
        FNudgeRun = ++FGestureCount;
        FNudgeObject = id;
    }
    QList<TPhotoObject> after = FObjects;
    after[index].Position = topLeft;
    return ChangeObjects(after, DocumentText::MoveObject(), id, FNudgeRun);
}

bool TPhotoDocument::SetObjectBounds(int id, const QRect& bounds)
{
    const int index = ObjectForChange(id);
    if (index < 0)
        return false;
    QList<TPhotoObject> after = FObjects;
    after[index].SetBounds(bounds);
    const bool sized = bounds.size() != FObjects.at(index).Bounds().size();
    return ChangeObjects(after, sized ? DocumentText::ResizeObject() : DocumentText::MoveObject(), FGesture ? id : 0);
}

bool TPhotoDocument::SendObjectToBack(int id) { return Restack(id, false); }

bool TPhotoDocument::BringObjectToFront(int id) { return Restack(id, true); }

bool TPhotoDocument::Restack(int id, bool toFront)
{
    const int index = ObjectForChange(id);
    if (index < 0)
        return false;
    // The objects between its place and the end it goes to close the gap it leaves.
    QList<TPhotoObject> after = FObjects;
    const int sequence = after.at(index).Sequence;
    for (TPhotoObject& o : after) {
        if (toFront && o.Sequence > sequence)
            --o.Sequence;
        else if (!toFront && o.Sequence < sequence)
            ++o.Sequence;
    }
    after[index].Sequence = toFront ? int(after.size()) - 1 : 0;
    return ChangeObjects(after, toFront ? DocumentText::BringToFront() : DocumentText::SendToBack(), 0);
}

bool TPhotoDocument::ChangeObject(int id, const TPhotoObject& changed, const QString& name)
{
    const int index = ObjectForChange(id);
    if (index < 0)
        return false;
    QList<TPhotoObject> after = FObjects;
    TPhotoObject o = changed;
    o.Id = id;
    o.Sequence = FObjects.at(index).Sequence;
    o.Kind = FObjects.at(index).Kind;
    o.Shape.Width = std::max(0, o.Shape.Width);
    o.Shape.Height = std::max(0, o.Shape.Height);
    o.Look.MouseIsDown = o.Look.PaintLock = o.Look.Printing = false;
    after[index] = o;
    return ChangeObjects(after, name.isEmpty() ? DocumentText::ChangeObject() : name, 0);
}

bool TPhotoDocument::EditObject(int id, const std::function<void(TPhotoObject&)>& edit, const QString& name)
{
    const TPhotoObject* current = Object(id);
    if (!current) {
        FLastError = DocumentText::NoSuchObject();
        return false;
    }
    TPhotoObject o = *current;
    edit(o);
    return ChangeObject(id, o, name);
}

void TPhotoDocument::BeginGesture() { FGesture = ++FGestureCount; }

void TPhotoDocument::EndGesture() { FGesture = 0; }

// --- saving ---

QSize TPhotoDocument::OutputSize()
{
    if (!HasPhoto())
        return QSize();
    // Whether every text stays readable decides the size; the question comes once per save.
    QSize output = LimitPixelCount(FPhoto.size());
    bool enlarging = false, asked = false, done = true;
    do {
        done = true;
        const TFlattenScale scale = FlattenScaleFor(FPhoto.size(), output, FShownScale);
        for (const TPhotoObject& o : FObjects) {
            if (TextFitsForOutput(o, scale))
                continue;
            if (enlarging) {
                done = false;
                break;
            }
            if (!asked) {
                asked = true;
                if (AskEnlarge && AskEnlarge()) {
                    enlarging = true;
                    done = false;
                    break;
                }
            }
        }
        if (!done) {
            const QSize next(int(output.width() * 1.1), int(output.height() * 1.1));
            if (qint64(next.width()) * next.height() > MaxEnlargedPixels)
                break;
            output = next;
        }
    } while (!done);
    return output;
}

QImage TPhotoDocument::Flatten(QSize outputSize) const
{
    if (!HasPhoto() || outputSize.isEmpty())
        return QImage();
    // Nothing to draw at the photo's own size: the photo itself, shared, not copied.
    if (FObjects.isEmpty() && !FBlackWhite && outputSize == FPhoto.size() && FPhoto.format() == QImage::Format_RGB888)
        return FPhoto;
    QImage output = StretchBitmap(FPhoto, outputSize);
    if (output.isNull())
        return output;
    if (FBlackWhite)
        output = MadeBlackWhite(output);
    if (FObjects.isEmpty())
        return output;
    const TFlattenScale scale = FlattenScaleFor(FPhoto.size(), outputSize, FShownScale);
    QPainter painter(&output);
    for (int id : DrawingOrder())
        if (const TPhotoObject* o = Object(id))
            DrawObjectForOutput(painter, *o, scale);
    painter.end();
    return output;
}

bool TPhotoDocument::SaveWouldShrink(const QString& name, QSize* existing) const
{
    if (!HasPhoto())
        return false;
    const QSize limited = LimitPixelCount(FPhoto.size());
    if (limited == FPhoto.size() || !QFileInfo(name).isFile())
        return false;
    QSize replaced;
    if (!ReadImageSize(name, replaced) || replaced.isEmpty()) {
        // A file this build cannot measure: the photo opened from it had the file's size.
        if (!SameFile(name, FOpenedFile))
            return false;
        replaced = FPhoto.size();
    }
    if (qint64(replaced.width()) * replaced.height() <= qint64(limited.width()) * limited.height())
        return false;
    if (existing)
        *existing = replaced;
    return true;
}

bool TPhotoDocument::Save(const QString& name)
{
    FSaveCancelled = false;
    if (!PhotoForChange())
        return false;
    if (SaveFormatForName(name) == TSaveFormat::None) {
        FLastError = DocumentText::CannotWriteFormat(name, WritableFormatsText());
        return false;
    }
    const bool overOpened = SameFile(name, FOpenedFile);
    // Every JPEG save loses a little: an unchanged photo over its unchanged file stays as it is.
    if (overOpened && !IsModified() && FOpenedStamp.Valid() && FileStampOf(name) == FOpenedStamp)
        return true;
    if (overOpened && FOpenedDamaged && AskSaveDamaged && !AskSaveDamaged(FLoadWarning)) {
        FSaveCancelled = true;
        return false;
    }
    if (AskFullSize && SaveWouldShrink(name)) {
        switch (AskFullSize(FPhoto.size(), LimitPixelCount(FPhoto.size()))) {
        case TSizeAnswer::FullSize:
            return SaveAtSize(name, FPhoto.size());
        case TSizeAnswer::Limited:
            break;
        case TSizeAnswer::Cancel:
            FSaveCancelled = true;
            return false;
        }
    }
    return SaveAtSize(name, OutputSize());
}

bool TPhotoDocument::SaveAtSize(const QString& name, QSize outputSize)
{
    if (!PhotoForChange())
        return false;
    if (outputSize.isEmpty()) {
        FLastError = DocumentText::NoMemory(outputSize.width(), outputSize.height());
        return false;
    }
    const TSaveFormat format = SaveFormatForName(name);
    if (format == TSaveFormat::None) {
        FLastError = DocumentText::CannotWriteFormat(name, WritableFormatsText());
        return false;
    }
    QString error;
    // Nothing drawn on the photo: the stretched rows go to the JPEG encoder as they are made,
    // and no flattened copy is held at all.
    if (FObjects.isEmpty() && !FBlackWhite && format == TSaveFormat::Jpeg) {
        TStretchRows rows(FPhoto, outputSize);
        if (!rows.Valid()) {
            FLastError = DocumentText::NoMemory(outputSize.width(), outputSize.height());
            return false;
        }
        const TJpegExtras extras = JpegExtrasFor(FMetadata, FPixelProfile, outputSize);
        if (!EncodeJpegRows(outputSize, [&rows](int y, uchar* row) { rows.Row(y, row); }, name, 100, &error, &extras)) {
            FLastError = name + QStringLiteral(": ") + error;
            return false;
        }
        Saved(name);
        return true;
    }
    // Otherwise the flattened photo is the one full-size copy a save makes: the encoders write
    // it to the file as they go.
    const QImage output = Flatten(outputSize);
    if (output.isNull()) {
        FLastError = DocumentText::NoMemory(outputSize.width(), outputSize.height());
        return false;
    }
    const TJpegExtras extras = format == TSaveFormat::Jpeg ? JpegExtrasFor(FMetadata, FPixelProfile, outputSize)
                                                           : TJpegExtras();
    const bool written = format == TSaveFormat::Jpeg ? EncodeJpegFile(output, name, 100, &error, &extras)
                         : format == TSaveFormat::Png ? EncodePngFile(output, name, &error)
                                                      : WriteBmp24(output, name, &error);
    if (!written) {
        FLastError = name + QStringLiteral(": ") + error;
        return false;
    }
    Saved(name);
    return true;
}

void TPhotoDocument::Saved(const QString& name)
{
    SetUnmodified();
    // The saved file is now the one the photo stands for; a second save of the unchanged
    // photo writes nothing.
    FOpenedFile = name;
    FOpenedStamp = FileStampOf(name);
    FOpenedDamaged = false;
}
