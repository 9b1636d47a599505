/*
 * Fills a caller's photo document through its own SetPhoto and AddObject and queues an answer for
 * a colour dialog. The queueing call has to come before the action that opens the dialog, since
 * that action blocks.
 */
#include "DialogTestSupport.h"

#include <QColorDialog>

namespace DialogTest {

void OpenPhoto(TPhotoDocument& doc, int w, int h)
{
    ASSERT_TRUE(doc.SetPhoto(GradientPhoto(w, h)));
}

int AddBalloon(TPhotoDocument& doc, TBalloonType type)
{
    // The position is fixed so that a test can rely on where the balloon lies.
    TPhotoObject o = NewBalloonObject(type);
    o.Position = QPoint(50, 40);
    return doc.AddObject(o);
}

int AddPicture(TPhotoDocument& doc, const QImage& picture)
{
    TPhotoObject o = NewPictureObject(picture, QStringLiteral("picture.jpg"));
    o.SetBounds(QRect(QPoint(10, 10), picture.size()));
    return doc.AddObject(o);
}

void ChooseColorNext(const QColor& color)
{
    WithNext<QColorDialog>([color](QColorDialog* d) {
        d->setCurrentColor(color);
        d->accept();
    });
}

} // namespace DialogTest
