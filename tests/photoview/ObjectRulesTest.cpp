// The object controls against the document's object rules: the same changes give the same
// shapes and places.
#include "canvas/ImageCard.h"
#include "document/PhotoDocument.h"
#include "document/PhotoObject.h"
#include "photoview/PhotoView.h"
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
    // The green channel of the right half runs from 20 in row 0 to 20 + 59 * 3 = 197 in row 59, so
    // it stays within a byte and every row differs. A picture turned the wrong way or left
    // unturned therefore cannot equal the right one.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            picture.setPixel(x, y, x < 45 ? qRgb(0, 160, 80) : qRgb(230, 20 + y * 3, 200));
    return picture;
}

} // namespace

// Every change of an object made by the document's rules is what its control shows: the
// control's bounds, pointer, colours and border are the document's.
TEST(ObjectRulesMatchTheControls, SameChangesSameShapes)
{
    TSandbox sandbox;
    // This is static state that outlives the test, so the last line sets an empty size again.
    TDisplayCopy::SetScreenSize(QSize(1024, 768));
    TImageCard card;
    card.resize(800, 600);
    card.show();
    TPhotoDocument doc;
    // 90 x 60 and 600 x 400 are both 3:2, so the pattern is not distorted, and the result is
    // smaller than the 800 x 600 card.
    ASSERT_TRUE(doc.SetPhoto(PicturePattern().scaled(600, 400)));
    TPhotoView view(&card, &doc);
    view.Refit();
    // The shapes below are compared as plain numbers, the document's in photo pixels and the
    // control's in shown ones. They can only agree while one shown pixel is one photo pixel.
    ASSERT_DOUBLE_EQ(view.PhotoPerShown(), 1.0);
    using TRule = std::function<void(TPhotoObject&)>;
    // The steps add up: each one changes the object as the steps before it left it, so "pointer
    // size left" resizes the pointer that "pointer left" has just turned. Reordering them changes
    // what is tested.
    const struct {
        const char* Name;
        TRule Change;
    } steps[] = {
        {"pointer up", [](TPhotoObject& o) { ObjectRules::SetFocus(o, bfTop); }},
        {"pointer size", [](TPhotoObject& o) { ObjectRules::SetFocusSize(o, 35.7); }},
        {"pointer left", [](TPhotoObject& o) { ObjectRules::SetFocus(o, bfLeft); }},
        {"pointer size left", [](TPhotoObject& o) { ObjectRules::SetFocusSize(o, 10); }},
        {"pointer hidden", [](TPhotoObject& o) { ObjectRules::SetFocusVisible(o, false); }},
        {"pointer bottom left", [](TPhotoObject& o) { ObjectRules::SetFocus(o, bfBottomLeft); }},
        {"border off", [](TPhotoObject& o) { ObjectRules::SetBorderVisible(o, false); }},
        {"text turned", [](TPhotoObject& o) { ObjectRules::SetRotateType(o, rt90); }},
        {"text turned back", [](TPhotoObject& o) { ObjectRules::SetRotateType(o, rt180); }},
        {"stress", [](TPhotoObject& o) { ObjectRules::SetType(o, btScreem); }},
        {"filled", [](TPhotoObject& o) { ObjectRules::SetBalloonColor(o, Qt::yellow); }},
        {"unfilled", [](TPhotoObject& o) { ObjectRules::SetTransparent(o, true); }},
        {"line", [](TPhotoObject& o) { ObjectRules::SetLineColor(o, Qt::red); }},
        {"text field", [](TPhotoObject& o) { ObjectRules::SetType(o, btText); }},
    };
    for (TBalloonType type : {btTalk, btThink, btScreem, btText}) {
        // As the photo window adds a balloon.
        TPhotoObject made = NewBalloonObject(type);
        made.Position = QPoint(100, 100);
        const int id = doc.AddObject(made);
        ASSERT_NE(id, 0);
        // The object and its control are looked up again on each call, so no pointer is kept
        // across an edit. A failed ASSERT leaves only this lambda, and the loop goes on with the
        // next step.
        auto compare = [&](const char* when) {
            SCOPED_TRACE(std::string(when) + " of type " + std::to_string(int(type)));
            const TPhotoObject& object = *doc.Object(id);
            TClientTextBalloon* control = view.Control(id);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(view.ShownRect(object.Bounds()), control->geometry());
            const TBalloonShape a = object.Shape, b = control->Shape();
            EXPECT_EQ(a.Focus, b.Focus);
            EXPECT_EQ(a.FocusSize, b.FocusSize);
            // The lists compare exactly, without a tolerance, so a size such as 35.7 rounded on
            // one side only would fail.
            EXPECT_EQ(QList<double>({a.FocusLeft, a.FocusTop, a.FocusRight, a.FocusBottom}),
                      QList<double>({b.FocusLeft, b.FocusTop, b.FocusRight, b.FocusBottom}));
            EXPECT_EQ(object.Look.ColorSet, control->ColorSet());
            EXPECT_EQ(object.Look.LineColor, control->LineColor());
            EXPECT_EQ(object.Look.BorderVisible, control->BorderVisible());
        };
        compare("new");
        for (const auto& step : steps) {
            // Only the document is told of the change. No events are processed before the
            // comparison, so the view has to update its control within this call.
            doc.EditObject(id, step.Change);
            compare(step.Name);
        }
        doc.DeleteObject(id);
    }
    // Pictures: made as an inserted photo, then turned.
    TPhotoObject made = NewPictureObject(PicturePattern(), QString());
    made.Position = QPoint(300, 200);
    const int id = doc.AddObject(made);
    // The cast gives null both for a missing control and for one of another class.
    auto* picture = dynamic_cast<TImageBaloon*>(view.Control(id));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(view.ShownRect(doc.Object(id)->Bounds()), picture->geometry());
    EXPECT_EQ(doc.Object(id)->Look.BorderVisible, picture->BorderVisible());
    doc.EditObject(id, [](TPhotoObject& o) { ObjectRules::RotatePicture90(o); });
    EXPECT_EQ(view.ShownRect(doc.Object(id)->Bounds()), picture->geometry());
    // Images are equal only if size and pixels match, so a control still holding the 90 x 60
    // picture from before the turn fails here.
    EXPECT_EQ(doc.Object(id)->Picture(), picture->Picture());
    TDisplayCopy::SetScreenSize(QSize());
}
