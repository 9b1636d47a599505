/*
 * Builds the photo window around each test and takes it down again, with short ways to reach
 * objects and controls. The photo is in the document before the view is made, and the refit comes
 * before the 1:1 size check.
 */
#include "ViewTestSupport.h"

#include "photoview/ImageBalloon.h"
#include "photoview/TextBalloon.h"

void ViewTest::SetUp()
{
    ObjectTest::EnsureFonts();
    TDisplayCopy::SetScreenSize(QSize(1024, 768));
    Card.SetHighQuality(true);
    Card.resize(1100, 850);
    Card.show();
    ASSERT_TRUE(Doc.SetPhoto(ObjectTest::SolidImage(1024, 768, Qt::white)));
    View = std::make_unique<TPhotoView>(&Card, &Doc);
    View->Refit();
    ASSERT_EQ(View->ShownPhoto().size(), QSize(1024, 768));
}

void ViewTest::TearDown()
{
    View.reset();
    // The screen size is set by a static call and would otherwise carry over into later tests.
    TDisplayCopy::SetScreenSize(QSize());
}

int ViewTest::Add(const TPhotoObject& o)
{
    const int id = Doc.AddObject(o);
    EXPECT_NE(id, 0);
    return id;
}

TClientTextBalloon* ViewTest::Control(int id) const { return View->Control(id); }

// Null when the control is of another kind.
TTextBaloon* ViewTest::TextControl(int id) const { return dynamic_cast<TTextBaloon*>(View->Control(id)); }

TImageBaloon* ViewTest::PictureControl(int id) const { return dynamic_cast<TImageBaloon*>(View->Control(id)); }

const TPhotoObject& ViewTest::Object(int id) const
{
    // Lets a failed lookup be reported while the caller still gets a valid reference.
    static const TPhotoObject none;
    const TPhotoObject* o = Doc.Object(id);
    EXPECT_NE(o, nullptr) << "no object " << id;
    return o ? *o : none;
}
