// The store of working states: a saved photo's objects come back editable with every property
// on the unflattened photo, found by content wherever the file lies now; other content opens
// flat; the limits drop the oldest; damaged, interrupted and failed writes leave it consistent.
#include "DocumentTestSupport.h"

#include "imaging/Codecs.h"
#include "document/ComicStore.h"
#include "document/PhotoDocument.h"
#include "document/SceneFile.h"
#include "support/Files.h"
#include "support/Sandbox.h"
#include "common/Paths.h"

#include <QTimeZone>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sstream>

namespace {

// Every property of two objects but the id; pictures by their pixels.
std::string ObjectDifferences(const TPhotoObject& a, const TPhotoObject& b)
{
    // The result is a list of labels such as "fill colour; font; ", empty when nothing differs, so
    // a failed comparison names the properties that were lost. The id stays out because the
    // document hands out its own id when an object is added.
    std::ostringstream out;
    const auto check = [&out](bool same, const char* what) {
        if (!same)
            out << what << "; ";
    };
    check(a.Kind == b.Kind, "kind");
    check(a.Position == b.Position, "position");
    check(a.Shape.Width == b.Shape.Width && a.Shape.Height == b.Shape.Height, "size");
    check(a.Shape.LineWidth == b.Shape.LineWidth, "line width");
    check(a.Shape.CornerDegree == b.Shape.CornerDegree, "corner");
    check(a.Shape.Type == b.Shape.Type, "type");
    check(a.Shape.Focus == b.Shape.Focus, "focus");
    check(a.Shape.FocusSize == b.Shape.FocusSize, "focus size");
    check(a.Shape.FocusLeft == b.Shape.FocusLeft && a.Shape.FocusTop == b.Shape.FocusTop
              && a.Shape.FocusRight == b.Shape.FocusRight && a.Shape.FocusBottom == b.Shape.FocusBottom,
          "pointer strips");
    check(a.Shape.ScalePerc == b.Shape.ScalePerc, "scale");
    check(a.Look.BalloonColor == b.Look.BalloonColor, "fill colour");
    check(a.Look.LineColor == b.Look.LineColor, "line colour");
    check(a.Look.ColorSet == b.Look.ColorSet, "filled");
    check(a.Look.LineColorSet == b.Look.LineColorSet, "line colour set");
    check(a.Look.BorderVisible == b.Look.BorderVisible, "border");
    check(a.Look.RotateType == b.Look.RotateType, "rotation");
    check(a.Look.Text == b.Look.Text, "text");
    check(a.Look.Font == b.Look.Font, "font");
    check(a.Look.FontColor == b.Look.FontColor, "font colour");
    check(a.BalloonFocusVisible == b.BalloonFocusVisible, "pointer visible");
    check(a.Transparent == b.Transparent, "transparent");
    check(a.BlackWhite == b.BlackWhite, "black and white");
    check(a.Sequence == b.Sequence, "sequence");
    // Both pictures are brought to one pixel format first, because QImage's comparison calls
    // images of different formats unequal even when they show the same pixels.
    check(a.Source.convertToFormat(QImage::Format_RGB888) == b.Source.convertToFormat(QImage::Format_RGB888),
          "picture");
    check(a.PictureFile == b.PictureFile, "picture file");
    check(a.Level == b.Level && a.PickX == b.PickX && a.PickY == b.PickY, "colour key");
    check(a.PictureMirrored == b.PictureMirrored && a.PictureTurns == b.PictureTurns, "orientation");
    return out.str();
}

// For pictures up to 256 pixels a side each column has its own red and each row its own green, so
// a picture that comes back shifted, turned or mirrored no longer equals its source. In the 60 x
// 40 picture pixel (59, 39) is (157, 173, 98).
QImage Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y) % 256));
    return image;
}

