#pragma once
// Shared pieces of the object tests: fonts, a card with a loaded photo, rendering an object
// on its own, pixel helpers and the artifact folder for pictures a person looks at.
#include "imaging/Codecs.h"
#include "canvas/ImageCard.h"
#include "support/Pixels.h"
#include "support/Sandbox.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

class QWidget;

namespace ObjectTest {

// Font substitutions as the programs install them ("Comic Sans MS" -> Comic Neue).
void EnsureFonts();

// Where rendered pictures for a person go: $GLIM_ARTIFACTS, else <build>/artifacts.
QString ArtifactDir();
void SaveArtifact(const QImage& image, const QString& name);

// The object's own paint on a plain background (nothing of its parent).
QImage RenderWidget(QWidget* widget, QColor background = Qt::white);

QImage SolidImage(int w, int h, QColor colour);
bool IsDark(QRgb c);
// Bounding box of the pixels within Tolerance of Colour (empty when none).
QRect BoundsOfColour(const QImage& image, QColor colour, int tolerance = 60);
int CountColour(const QImage& image, const QRect& area, QColor colour, int tolerance = 60);

} // namespace ObjectTest

// A high-quality card on a 1024 x 768 screen showing a white 1024 x 768 photo.
class CardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void LoadPhoto(const QImage& photo);

    TSandbox Sandbox;
    TImageCard Card;
};
