// The installation's list of installed files, read by the uninstaller: ParseInstallList on the
// bytes, then the removal of an installation whose Uninstall.lst holds them. Whatever the list
// says, the removal deletes nothing outside the installation folder (a neighbour folder with
// files, reached by "..", by an absolute path and by a link inside the installation), and every
// entry the parser accepts is a plain relative path.
#include "FuzzSupport.h"

#include "uninstaller/InstallList.h"
#include "uninstaller/UninstallCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString GWork;

void Make(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Fuzz::WriteFile(path, bytes);
}

const QStringList Outside{QStringLiteral("outside/keep.txt"), QStringLiteral("outside/sub/keep.txt"),
                          QStringLiteral("outside/Uninstall.ini")};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(false);
    GWork = Fuzz::WorkDir("installlist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);
    int refused = 0;
    for (const QString& entry : Uninstall::ParseInstallList(bytes, &refused)) {
        FUZZ_CHECK(Uninstall::IsPlainRelativePath(entry), entry);
        FUZZ_CHECK(!entry.startsWith(u'/') && !entry.split(u'/').contains(QStringLiteral("..")), entry);
    }
    FUZZ_CHECK(refused >= 0, QString::number(refused));

    // A neighbour of the installation, and an installation with a link out to it.
    const QString install = GWork + "/Orvan Software/Glimmora";
    QDir(GWork + "/Orvan Software").removeRecursively();
    for (const QString& name : Outside)
        Make(GWork + "/" + name, "the user's");
    Make(install + "/Glimmora", "program");
    Make(install + "/Uninstall.ini", "[Uninstall]\nProgram=Glimmora\n");
    Make(install + "/Help/PhotoHelp.html", "help");
    Make(install + "/user.txt", "the user's");
    QFile::link(GWork + "/outside", install + "/out");
    Make(install + "/" + Uninstall::InstallListName, bytes);

    Uninstall::TUninstaller uninstaller(QStringLiteral("Glimmora"), install);
    uninstaller.AlsoDeleteAlbums = true;
    (void)uninstaller.CountFiles(install);
    uninstaller.DeleteTree(install);

    for (const QString& name : Outside)
        FUZZ_CHECK(QFileInfo(GWork + "/" + name).isFile(), name + " outside the installation is gone");
    // The link is never deleted, so the folder stays with it.
    FUZZ_CHECK(QFileInfo(install + "/out").isSymLink(), QStringLiteral("the link out of the installation is gone"));
    return 0;
}
