/*
 * Exercises the slideshow container through TPictureList and TSoundPictureList, checking both the
 * returned values and the bytes on disk. The file begins with 200 records of 304 bytes, and entry
 * data follows in blocks of 500 bytes. Each test works on one container path in its sandbox,
 * filled either by the appending methods or byte by byte through RawContainer, and then reads it
 * back by listing, lookup, selection or extraction. Appends return and extraction takes record
 * numbers counted from 1, while FindEntryByName and FindSoundOf answer one less than the record
 * number, or -1 for none. Refused operations are expected to throw TInOutError and leave the
 * container's bytes unchanged.
 */
#include "slideshow/PictureList.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <csignal>
#include <functional>
#include "support/Files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// The sequence repeats after 256 bytes, since 7 is odd, and the seed shifts its values. Seed 1
// gives 1, 8, 15 and so on, so data taken from the wrong offset or the wrong entry usually shows
// up in a comparison.
QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}


// Reads four bytes at a byte offset, with no need for alignment. There is no bounds check, so the
// caller must make sure that at + 4 does not exceed the size of the array.
qint32 I32(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<qint32>(b.constData() + at);
}

// Record 1 covers bytes 304 to 607. On a container that ends early, mid() gives fewer than 304
// bytes, so check the container's size before reading fields from the result with I32.
QByteArray Record(const QByteArray& container, int r)
{
    return container.mid(r * 304, 304);
}

// GoogleTest builds a new fixture for each test, so no container is carried over from one test to
// the next.
class Container : public ::testing::Test {
protected:
    TSandbox Box;
    // Box must stay declared above Shw: members are initialised in declaration order and this
    // initialiser already calls Box.Path.
    QString Shw = Box.Path("SlideShow/show.SHW");
    QString Src(const QString& name, const QByteArray& bytes) { return WriteFile(Box.Path("src/" + name), bytes); }
    // Only the folder is made here. The container itself does not exist until a test appends to it
    // or writes it by hand.
    void SetUp() override { QDir().mkpath(Box.Path("SlideShow")); }
};

TEST_F(Container, FirstPictureLayout)
{
    const QByteArray jpeg = Pattern(1234, 1);
    TPictureList list(Shw);
    EXPECT_EQ(list.AppendPicture(Src("beach.jpg", jpeg)), 1);

    const QByteArray c = ReadFile(Shw);
    // The directory takes 200 * 304 = 60800 bytes, padding brings that to the next multiple of
    // 500, 61000, and the 1234 picture bytes end at 62234.
    ASSERT_EQ(c.size(), 62234);
    // Record 0 stays zero and is never given to an entry, which is why the first append returns 1.
    EXPECT_EQ(c.left(304), QByteArray(304, '\0'));
    QByteArray expected(304, '\0');
    // Positions are stored in blocks of 500 bytes: 122 * 500 = 61000, the first block boundary
    // after the directory.
    qToLittleEndian<qint32>(122, expected.data());
    qToLittleEndian<qint32>(1234, expected.data() + 4);
    // A record holds the start block at byte 0, the size at 4, the name's length at 8, up to 80
    // name bytes from 9 and the sound binding at 96. The bytes between and after them are expected
    // to be zero.
    expected[8] = 9;
    memcpy(expected.data() + 9, "beach.jpg", 9);
    // -1 means that the entry is not a sound bound to a picture. Zero would not do as a default
    // here, because the whole record is compared byte by byte.
    qToLittleEndian<qint32>(-1, expected.data() + 96);
    EXPECT_EQ(Record(c, 1), expected);
    EXPECT_EQ(c.mid(2 * 304, 60800 - 2 * 304), QByteArray(60800 - 2 * 304, '\0'));
    // Padding before entry data is filled with 0x01 bytes, unlike the zeros of unused records.
    EXPECT_EQ(c.mid(60800, 200), QByteArray(200, '\x01'));
    EXPECT_EQ(c.mid(61000), jpeg);
}

