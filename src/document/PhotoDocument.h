#pragma once
// The photo being edited as a document: the photo at its own size, its black-and-white
// state, its background colour and its objects as data in photo pixels. Every change is an
// undoable step on the document's own QUndoStack; the views (the card and the object
// controls) paint the document and turn input into these operations. Saving flattens the
// photo and its objects into one image file without any window.
#include "imaging/Codecs.h"
#include "imaging/PhotoMetadata.h"
#include "document/PhotoObject.h"
#include "objects/Turn.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <memory>

class TDocumentStep;

// A file as it was at one moment: its size, its time of change and a hash of its bytes.
struct TFileStamp {
    qint64 Size = -1;
    qint64 ModifiedMs = 0;
    quint64 Hash = 0;
    bool Valid() const { return Size >= 0; }
    bool operator==(const TFileStamp&) const = default;
};
// The stamp of the file now (invalid when it cannot be read).
TFileStamp FileStampOf(const QString& fileName);

// The answer to the question whether to save a photo at its full size instead of the save limit.
enum class TSizeAnswer { FullSize, Limited, Cancel };

class TPhotoDocument : public QObject {
    Q_OBJECT
public:
    explicit TPhotoDocument(QObject* parent = nullptr);
    ~TPhotoDocument() override;

    // Undo memory of one document: at most UndoStepLimit steps, and the photo copies and
    // pictures the steps hold kept within UndoByteBudget (256 MB by default); the oldest
    // steps go first. The newest step is always kept, so the stack holds at most
    // max(budget, newest step) bytes. Turns, flips and black and white hold no copy at all.
    static constexpr int UndoStepLimit = 100;
    static constexpr qint64 DefaultUndoByteBudget = qint64(256) * 1024 * 1024;

