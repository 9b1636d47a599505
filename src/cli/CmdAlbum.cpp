// glimmora-cli album: the album index and album folders of a program folder.
#include "albums/AlbumImport.h"
#include "albums/AlbumIndex.h"
#include "albums/AlbumTexts.h"
#include "albums/StoredNames.h"
#include "cli/CliCommand.h"
#include "common/Paths.h"
#include "common/StartupGlobals.h"
#include "platform/SystemLocations.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

namespace {

const char* const Usage = "usage: album --program-dir DIR list | create NAME | rename OLD NEW | delete NAME | "
                          "find FOLDER | import ALBUM_FOLDER [--answer yes|no|cancel|yes-all|no-all] FILE...";

TImportAnswer ParseAnswer(const QString& text)
{
    static const std::map<QString, TImportAnswer> answers { { "yes", iaYes }, { "no", iaNo }, { "cancel", iaCancel },
        { "yes-all", iaYesToAll }, { "no-all", iaNoToAll } };
    const auto it = answers.find(text);
    if (it == answers.end())
        throw TCliError { "--answer must be yes, no, cancel, yes-all or no-all: " + text, 2 };
    return it->second;
}

// A name from the index goes on one line of tab-separated output.
QString OneField(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    return text;
}

void RequireName(const QString& name)
{
    if (name.trimmed().isEmpty())
        throw TCliError { "an album needs a name", 2 };
}

// A change the index did not take: it cannot be written (a full disk, a read-only folder).
TCliError IndexNotWritten(const QString& what)
{
    return TCliError { what + ": the album index " + AlbumIndexFile() + " cannot be written" };
}

// How many of Files the import is meant to write: the answer given to every question decides
// for the photos the album holds already (as the import asks: the same name with ".JPG" in
// any letter case, also one imported just before); "cancel" stops at the first of them.
int PhotosMeantToImport(const QStringList& files, const QString& albumPath, bool answered, TImportAnswer answer)
{
    int meant = 0;
    QSet<QString> written; // base names in upper case
    for (const QString& file : files) {
        const QString name = PlainFileName(FileNameOfPath(file));
        if (name.isEmpty())
            continue;
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString base = dot < 0 ? name : name.left(dot);
        const bool held = written.contains(base.toUpper())
            || QFileInfo::exists(SystemLocations::ResolveCase(albumPath, base + QStringLiteral(".JPG")));
        const TImportAnswer given = answered ? answer : iaCancel;
        if (held && given == iaCancel)
            break;
        if (!held || given == iaYes || given == iaYesToAll) {
            ++meant;
            written.insert(base.toUpper());
        }
    }
    return meant;
}

int Import(TCliContext& c, QStringList args)
{
    QString answerText;
    const bool answered = TakeOption(args, "--answer", answerText);
    const TImportAnswer answer = answered ? ParseAnswer(answerText) : iaCancel;
    if (args.size() < 2)
        throw TCliError { Usage, 2 };
    const QString album = args.takeFirst();
    const QString albumPath
        = album.contains(PathDelim) ? QDir(album).absolutePath() + PathDelim : AlbumFolderPath(album);
    if (albumPath.isEmpty() || !QFileInfo(albumPath).isDir())
        throw TCliError { "no album folder " + album };
    QStringList files;
    for (const QString& f : args)
        files << QFileInfo(f).absoluteFilePath();

    TImportUi ui;
    QStringList unanswered;
    ui.AskOverwrite = [&](const QString& photo) {
        if (!answered)
            unanswered << photo;
        else
            *c.Err << AlbumTexts::OverwriteQuestion(photo) << ' ' << answerText << '\n';
        return answer;
    };
    ui.ReportCount = [&](int count) { *c.Out << AlbumTexts::ImportedCount(count) << '\n'; };
    const int meant = PhotosMeantToImport(files, albumPath, answered, answer);
    const TImportResult result = ImportPhotos(JoinSelectionText(files), albumPath, ui);
    if (!result.Error.isEmpty())
        throw TCliError { result.Error };
    // A photo that could not be written (a full disk, a read-only album) is no success.
    if (result.Imported < meant)
        throw TCliError { QStringLiteral("%1 of %2 photos could not be imported into %3")
                              .arg(meant - result.Imported)
                              .arg(meant)
                              .arg(albumPath) };
    if (!unanswered.isEmpty())
        throw TCliError { "photo " + unanswered.first() + " already exists; say --answer to overwrite or skip", 3 };
    return 0;
}

int Run(TCliContext& c)
{
    QStringList args = c.Args;
    QString programDir;
    if (!TakeOption(args, "--program-dir", programDir))
        throw TCliError { Usage, 2 };
    if (!QFileInfo(programDir).isDir())
        throw TCliError { "no folder " + programDir };
    ProgramDir = QDir(programDir).absolutePath();
    const QString verb = args.value(0);
    const int n = int(args.size());

    if (verb == "list" && n == 1) {
        for (const TAlbumEntry& e : ReadAlbumIndex())
            *c.Out << OneField(e.Name) << '\t' << OneField(e.Folder) << '\n';
        return 0;
    }
    if (verb == "create" && n == 2) {
        RequireName(args.at(1));
        if (AlbumExists(args.at(1)))
            throw TCliError { "album " + args.at(1) + " exists" };
        if (!QFileInfo::exists(AlbumIndexFile()))
            throw TCliError { "no album index in " + ProgramDir + " (list the albums once to create it)" };
        const QString folder = CreateAlbum(args.at(1));
        if (folder.isEmpty())
            throw TCliError { "album " + args.at(1) + " was not created: the album index " + AlbumIndexFile()
                + " or the folder " + AlbumsFolder() + " cannot be written" };
        // An album is its entry and its folder: an entry without one is no album made.
        if (!QFileInfo(AlbumFolderPath(folder)).isDir())
            throw TCliError { "album " + args.at(1) + ": its folder " + AlbumFolderPath(folder)
                + " cannot be made" };
        *c.Out << folder << '\n';
        return 0;
    }
    if (verb == "rename" && n == 3) {
        RequireName(args.at(2));
        if (!AlbumExists(args.at(1)))
            throw TCliError { "no album " + args.at(1) };
        if (AlbumExists(args.at(2)))
            throw TCliError { "album " + args.at(2) + " exists" };
        const QList<TAlbumEntry> before = ReadAlbumIndex();
        RenameAlbum(args.at(1), args.at(2));
        // The index as it is now says whether the change was written.
        if (ReadAlbumIndex() == before)
            throw IndexNotWritten("album " + args.at(1) + " was not renamed");
        return 0;
    }
    if (verb == "delete" && n == 2) {
        if (!AlbumExists(args.at(1)))
            throw TCliError { "no album " + args.at(1) };
        const QList<TAlbumEntry> before = ReadAlbumIndex();
        DeleteAlbum(args.at(1));
        if (ReadAlbumIndex() == before)
            throw IndexNotWritten("album " + args.at(1) + " was not deleted");
        return 0;
    }
    if (verb == "find" && n == 2) {
        const QString name = FindAlbumName(args.at(1));
        if (name.isEmpty())
            throw TCliError { "no album in folder " + args.at(1) };
        *c.Out << OneField(name) << '\n';
        return 0;
    }
    if (verb == "import")
        return Import(c, args.mid(1));
    throw TCliError { Usage, 2 };
}

const TCliCommand command("album",
    "  album --program-dir DIR list | create NAME | rename OLD NEW | delete NAME | find FOLDER\n"
    "  album --program-dir DIR import ALBUM_FOLDER [--answer yes|no|cancel|yes-all|no-all] FILE...\n"
    "      the album index Album.avq and the album folders under DIR/Albums",
    Run);

} // namespace