TEST_F(Container, PaddingBetweenEntries)
{
    TPictureList list(Shw);
    list.AppendPicture(Src("a.jpg", Pattern(1234, 1)));
    list.AppendPicture(Src("b.jpg", Pattern(1000, 2))); // starts at 62 500, ends on a block
    list.AppendPicture(Src("c.jpg", Pattern(10, 3)));

    const QByteArray c = ReadFile(Shw);
    EXPECT_EQ(I32(Record(c, 2), 0), 125);
    // The first entry ends at 62234 and the next block starts at 62500 = 125 * 500, which leaves
    // 266 bytes of padding.
    EXPECT_EQ(c.mid(62234, 266), QByteArray(266, '\x01'));
    EXPECT_EQ(c.mid(62500, 1000), Pattern(1000, 2));
    EXPECT_EQ(I32(Record(c, 3), 0), 127); // no padding after an exact multiple of 500
    // The second entry ends at 63500 = 127 * 500, so the third follows at once. Nothing is padded
    // after the last entry; padding is added only when another one follows.
    EXPECT_EQ(c.size(), 63500 + 10);
}

TEST_F(Container, LongNamesAreCutTo80)
{
    // The name has 94 bytes, so the cut at 80 takes the extension away as well.
    const QString longName = QString(90, 'x') + ".jpg";
    TPictureList list(Shw);
    list.AppendPicture(Src(longName, Pattern(5, 0)));
    const QByteArray r = Record(ReadFile(Shw), 1);
    EXPECT_EQ(uchar(r[8]), 80);
    EXPECT_EQ(r.mid(9, 80), QByteArray(80, 'x'));
    EXPECT_EQ(r.mid(89, 7), QByteArray(7, '\0'));
    EXPECT_EQ(list.ListEntryNames(), QStringList { QString(80, 'x') });
    // A lookup drops the folder and cuts the name the same way as the writer does. Comparing the
    // full 94 bytes with the stored 80 would never match.
    EXPECT_EQ(list.FindEntryByName("/elsewhere/" + longName), 0);
}

// Two different fields end a scan: listing and counting stop at a record with size 0, whereas a
// name lookup stops at start block 0. An empty entry has a start block but no size, so it hides
// later entries from the list and not from lookups.
TEST_F(Container, EmptySourceEndsTheListing)
{
    TPictureList list(Shw);
    list.AppendPicture(Src("a.jpg", Pattern(10, 0)));
    list.AppendPicture(Src("empty.jpg", {}));
    list.AppendPicture(Src("b.jpg", Pattern(10, 0)));
    const QByteArray c = ReadFile(Shw);
    EXPECT_EQ(I32(Record(c, 2), 4), 0);
    EXPECT_NE(I32(Record(c, 2), 0), 0);
    EXPECT_EQ(list.ListEntryNames(), QStringList { "a.jpg" });
    EXPECT_EQ(list.CountPictures(), 1);
    // b.jpg is in record 3, and lookups answer one less than the record number.
    EXPECT_EQ(list.FindEntryByName("b.jpg"), 2); // lookups go on while StartBlock is set

    list.SetTempFolder(Box.Path("tmp"));
    QDir().mkpath(Box.Path("tmp"));
    // An empty entry can still be extracted by its number and gives an empty file, not an error.
    list.ExtractEntry(2);
    EXPECT_TRUE(QFileInfo::exists(Box.Path("tmp/empty.jpg")));
    EXPECT_EQ(QFileInfo(Box.Path("tmp/empty.jpg")).size(), 0);
}

TEST_F(Container, ExtractGivesExactBytes)
{
    TPictureList list(Shw);
    list.AppendPicture(Src("three.jpg", Pattern(300, 4)));
    list.AppendPicture(Src("big.bmp", Pattern(70000, 5)));
    list.SetTempFolder(Box.Path("tmp"));
    QDir().mkpath(Box.Path("tmp"));
    WriteFile(Box.Path("tmp/three.jpg"), Pattern(5000, 9)); // an older, longer file is replaced
    list.ExtractEntry(1);
    EXPECT_EQ(list.ExtractedFile(), Box.Path("tmp/three.jpg"));
    EXPECT_EQ(ReadFile(Box.Path("tmp/three.jpg")), Pattern(300, 4));
    list.ExtractEntry(2);
    EXPECT_EQ(ReadFile(Box.Path("tmp/big.bmp")), Pattern(70000, 5));
    // Only records 1 and 2 are filled, so asking for record 3 must fail instead of writing an
    // empty file.
    EXPECT_THROW(list.ExtractEntry(3), TInOutError); // an unused record
}