    // --- the photo ---
    // Reads a JPEG or BMP file; the undo history is cleared and the document is unmodified.
    // A damaged file is opened with what could be read and LoadWarning says why (never
    // empty for a damaged file).
    bool Open(const QString& fileName);
    // The same with the file already decoded (DecodeImageFile may run on any thread; a
    // window decodes on a worker and opens the result here).
    bool Open(const TDecodeResult& decoded, const QString& fileName);
    // Takes Photo as the document's photo (a fresh start: no history, unmodified).
    bool SetPhoto(const QImage& photo);
    const QImage& Photo() const { return FPhoto; }
    // The display copy made along with the opened file's decode (TDecodeResult::DisplayCopy),
    // while the photo is still the one opened; null otherwise.
    QImage OpenedDisplayCopy() const { return FPhoto.cacheKey() == FOpenedPhotoKey ? FOpenedDisplayCopy : QImage(); }
    QSize PhotoSize() const { return FPhoto.size(); }
    bool HasPhoto() const { return !FPhoto.isNull(); }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& name) { FFileName = name; }
    QString LoadWarning() const { return FLoadWarning; }
    // The opened JPEG's metadata (EXIF, XMP, IPTC), written again into a saved JPEG with
    // orientation 1 and the saved size; none for other files and new photos.
    const TPhotoMetadata& Metadata() const { return FMetadata; }
    void SetMetadata(const TPhotoMetadata& metadata) { FMetadata = metadata; }
    // The colour profile the photo's pixels are in (empty: none said, taken as sRGB); a saved
    // JPEG carries it.
    QByteArray PixelProfile() const { return FPixelProfile; }
    void SetPixelProfile(const QByteArray& profile) { FPixelProfile = profile; }
    bool BlackWhite() const { return FBlackWhite; }
    int Threshold() const { return FThreshold; }
    // Black and white as grey tones (the luminance) instead of the threshold's pure black
    // and white.
    bool GreyTones() const { return FBlackWhite && FGreyTones; }
    // The colour photo while black and white is on (null otherwise).
    const QImage& ColorPhoto() const { return FColorPhoto; }
    QColor BackgroundColor() const { return FBackgroundColor; }

    // --- photo operations (each one undoable step; false with LastError when refused) ---
    // The objects keep their place on the photo's content: each one's middle turns with the
    // photo, its shape stays upright; one step with the photo's turn.
    // Turned by a quarter or a half clockwise, mirrored left to right or turned upside down.
    bool TurnPhoto(TTurn turn);
    // On: pure black and white at Threshold (or grey tones, the threshold then kept for
    // later), the colour photo kept; off: the colour photo back at the photo's present size.
    bool SetBlackWhite(bool on, int threshold, bool greyTones = false);
    // The photo resampled; the objects keep their place on it.
    bool ResizePhoto(int width, int height);
    // Flood-fills the photo's background from pixel (1, 1) up to pure black.
    bool SetBackgroundColor(const QColor& color);
    // A blank white photo of that size.
    bool NewPhoto(int width, int height);

    // --- objects, in creation order ---
    const QList<TPhotoObject>& Objects() const { return FObjects; }
    const TPhotoObject* Object(int id) const;
    int IndexOfObject(int id) const;
    // Ids in drawing order: ascending Sequence, ties in creation order.
    QList<int> DrawingOrder() const;
    // Whether every object lies entirely on the photo (the frame turns red when not).
    bool ObjectsInsidePhoto() const;

    // Adds Object on top (Sequence := number of objects before it); returns its new id.
    int AddObject(const TPhotoObject& object);
    // The object the last AddObject made (0 before any); undo and redo leave it, and ids are
    // never used twice, so a window can tell a new object from one shown again.
    int LastAddedObject() const { return FLastAdded; }
    // Adds Object with the Sequence it has (a scene read from a file keeps its stacking
    // order; equal values are drawn in the order of adding); returns its new id.
    int AddObjectKeepingSequence(const TPhotoObject& object);
    // Removes it; the Sequence values above it close the gap.
    bool DeleteObject(int id);
    bool MoveObject(int id, QPoint topLeft);
    bool SetObjectBounds(int id, const QRect& bounds);
    bool SendObjectToBack(int id);
    bool BringObjectToFront(int id);
    // Any change of the object's properties, as one step named Name. Id and Sequence stay.
    bool ChangeObject(int id, const TPhotoObject& changed, const QString& name = QString());
    // Applies one of the ObjectRules setters to the object as one step.
    bool EditObject(int id, const std::function<void(TPhotoObject&)>& edit, const QString& name = QString());

    // A gesture (a drag, a handle pulled, keys held) makes every move and resize of one
    // object between Begin and End one step.
    void BeginGesture();
    void EndGesture();
    // A move by the arrow keys. Consecutive nudges of one object are one step, as a drag is;
    // the run ends with any other step, an undo or redo, a save, or EndNudges (the view calls
    // it when the selection changes).
    bool NudgeObject(int id, QPoint topLeft);
    void EndNudges() { FNudgeRun = 0; }

    // --- history ---
    QUndoStack* UndoStack() { return &FStack; }
    bool IsModified() const { return !FStack.isClean(); }
    // Marks the present state as the saved one (saving does this).
    void SetUnmodified()
    {
        FStack.setClean();
        EndNudges();
    }
    qint64 UndoBytes() const;
    qint64 UndoByteBudget() const { return FUndoByteBudget; }
    void SetUndoByteBudget(qint64 bytes);

    // --- saving ---
    // The saved photo's size: the photo cut to the save limit; when some text would become
    // too small to read and AskEnlarge answers yes, grown by 10 % per round until it fits.
    QSize OutputSize();
    // The photo stretched to OutputSize (black and white when on) with every object drawn
    // in at the output's scale, in drawing order. Null when the memory cannot be had.
    QImage Flatten(QSize outputSize) const;
    // Flattens and writes Name in the format of its extension (SaveFormatForName): JPEG of
    // quality 100, PNG or a 24-bit BMP; another extension is refused. The file is written
    // beside the target and renamed over it. Success makes the document unmodified.
    // An unmodified photo saved over the file it came from while that file is as it was when
    // opened (FileStampOf) writes nothing. Over the damaged file it was opened from,
    // AskSaveDamaged is asked first; when the save limit would write fewer pixels than the
    // photo the save replaces, AskFullSize. A question answered Cancel saves nothing and
    // SaveCancelled says so.
    bool Save(const QString& name);
    // The same at a size given instead of OutputSize (a caller that holds the photo reduced
    // names the size the whole photo would be saved at).
    bool SaveAtSize(const QString& name, QSize outputSize);
    // Asked at most once per save; empty: never enlarge.
    std::function<bool()> AskEnlarge;
    // The photo's size and the size the save limit cuts it to; empty: the limit is kept.
    std::function<TSizeAnswer(QSize photo, QSize limited)> AskFullSize;
    // With the decoder's warning; false: nothing is saved. Empty: saved without asking.
    std::function<bool(const QString& warning)> AskSaveDamaged;
    // The last Save was stopped by an answer (not a failure: LastError is empty).
    bool SaveCancelled() const { return FSaveCancelled; }
    // Whether a save to Name replaces an existing photo with more pixels than the save limit
    // leaves of this one (the size question would be asked); its size in Existing.
    bool SaveWouldShrink(const QString& name, QSize* existing = nullptr) const;
    // Photo pixels per pixel of the editing view (the view keeps it; 1 without a view). The
    // pointer's base width in a saved photo depends on it, as it does for the card, and the
    // properties window's corner slider works in shown pixels through it.
    double ShownScale() const { return FShownScale; }
    void SetShownScale(double photoPerShown) { FShownScale = photoPerShown > 0.0 ? photoPerShown : 1.0; }

    QString LastError() const { return FLastError; }