// One object of each kind, each with properties away from the defaults.
QList<TPhotoObject> EveryKind()
{
    // Tests rely on this order: the first object is the talk balloon, which is what mid(0, 1)
    // picks out, and the fifth is the picture whose pixels are stored as scene-picture5.png.
    QList<TPhotoObject> objects;
    TPhotoObject talk = NewBalloonObject(btTalk);
    talk.Position = QPoint(10, 12);
    // The text holds characters that mean something in the stored scene: a scene file writes a
    // line break as "|", and "=", ";" and brackets belong to its syntax. A real "|" and a real
    // line break must both come back as themselves.
    talk.Look.Text = QStringLiteral("Wait | what?\nReally ünïcode =; [x]");
    ObjectRules::SetBalloonColor(talk, QColor(250, 240, 10));
    ObjectRules::SetLineColor(talk, QColor(10, 20, 200));
    ObjectRules::SetFocus(talk, bfBottomLeft);
    ObjectRules::SetFocusSize(talk, 33);
    talk.Shape.LineWidth = 3;
    talk.Shape.CornerDegree = 41;
    QFont font(QStringLiteral("DejaVu Serif"), 17);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    talk.Look.Font = font;
    talk.Look.FontColor = QColor(200, 0, 100);
    objects << talk;

    TPhotoObject think = NewBalloonObject(btThink);
    think.Position = QPoint(150, 30);
    think.Look.Text = QStringLiteral("hmm");
    ObjectRules::SetFocusVisible(think, false);
    ObjectRules::SetBorderVisible(think, false);
    objects << think;

    TPhotoObject stress = NewBalloonObject(btScreem);
    stress.Position = QPoint(40, 160);
    stress.Look.Text = QStringLiteral("BANG!");
    ObjectRules::SetBalloonColor(stress, QColor(255, 128, 0));
    objects << stress;

    TPhotoObject text = NewBalloonObject(btText);
    text.Position = QPoint(220, 170);
    text.Look.Text = QStringLiteral("Meanwhile...");
    ObjectRules::SetRotateType(text, rt90);
    objects << text;

    TPhotoObject picture = NewPictureObject(Picture(60, 40), QStringLiteral("/somewhere/stamp.jpg"));
    picture.Position = QPoint(250, 20);
    // A colour key away from the defaults, so a state that dropped Level or the pick point would
    // show up in the comparison.
    picture.Level = 40;
    picture.PickX = 5;
    picture.PickY = 7;
    // One flip followed by one turn gives the picture both a mirrored flag and a turn count of 1.
    // The damage test looks for that count as "turns=1" in the scene file.
    ObjectRules::FlipPicture(picture, 'H');
    ObjectRules::RotatePicture90(picture);
    ObjectRules::SetTransparent(picture, true);
    objects << picture;

    TPhotoObject bw = NewPictureObject(Picture(30, 30), QStringLiteral("/somewhere/other.bmp"));
    bw.Position = QPoint(20, 100);
    // Black and white needs a picture of its own, since setting it on an object clears that
    // object's Transparent.
    ObjectRules::SetBlackWhite(bw, true);
    objects << bw;
    return objects;
}

class ComicStoreTest : public ::testing::Test {
protected:
    // Declared before Store because members are built in order of declaration and Store takes its
    // folder from Box.
    TSandbox Box;
    TComicStore Store{Box.Path("store")};

    // A document with the photo and objects, saved as Name; the state kept as the editor does.
    QString SaveComic(const QString& name, const QImage& photo, const QList<TPhotoObject>& objects,
                      double shownScale = 1.5)
    {
        // EXPECT is used throughout this helper because ASSERT can only leave a function that
        // returns nothing. A failed step is therefore reported and the helper still returns the
        // path.
        TPhotoDocument doc;
        EXPECT_TRUE(doc.SetPhoto(photo));
        for (const TPhotoObject& o : objects)
            doc.AddObject(o);
        doc.SetShownScale(shownScale);
        const QString file = Box.Path(name);
        EXPECT_TRUE(doc.Save(file)) << doc.LastError().toStdString();
        // Taken from the document and not from the parameter, so the kept objects carry the
        // Sequence the document gave them.
        QList<TPhotoObject> saved = doc.Objects();
        // Keep runs after Save because a state is found by the content of the saved file, which
        // must be on disk by then. An empty string means success; otherwise the string is the
        // reason.
        EXPECT_EQ(Store.Keep(file, doc.Photo(), saved, doc.ShownScale()), QString());
        return file;
    }
};