TEST_F(Container, AppendThatCannotBeWrittenLeavesNoTrace)
{
    TPictureList list(Shw);
    list.AppendPicture(Src("a.jpg", Pattern(1234, 1)));
    const QByteArray before = ReadFile(Shw);
    const QString big = Src("big.jpg", Pattern(20000, 2));

    // The file system refuses to let the container grow past 1 000 more bytes.
    struct rlimit old;
    // The limit holds for the whole process, so the old value is kept and put back before anything
    // else is written.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the container code can report.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without privileges. The container
    // has 62234 bytes and may grow to 63234. The new data would start at 62500 and end at 82500,
    // so the failure comes after part of it could have been written.
    small.rlim_cur = rlim_t(before.size() + 1000);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(list.AppendPicture(big), TInOutError);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    // The partly written data must be cut off again and the directory must not show the new
    // record. The same append then succeeds once the limit is lifted.
    EXPECT_EQ(ReadFile(Shw), before);
    list.AppendPicture(big);
    EXPECT_EQ(list.ListEntryNames(), (QStringList { "a.jpg", "big.jpg" }));
}

TEST_F(Container, PicturesAndBoundSound)
{
    const QByteArray wav = Pattern(777, 6);
    TSoundPictureList list(Shw);
    list.AppendPictureWithSound(Src("A.jpg", Pattern(100, 1)), {});
    list.AppendPictureWithSound(Src("B.jpg", Pattern(200, 2)), Src("B.wav", wav));
    list.AppendPictureWithSound(Src("C.jpg", Pattern(300, 3)), {});

    const QByteArray c = ReadFile(Shw);
    // The sound's record points back to the record number of its picture: B.wav in record 3 holds
    // 2. The picture's own record has no link forward.
    EXPECT_EQ(I32(Record(c, 3), 96), 2);
    EXPECT_EQ(I32(Record(c, 4), 96), -1);
    EXPECT_EQ(list.ListEntryNames(), (QStringList { "A.jpg", "B.jpg", "B.wav", "C.jpg" }));
    EXPECT_EQ(list.CountPictures(), 3);
    // SelectPicture counts pictures from 0 and passes over sounds, so picture 2 is record 4, since
    // record 3 holds B.wav. CurrentEntry gives the record number.
    const int records[] = { 1, 2, 4 };
    for (int k = 0; k < 3; ++k) {
        list.SelectPicture(k);
        EXPECT_EQ(list.CurrentEntry(), records[k]);
    }
    EXPECT_EQ(list.CurrentEntryName(), "C.jpg");
    // An index of -1 is accepted and leaves no current entry, yet the name reported is that of the
    // first picture.
    list.SelectPicture(-1);
    EXPECT_EQ(list.CurrentEntry(), 0);
    EXPECT_EQ(list.CurrentEntryName(), "A.jpg");
    // The argument is the picture's record number, but the answer is one less than the sound's
    // record number: B.jpg is record 2 and its sound is record 3, so 2 comes back.
    EXPECT_EQ(list.FindSoundOf(2), 2);
    EXPECT_EQ(list.FindSoundOf(1), -1);
    EXPECT_EQ(list.FindEntryByName("/x/B.jpg"), 1);

    QDir().mkpath(Box.Path("tmp"));
    list.SetTempFolder(Box.Path("tmp"));
    list.ExtractEntry(2);
    // Extracting a picture loads its bound sound into memory, while only the picture is written to
    // the folder.
    EXPECT_EQ(list.SoundData(), wav);
    EXPECT_EQ(list.ExtractedFile(), Box.Path("tmp/B.jpg"));
    EXPECT_FALSE(QFileInfo::exists(Box.Path("tmp/B.wav")));
    list.ExtractEntry(4);
    // Extracting a picture without a sound clears the one loaded before, so B's sound cannot play
    // with C.
    EXPECT_TRUE(list.SoundData().isEmpty());
}

