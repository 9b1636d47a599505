/*
 * Checks the path, file, size-fitting and program-name helpers against fixed inputs. The path,
 * fitting and name tests compare return values with literals, mostly as small tables of cases. The
 * file tests each work in a TSandbox and build their paths with box.Path, so deletions and
 * permission changes land in the test's own folder. Within a file test the steps build on each
 * other: files made early are what later expectations look for or miss, so their order matters.
 */
#include "common/Paths.h"
#include "common/SizeFit.h"
#include "common/StartupGlobals.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// One path with the answer of each of the four splitters. LastPart keeps a trailing slash and
// LastFolder drops it: "/albums/Holiday/" gives "Holiday/" and "Holiday".
struct TPathCase {
    const char* Path;
    const char* FileName;
    const char* Folder;
    const char* LastPart;
    const char* LastFolder;
};

TEST(PathRoutines, Table)
{
    // In the quoted row only FileNameOfPath drops the closing quote; the other three treat quotes
    // as ordinary characters. The root "/" is its own folder and last part but has no folder name.
    const TPathCase cases[] = {
        {"/photos/Cat.jpg", "Cat.jpg", "/photos/", "Cat.jpg", "Cat.jpg"},
        {"/photos/", "", "/photos/", "photos/", "photos"},
        {"/albums/Holiday", "Holiday", "/albums/", "Holiday", "Holiday"},
        {"/albums/Holiday/", "", "/albums/Holiday/", "Holiday/", "Holiday"},
        {"Cat.jpg", "Cat.jpg", "", "Cat.jpg", "Cat.jpg"},
        {"\"/photos/Cat.jpg\"", "Cat.jpg", "\"/photos/", "Cat.jpg\"", "Cat.jpg\""},
        {"", "", "", "", ""},
        {"/", "", "/", "/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(FileNameOfPath(c.Path), c.FileName);
        EXPECT_EQ(FolderOfPath(c.Path), c.Folder);
        EXPECT_EQ(LastPathPart(c.Path), c.LastPart);
        EXPECT_EQ(LastFolderName(c.Path), c.LastFolder);
    }
    // An empty folder must not gain a slash, or the relative "a.jpg" would turn into "/a.jpg" at
    // the root. Otherwise exactly one slash separates the two, whether or not the folder brings
    // it.
    EXPECT_EQ(JoinPath("", "a.jpg"), "a.jpg");
    EXPECT_EQ(JoinPath("/", "a.jpg"), "/a.jpg");
    EXPECT_EQ(JoinPath("/photos", "a.jpg"), "/photos/a.jpg");
    EXPECT_EQ(JoinPath("/photos/", "a.jpg"), "/photos/a.jpg");
}

TEST(PathRoutines, ImageNamesAreASubstringTest)
{
    EXPECT_TRUE(IsImageFile("cat.jpeg"));
    // Counts as an image although it ends in .TXT: ".JPG" in the middle is enough, and case does
    // not matter.
    EXPECT_TRUE(IsImageFile("A.JPG.TXT"));
    EXPECT_TRUE(IsImageFile("/x/y.Bmp"));
    for (const char* name : {"/x/y.png", "y.WEBP", "y.tif", "y.tiff", "y.heic", "y.HEIF", "y.avif", "y.jfif", "y.jpe"})
        EXPECT_TRUE(IsImageFile(name)) << name;
    EXPECT_FALSE(IsImageFile("/x/y.gif"));
    EXPECT_FALSE(IsImageFile("/x/notes.txt"));
    EXPECT_TRUE(IsImageFile("/x.jpgfolder/y")); // anywhere in the path, as documented
}

TEST(PathRoutines, ShortenPathAndCapitalize)
{
    // The 5 + 6 = 11 characters are within 50, so both parts are joined as they are, double slash
    // included.
    EXPECT_EQ(ShortenPath("/opt/", "/a.txt", 50), "/opt//a.txt");
    // Here 48 + 15 = 63 characters must go into 30. The end of the folder gives way to "..." while
    // its start and the whole file name stay.
    const QString s = ShortenPath("/home/someone/.local/opt/Orvan Software/Glimmora", "/PhotoHelp.html", 30);
    EXPECT_LE(s.size(), 30);
    EXPECT_TRUE(s.endsWith("...//PhotoHelp.html") || s.endsWith(".../PhotoHelp.html"));
    EXPECT_TRUE(s.startsWith("/home/"));
    // The file name is never cut, so the limit can be exceeded: "..." and 38 characters make 41,
    // not 10.
    const QString tooLong = ShortenPath("/abc", "/a-file-name-longer-than-the-limit.jpg", 10);
    EXPECT_EQ(tooLong, ".../a-file-name-longer-than-the-limit.jpg");
    // The rest is lowered too, so the second word loses its capital.
    EXPECT_EQ(CapitalizeFirst("hELLO wORLD"), "Hello world");
    EXPECT_EQ(CapitalizeFirst(""), "");
}

TEST(FileRoutines, CreateFindAndDelete)
{
    TSandbox box;
    const QString dir = box.Path("d/");
    // The parent folder is missing, and the question does not create it.
    EXPECT_FALSE(CanCreateFile(box.Path("missing/x.jpg")));
    EXPECT_FALSE(ForceFolders("relative/path"));
    // An assertion, because the steps below all work inside this tree.
    ASSERT_TRUE(ForceFolders(box.Path("d/sub/deeper")));
    EXPECT_TRUE(QDir(box.Path("d/sub/deeper")).exists());
    EXPECT_TRUE(CanCreateFile(box.Path("d/new.jpg")));
    // Asking whether a file can be created must leave none behind.
    EXPECT_FALSE(QFile::exists(box.Path("d/new.jpg")));
    EXPECT_EQ(FindFirstImageFile(dir), "");
    // The temporary QFile closes at the end of the statement and leaves an empty file.
    QFile(box.Path("d/readme.txt")).open(QIODevice::WriteOnly);
    QFile(box.Path("d/photo.JPG")).open(QIODevice::WriteOnly);
    // readme.txt is passed over, and the answer is a full path, not a bare name.
    EXPECT_EQ(FindFirstImageFile(dir), box.Path("d/photo.JPG"));
    EXPECT_TRUE(CanCreateFile(box.Path("d/photo.JPG")));

    // A folder with a sub-folder loses its files but survives.
    EXPECT_FALSE(DeleteFolder(box.Path("d")));
    // The false above means that the folder is still there, not that nothing was deleted.
    EXPECT_FALSE(QFile::exists(box.Path("d/photo.JPG")));
    EXPECT_TRUE(QDir(box.Path("d/sub")).exists());
    EXPECT_FALSE(DeleteFolder(""));
    // This folder has no sub-folder, so it goes as a whole.
    EXPECT_TRUE(DeleteFolder(box.Path("d/sub/deeper")));
}

TEST(FileRoutines, DeleteFolderRemovesLinksNotTheirTargets)
{
    TSandbox box;
    QDir().mkpath(box.Path("keep"));
    QFile(box.Path("keep/precious.jpg")).open(QIODevice::WriteOnly);
    QDir().mkpath(box.Path("gone"));
    // One link to a file and one to a folder. Taken for a real sub-folder, dirlink would make
    // DeleteFolder answer false, as d/sub does in the test before.
    QFile::link(box.Path("keep/precious.jpg"), box.Path("gone/link.jpg"));
    QFile::link(box.Path("keep"), box.Path("gone/dirlink"));
    EXPECT_TRUE(DeleteFolder(box.Path("gone")));
    EXPECT_TRUE(QFile::exists(box.Path("keep/precious.jpg")));
    EXPECT_FALSE(QFileInfo::exists(box.Path("gone")));
}

// A link handed over as the folder itself is removed (DeleteFolder) or left alone
// (ClearAttributes); its target, a folder or a file, is never entered or changed.
TEST(FileRoutines, LinkAsTheArgumentIsNeverFollowed)
{
    struct TCase {
        const char* Name;
        bool ToFolder;
        const char* Suffix; // how the caller spells the argument
    };
    // The trailing separator matters because the system resolves "link/" to the target, so a plain
    // look at that path would no longer see a link.
    const TCase cases[] = {
        {"folder link", true, ""},
        {"folder link, trailing separator", true, "/"},
        {"file link", false, ""},
        {"file link, trailing separator", false, "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new sandbox for each row, since the row ends with its link deleted.
        TSandbox box;
        QDir().mkpath(box.Path("target/inner"));
        QFile(box.Path("target/precious.jpg")).open(QIODevice::WriteOnly);
        QFile(box.Path("target/inner/deep.jpg")).open(QIODevice::WriteOnly);
        // Read-only files show whether ClearAttributes came through: it would give the owner write
        // permission back.
        for (const char* f : {"target/precious.jpg", "target/inner/deep.jpg"})
            QFile::setPermissions(box.Path(f), QFile::ReadOwner);
        const QString target = c.ToFolder ? box.Path("target") : box.Path("target/precious.jpg");
        ASSERT_TRUE(QFile::link(target, box.Path("link")));
        const QString argument = box.Path("link") + c.Suffix;

        // Leaving a link alone counts as success, not as a failure.
        EXPECT_TRUE(ClearAttributes(argument, true));
        EXPECT_FALSE(QFile::permissions(box.Path("target/precious.jpg")) & QFile::WriteOwner);
        EXPECT_FALSE(QFile::permissions(box.Path("target/inner/deep.jpg")) & QFile::WriteOwner);
        EXPECT_TRUE(QFileInfo(box.Path("link")).isSymLink());

        EXPECT_TRUE(DeleteFolder(argument));
        // Asked without the suffix, and with isSymLink, which looks at the link itself where
        // exists() would follow it.
        EXPECT_FALSE(QFileInfo(box.Path("link")).isSymLink()) << "the link itself goes";
        EXPECT_TRUE(QFile::exists(box.Path("target/precious.jpg")));
        EXPECT_TRUE(QFile::exists(box.Path("target/inner/deep.jpg")));
        EXPECT_TRUE(QFileInfo(box.Path("target")).isDir());
    }
}

TEST(FileRoutines, ClearAttributesStaysInsideAndSkipsLinks)
{
    TSandbox box;
    QDir().mkpath(box.Path("c/inner"));
    QFile(box.Path("c/inner/ro.txt")).open(QIODevice::WriteOnly);
    QFile::setPermissions(box.Path("c/inner/ro.txt"), QFile::ReadOwner);
    QFile(box.Path("outside.txt")).open(QIODevice::WriteOnly);
    QFile::setPermissions(box.Path("outside.txt"), QFile::ReadOwner);
    // Changing permissions through a link changes its target, so handling link.txt like a normal
    // file would make outside.txt writable.
    QFile::link(box.Path("outside.txt"), box.Path("c/link.txt"));
    EXPECT_TRUE(ClearAttributes(box.Path("c/"), true));
    EXPECT_TRUE(QFile::permissions(box.Path("c/inner/ro.txt")) & QFile::WriteOwner);
    EXPECT_FALSE(QFile::permissions(box.Path("outside.txt")) & QFile::WriteOwner);
    // A folder that does not exist has nothing to clear and counts as success.
    EXPECT_TRUE(ClearAttributes(box.Path("nowhere/"), true));
}

TEST(FileRoutines, FindFirstProgramFileListsExecutables)
{
    TSandbox box;
    QDir().mkpath(box.Path("p"));
    EXPECT_EQ(FindFirstProgramFile(box.Path("p")), "");
    QFile(box.Path("p/data.ini")).open(QIODevice::WriteOnly);
    QFile exe(box.Path("p/Glimmora"));
    exe.open(QIODevice::WriteOnly);
    // Only the execute permission sets this file apart from data.ini; its name has no extension to
    // go by.
    exe.setPermissions(exe.permissions() | QFile::ExeOwner);
    EXPECT_EQ(FindFirstProgramFile(box.Path("p")), box.Path("p/Glimmora"));
}

TEST(Fitting, Table)
{
    // The smaller factor wins: 200/400 = 0.5 against 200/300, so 300 becomes 150.
    EXPECT_EQ(FitInBox({400, 300}, 200, 200), QSize(200, 150));
    // Small images are enlarged as well, here by 4.
    EXPECT_EQ(FitInBox({100, 50}, 400, 400), QSize(400, 200));
    EXPECT_EQ(FitInBox({3, 2}, 5, 100), QSize(5, 3));   // 3.333 -> 3
    EXPECT_EQ(FitInBox({4, 2}, 100, 5), QSize(10, 5));
    EXPECT_EQ(FitInBox({5, 2}, 100, 1), QSize(2, 1));   // 2.5 -> 2 (halves to even)
    EXPECT_EQ(FitInBox({7, 2}, 100, 1), QSize(4, 1));   // 3.5 -> 4
    // One side changes so that the image takes the picture's proportions; equal proportions change
    // nothing.
    EXPECT_EQ(FitImageToPictureSize({300, 300}, {200, 200}), QSize(300, 300));
    EXPECT_EQ(FitImageToPictureSize({300, 200}, {400, 400}), QSize(300, 300)); // square: height changes
    // The height stays and the width becomes 200 * 300 / 400 = 150.
    EXPECT_EQ(FitImageToPictureSize({300, 200}, {300, 400}), QSize(150, 200)); // portrait: width
    EXPECT_EQ(FitImageToPictureSize({301, 200}, {3, 2}), QSize(301, 200));     // trunc(2*301/3)=200
    EXPECT_EQ(ShrinkToScreen({800, 600}, {1024, 768}), QSize(800, 600));
    // The exact size is left open: any width above 1003.52 and up to 1024 will do.
    const QSize s = ShrinkToScreen({2000, 1000}, {1024, 768});
    EXPECT_LE(s.width(), 1024);
    EXPECT_GT(s.width(), 1024 * 0.98);
}

TEST(Identity, ExeBaseNameCutsAtUnderscore)
{
    EXPECT_EQ(ExeBaseNameOf("/opt/g/Glimmora_2.exe"), "Glimmora");
    EXPECT_EQ(ExeBaseNameOf("/opt/g/Glimmora"), "Glimmora");
    // The cut is at the first underscore, not the last.
    EXPECT_EQ(ExeBaseNameOf("/opt/g/Reelvane_x_y"), "Reelvane");
}

} // namespace
