// Inserting picture files into a photo window's document: decoded by the picture loader while
// the event loop runs, stored at the photo's resolution, unreadable files reported and
// skipped, Cancel asking before the next file.
#include "ViewTestSupport.h"
#include "imaging/Codecs.h"
#include "widgets/MessageDialog.h"
#include "widgets/ProgressDialog.h"
#include "objects/PictureRules.h"
#include "photoview/ImageBalloon.h"
#include "common/ResourceText.h"
#include "photoview/PictureInsertion.h"
#include "support/DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace ObjectTest;

namespace {

class PictureInsertionTest : public ViewTest {
protected:
    // Inserts Paths and waits for the end; how many were added.
    int Insert(const QStringList& paths)
    {
        TPictureInsertion* insertion = TPictureInsertion::Start(View.get(), paths, &Card, &Card);
        QSignalSpy finished(insertion, &TPictureInsertion::Finished);
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = Sandbox.Path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString WritePhoto(const QString& name, const QImage& image)
    {
        const QString path = Sandbox.Path(name);
        EXPECT_TRUE(WriteBmp24(image, path));
        return path;
    }
};

} // namespace

TEST_F(PictureInsertionTest, InsertingAPhotoStoresItAtThePhotosResolution)
{
    const QString file = MakeTestPhoto(Sandbox.Path("big.jpg"), 3000, 2000);
    ASSERT_EQ(Insert({file}), 1);
    ASSERT_EQ(Doc.Objects().size(), 1);
    const TPhotoObject& o = Doc.Objects().first();
    EXPECT_EQ(o.Kind, okPicture);
    EXPECT_EQ(o.Source.size(), QSize(1024, 682));
    EXPECT_EQ(o.Bounds().size(), QSize(200, 133)); // 200 shown pixels at 1:1, the file's aspect
    // Centred on the card.
    const QRect shown = View->ShownRect(o.Bounds());
    const QPoint off = shown.center() - QRect(QPoint(), Card.size()).center();
    EXPECT_LE(off.manhattanLength(), 2) << off.x() << "," << off.y();
    EXPECT_EQ(o.PictureFile, file);
    EXPECT_EQ(o.Shape.Focus, bfNone);
    EXPECT_FALSE(o.Transparent);
    EXPECT_EQ(View->SelectedObject(), o.Id);
    TImageBaloon* control = PictureControl(o.Id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget(), Card.InnerPanel());
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->Picture().size(), QSize(1024, 682));
    SaveArtifact(RenderWidget(control), QStringLiteral("picture-inserted.png"));
}

TEST_F(PictureInsertionTest, PicturesArriveWhileTheEventLoopRuns)
{
    // Nothing is decoded before the call returns: the loader's threads read the files and
    // the objects come in through the event loop, the progress window up meanwhile.
    const QString a = WritePhoto("a.bmp", SolidImage(40, 30, Qt::green));
    const QString b = WritePhoto("b.bmp", SolidImage(30, 40, Qt::blue));
    TPictureInsertion* insertion = TPictureInsertion::Start(View.get(), {a, b}, &Card, &Card);
    QSignalSpy finished(insertion, &TPictureInsertion::Finished);
    EXPECT_TRUE(insertion->Running());
    EXPECT_TRUE(Doc.Objects().isEmpty());
    bool progress = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        progress = progress || (qobject_cast<TProgressDialog*>(w) && w->isVisible());
    EXPECT_TRUE(progress);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
    EXPECT_EQ(finished.first().first().toInt(), 2);
    ASSERT_EQ(Doc.Objects().size(), 2);
    EXPECT_EQ(Doc.Objects()[0].PictureFile, a); // in the order chosen
    EXPECT_EQ(Doc.Objects()[1].PictureFile, b);
    EXPECT_EQ(View->SelectedObject(), Doc.Objects()[1].Id); // the last one
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TProgressDialog*>(w), nullptr) << "the progress window stayed";
}

TEST_F(PictureInsertionTest, AnUnreadableFileIsReportedAndSkipped)
{
    const QString bad = WriteFile("broken.jpg", "not a picture");
    const QString good = WritePhoto("small.bmp", SolidImage(40, 30, Qt::green));
    // Both the damaged and the missing file are reported.
    int reported = 0;
    const std::function<void(QWidget*)> answer = [&](QWidget* dialog) {
        ++reported;
        if (reported == 1)
            DialogDriver::InspectNext(answer);
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->text().remove(u'&') == QStringLiteral("OK"))
                b->click();
    };
    DialogDriver::InspectNext(answer);
    ASSERT_EQ(Insert({bad, Sandbox.Path("missing.jpg"), good}), 1);
    EXPECT_EQ(reported, 2);
    EXPECT_TRUE(DialogDriver::LastDialogText().contains(Res::Text("SelectedPhotoCannotOpen")));
    ASSERT_EQ(Doc.Objects().size(), 1); // the failed objects are not there
    EXPECT_EQ(Doc.Objects().first().PictureFile, good);
}

TEST_F(PictureInsertionTest, CancelAsksAndYesKeepsWhatWasMade)
{
    const QString bad = WriteFile("broken.bmp", "BM broken");
    const QString good = WritePhoto("small.bmp", SolidImage(40, 30, Qt::green));
    const auto click = [](QWidget* dialog, const QString& caption) {
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->text().remove(u'&') == caption)
                b->click();
    };
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        for (const TPhotoObject& o : QList<TPhotoObject>(Doc.Objects()))
            Doc.DeleteObject(o.Id);
        // While the error about the first file is up, the user presses Cancel on the progress.
        bool suiteDialog = false;
        DialogDriver::InspectNext([&](QWidget* dialog) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<TProgressDialog*>(w))
                    progress->SetCancelled(true);
            // The question comes in the suite's own message dialog.
            DialogDriver::InspectNext([&](QWidget* question) {
                suiteDialog = qobject_cast<TMessageDialog*>(question) != nullptr;
                click(question, yes ? QStringLiteral("Yes") : QStringLiteral("No"));
            });
            click(dialog, QStringLiteral("OK"));
        });
        EXPECT_EQ(Insert({bad, good, good}), yes ? 0 : 2);
        EXPECT_TRUE(DialogDriver::LastDialogText().contains(Res::Text("CancelImport")));
        EXPECT_TRUE(suiteDialog);
        EXPECT_EQ(Doc.Objects().size(), yes ? 0 : 2);
    }
}

TEST_F(PictureInsertionTest, AReducedDecodeKeepsTheSizeOfTheWholeFile)
{
    // 2104 x 1403 decodes at a half (1052 x 702), which still covers the 1024 pixels kept
    // across; the halved picture's aspect would give 683 rows, the whole file's gives 682.
    const QString file = MakeTestPhoto(Sandbox.Path("odd.jpg"), 2104, 1403);
    ASSERT_EQ(Insert({file}), 1);
    EXPECT_EQ(Doc.Objects().first().Source.size(), QSize(1024, 682));
    EXPECT_EQ(Doc.Objects().first().Source.size(),
              InsertedPictureSize(QSize(2104, 1403), View->ShownPhoto().size(), Doc.PhotoSize()));
}