// Two pictures share a name here. Finding the picture by name to bind the sound would hit record
// 1, so the binding has to use the number of the record just appended.
TEST_F(Container, SoundBindsToTheRecordJustWritten)
{
    TSoundPictureList list(Shw);
    list.AppendPictureWithSound(Src("same.jpg", Pattern(10, 1)), {});
    list.AppendPictureWithSound(Src("same.jpg", Pattern(10, 1)), Src("s.wav", Pattern(10, 2)));
    EXPECT_EQ(list.FindSoundOf(1), -1);
    EXPECT_EQ(list.FindSoundOf(2), 2);
}

// Of the 200 records, record 0 is not used, which leaves numbers 1 to 199 for entries. The next
// append must fail before it changes a byte.
TEST_F(Container, TheTwoHundredthEntryFails)
{
    TPictureList list(Shw);
    const QString src = Src("p.jpg", Pattern(3, 0));
    for (int i = 0; i < 199; ++i)
        list.AppendPicture(src);
    const QByteArray before = ReadFile(Shw);
    EXPECT_THROW(list.AppendPicture(src), TInOutError);
    EXPECT_EQ(ReadFile(Shw), before);
    EXPECT_EQ(list.ListEntryNames().size(), 199);
    EXPECT_EQ(list.CountPictures(), 199);
    list.SelectPicture(198);
    EXPECT_EQ(list.CurrentEntry(), 199);
}

// A source that cannot be read must change nothing, and for a container that does not exist yet it
// must not leave a new file behind.
TEST_F(Container, UnreadableSourceLeavesContainerAsItWas)
{
    TPictureList list(Shw);
    list.AppendPicture(Src("a.jpg", Pattern(10, 0)));
    const QByteArray before = ReadFile(Shw);
    EXPECT_THROW(list.AppendPicture(Box.Path("src/missing.jpg")), TInOutError);
    EXPECT_EQ(ReadFile(Shw), before);

    TPictureList fresh(Box.Path("SlideShow/new.SHW"));
    EXPECT_THROW(fresh.AppendPicture(Box.Path("src/missing.jpg")), TInOutError);
    EXPECT_FALSE(QFileInfo::exists(Box.Path("SlideShow/new.SHW")));
}

// The methods differ when there is no container: listing and lookups answer empty or -1,
// extraction quietly does nothing, and counting and selecting throw.
TEST_F(Container, MissingContainer)
{
    TSoundPictureList list(Box.Path("SlideShow/none.SHW"));
    list.SetTempFolder(Box.Path("tmp"));
    EXPECT_TRUE(list.ListEntryNames().isEmpty());
    EXPECT_EQ(list.FindEntryByName("a.jpg"), -1);
    EXPECT_EQ(list.FindSoundOf(1), -1);
    EXPECT_NO_THROW(list.ExtractEntry(1));
    EXPECT_TRUE(list.ExtractedFile().isEmpty());
    EXPECT_THROW(list.CountPictures(), TInOutError);
    EXPECT_THROW(list.SelectPicture(0), TInOutError);
}

// Records written by hand, as a damaged or hostile file would hold them.
struct TRawRecord {
    qint32 StartBlock;
    qint32 Size;
    QByteArray Name;
    qint32 SoundOf = -1;
    int NameLength = -1; // -1: the name's own length
};

// The records go in from number 1 on and the data starts at 61000, block 122, with pattern seed 8.
// The values are written unchecked, so that impossible ones can be stored. There must be no more
// than 199 records, or the writes run past the directory.
QByteArray RawContainer(const QList<TRawRecord>& records, qint64 dataBytes)
{
    QByteArray c(60800, '\0');
    for (int i = 0; i < records.size(); ++i) {
        char* r = c.data() + (i + 1) * 304;
        qToLittleEndian<qint32>(records[i].StartBlock, r);
        qToLittleEndian<qint32>(records[i].Size, r + 4);
        // The length byte can disagree with the name on purpose. The copy below it stops at 80
        // bytes whatever the length says, so it cannot reach the sound field at byte 96.
        r[8] = char(records[i].NameLength >= 0 ? records[i].NameLength : records[i].Name.size());
        memcpy(r + 9, records[i].Name.constData(), qMin<qsizetype>(records[i].Name.size(), 80));
        qToLittleEndian<qint32>(records[i].SoundOf, r + 96);
    }
    c.append(QByteArray(200, '\x01'));
    c.append(Pattern(int(dataBytes), 8));
    return c;
}

