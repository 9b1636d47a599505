/*
 * Checks where SystemLocations puts its folders, how names are matched to the disk without regard
 * to case, and how a command string is split into arguments. The temporary-folder tests steer the
 * lookup through XDG_RUNTIME_DIR and XDG_CACHE_HOME, then compare the returned path, the error
 * text and the mode bits on disk. In them the TSandbox is declared before the TEnvironment
 * objects, which take paths inside it; destruction runs in reverse, so the variables are restored
 * before the sandbox goes.
 */
#include "platform/Shell.h"
#include "platform/SystemLocations.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(SystemLocations, RootFollowsTheEnvironment)
{
    EXPECT_EQ(SystemLocations::Root(), TSandbox::GlobalRoot() + "/orvan");
    EXPECT_EQ(SystemLocations::WindowsDir(), SystemLocations::Root() + "/Windows");
    // The bitmap is expected outside Root(), in the orvan folder of the runtime directory.
    EXPECT_EQ(SystemLocations::TempBitmapFile(), TSandbox::GlobalRoot() + "/runtime/orvan/temp.bmp");
}

// Sets an environment variable (or removes it, for an empty value) for the object's lifetime.
class TEnvironment {
public:
    // The old value is saved in the initializer list, before the body changes the variable. Since
    // an empty value removes it, this class cannot set a variable to an empty string.
    TEnvironment(const char* name, const QString& value)
        : FName(name)
        , FOld(qgetenv(name))
        , FHad(qEnvironmentVariableIsSet(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~TEnvironment()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; the string literals passed here do.
    const char* FName;
    QByteArray FOld;
    // qgetenv gives an empty array both for an unset and for an empty variable; this flag lets the
    // destructor tell them apart.
    bool FHad;
};

// Gives the permission bits without the file type: a folder's 040700 becomes 0700. lstat does not
// follow links, and a path that cannot be read leaves the zeroed struct, so the result is 0 and
// matches no expected mode.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// The fixed temporary names lie in a folder of the user's own, created owner-only.
TEST(SystemLocations, TempFolderIsTheUsersOwn)
{
    struct TCase {
        const char* Name;
        bool Runtime;       // XDG_RUNTIME_DIR names a folder
        bool AlreadyThere;  // the folder exists, readable by everyone
        const char* Expected;
    };
    const TCase cases[] = {
        {"runtime folder", true, false, "run/orvan"},
        {"runtime folder, too open before", true, true, "run/orvan"},
        {"no runtime folder: the cache", false, false, "cache/orvan/tmp"},
        {"no runtime folder, too open before", false, true, "cache/orvan/tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSandbox box;
        QDir().mkpath(box.Path("run"));
        // The empty string removes the variable, which is what sends TempDir to the cache folder.
        TEnvironment runtime("XDG_RUNTIME_DIR", c.Runtime ? box.Path("run") : QString());
        TEnvironment cache("XDG_CACHE_HOME", box.Path("cache"));
        const QString expected = box.Path(c.Expected);
        if (c.AlreadyThere) {
            QDir().mkpath(expected);
            // These flags make 0755, so the 0700 expected below shows that TempDir narrows a
            // folder it finds as well as one it creates.
            QFile::setPermissions(expected, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                                QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        }
        QString error;
        EXPECT_EQ(SystemLocations::TempDir(&error), expected);
        EXPECT_EQ(error, "");
        EXPECT_EQ(ModeOf(expected), mode_t(0700));
        EXPECT_EQ(SystemLocations::TempBitmapFile(), expected + "/temp.bmp");
        EXPECT_EQ(SystemLocations::UninstallTempDir(), expected + "/OrvanUninstall");
    }
}

// A link or a file planted under the folder's name (or a folder of another user) is refused:
// the names come back empty with a reason, and nothing is made through the link.
TEST(SystemLocations, PlantedTempFolderIsRefused)
{
    struct TCase {
        const char* Name;
        bool Runtime;
        const char* Planted;
    };
    const TCase cases[] = {
        {"link in the runtime folder", true, "run/orvan"},
        {"link in the cache", false, "cache/orvan/tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSandbox box;
        QDir().mkpath(box.Path("run"));
        QDir().mkpath(box.Path("cache/orvan"));
        QDir().mkpath(box.Path("elsewhere"));
        // Mode 0707 differs from the 0700 TempDir sets, so a change made through the link would
        // show in the check below.
        QFile::setPermissions(box.Path("elsewhere"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        ASSERT_TRUE(QFile::link(box.Path("elsewhere"), box.Path(c.Planted)));
        TEnvironment runtime("XDG_RUNTIME_DIR", c.Runtime ? box.Path("run") : QString());
        TEnvironment cache("XDG_CACHE_HOME", box.Path("cache"));
        QString error;
        EXPECT_EQ(SystemLocations::TempDir(&error), "");
        EXPECT_TRUE(error.contains(box.Path(c.Planted))) << error.toStdString();
        EXPECT_TRUE(error.contains("refused")) << error.toStdString();
        EXPECT_EQ(SystemLocations::TempBitmapFile(), "");
        EXPECT_EQ(SystemLocations::UninstallTempDir(), "");
        EXPECT_EQ(ModeOf(box.Path("elsewhere")), mode_t(0707)) << "the link's target is never changed";
        EXPECT_TRUE(QFileInfo(box.Path(c.Planted)).isSymLink());
    }
    // A plain file under the name.
    TSandbox box;
    QDir().mkpath(box.Path("run"));
    QFile(box.Path("run/orvan")).open(QIODevice::WriteOnly);
    TEnvironment runtime("XDG_RUNTIME_DIR", box.Path("run"));
    EXPECT_EQ(SystemLocations::TempDir(), "");
}

TEST(SystemLocations, TempFolderOfAnotherUserIsRefused)
{
    // Giving a folder to another user takes root, which the test command and CI run as.
    ASSERT_EQ(::geteuid(), 0u) << "run as root: this check gives a folder to another user";
    TSandbox box;
    QDir().mkpath(box.Path("run/orvan"));
    // The folder was made by root, the user this process runs as; the new owner 4242 is what makes
    // it foreign.
    ASSERT_EQ(::chown(QFile::encodeName(box.Path("run/orvan")).constData(), 4242, 4242), 0);
    TEnvironment runtime("XDG_RUNTIME_DIR", box.Path("run"));
    QString error;
    EXPECT_EQ(SystemLocations::TempDir(&error), "");
    EXPECT_TRUE(error.contains("another user")) << error.toStdString();
}

TEST(SystemLocations, ResolveCasePrefersAnExactMatch)
{
    TSandbox box;
    // Only album1 exists at first, so Album1 resolves to it. Once both spellings exist the exact
    // one wins, which needs a file system that tells case apart.
    QDir(box.ProgramFolder()).mkpath("Albums/album1");
    EXPECT_EQ(SystemLocations::ResolveCase(box.Path("Albums"), "Album1"), box.Path("Albums/album1"));
    QDir(box.ProgramFolder()).mkpath("Albums/Album1");
    EXPECT_EQ(SystemLocations::ResolveCase(box.Path("Albums"), "Album1"), box.Path("Albums/Album1"));
    // A name with no match comes back as given, and the folder's trailing slash is not doubled.
    EXPECT_EQ(SystemLocations::ResolveCase(box.Path("Albums/"), "New"), box.Path("Albums/New"));
    EXPECT_EQ(SystemLocations::ResolveCasePath(box.Path("ALBUMS/album1/")), box.Path("Albums/album1/"));
}

TEST(Shell, SplitCommandKeepsQuotedPartsAndNeverInterprets)
{
    // The file name holds a space, a quote and shell syntax, yet must arrive as one unchanged
    // argument: the quotes that group words are those of the command, not those of the inserted
    // name.
    const QString file = "/tmp/a b/$(rm -rf ~)/-x\".SHW";
    EXPECT_EQ(Shell::SplitCommand("\"/opt/Orvan Software/Reelvane\" \"%1\"", file),
              QStringList({"/opt/Orvan Software/Reelvane", file}));
    EXPECT_EQ(Shell::SplitCommand("prog %1 S", "x"), QStringList({"prog", "x", "S"}));
}

} // namespace
