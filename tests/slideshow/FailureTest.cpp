// How the slideshow core tells what failed: a table text with its values, told apart by its id.
#include "slideshow/PictureList.h"
#include "slideshow/SlideshowCheck.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// A container of the directory alone, with one picture record claiming the given place.
QByteArray DirectoryWithPicture(qint32 startBlock, qint32 size)
{
    // The record goes one RecordSize into a zeroed directory, and the bytes before it stay zero.
    // Its start is counted in blocks of BlockSize from the start of the file, so DirectorySize /
    // BlockSize is the first block after the directory.
    QByteArray bytes(Slide::DirectorySize, '\0');
    EncodeSlideEntry({startBlock, size, QStringLiteral("a.jpg"), -1}, bytes.data() + Slide::RecordSize);
    return bytes;
}

TEST(SlideshowFailures, APlayableCheckSaysWhyInTheTablesWords)
{
    TSandbox box;
    struct TCase {
        const char* Name;
        QByteArray Bytes; // empty: no file
        const char* TextId;
        const char* Text; // after the path
    };
    // In beyond.SHW the picture claims block 1000 of a file that ends with its directory. In
    // whole.SHW the ten claimed bytes really follow. A directory of zeros has no pictures and
    // still passes.
    const TCase cases[] = {
        {"missing.SHW", {}, "ShowFileNotFound", ": file not found"},
        {"short.SHW", "not a slideshow", "ShowNotASlideshow", ": not a slideshow"},
        {"beyond.SHW", DirectoryWithPicture(1000, 10), "ShowDamaged", ": damaged slideshow"},
        {"empty.SHW", QByteArray(Slide::DirectorySize, '\0'), "", ""},
        {"whole.SHW", DirectoryWithPicture(Slide::DirectorySize / Slide::BlockSize, 10) + QByteArray(10, 'x'), "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = box.Path(c.Name);
        if (!c.Bytes.isEmpty())
            WriteFile(path, c.Bytes);
        const TResult checked = CheckPlayableSlideshow(path);
        EXPECT_EQ(checked.TextId(), QString::fromLatin1(c.TextId));
        // A success has neither id nor text. The first character of TextId is the terminating zero
        // in those rows, which selects the empty string.
        EXPECT_EQ(checked.Text(), *c.TextId ? path + QString::fromLatin1(c.Text) : QString());
        // The short form must agree with the full check in each row.
        EXPECT_EQ(IsPlayableSlideshow(path), checked.Ok());
    }
}

TEST(SlideshowFailures, AContainerFailureCarriesItsTextIdAndTheSameTextAsWhat)
{
    TSandbox box;
    const QString shw = box.Path("show.SHW");
    QDir().mkpath(box.Path("out"));
    TPictureList list(shw);
    list.AppendPicture(WriteFile(box.Path("src/a.jpg"), "picture"));
    // This file has the name that record 1 is extracted to, and with ReplaceExisting off the
    // extraction has to throw instead of writing over it.
    WriteFile(box.Path("out/a.jpg"), "the user's own");
    list.SetTempFolder(box.Path("out"));
    list.SetExtractOptions({.ReplaceExisting = false, .Flush = true});
    try {
        list.ExtractEntry(1);
        FAIL() << "an existing file was replaced";
    } catch (const TInOutError& error) {
        EXPECT_EQ(error.Failure().TextId(), QStringLiteral("FileExistsAlready"));
        EXPECT_EQ(error.Failure().Text(), box.Path("out/a.jpg") + ": exists already");
        EXPECT_EQ(QString::fromStdString(error.what()), error.Failure().Text());
    }

    // The text names the missing folder, not the container. A container that does not exist yet is
    // fine as long as its folder does, as new.SHW shows.
    const TResult name = CheckContainerName(box.Path("no/such/folder/x.SHW"));
    EXPECT_EQ(name.TextId(), QStringLiteral("ShowNoFolder"));
    EXPECT_EQ(name.Text(), "no folder " + box.Path("no/such/folder"));
    EXPECT_TRUE(CheckContainerName(box.Path("new.SHW")).Ok());
}

} // namespace