// With 1000 data bytes the file ends at 62000, so an entry at block 122 may have at most 1000
// bytes. The values near 2^31 catch sums done in 32 bits: 61000 + 0x7FFFFFFF would wrap to a
// negative end and pass a check against the file size.
TEST_F(Container, DamagedRecordsAreIoErrors)
{
    struct TCase {
        const char* What;
        TRawRecord Record;
    };
    const TCase cases[] = {
        { "start block past the end", { 1000, 10, "a.jpg" } },
        { "size past the end", { 122, 1001, "a.jpg" } },
        { "size near 2^31", { 122, 0x7FFFFFFF, "a.jpg" } },
        { "start block near 2^31", { 0x7FFFFFFF, 10, "a.jpg" } },
        { "negative size", { 122, -5, "a.jpg" } },
        { "negative start block", { -3, 10, "a.jpg" } },
    };
    QDir().mkpath(Box.Path("tmp"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        WriteFile(Shw, RawContainer({ c.Record }, 1000));
        TSoundPictureList list(Shw);
        list.SetTempFolder(Box.Path("tmp"));
        EXPECT_THROW(list.ExtractEntry(1), TInOutError);
        EXPECT_FALSE(QFileInfo::exists(Box.Path("tmp/a.jpg")));
        // Listing reads the directory alone and does not check positions, so a damaged entry is
        // still named; the error comes when its data is wanted.
        EXPECT_EQ(list.ListEntryNames(), QStringList { "a.jpg" });
    }
}

// A sparse container (a few KB on disk) whose records claim entries larger than any photo or
// sound: refused as damaged before a byte is read into memory or written out, while the
// entries within the bound still read.
TEST_F(Container, EntriesBeyondAnyPhotoOrSoundAreDamaged)
{
    const qint32 over = qint32(Slide::MaxEntrySize + 1);
    const qint32 hugeStart = 200; // after the small entries
    WriteFile(Shw, RawContainer({ { 122, 1000, "a.jpg" }, { 124, over, "a.wav", 1 }, { 124, 1000, "b.jpg" },
                                  { hugeStart, over, "c.jpg" } }, 2000));
    {
        // The file grows to 100000 + over + 1000 bytes, so each large entry lies inside it. Only
        // the size bound can refuse them, not the check against the end of the file.
        QFile sparse(Shw);
        ASSERT_TRUE(sparse.resize(qint64(hugeStart) * 500 + over + 1000));
    }
    QDir().mkpath(Box.Path("tmp"));
    TSoundPictureList list(Shw);
    list.SetTempFolder(Box.Path("tmp"));
    EXPECT_EQ(list.ListEntryNames(), (QStringList { "a.jpg", "a.wav", "b.jpg", "c.jpg" }));
    // Checks the end of the message too, since other failures also throw TInOutError. It gives
    // false when nothing is thrown.
    const auto damaged = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const TInOutError& e) {
            return QString::fromStdString(e.what()).endsWith("damaged slideshow");
        }
        return false;
    };
    // The picture's sound is too large: the picture is not shown with a sound it cannot have.
    EXPECT_TRUE(damaged([&] { list.ExtractEntry(1); }));
    EXPECT_TRUE(list.SoundData().isEmpty());
    EXPECT_TRUE(damaged([&] { list.ReadEntryData(2); }));
    EXPECT_TRUE(damaged([&] { list.ExtractEntry(4); }));
    EXPECT_FALSE(QFileInfo::exists(Box.Path("tmp/c.jpg")));
    // The entry of ordinary size beside them reads.
    EXPECT_EQ(list.ReadEntryData(3).size(), 1000);
    list.ExtractEntry(3);
    EXPECT_EQ(QFileInfo(Box.Path("tmp/b.jpg")).size(), 1000);
}

// What readers would refuse is never written: a (sparse) file above the bound stays out, and
// the slideshow is left as it was.
TEST_F(Container, AFileLargerThanAnyPhotoOrSoundIsNotWritten)
{
    TPictureList list(Shw);
    list.AppendPicture(Src("a.jpg", Pattern(10, 0)));
    const QByteArray before = ReadFile(Shw);
    const QString huge = Box.Path("huge.jpg");
    {
        QFile sparse(huge);
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(Slide::MaxEntrySize + 1));
    }
    try {
        list.AppendPicture(huge);
        ADD_FAILURE() << "a file above the bound was taken";
    } catch (const TInOutError& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).endsWith("file too large for a slideshow")) << e.what();
    }
    EXPECT_EQ(ReadFile(Shw), before);
}

