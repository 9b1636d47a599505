/*
 * Works through a list of picture files as a chain of callbacks. Next asks the shared loader for
 * one file; Delivered turns the result into a document object and calls Next again, so one request
 * is under way at a time. FIndex moves on at delivery, and FRunning lets Finish act once. The
 * progress window and the message boxes may run events in which this object is deleted, so a guard
 * pointer is tested after them.
 */
#include "photoview/PictureInsertion.h"

#include "canvas/ImageCard.h"
#include "imaging/PictureLoader.h"
#include "widgets/MessageDialog.h"
#include "widgets/ProgressDialog.h"
#include "document/PhotoDocument.h"
#include "objects/PictureRules.h"
#include "photoview/ObjectStyles.h"
#include "common/ResourceText.h"
#include "photoview/PhotoView.h"

TPictureInsertion* TPictureInsertion::Start(TPhotoView* view, const QStringList& paths, QWidget* window,
                                            QObject* parent)
{
    auto* insertion = new TPictureInsertion(view, paths, window, parent);
    insertion->Next();
    return insertion;
}

TPictureInsertion::TPictureInsertion(TPhotoView* view, const QStringList& paths, QWidget* window, QObject* parent)
    : QObject(parent)
    , FView(view)
    , FPaths(paths)
    , FProgress(std::make_unique<TProgressDialog>(window))
    , FRunning(true)
{
    FProgress->ShowCancel(true);
    FProgress->SetMax(int(paths.size()));
    FProgress->SetText(Res::Text("AddingToPhotoWait"));
    FProgress->Start();
}

// The loader's callback holds a plain pointer to this object, so its requests are withdrawn before
// it goes.
TPictureInsertion::~TPictureInsertion() { TPictureLoader::Shared().CancelOwner(this); }

void TPictureInsertion::Next()
{
    if (!FRunning)
        return;
    // A view that has gone or a document without a photo ends the run just like the end of the
    // list.
    if (FIndex >= FPaths.size() || !FView || !FView->Document()->HasPhoto()) {
        Finish();
        return;
    }
    const QPointer<TPictureInsertion> self(this);
    FProgress->Step();
    if (!self)
        return;
    if (FProgress->Cancelled()) {
        const int answer = MessageDialog().Execute(Res::Text("CancelImport"), mkAttention, dbYes | dbNo, 0);
        if (!self)
            return;
        if (answer == drYes) {
            Finish();
            return;
        }
        // Without this reset, answering No would bring the question back before the next file.
        FProgress->SetCancelled(false);
    }
    TPictureRequest request;
    request.FileName = FPaths.at(FIndex);
    // Decoded as far reduced as the kept picture allows, never fitted into a thumbnail size.
    request.Cover = InsertedPictureCover(FView->ShownPhoto().size(), FView->Document()->PhotoSize());
    request.UseDiskCache = false;
    TPictureLoader& loader = TPictureLoader::Shared();
    loader.BeginBatch();
    loader.Request(request, this, [this](const TPicture& picture) { Delivered(picture); });
}

void TPictureInsertion::Delivered(const TPicture& picture)
{
    if (!FRunning || !FView)
        return;
    // The index moves on before the result is judged, so an unusable file is skipped, not
    // requested again.
    const QString file = FPaths.at(FIndex++);
    TPhotoDocument* document = FView->Document();
    TPhotoObject o = InsertedPictureObject(picture.Ok() ? picture.Image : QImage(), picture.FullSize, file,
                                           FView->ShownPhoto().size(), document->PhotoSize());
    if (o.Source.isNull()) {
        const QPointer<TPictureInsertion> self(this);
        MessageDialog().Execute(Res::Text("SelectedPhotoCannotOpen"), mkError, dbOK, 3);
        if (!self)
            return;
    } else {
        ObjectStyles::ApplyRemembered(o, FView->PhotoPerShown());
        // Centred on the card.
        const QRect shown = FView->ShownRect(o.Bounds());
        const QWidget* card = FView->Card();
        // On a card 800 wide, an object shown 200 wide starts at 400 - 100 = 300, which is then
        // converted to photo pixels.
        o.Position = FView->PhotoPoint(
            QPoint(card->width() / 2 - shown.width() / 2, card->height() / 2 - shown.height() / 2));
        // An id of 0 means nothing was added: the count and the final selection stay as they were.
        if (const int id = document->AddObject(o)) {
            FLast = id;
            ++FAdded;
        }
    }
    Next();
}

void TPictureInsertion::Finish()
{
    if (!FRunning)
        return;
    FRunning = false;
    FProgress.reset();
    if (FLast && FView)
        FView->SelectObject(FLast);
    emit Finished(FAdded);
    // Deletion is deferred because Finish can run inside the loader's callback or inside Start,
    // which still returns the pointer.
    deleteLater();
}
