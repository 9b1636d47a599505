// Project files: written with a preview, read back with every object on another machine's
// program folder, rendered as a save would be; damaged or hostile projects are refused.
#include "imaging/Codecs.h"
#include "common/Paths.h"
#include "document/ComicProject.h"
#include "document/PhotoDocument.h"
#include "support/Files.h"
#include "support/Pixels.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a small comic, a balloon and a flipped picture on a gradient photo, and takes it through
// ComicProject::Write() and Read(). The first test carries the file's bytes into a second sandbox
// and compares photo, objects and rendering. The others change bytes of a good file or limit the
// disk, then check the result: Write() reports failure as a non-empty message, Read() as a
// TComicLookup with a reason.
TComicState Comic()
{
    TComicState state;
    state.Photo = GradientPhoto(900, 600);
    state.ShownScale = 1.25;
    TPhotoObject talk = NewBalloonObject(btTalk);
    talk.Position = QPoint(40, 50);
    // The bar and the line break must come back unchanged; a line break cannot stand raw in a
    // one-line ini value.
    talk.Look.Text = QStringLiteral("Hello | there\nfriend");
    ObjectRules::SetBalloonColor(talk, QColor(255, 255, 190));
    talk.Sequence = 1;
    QImage stamp(50, 40, QImage::Format_RGB888);
    stamp.fill(QColor(200, 30, 30));
    TPhotoObject picture = NewPictureObject(stamp, QStringLiteral("/home/someone/stamp.jpg"));
    picture.Position = QPoint(500, 300);
    ObjectRules::FlipPicture(picture, 'V');
    // Sequence runs against the list order, so a reader that sorted the objects by it would fail
    // the comparison index by index.
    picture.Sequence = 0;
    state.Objects = {talk, picture};
    return state;
}

// Source images are compared as RGB888 because reading may return another pixel format, which
// QImage counts as a difference. Source and Id are then copied from a to b, leaving SameObject()
// to judge the remaining fields. Both parameters are copies, so the caller's objects stay as they
// were.
bool SameButId(TPhotoObject a, TPhotoObject b)
{
    if (a.Source.convertToFormat(QImage::Format_RGB888) != b.Source.convertToFormat(QImage::Format_RGB888))
        return false;
    b.Source = a.Source;
    b.Id = a.Id;
    return SameObject(a, b);
}

TEST(ComicProjectTest, AProjectRoundTripsThroughAnotherProgramFolder)
{
    const TComicState comic = Comic();
    QByteArray bytes;
    {
        TSandbox here;
        const QString file = here.Path("work/comic.glimproj");
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_EQ(ComicProject::Write(file, comic), QString());
        EXPECT_TRUE(ComicProject::IsProjectFile(file));
        bytes = ReadFile(file);
        // The preview a person sees: the photo with its objects, made small.
        const QByteArray preview = ComicProject::Preview(file);
        ASSERT_FALSE(preview.isEmpty());
        // FF D8 FF is how a JPEG begins, so the preview's data has to start at byte 20 of the
        // project file.
        EXPECT_EQ(bytes.mid(20, 3), QByteArray("\xFF\xD8\xFF"));
        const TDecodeResult shown = DecodeJpegData(preview);
        ASSERT_TRUE(shown.Ok());
        // The 900 by 600 photo is scaled to a width of 512: 600 * 512 / 900 gives 341.
        EXPECT_EQ(shown.Image.size(), QSize(512, 341));
        // And where a file manager looks for it.
        const QString thumbnail = ComicProject::ThumbnailPath(file);
        EXPECT_TRUE(thumbnail.startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + "/thumbnails/large/"));
        QImage cached(thumbnail);
        ASSERT_FALSE(cached.isNull());
        // Scaled into a square of 256, the same photo becomes 256 by 170.
        EXPECT_EQ(cached.size(), QSize(900, 600).scaled(256, 256, Qt::KeepAspectRatio));
        EXPECT_EQ(cached.text("Thumb::URI"), QUrl::fromLocalFile(file).toString());
        // File managers compare this time with the file's own and discard a thumbnail that
        // differs, so it must be that of the finished project file.
        EXPECT_EQ(cached.text("Thumb::MTime"), QString::number(QFileInfo(file).lastModified().toSecsSinceEpoch()));
    }
    // Handed to someone else: another program folder, nothing kept there.
    TSandbox there;
    const QString copy = WriteFile(there.Path("inbox/from a friend.glimproj"), bytes);
    TComicState read;
    QString reason;
    ASSERT_EQ(ComicProject::Read(copy, read, &reason), TComicLookup::Found) << reason.toStdString();
    // The pixels must match exactly, so the photo has to be stored without loss.
    EXPECT_EQ(read.Photo.convertToFormat(QImage::Format_RGB888), comic.Photo);
    EXPECT_EQ(read.ShownScale, 1.25);
    ASSERT_EQ(read.Objects.size(), comic.Objects.size());
    for (qsizetype i = 0; i < comic.Objects.size(); ++i)
        EXPECT_TRUE(SameButId(read.Objects[i], comic.Objects[i])) << "object " << i;
    EXPECT_EQ(ComicProject::Render(read), ComicProject::Render(comic));
}