// A directory that ends early is an error for the whole container. Record 1 is still complete in
// the 708 bytes left, but it is not listed on its own, and an append must not try to fill up the
// rest.
TEST_F(Container, TruncatedDirectory)
{
    TPictureList list(Shw);
    list.AppendPicture(Src("a.jpg", Pattern(10, 0)));
    list.AppendPicture(Src("b.jpg", Pattern(10, 0)));
    const QByteArray whole = ReadFile(Shw);
    WriteFile(Shw, whole.left(304 * 2 + 100)); // record 2 cut in half
    EXPECT_THROW(list.ListEntryNames(), TInOutError);
    EXPECT_THROW(list.CountPictures(), TInOutError);
    EXPECT_THROW(list.AppendPicture(Src("c.jpg", Pattern(10, 0))), TInOutError);
    EXPECT_EQ(ReadFile(Shw).size(), 304 * 2 + 100);
    EXPECT_THROW(list.ExtractEntry(1), TInOutError); // its data is gone too
    // 0 and 200 lie just outside the usable record numbers 1 to 199.
    EXPECT_THROW(list.ExtractEntry(0), TInOutError);
    EXPECT_THROW(list.ExtractEntry(200), TInOutError);
}

// Only the part after the last slash or backslash is used as the file name. When that part is
// empty or "..", the name becomes "entry" followed by the record number.
TEST_F(Container, HostileNamesStayInTheTemporaryFolder)
{
    struct TCase {
        QByteArray Stored;
        const char* Written;
    };
    const TCase cases[] = {
        { "../../evil.jpg", "evil.jpg" },
        { "..\\..\\evil.jpg", "evil.jpg" },
        { "/etc/passwd", "passwd" },
        { "..", "entry1" },
        { "a/..", "entry1" },
        { "", "entry1" },
        { "sub/", "entry1" },
    };
    QDir().mkpath(Box.Path("tmp/inner"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored.constData());
        // Several cases expect the same file name, so a file left from the round before could make
        // a failed extraction look right.
        QDir(Box.Path("tmp/inner")).removeRecursively();
        QDir().mkpath(Box.Path("tmp/inner"));
        WriteFile(Shw, RawContainer({ { 122, 10, c.Stored } }, 10));
        TPictureList list(Shw);
        list.SetTempFolder(Box.Path("tmp/inner"));
        list.ExtractEntry(1);
        EXPECT_EQ(list.ExtractedFile(), Box.Path("tmp/inner/") + c.Written);
        EXPECT_EQ(QDir(Box.Path("tmp/inner")).entryList(QDir::Files), QStringList { c.Written });
        // The target is one folder deeper than tmp, so a name that climbs a single level would
        // leave its file here.
        EXPECT_EQ(QDir(Box.Path("tmp")).entryList(QDir::Files), QStringList {});
    }
}

// Opening the target for writing would follow the link and overwrite the file it points to. The
// link itself has to be replaced by a regular file.
TEST_F(Container, ExtractReplacesALinkInsteadOfWritingThroughIt)
{
    const QString outside = WriteFile(Box.Path("outside.txt"), "keep");
    QDir().mkpath(Box.Path("tmp"));
    QFile::link(outside, Box.Path("tmp/a.jpg"));
    WriteFile(Shw, RawContainer({ { 122, 10, "a.jpg" } }, 10));
    TPictureList list(Shw);
    list.SetTempFolder(Box.Path("tmp"));
    list.ExtractEntry(1);
    EXPECT_EQ(ReadFile(outside), "keep");
    EXPECT_FALSE(QFileInfo(Box.Path("tmp/a.jpg")).isSymLink());
    EXPECT_EQ(ReadFile(Box.Path("tmp/a.jpg")), Pattern(10, 8));
}

// The name field has 80 bytes. Taking the stored length of 255 at its word would read on into the
// sound field and the rest of the record.
TEST_F(Container, NameLengthBeyond80ReadsAs80)
{
    WriteFile(Shw, RawContainer({ { 122, 10, QByteArray(80, 'n'), -1, 255 } }, 10));
    TPictureList list(Shw);
    EXPECT_EQ(list.ListEntryNames(), QStringList { QString(80, 'n') });
}

