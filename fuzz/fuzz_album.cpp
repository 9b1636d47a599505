// The album index as the editor and the importer use it: the list, the lookups by folder and
// by name, and a create, a rename and deletions on a copy of the index inside a program folder
// of our own. Deleting an album may remove its folder below Albums, never anything else: a
// linked album folder points outside, and what it points at must stay.
#include "FuzzSupport.h"

#include "albums/AlbumIndex.h"
#include "common/StartupGlobals.h"

#include <QDir>
#include <QFile>

namespace {
QString GFolder, GProgram, GOutside;
QStringList GOutsideTree;

void MakeProgramFolder()
{
    Fuzz::EmptyFolder(GProgram);
    QDir(GProgram).mkpath("Albums/Album1");
    QDir(GProgram).mkpath("Albums/Album2");
    Fuzz::WriteFile(GProgram + "/Albums/Album1/photo.jpg", "not really a photo");
    // A linked album folder, and a link as the whole Albums entry of one album.
    QFile::link(GOutside + "/kept", GProgram + "/Albums/Album3");
    QFile::link(GOutside + "/kept/photo.jpg", GProgram + "/Albums/Album2/linked.jpg");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(false);
    GFolder = Fuzz::WorkDir("album");
    GProgram = Fuzz::WorkDir("album/program");
    GOutside = Fuzz::WorkDir("album/outside");
    QDir(GOutside).mkpath("kept");
    Fuzz::WriteFile(GOutside + "/kept/photo.jpg", "a photo outside the program folder");
    GOutsideTree = Fuzz::ListTree(GOutside);
    ProgramDir = GProgram;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MakeProgramFolder();
    Fuzz::WriteFile(AlbumIndexFile(), Fuzz::Bytes(data, size));

    const QList<TAlbumEntry> entries = ReadAlbumIndex();
    for (const TAlbumEntry& entry : entries) {
        FindAlbumName(entry.Folder);
        FUZZ_CHECK(AlbumExists(entry.Name), QStringLiteral("listed album \"%1\" not found").arg(entry.Name));
        AlbumFolderPath(entry.Folder);
    }

    const QString name = QStringLiteral("Fuzz album");
    const QString folder = CreateAlbum(name);
    FUZZ_CHECK(!folder.isEmpty(), QStringLiteral("no album created"));
    FUZZ_CHECK(FindAlbumName(folder) == name, QStringLiteral("%1 holds \"%2\"").arg(folder, FindAlbumName(folder)));
    FUZZ_CHECK(QDir(AlbumFolderPath(folder)).exists(), folder);

    const QString renamed = QStringLiteral("Renamed album");
    RenameAlbum(entries.isEmpty() ? name : entries.first().Name, renamed);
    FUZZ_CHECK(AlbumExists(renamed), QStringLiteral("renamed album missing"));

    for (const TAlbumEntry& entry : ReadAlbumIndex())
        DeleteAlbum(entry.Name);
    DeleteAlbum(renamed);

    // Nothing outside the program folder was touched, nothing appeared beside it.
    FUZZ_CHECK(Fuzz::ListTree(GOutside) == GOutsideTree, Fuzz::ListTree(GOutside).join(", "));
    FUZZ_CHECK(Fuzz::ReadFile(GOutside + "/kept/photo.jpg") == "a photo outside the program folder", "changed");
    const QStringList top = QDir(GFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    FUZZ_CHECK(top == QStringList({"outside", "program"}), top.join(", "));
    return 0;
}
