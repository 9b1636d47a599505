#pragma once
// A photo window's pieces for the object controls' tests: a document with a white 1024 x 768
// photo, the card showing it 1:1 on a 1024 x 768 screen, and the view between them. Objects
// are made in the document; their controls are the view's.
#include "ObjectTestSupport.h"
#include "document/PhotoDocument.h"
#include "photoview/PhotoView.h"

#include <memory>

class TClientTextBalloon;
class TImageBaloon;
class TTextBaloon;

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Adds O to the document; its id.
    int Add(const TPhotoObject& o);
    TClientTextBalloon* Control(int id) const;
    TTextBaloon* TextControl(int id) const;
    TImageBaloon* PictureControl(int id) const;
    const TPhotoObject& Object(int id) const;

    TSandbox Sandbox;
    TPhotoDocument Doc;
    TImageCard Card;
    std::unique_ptr<TPhotoView> View;
};