TEST_F(Container, SingleByteAndUtf8Names)
{
    // Bytes that are not valid UTF-8 are read as Windows-1252, where E9 is é and 80 is the euro
    // sign. C3 A9 is valid UTF-8 and gives the same é, so both forms are understood.
    WriteFile(Shw, RawContainer({ { 122, 10, "Caf\xE9 \x80.jpg" }, { 123, 10, "Caf\xC3\xA9.jpg" } }, 600));
    TPictureList list(Shw);
    EXPECT_EQ(list.ListEntryNames(), (QStringList { QString::fromUtf8("Café €.jpg"), QString::fromUtf8("Café.jpg") }));

    QFile::remove(Shw);
    list.AppendPicture(Src(QString::fromUtf8("Café.jpg"), Pattern(3, 0)));
    list.AppendPicture(Src(QString::fromUtf8("日本.jpg"), Pattern(3, 0)));
    list.AppendPicture(Src(QString(78, 'a') + QString::fromUtf8("日本.jpg"), Pattern(3, 0)));
    const QByteArray c = ReadFile(Shw);
    // A name that fits the single-byte set is stored that way: é takes one byte, so the length is
    // 8. The literal is split because the C and a of "Caf" would otherwise be read as more hex
    // digits of the escape.
    EXPECT_EQ(Record(c, 1).mid(8, 9),
        QByteArray("\x08"
                   "Caf\xE9.jpg"));
    // These characters have no single-byte form, so the name is stored as UTF-8: two characters of
    // three bytes and four for ".jpg" make 10.
    EXPECT_EQ(Record(c, 2).mid(8, 11), QByteArray("\x0A") + QString::fromUtf8("日本.jpg").toUtf8());
    EXPECT_EQ(uchar(Record(c, 3).at(8)), 78); // "日" would need bytes 79..81
    EXPECT_EQ(list.ListEntryNames(),
        (QStringList { QString::fromUtf8("Café.jpg"), QString::fromUtf8("日本.jpg"), QString(78, 'a') }));
    EXPECT_EQ(list.FindEntryByName(QString::fromUtf8("/p/日本.jpg")), 1);
}

TEST_F(Container, DirectoryOnlyAndEmptyFiles)
{
    // Exactly the 200 zeroed records: a valid container without entries.
    WriteFile(Shw, QByteArray(60800, '\0'));
    TPictureList list(Shw);
    EXPECT_TRUE(list.ListEntryNames().isEmpty());
    EXPECT_EQ(list.CountPictures(), 0);
    EXPECT_EQ(list.FindEntryByName("a.jpg"), -1);
    EXPECT_EQ(list.FindSoundOf(1), -1);
    // The directory already has its full size, so the append adds only the 200 padding bytes and
    // the 10 data bytes, which gives 61010.
    EXPECT_EQ(list.AppendPicture(Src("a.jpg", Pattern(10, 0))), 1);
    const QByteArray c = ReadFile(Shw);
    EXPECT_EQ(I32(Record(c, 1), 0), 122);
    EXPECT_EQ(c.size(), 61010);

    // A zero-length file is no container: every reader reports it, nothing is appended to it.
    WriteFile(Shw, {});
    EXPECT_THROW(list.ListEntryNames(), TInOutError);
    EXPECT_THROW(list.CountPictures(), TInOutError);
    EXPECT_THROW(list.SelectPicture(0), TInOutError);
    // Unlike a missing container, for which a lookup answers -1, an empty file makes it throw.
    EXPECT_THROW(list.FindEntryByName("a.jpg"), TInOutError);
    QDir().mkpath(Box.Path("tmp"));
    list.SetTempFolder(Box.Path("tmp"));
    EXPECT_THROW(list.ExtractEntry(1), TInOutError);
    EXPECT_THROW(list.AppendPicture(Src("b.jpg", Pattern(10, 0))), TInOutError);
    EXPECT_EQ(ReadFile(Shw).size(), 0);
}

