/*
 * Builds on-screen controls from the objects of a scene file. PlaceSceneObjects checks its input,
 * has the file read into document objects in photo pixels, and derives one scale for each
 * direction from the photo's shown and real size. PlaceControl then applies what both kinds of
 * control share, and PlacePictureControl adds the settings of pictures. Controls are made after
 * reading has succeeded, so an error leaves the card as it was.
 */
#include "photoview/SceneControls.h"

#include "canvas/ImageCard.h"
#include "document/SceneFile.h"
#include "photoview/ImageBalloon.h"
#include "photoview/TextBalloon.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A length in photo pixels as shown; the tiny allowance keeps a default that went through
// the other direction at its whole value.
int ShownLength(double v, double f) { return static_cast<int>(v * f + 1e-6); }

// The object controls of a card, made from the document objects by the same setters the
// photo windows use, at the card's display scale.
void PlaceControl(TClientTextBalloon* w, const TPhotoObject& o, double fx, double fy, QPoint origin)
{
    // The control's class decides here, while the object's Kind decides further down; the caller
    // has to create the class that matches the Kind.
    if (auto* text = dynamic_cast<TTextBaloon*>(w)) {
        text->SetBalloonType(o.Shape.Type);
        text->SetBalloonFocusSize(ShownLength(o.Shape.FocusSize, fx));
        text->SetBalloonFocus(o.Shape.Focus);
        text->SetBorderVisible(o.Look.BorderVisible);
        text->SetRotateType(o.Look.RotateType);
    } else {
        w->SetBalloonFocus(bfNone);
        w->SetBorderVisible(o.Look.BorderVisible);
    }
    // Place and size are cut to whole pixels separately: at scale 0.5 with an origin of 10,
    // position 101 gives 50.5, cut to 50, and lands at 60.
    w->setGeometry(origin.x() + ShownLength(o.Position.x(), fx), origin.y() + ShownLength(o.Position.y(), fy),
                   ShownLength(o.Shape.Width, fx), ShownLength(o.Shape.Height, fy));
    if (o.Kind == okBalloon)
        w->SetCornerDegree(ShownLength(o.Shape.CornerDegree, fx));
    // A white colour not marked as set is passed over, and the control keeps the colour it was
    // made with.
    if (o.Look.ColorSet || o.Look.BalloonColor != QColor(Qt::white))
        w->SetBalloonColor(o.Look.BalloonColor);
    if (o.Look.LineColorSet)
        w->SetLineColor(o.Look.LineColor);
    // A thin line must not vanish at a small scale: width 2 at 0.25 is cut to 0 and raised to 1.
    w->SetLineWidth(std::max(1, ShownLength(o.Shape.LineWidth, fx)));
    w->SetSequence(o.Sequence);
    if (o.Kind == okBalloon) {
        w->SetFont(o.Look.Font);
        w->SetFontColor(o.Look.FontColor);
        w->SetText(o.Look.Text);
    }
}

void PlacePictureControl(TImageBaloon* w, const TPhotoObject& o)
{
    w->SetLevel(o.Level);
    w->PickX = o.PickX;
    w->PickY = o.PickY;
    w->SetTransparent(o.Transparent);
    if (o.BlackWhite)
        w->SetBlackWhite(true);
}

} // namespace

QString PlaceSceneObjects(TImageCard* card, const QString& sceneFile)
{
    if (!card)
        return QStringLiteral("no photo to place the scene on");
    if (!QFileInfo(sceneFile).isFile())
        return QStringLiteral("scene file \"%1\" not found").arg(sceneFile);
    // Sizes of zero must stop here, since the photo's size is the divisor of both scales below.
    if (card->PictureWidth() <= 0 || card->PictureHeight() <= 0 || card->ImageWidth() <= 0 || card->ImageHeight() <= 0)
        return QStringLiteral("the photo is not loaded");

    const TSceneTarget target{QSize(card->PictureWidth(), card->PictureHeight()),
                              QSize(card->ImageWidth(), card->ImageHeight())};
    QList<TPhotoObject> objects;
    const QString error = ReadSceneObjects(sceneFile, target, objects);
    if (!error.isEmpty())
        return error;
    // A photo 2000 pixels wide and shown 500 wide gives 0.25.
    const double fx = double(target.Shown.width()) / target.Photo.width();
    const double fy = double(target.Shown.height()) / target.Photo.height();
    const QPoint origin(card->ImageLeft(), card->ImageTop());
    for (const TPhotoObject& o : objects) {
        TClientTextBalloon* control = nullptr;
        if (o.Kind == okPicture) {
            auto* picture = new TImageBaloon(card);
            picture->SetBalloonFocus(bfNone);
            picture->SetSourceBitmap(o.Source);
            picture->PictureFile = o.PictureFile;
            PlaceControl(picture, o, fx, fy, origin);
            PlacePictureControl(picture, o);
            control = picture;
        } else {
            control = new TTextBaloon(card);
            PlaceControl(control, o, fx, fy, origin);
        }
        control->show(); // owned by the card's inner panel
    }
    return QString();
}
