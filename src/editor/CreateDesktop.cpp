/*
 * Builds a blank white image, hands it to the form's document as the photo, and lets the user
 * recolour the document's background.
 */
#include "editor/CreateDesktop.h"

#include "canvas/ImageCard.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "document/PhotoDocument.h"
#include "photoview/PhotoView.h"

#include <QColorDialog>
#include <QImage>

TFCreateDesktop::TFCreateDesktop(QWidget* parent)
    : TPhotoForm(parent)
{
    setObjectName("FCreateDesktop");
}

bool TFCreateDesktop::CreatePhoto(int width, int height)
{
    SetDocumentCaption(Res::Text("Noname"));
    QImage blank;
    // The limit is on area, not on each side: 4800 x 1200 just passes, 2401 x 2400 does not;
    // qint64 keeps the product from overflowing.
    if (width > 0 && height > 0 && qint64(width) * height <= qint64(2400) * 2400)
        blank = QImage(width, height, QImage::Format_RGB888);
    // Also null when QImage could not allocate the pixels.
    if (blank.isNull()) {
        MessageDialog().Execute(Res::FormatText("CannotBeProcessed", QStringLiteral("%1 x %2").arg(width).arg(height)),
                                mkError, dbOK, 3);
        return false;
    }
    // QImage leaves new pixels uninitialised.
    blank.fill(Qt::white);
    FImageCard->SetDoubleBuffer(true);
    const bool made = FDocument->SetPhoto(blank);
    FView->SelectObject(0);
    emit StateChanged();
    return made;
}

void TFCreateDesktop::ChooseBackgroundColor()
{
    const QColor color = QColorDialog::getColor(FDocument->BackgroundColor(), this);
    // A cancelled dialog returns an invalid colour, so the background stays.
    if (color.isValid())
        FDocument->SetBackgroundColor(color);
}

QString TFCreateDesktop::SavePrompt() const { return Res::Text("EnterPhotoFileName"); }