TEST(ComicProjectTest, ADamagedOrHostileProjectIsRefused)
{
    TSandbox box;
    const QString file = box.Path("comic.glimproj");
    ASSERT_EQ(ComicProject::Write(file, Comic()), QString());
    const QByteArray good = ReadFile(file);
    // The edits below count from this tag: four bytes of tag, a 64-bit length at +4, a 16-bit name
    // length at +12 and the name itself at +14, both numbers little-endian.
    const qsizetype firstFile = good.indexOf("FILE");
    ASSERT_GT(firstFile, 0);
    // Replaces the first file's name (state.ini, 9 letters) by another of the same length.
    const auto renamed = [good, firstFile](const QByteArray& name) {
        QByteArray b = good;
        // Nine bytes replace nine, so the record's lengths still hold and the name alone causes
        // the refusal.
        b.replace(firstFile + 14, 9, name);
        return b;
    };
    struct TCase {
        const char* Name;
        std::function<QByteArray()> Bytes;
        TComicLookup Expected;
    };
    const TCase cases[] = {
        {"not a project", [] { return QByteArray("\xFF\xD8\xFF\xE0 a jpeg"); }, TComicLookup::None},
        {"cut short", [good] { return good.left(good.size() - 100); }, TComicLookup::Damaged},
        {"cut inside a record head", [good, firstFile] { return good.left(firstFile + 6); }, TComicLookup::Damaged},
        {"a length beyond the file", [good, firstFile] {
             QByteArray b = good;
             // With all 64 bits set, adding this length to a position wraps round to a small
             // number, so a check on the sum alone would let it pass.
             qToLittleEndian<quint64>(~quint64(0), b.data() + firstFile + 4);
             return b;
         }, TComicLookup::Damaged},
        {"a name out of its folder", [renamed] { return renamed("../ab.ini"); }, TComicLookup::Damaged},
        {"a name with a slash", [renamed] { return renamed("dir/x.ini"); }, TComicLookup::Damaged},
        {"the state under another name", [renamed] { return renamed("other.ini"); }, TComicLookup::Damaged},
        {"a name longer than its record", [good, firstFile] {
             QByteArray b = good;
             // Claims a name of 65535 bytes where nine are stored.
             qToLittleEndian<quint16>(0xFFFF, b.data() + firstFile + 12);
             return b;
         }, TComicLookup::Damaged},
        {"an unknown record is skipped", [good] {
             // A complete record with an unknown tag, an 8-byte length of 5 and five bytes of
             // data; the length is what lets a reader step over it.
             QByteArray extra("NEWS");
             char length[8];
             qToLittleEndian<quint64>(5, length);
             return good + extra + QByteArray(length, 8) + "hello";
         }, TComicLookup::Found},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString damaged = WriteFile(box.Path("damaged.glimproj"), c.Bytes());
        TComicState state;
        QString reason;
        EXPECT_EQ(ComicProject::Read(damaged, state, &reason), c.Expected);
        if (c.Expected == TComicLookup::Damaged) {
            EXPECT_FALSE(reason.isEmpty());
            // A refused project must leave the caller's state empty, not half filled.
            EXPECT_TRUE(state.Photo.isNull());
            EXPECT_TRUE(state.Objects.isEmpty());
        }
    }
    // The refused name ../ab.ini must not have left a file in the sandbox root either.
    EXPECT_FALSE(QFileInfo::exists(box.Root() + "/ab.ini"));
}

TEST(ComicProjectTest, AFailedWriteLeavesTheEarlierProject)
{
    TSandbox box;
    const QString file = box.Path("comic.glimproj");
    ASSERT_EQ(ComicProject::Write(file, Comic()), QString());
    const QByteArray before = ReadFile(file);
    TComicState bigger = Comic();
    bigger.Photo = GradientPhoto(1200, 900);
    {
        // The new photo has twice the pixels of the one in Comic(), while the limit is half the
        // size of the earlier file, so the write runs out of room.
        TFileSizeLimit full(before.size() / 2);
        EXPECT_NE(ComicProject::Write(file, bigger), QString());
    }
    // Compared inside EXPECT_TRUE so that a failure does not print both files' bytes.
    EXPECT_TRUE(ReadFile(file) == before);
}

// Read unpacks into a temporary folder: on a full disk it says it could not write there
// instead of calling a sound project damaged.
TEST(ComicProjectTest, AFullDiskWhileReadingIsNotCalledDamage)
{
    TSandbox box;
    const QString file = box.Path("comic.glimproj");
    ASSERT_EQ(ComicProject::Write(file, Comic()), QString());
    TComicState state;
    QString reason;
    {
        TFullDisk full;
        // The lookup value is the same as for a broken file; the reason text is what tells the two
        // cases apart.
        EXPECT_EQ(ComicProject::Read(file, state, &reason), TComicLookup::Damaged);
    }
    EXPECT_TRUE(reason.contains("can not be written")) << reason.toStdString();
    // The same file reads well once the disk has room, even into the state and reason used by the
    // failed attempt.
    EXPECT_EQ(ComicProject::Read(file, state, &reason), TComicLookup::Found) << reason.toStdString();
}

} // namespace
