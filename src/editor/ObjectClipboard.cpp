// Cut, copy, paste and duplicate of objects, and the photo on the clipboard. A copied object
// is kept as value data (TPhotoObject) by the main window; the clipboard carries a mark of that
// copy (and the object's picture, for other programs), so a paste knows whether the clipboard
// still holds it or something another program put there since.
#include "imaging/Codecs.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "document/PhotoDocument.h"
#include "editor/MainWindow.h"
#include "editor/PhotoForm.h"
#include "photoview/PhotoView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QUuid>

namespace {

// The clipboard type of the mark; the value names one copy of one program.
constexpr char ObjectMarkType[] = "application/x-glimmora-object";

// Object moved (by Offset, then as little as can be) so that it lies on a photo of PhotoSize
// where it fits; one larger than the photo starts at the photo's top left.
TPhotoObject PlacedOnPhoto(TPhotoObject object, QSize photoSize, QPoint offset)
{
    QPoint at = object.Position + offset;
    const QSize size = object.Bounds().size();
    at.setX(size.width() >= photoSize.width() ? 0 : std::clamp(at.x(), 0, photoSize.width() - size.width()));
    at.setY(size.height() >= photoSize.height() ? 0 : std::clamp(at.y(), 0, photoSize.height() - size.height()));
    object.Position = at;
    return object;
}

} // namespace

void TFMain::AddObjectCopy(TPhotoForm* photo, const TPhotoObject& object, bool aside)
{
    TPhotoDocument* document = photo->Document();
    if (!document->HasPhoto())
        return;
    // A copy on its own page stands a little aside, so that it is seen.
    const int step = std::max(10, document->PhotoSize().width() / 50);
    const TPhotoObject placed = PlacedOnPhoto(object, document->PhotoSize(), aside ? QPoint(step, step) : QPoint());
    const int id = document->AddObject(placed);
    if (id)
        photo->SelectObject(id);
}

void TFMain::actCopyObjectExecute()
{
    TPhotoForm* photo = ActivePhotoForm();
    const TPhotoObject* object = photo ? photo->Document()->Object(photo->SelectedObject()) : nullptr;
    if (!object)
        return;
    FCopiedObject = std::make_unique<TPhotoObject>(*object);
    FCopiedFrom = photo->Document();
    FCopyMark = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(ObjectMarkType), FCopyMark);
    // Other programs get the object's picture.
    if (!object->Source.isNull())
        data->setImageData(object->Source);
    QGuiApplication::clipboard()->setMimeData(data);
}

void TFMain::actCutObjectExecute()
{
    TPhotoForm* photo = ActivePhotoForm();
    if (!photo || !photo->HasSelectedObject())
        return;
    const int id = photo->SelectedObject();
    actCopyObjectExecute();
    // One step, undone as any delete; no question, as the object is on the clipboard.
    photo->SelectObject(0);
    photo->Document()->DeleteObject(id);
}

void TFMain::actPasteObjectExecute()
{
    TPhotoForm* photo = ActivePhotoForm();
    if (!photo || !photo->Document()->HasPhoto())
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    if (FCopiedObject && data->data(QString::fromLatin1(ObjectMarkType)) == FCopyMark) {
        AddObjectCopy(photo, *FCopiedObject, FCopiedFrom == photo->Document());
        return;
    }
    if (!data->hasImage())
        return;
    const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB888);
    TPhotoObject o = InsertedPictureObject(image, QString(), photo->View()->ShownPhoto().size(),
                                           photo->Document()->PhotoSize());
    if (o.Source.isNull()) {
        MessageDialog().Execute(Res::Text("SelectedPhotoCannotOpen"), mkError, dbOK, 3);
        return;
    }
    AddObjectCopy(photo, o, false);
}

void TFMain::actDuplicateObjectExecute()
{
    TPhotoForm* photo = ActivePhotoForm();
    const TPhotoObject* object = photo ? photo->Document()->Object(photo->SelectedObject()) : nullptr;
    if (!object)
        return;
    const TPhotoObject copy = *object; // the document's list changes with the add
    AddObjectCopy(photo, copy, true);
}

void TFMain::actCopyPhotoExecute()
{
    TPhotoForm* photo = ActivePhotoForm();
    if (!photo || !photo->Document()->HasPhoto())
        return;
    photo->BeginBusy();
    TPhotoDocument* document = photo->Document();
    document->SetShownScale(photo->View()->PhotoPerShown());
    const QImage flattened = document->Flatten(document->OutputSize());
    photo->EndBusy();
    if (flattened.isNull()) {
        MessageDialog().Execute(Res::FormatText("CannotBeProcessed", photo->FileName()), mkError, dbOK, 3);
        return;
    }
    QGuiApplication::clipboard()->setImage(flattened);
}
