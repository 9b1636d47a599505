// New objects take the look of the last object of their kind the user changed in the
// properties window, kept in Vimo.ini through a restart; a fresh installation keeps the
// objects' own defaults.
#include "DialogTestSupport.h"
#include "common/IniFile.h"
#include "common/VimoSettings.h"
#include "photoview/ObjectStyles.h"
#include "photoview/OptionsDialog.h"
#include "support/Sandbox.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <memory>

using namespace DialogTest;

namespace {

// What the photo window makes at PhotoPerShown photo pixels per shown pixel.
TPhotoObject MadeBalloon(TBalloonType type, double f)
{
    TPhotoObject o = NewBalloonObject(type);
    ScaleShownLengths(o, f, f);
    ObjectStyles::ApplyRemembered(o, f);
    return o;
}

QImage Green(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(qRgb(0, 200, 0));
    return image;
}

} // namespace

TEST(RememberedStyle, ABalloonsLookIsKeptForTheNextBalloonsAfterARestart)
{
    TSandbox sandbox;
    // A fresh installation: the defaults.
    {
        TPhotoObject made = MadeBalloon(btTalk, 1.0), plain = NewBalloonObject(btTalk);
        EXPECT_TRUE(SameObject(made, plain));
    }
    {
        TPhotoDocument doc;
        OpenPhoto(doc);
        TOptionsDialog dialog;
        const int id = AddBalloon(doc, btTalk);
        dialog.SelectionChanged(&doc, id);
        ChooseColorNext(QColor(255, 240, 120));
        dialog.sbColor->click();
        ChooseColorNext(QColor(0, 0, 160));
        dialog.sbLineColor->click();
        dialog.seLineWidth->setValue(4);
        WithNext<TFontChooser>([](TFontChooser* chooser) {
            QFont font = chooser->ChosenFont();
            font.setFamily(QStringLiteral("DejaVu Serif"));
            font.setBold(true);
            chooser->SetFont(font, QColor(150, 0, 0));
            chooser->accept();
        });
        dialog.sbFont->click();
        const TPhotoObject& changed = *doc.Object(id);
        ASSERT_FALSE(changed.Transparent);
        ASSERT_EQ(changed.Shape.LineWidth, 4);
        ASSERT_EQ(changed.Look.FontColor, QColor(150, 0, 0));
        DialogDriver::CancelPending();
    }
    // A restart: a new document and window, only Vimo.ini carried over; shown at half size.
    for (double f : {1.0, 2.0}) {
        SCOPED_TRACE(f);
        for (TBalloonType type : {btTalk, btThink, btScreem}) {
            const TPhotoObject o = MadeBalloon(type, f);
            EXPECT_FALSE(o.Transparent);
            EXPECT_TRUE(o.Look.ColorSet);
            EXPECT_EQ(o.Look.BalloonColor, QColor(255, 240, 120));
            EXPECT_EQ(o.Look.LineColor, QColor(0, 0, 160));
            EXPECT_TRUE(o.Look.LineColorSet);
            EXPECT_EQ(o.Shape.LineWidth, int(4 * f));
            EXPECT_EQ(o.Look.Font.family(), QStringLiteral("DejaVu Serif"));
            EXPECT_TRUE(o.Look.Font.bold());
            EXPECT_EQ(o.Look.FontColor, QColor(150, 0, 0));
            // The rest is a new balloon's.
            EXPECT_EQ(o.Shape.Type, type);
            EXPECT_EQ(o.Shape.Focus, NewBalloonObject(type).Shape.Focus);
            EXPECT_TRUE(o.Look.Text.isEmpty());
        }
        // Text fields are a kind of their own, and so are pictures.
        EXPECT_TRUE(SameObject(MadeBalloon(btText, 1.0), NewBalloonObject(btText)));
        TPhotoObject picture = NewPictureObject(Green(40, 30), QStringLiteral("p.jpg"));
        const TPhotoObject before = picture;
        ObjectStyles::ApplyRemembered(picture, f);
        EXPECT_TRUE(SameObject(picture, before));
    }
}

TEST(RememberedStyle, EachKindKeepsItsOwnAndADamagedEntryGivesTheDefaults)
{
    TSandbox sandbox;
    {
        TPhotoDocument doc;
        OpenPhoto(doc);
        TOptionsDialog dialog;
        const int text = AddBalloon(doc, btText);
        dialog.SelectionChanged(&doc, text);
        ChooseColorNext(QColor(0, 120, 0));
        dialog.sbLineColor->click();
        const int picture = AddPicture(doc, Green(40, 30));
        dialog.SelectionChanged(&doc, picture);
        ASSERT_TRUE(dialog.cbBorder->isEnabled());
        dialog.cbBorder->setChecked(true);
        ASSERT_TRUE(doc.Object(picture)->Look.BorderVisible);
        DialogDriver::CancelPending();
    }
    const TPhotoObject field = MadeBalloon(btText, 1.0);
    EXPECT_EQ(field.Look.LineColor, QColor(0, 120, 0));
    EXPECT_TRUE(field.Look.LineColorSet);
    // The balloons were never changed: theirs are the defaults.
    EXPECT_TRUE(SameObject(MadeBalloon(btTalk, 1.0), NewBalloonObject(btTalk)));
    TPhotoObject picture = NewPictureObject(Green(40, 30), QStringLiteral("p.jpg"));
    ASSERT_FALSE(picture.Look.BorderVisible);
    ObjectStyles::ApplyRemembered(picture, 1.0);
    EXPECT_TRUE(picture.Look.BorderVisible);

    // Damaged values read as nothing kept.
    for (const char* value : {"filled=maybe", "width=0;filled=1", "fill=red", "nonsense", "=1"}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(WriteIniValue(VimoSettings::FileName(), QStringLiteral("Styles"), QStringLiteral("balloon"),
                                  QString::fromLatin1(value)));
        EXPECT_FALSE(VimoSettings::ObjectStyle(VimoSettings::skBalloon).has_value());
        EXPECT_TRUE(SameObject(MadeBalloon(btTalk, 1.0), NewBalloonObject(btTalk)));
    }
    // A font description with any characters comes back whole.
    VimoSettings::TObjectStyle style;
    style.Font = QStringLiteral("Odd;Name=x,12,-1,5,700,0,0,0,0,0");
    ASSERT_TRUE(VimoSettings::SetObjectStyle(VimoSettings::skText, style));
    EXPECT_EQ(VimoSettings::ObjectStyle(VimoSettings::skText), style);
}