TEST_F(ComicStoreTest, EveryObjectComesBackEditableWhereverTheFileIsNow)
{
    const QImage photo = DocTest::FramedPhoto(320, 240);
    const QList<TPhotoObject> objects = EveryKind();
    // The state holds the photo as a PNG of its own, so the unflattened photo comes back exact
    // even where the saved file is a lossy JPEG.
    for (const char* suffix : {"jpg", "bmp"}) {
        SCOPED_TRACE(suffix);
        const QString file = SaveComic(QStringLiteral("comic.%1").arg(suffix), photo, objects);
        // Read before the file is moved; these bytes are compared with the second save at the end
        // of the round.
        const QByteArray first = ReadFile(file);
        // Moved to another folder under another name.
        const QString moved = Box.Path(QStringLiteral("elsewhere/renamed.%1").arg(suffix));
        QDir().mkpath(QFileInfo(moved).absolutePath());
        ASSERT_TRUE(QFile::rename(file, moved));

        TComicState state;
        QString reason;
        ASSERT_EQ(Store.Find(moved, state, &reason), TComicLookup::Found) << reason.toStdString();
        EXPECT_EQ(state.Photo.convertToFormat(QImage::Format_RGB888), photo);
        // SavedPath is the place where the comic was saved, not the place where it was found.
        // Building the expected path needs no file there, which matters because the file has been
        // renamed.
        EXPECT_EQ(state.SavedPath, QFileInfo(file).absoluteFilePath());
        EXPECT_EQ(state.SavedSize, first.size());
        EXPECT_EQ(state.ShownScale, 1.5);
        ASSERT_EQ(state.Objects.size(), objects.size());

        TPhotoDocument reopened;
        ASSERT_TRUE(RestoreComicState(reopened, state));
        // Restoring is a starting point and not an edit: it leaves nothing to undo and the
        // document counts as unmodified.
        EXPECT_EQ(reopened.UndoStack()->count(), 0);
        EXPECT_FALSE(reopened.IsModified());
        ASSERT_EQ(reopened.Objects().size(), objects.size());
        for (qsizetype i = 0; i < objects.size(); ++i) {
            TPhotoObject expected = objects[i];
            // The objects in the list never belonged to a document, so their Sequence is not set
            // yet. Adding them one by one numbers them 0, 1, 2 and so on, which is their index
            // here.
            expected.Sequence = int(i);
            EXPECT_EQ(ObjectDifferences(reopened.Objects()[i], expected), "") << "object " << i;
        }
        // Saved again: the very same file.
        const QString again = Box.Path(QStringLiteral("again.%1").arg(suffix));
        ASSERT_TRUE(reopened.Save(again));
        // Equal bytes show that photo, objects and shown scale all came back well enough to
        // flatten and encode the same way. The comparison sits inside EXPECT_TRUE so that a
        // failure does not print two whole files.
        EXPECT_TRUE(ReadFile(again) == first);
    }
}

TEST_F(ComicStoreTest, AFileChangedByAnotherProgramOpensFlat)
{
    const QString file = SaveComic("comic.bmp", DocTest::FramedPhoto(64, 48), EveryKind().mid(0, 1));
    TComicState state;
    ASSERT_EQ(Store.Find(file, state), TComicLookup::Found);
    QByteArray bytes = ReadFile(file);
    // XOR with a value other than zero always changes the byte, while the file keeps its length. A
    // lookup by path or size would still match; only one by content notices.
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x55);
    WriteFile(file, bytes);
    EXPECT_EQ(Store.Find(file, state), TComicLookup::None);
    // The state was filled by the successful lookup above, so Find has to empty it when it finds
    // nothing. A caller that reuses the variable must not see the old objects.
    EXPECT_TRUE(state.Objects.isEmpty());
    EXPECT_TRUE(state.Photo.isNull());
}