signals:
    // The photo or an object changed (also by undo and redo): views repaint.
    void Changed();
    void ModifiedChanged(bool modified);

private:
    // IndexOfObject for an operation: clears the last error, or sets it when there is no such object.
    int ObjectForChange(int id);
    // Moves the object to the top of the stack (ToFront) or to its bottom.
    bool Restack(int id, bool toFront);
    // HasPhoto for an operation: clears the last error, or sets it when there is no photo.
    bool PhotoForChange();
    friend class TDocumentStep;
    friend class TPhotoStep;
    friend class TObjectsStep;
    friend class TTurnStep;
    friend class TBlackWhiteStep;
    friend class TStepCommand;

    void Push(std::shared_ptr<TDocumentStep> step);
    void EnforceUndoBudget();
    void Restart();
    bool ChangeObjects(const QList<TPhotoObject>& after, const QString& name, int gestureObject, int nudgeRun = 0);
    int AddObject(const TPhotoObject& object, int sequence, bool made);
    // State changes used by the steps (no history).
    void ApplyBlackWhite(bool on, int threshold, bool greyTones);
    // The photo made black and white (or grey) from Colour as the document's mode has it.
    QImage MadeBlackWhite(const QImage& colour) const;
    bool ApplyTurn(TTurn turn);
    bool Turn(TTurn turn, const QString& name);
    void Touch() { emit Changed(); }
    // After a successful write of Name.
    void Saved(const QString& name);

    QImage FPhoto;
    QImage FOpenedDisplayCopy;
    qint64 FOpenedPhotoKey = 0;
    QImage FColorPhoto;
    bool FBlackWhite = false;
    int FThreshold = 128;
    bool FGreyTones = false;
    QColor FBackgroundColor = Qt::white;
    QString FFileName;
    QString FLoadWarning;
    QString FLastError;
    TPhotoMetadata FMetadata;
    QByteArray FPixelProfile;
    // The file the photo was last opened from or saved to, as it was then, and whether that
    // file is damaged.
    QString FOpenedFile;
    TFileStamp FOpenedStamp;
    bool FOpenedDamaged = false;
    bool FSaveCancelled = false;
    QList<TPhotoObject> FObjects;
    int FNextId = 1;
    int FLastAdded = 0;
    int FGesture = 0;        // the open gesture's number, 0 without
    int FGestureCount = 0;
    int FNudgeRun = 0;       // the open run of arrow-key moves, 0 without
    int FNudgeObject = 0;    // the object it moves
    bool FRebuilding = false;
    qint64 FUndoByteBudget = DefaultUndoByteBudget;
    double FShownScale = 1.0;
    QUndoStack FStack;
};