// Lookups treat a container that cannot be opened like a missing one and answer -1, while listing
// and counting report the error.
TEST_F(Container, LookupsInAContainerThatCannotBeOpenedAnswerNone)
{
    // A folder where the container should be: it exists but cannot be opened as a file.
    QDir().mkpath(Shw);
    TPictureList list(Shw);
    EXPECT_EQ(list.FindEntryByName("a.jpg"), -1);
    EXPECT_EQ(list.FindSoundOf(1), -1);
    EXPECT_THROW(list.ListEntryNames(), TInOutError);
    EXPECT_THROW(list.CountPictures(), TInOutError);
}

TEST_F(Container, AnEntryNeverReplacesItsOwnContainer)
{
    WriteFile(Shw, RawContainer({ { 122, 10, "show.SHW" } }, 10));
    const QByteArray before = ReadFile(Shw);
    TPictureList list(Shw);
    // The extraction folder is the container's own folder and the entry has the container's name,
    // so the target would be the file being read.
    list.SetTempFolder(Box.Path("SlideShow"));
    EXPECT_THROW(list.ExtractEntry(1), TInOutError);
    EXPECT_EQ(ReadFile(Shw), before);

    // Through a link the container is safe as it is: the link is replaced, not written through.
    QDir().mkpath(Box.Path("tmp"));
    QFile::link(Shw, Box.Path("tmp/show.SHW"));
    list.SetTempFolder(Box.Path("tmp"));
    list.ExtractEntry(1);
    EXPECT_EQ(ReadFile(Shw), before);
    EXPECT_EQ(ReadFile(Box.Path("tmp/show.SHW")), Pattern(10, 8));
}

// The sound must be dropped before the new entry is checked. Otherwise a failed extraction would
// leave the sound of the earlier picture in place.
TEST_F(Container, AFailedExtractionDropsTheEarlierSound)
{
    const QByteArray wav = Pattern(50, 6);
    TSoundPictureList list(Shw);
    list.AppendPictureWithSound(Src("A.jpg", Pattern(100, 1)), Src("A.wav", wav));
    QDir().mkpath(Box.Path("tmp"));
    list.SetTempFolder(Box.Path("tmp"));
    list.ExtractEntry(1);
    ASSERT_EQ(list.SoundData(), wav);
    EXPECT_THROW(list.ExtractEntry(3), TInOutError); // an unused record
    EXPECT_TRUE(list.SoundData().isEmpty());
}

} // namespace

namespace {

// Without a folder of its own the reader extracts into the user's private temporary folder,
// never into one where someone else planted a link first.
TEST_F(Container, DefaultExtractionFolderIsTheUsersOwn)
{
    TPictureList list(Shw);
    list.AppendPicture(Src("beach.jpg", Pattern(100, 3)));
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    QDir().mkpath(Box.Path("run"));
    QDir().mkpath(Box.Path("planted"));
    // The variable is set after the list was built, so the default folder has to be worked out
    // when it is needed, not in the constructor.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Box.Path("run")));

    list.ExtractEntry(1);
    EXPECT_EQ(list.ExtractedFile(), Box.Path("run/orvan/beach.jpg"));
    EXPECT_EQ(ReadFile(Box.Path("run/orvan/beach.jpg")), Pattern(100, 3));
    // Qt keeps each class of rights in its own hex digit: 0x0070 covers the group and 0x0007
    // everyone else.
    EXPECT_EQ(QFileInfo(Box.Path("run/orvan")).permissions() & 0x0077, 0); // nobody else's rights

    QDir(Box.Path("run/orvan")).removeRecursively();
    ASSERT_TRUE(QFile::link(Box.Path("planted"), Box.Path("run/orvan")));
    // With a link in the folder's place there is no usable default, and TempFolder answers with an
    // empty string. ExtractEntry must then throw and name the refused path, not fall back to some
    // other folder.
    EXPECT_EQ(list.TempFolder(), "");
    try {
        list.ExtractEntry(1);
        ADD_FAILURE() << "extracted through a planted link";
    } catch (const TInOutError& e) {
        EXPECT_TRUE(QString(e.what()).contains(Box.Path("run/orvan"))) << e.what();
    }
    // Hidden files and subfolders would matter as well as plain ones, but the failed extraction is
    // expected to have put nothing at the link's target.
    EXPECT_EQ(QDir(Box.Path("planted")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

} // namespace