TEST_F(ComicStoreTest, SavingAgainReplacesTheStateOfTheEarlierSave)
{
    const QImage photo = DocTest::FramedPhoto(320, 240);
    SaveComic("comic.bmp", photo, EveryKind().mid(0, 1));
    const QList<QByteArray> before = Store.Hashes();
    ASSERT_EQ(before.size(), 1);
    SaveComic("comic.bmp", photo, EveryKind().mid(0, 2));
    const QList<QByteArray> after = Store.Hashes();
    // The second save has two objects and so other content and another hash. Only one hash is
    // left, so Keep drops the state it held for the same path instead of adding a second one.
    ASSERT_EQ(after.size(), 1);
    EXPECT_NE(after.first(), before.first());
}

TEST_F(ComicStoreTest, TheLimitsDropTheOldestFirst)
{
    const QImage photo = DocTest::FramedPhoto(200, 150);
    const QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
    // Three states a day apart, each with its own content.
    QList<QString> files;
    TPhotoDocument doc;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(doc.SetPhoto(photo));
        TPhotoObject o = NewBalloonObject(btTalk);
        o.Look.Text = QString::number(i);
        doc.AddObject(o);
        const QString file = Box.Path(QStringLiteral("photo%1.bmp").arg(i));
        ASSERT_TRUE(doc.Save(file));
        // The last argument is the time the state counts as kept, which gives ages of whole days
        // without waiting or touching the clock.
        ASSERT_EQ(Store.Keep(file, doc.Photo(), doc.Objects(), 1.0, start.addDays(i)), QString());
        files << file;
    }
    ASSERT_EQ(Store.Hashes().size(), 3);
    // The states differ only in one digit of text, so a third of the total stands for the size of
    // each. The limits below add half a state, so small differences in size cannot tip a case:
    // room for 2.5 states keeps two.
    const qint64 each = Store.TotalBytes() / 3;

    struct TCase {
        const char* Name;
        qint64 MaxBytes;
        int MaxAgeDays;
        int NowDay;
        // Indexes of the states that must still be found after pruning.
        QList<int> Left;
    };
    // On day 181 the states are 181, 180 and 179 days old. With a limit of 180 days only the first
    // is too old; a state of exactly the limit stays. With room for 1.5 states as well, only the
    // newest is left.
    const TCase cases[] = {
        {"within both", qint64(1) << 30, 180, 2, {0, 1, 2}},
        {"size for two", 2 * each + each / 2, 180, 2, {1, 2}},
        {"size for one", each + each / 2, 180, 2, {2}},
        {"age: older than 180 days", qint64(1) << 30, 180, 181, {1, 2}},
        {"age and size", each + each / 2, 180, 181, {2}},
        {"nothing fits", 10, 180, 2, {}},
    };
    const QString copy = Box.Path("copy");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The copy from the last round has to go first: cp into an existing folder would put the
        // store inside it, and the already pruned entries would be the ones tested.
        QDir(copy).removeRecursively();
        ASSERT_EQ(std::system(QStringLiteral("cp -a '%1' '%2'").arg(Store.Folder(), copy).toLocal8Bit().constData()), 0);
        TComicStore store(copy);
        store.MaxBytes = c.MaxBytes;
        store.MaxAgeDays = c.MaxAgeDays;
        store.Prune(start.addDays(c.NowDay));
        for (int i = 0; i < 3; ++i) {
            TComicState state;
            // The saved files themselves are untouched, so their hashes stay the same and the
            // result depends only on what was pruned from this copy.
            EXPECT_EQ(store.Find(files[i], state), c.Left.contains(i) ? TComicLookup::Found : TComicLookup::None)
                << "state " << i;
        }
    }
}

