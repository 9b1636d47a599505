#pragma once
// What the dialog tests share: a small photo document with one object of each kind, and
// answers for the modal dialogs a handler opens.
#include "document/PhotoDocument.h"
#include "support/Pixels.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>

#include <QWidget>

namespace DialogTest {

// A document with a W x H photo and no objects, unmodified.
void OpenPhoto(TPhotoDocument& doc, int w = 400, int h = 300);
// Adds a new balloon of Type (as the photo windows make it) and returns its id.
int AddBalloon(TPhotoDocument& doc, TBalloonType type);
// Adds a picture object of the given picture, at (10, 10) in its own size.
int AddPicture(TPhotoDocument& doc, const QImage& picture);

// Runs Fn with the next modal dialog of type T (a failure when another kind comes).
template <class T>
void WithNext(std::function<void(T*)> fn);

// Answers the next colour dialog with Color.
void ChooseColorNext(const QColor& color);

} // namespace DialogTest

#include "support/DialogDriver.h"

#include <gtest/gtest.h>

template <class T>
void DialogTest::WithNext(std::function<void(T*)> fn)
{
    DialogDriver::InspectNext([fn](QWidget* w) {
        T* dialog = qobject_cast<T*>(w);
        EXPECT_NE(dialog, nullptr) << "another dialog came: " << qPrintable(w->metaObject()->className());
        if (!dialog) {
            w->close();
            return;
        }
        fn(dialog);
    });
}
