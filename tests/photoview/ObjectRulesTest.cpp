// The object controls against the document's object rules: the same changes give the same
// shapes and places.
#include "canvas/ImageCard.h"
#include "document/PhotoObject.h"
#include "photoview/ImageBalloon.h"
#include "photoview/TextBalloon.h"
#include "support/Sandbox.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Green left half, the right half going from magenta to pink down the rows.
QImage PicturePattern()
{
    QImage picture(90, 60, QImage::Format_RGB888);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            picture.setPixel(x, y, x < 45 ? qRgb(0, 160, 80) : qRgb(230, 20 + y * 3, 200));
    return picture;
}

} // namespace

// The rules of the document's objects give the shapes and places the object controls give
// for the same changes.
TEST(ObjectRulesMatchTheControls, SameChangesSameShapes)
{
    TSandbox sandbox;
    TClientImageCard::SetScreenSize(QSize(1024, 768));
    TImageCard card;
    card.resize(800, 600);
    card.show();
    using TTextChange = std::function<void(TTextBaloon&, TPhotoObject&)>;
    const struct {
        const char* Name;
        TTextChange Change;
    } steps[] = {
        {"pointer up", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonFocus(bfTop); ObjectRules::SetFocus(o, bfTop); }},
        {"pointer size", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonFocusSize(35.7); ObjectRules::SetFocusSize(o, 35.7); }},
        {"pointer left", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonFocus(bfLeft); ObjectRules::SetFocus(o, bfLeft); }},
        {"pointer size left", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonFocusSize(10); ObjectRules::SetFocusSize(o, 10); }},
        {"pointer hidden", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonFocusVisible(false); ObjectRules::SetFocusVisible(o, false); }},
        {"pointer bottom left", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonFocus(bfBottomLeft); ObjectRules::SetFocus(o, bfBottomLeft); }},
        {"border off", [](TTextBaloon& w, TPhotoObject& o) { w.SetBorderVisible(false); ObjectRules::SetBorderVisible(o, false); }},
        {"text turned", [](TTextBaloon& w, TPhotoObject& o) { w.SetRotateType(rt90); ObjectRules::SetRotateType(o, rt90); }},
        {"text turned back", [](TTextBaloon& w, TPhotoObject& o) { w.SetRotateType(rt180); ObjectRules::SetRotateType(o, rt180); }},
        {"stress", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonType(btScreem); ObjectRules::SetType(o, btScreem); }},
        {"filled", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonColor(Qt::yellow); ObjectRules::SetBalloonColor(o, Qt::yellow); }},
        {"unfilled", [](TTextBaloon& w, TPhotoObject& o) { w.SetTransparent(true); ObjectRules::SetTransparent(o, true); }},
        {"line", [](TTextBaloon& w, TPhotoObject& o) { w.SetLineColor(Qt::red); ObjectRules::SetLineColor(o, Qt::red); }},
        {"text field", [](TTextBaloon& w, TPhotoObject& o) { w.SetBalloonType(btText); ObjectRules::SetType(o, btText); }},
    };
    for (TBalloonType type : {btTalk, btThink, btScreem, btText}) {
        // As the photo window adds a balloon: made, sized 200 x 100, typed, pointed.
        TTextBaloon control(&card);
        control.setGeometry(100, 100, 200, 100);
        control.SetBalloonType(type);
        control.SetBalloonFocus(type == btTalk ? bfBottom : type == btThink ? bfBottomRight : bfNone);
        TPhotoObject object = NewBalloonObject(type);
        auto compare = [&](const char* when) {
            SCOPED_TRACE(std::string(when) + " of type " + std::to_string(int(type)));
            EXPECT_EQ(object.Bounds().translated(100, 100), control.geometry());
            const TBalloonShape a = object.Shape, b = control.Shape();
            EXPECT_EQ(a.Focus, b.Focus);
            EXPECT_EQ(a.FocusSize, b.FocusSize);
            EXPECT_EQ(QList<double>({a.FocusLeft, a.FocusTop, a.FocusRight, a.FocusBottom}),
                      QList<double>({b.FocusLeft, b.FocusTop, b.FocusRight, b.FocusBottom}));
            EXPECT_EQ(object.Look.ColorSet, control.ColorSet());
            EXPECT_EQ(object.Look.LineColor, control.LineColor());
            EXPECT_EQ(object.Look.BorderVisible, control.BorderVisible());
        };
        compare("new");
        for (const auto& step : steps) {
            step.Change(control, object);
            compare(step.Name);
        }
    }
    // Pictures: made as an inserted photo, then turned.
    TImageBaloon picture(&card);
    picture.setGeometry(300, 200, picture.width(), picture.height());
    picture.SetBalloonFocus(bfNone);
    picture.SetSourceBitmap(PicturePattern());
    picture.resize(200, 200);
    picture.FitToPicture();
    TPhotoObject object = NewPictureObject(PicturePattern(), QString());
    EXPECT_EQ(object.Bounds().size(), picture.size());
    EXPECT_EQ(object.Look.BorderVisible, picture.BorderVisible());
    object.Position = picture.pos();
    picture.RotatePicture90();
    ObjectRules::RotatePicture90(object);
    EXPECT_EQ(object.Bounds(), picture.geometry());
    EXPECT_EQ(object.Picture(), picture.Picture());
    TClientImageCard::SetScreenSize(QSize());
}