TEST_F(ComicStoreTest, ADamagedStateIsRefusedWithAReason)
{
    const QString file = SaveComic("comic.bmp", DocTest::FramedPhoto(64, 48), EveryKind());
    qint64 size = 0;
    // The hash names the entry's folder below the store. The size is needed further down to write
    // a size that is off by one.
    const QByteArray hash = TComicStore::HashOfFile(file, &size);
    const QString entry = JoinPath(Store.Folder(), QString::fromLatin1(hash));
    // The undamaged copy lies beside the store and not in it, so it cannot be taken for an entry.
    const QString keep = Box.Path("kept-entry");
    ASSERT_EQ(std::system(QStringLiteral("cp -a '%1' '%2'").arg(entry, keep).toLocal8Bit().constData()), 0);

    struct TCase {
        const char* Name;
        const char* File;
        // Takes the file's bytes and returns the damaged ones; an empty result means the file is
        // to be deleted.
        std::function<QByteArray(QByteArray)> Damage;
    };
    // If a text to replace were not in the file, the bytes would stay whole, Find would answer
    // Found and the case would fail. A renamed key therefore cannot make a case pass without
    // testing anything.
    const TCase cases[] = {
        {"photo cut short", "photo.png", [](QByteArray b) { return b.left(b.size() / 2); }},
        {"photo not a picture", "photo.png", [](QByteArray) { return QByteArray("not a picture"); }},
        {"photo of another size", "state.ini", [](QByteArray b) { return b.replace("width=64", "width=65"); }},
        {"huge photo claimed", "state.ini", [](QByteArray b) { return b.replace("width=64", "width=2000000000"); }},
        {"no hash", "state.ini", [](QByteArray b) { return b.replace("hash=", "hush="); }},
        {"size of another file", "state.ini", [hash, size](QByteArray b) {
             // The hash still fits the folder's name here. Only comparing the recorded size with
             // that of the file at hand reveals the mismatch.
             return b.replace("size=" + QByteArray::number(size), "size=" + QByteArray::number(size + 1));
         }},
        {"state missing", "state.ini", [](QByteArray) { return QByteArray(); }},
        {"objects of an unknown kind", "scene.ini", [](QByteArray b) { return b.replace("type=talk", "type=cloud"); }},
        {"a colour that is none", "scene.ini", [](QByteArray b) { return b.replace("line=#", "line=#zz"); }},
        {"a picture that is gone", "scene-picture5.png", [](QByteArray) { return QByteArray(); }},
        {"a picture turned 7 times", "scene.ini", [](QByteArray b) { return b.replace("turns=1", "turns=7"); }},
        {"negative pointer", "scene.ini", [](QByteArray b) { return b.replace("focusleft=", "focusleft=-"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each round starts from the whole entry, so the damage of one case cannot add to the next
        // or hide it.
        QDir(entry).removeRecursively();
        ASSERT_EQ(std::system(QStringLiteral("cp -a '%1' '%2'").arg(keep, entry).toLocal8Bit().constData()), 0);
        const QString target = JoinPath(entry, c.File);
        const QByteArray damaged = c.Damage(ReadFile(target));
        if (damaged.isEmpty())
            QFile::remove(target);
        else
            WriteFile(target, damaged);
        TComicState state;
        QString reason;
        // Damaged differs from None: an entry exists for this content but cannot be used, and the
        // reason says why. Nothing half-read is handed out, not even the parts that were still
        // good.
        EXPECT_EQ(Store.Find(file, state, &reason), TComicLookup::Damaged);
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_TRUE(state.Photo.isNull());
        EXPECT_TRUE(state.Objects.isEmpty());
    }
}

TEST_F(ComicStoreTest, AFullDiskOrAKillDuringAKeepLeavesTheStoreConsistent)
{
    const QImage photo = DocTest::FramedPhoto(300, 200);
    const QString file = SaveComic("comic.bmp", photo, EveryKind().mid(0, 1));
    const QList<QByteArray> before = Store.Hashes();

    // The same content kept again on a full disk: the earlier state stays whole.
    {
        // The limit holds for this block only, so the store is examined after writing works again.
        TFileSizeLimit full(1000);
        EXPECT_NE(Store.Keep(file, photo, EveryKind(), 1.0), QString());
    }
    EXPECT_EQ(Store.Hashes(), before);
    TComicState state;
    ASSERT_EQ(Store.Find(file, state), TComicLookup::Found);
    // The hash list alone would also fit a replaced state, since the comic and so its hash are the
    // same. One object, not the six offered in the failed Keep, proves that the earlier state is
    // still there.
    EXPECT_EQ(state.Objects.size(), 1);
    // Hidden folders are listed too, because temporary folders begin with a dot and would
    // otherwise be missed.
    const QStringList left = QDir(Store.Folder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left.size(), 1) << left.join(' ').toStdString();

    // A write killed half-way leaves a temporary folder: never found, removed when stale.
    const QString leftover = JoinPath(Store.Folder(), ".tmp-killed");
    WriteFile(JoinPath(leftover, "photo.png"), "half");
    EXPECT_EQ(Store.Hashes(), before);
    // The clock is put two hours forward instead of waiting for the leftover to become stale. The
    // kept state is then two hours old as well and must survive the same Prune.
    Store.Prune(QDateTime::currentDateTimeUtc().addSecs(2 * 3600));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(Store.Hashes(), before);
}

TEST_F(ComicStoreTest, ClearEmptiesTheStore)
{
    const QString file = SaveComic("comic.bmp", DocTest::FramedPhoto(64, 48), EveryKind().mid(0, 1));
    ASSERT_EQ(Store.Hashes().size(), 1);
    EXPECT_TRUE(Store.Clear());
    EXPECT_TRUE(Store.Hashes().isEmpty());
    TComicState state;
    // The comic file is still there, so the lookup has a hash to search for and answers None, not
    // Damaged.
    EXPECT_EQ(Store.Find(file, state), TComicLookup::None);
}

TEST_F(ComicStoreTest, TheDefaultFolderIsBelowTheUsersDataFolder)
{
    // The expected path is built from the environment as it is when the test runs, so the test
    // needs XDG_DATA_HOME to be set.
    EXPECT_EQ(TComicStore::DefaultFolder(), qEnvironmentVariable("XDG_DATA_HOME") + "/glimmora/comics");
}

// A scene written by hand before the exact keys existed reads as it always did.
TEST(SceneFileTest, AnOldSceneWithoutExactKeysReadsAsBefore)
{
    TSandbox box;
    // Only the older keys appear here. Whatever is left out has to come from the defaults, and an
    // absent newer key must not be an error.
    const QString scene = WriteFile(box.Path("old.ini"),
                                    "[object1]\ntype=talk\nleft=5\ntop=6\nwidth=120\nheight=80\ntext=a|b\n"
                                    "fill=#ff0000\nfocus=left\n");
    QList<TPhotoObject> objects;
    ASSERT_EQ(ReadSceneObjects(scene, {QSize(400, 300), QSize(400, 300)}, objects), QString());
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects[0].Look.Text, "a\nb");
    EXPECT_TRUE(objects[0].Look.ColorSet);
    EXPECT_EQ(objects[0].Shape.Focus, bfLeft);
    // Width and height are those of the whole object with its pointer, although focus=left comes
    // after them in the file. The pointer strip is taken out of the 120 and not added to it.
    EXPECT_EQ(objects[0].Bounds(), QRect(5, 6, 120, 80));
}

} // namespace
