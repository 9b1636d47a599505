// glimmora-cli shw: slideshow containers from the command line.
#include "cli/CliCommand.h"
#include "slideshow/PictureList.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Works on slideshow containers through four verbs. Run picks the verb from the first argument
// and, except for create, the number of arguments; whatever fits no form ends in the usage error.
// Create has an option loop of its own and gathers photos and sounds separately before joining
// them into sources, while the other verbs take their arguments by position. Container paths are
// made absolute before use, but error messages mostly show them as typed.
const char* const Usage = "usage: shw create CONTAINER PHOTO... [--sound N FILE]... [--force] | append CONTAINER PHOTO "
                          "[SOUND] | list CONTAINER | extract CONTAINER RECORD DIR [--force]";

// A name from the file goes on one line of tab-separated output.
QString OneField(QString text)
{
    // Tabs, line breaks and other control characters become question marks, so a stored name
    // cannot add a column or a line: a name with a tab between a and b prints as a?b. text is a
    // copy, so the entry keeps its name.
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    return text;
}

// create CONTAINER PHOTO... [--sound N FILE]... [--force]: N counts the photos from 1.
int Create(TCliContext& c)
{
    QStringList photos;
    QList<std::pair<int, QString>> sounds;
    bool force = false;
    // Starts at 1 because argument 0 is the verb.
    for (int i = 1; i < c.Args.size(); ++i) {
        const QString& arg = c.Args.at(i);
        if (arg == "--force") {
            force = true;
        } else if (arg == "--sound") {
            // Both values must be there. With create c.shw a.jpg --sound 1 x.wav there are 6
            // arguments and i is 3, so i + 2 is 5, the last valid index.
            if (i + 2 >= c.Args.size())
                throw TCliError { "--sound needs a photo number and a file", 2 };
            // Sounds are set aside until all photos are known, so --sound may come before the
            // photo it belongs to.
            sounds.append({ParseInt(c.Args.at(i + 1), "--sound N"), c.Args.at(i + 2)});
            i += 2;
        } else if (arg.startsWith("--")) {
            throw TCliError { "unknown option " + arg, 2 };
        } else {
            photos.append(arg);
        }
    }
    if (photos.size() < 2)
        throw TCliError { Usage, 2 };
    const QString container = photos.takeFirst();
    if (const TResult name = CheckContainerName(container); !name)
        throw TCliError { name.Text() };
    const QString path = QFileInfo(container).absoluteFilePath();
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // asked about too. force is not passed on to CreateSlideshow; this is the only place where
    // Create uses it.
    if (!force && (QFileInfo::exists(path) || QFileInfo(path).isSymLink()))
        throw TCliError { container + " exists already (--force replaces it)" };

    QList<TSlideSource> sources;
    for (const QString& photo : photos)
        sources.append({photo, {}});
    for (const auto& [n, file] : sounds) {
        // N counts from 1 and the list from 0, so with 3 photos N may be 1 to 3, and 3 means
        // sources[2].
        if (n < 1 || n > sources.size())
            throw TCliError { QStringLiteral("--sound %1: there is no photo %1").arg(n), 2 };
        // A second sound for the same photo is refused instead of quietly replacing the first.
        if (!sources[n - 1].Sound.isEmpty())
            throw TCliError { QStringLiteral("--sound %1: photo %1 has a sound already").arg(n), 2 };
        sources[n - 1].Sound = file;
    }
    CreateSlideshow(path, sources);
    *c.Out << path << '\n';
    return 0;
}

int Run(TCliContext& c)
{
    const QStringList& a = c.Args;
    // Without arguments this is empty and matches no verb, so the usage error follows.
    const QString verb = a.value(0);
    if (verb == "create")
        return Create(c);
    if (verb == "append" && (a.size() == 3 || a.size() == 4)) {
        TSoundPictureList list(QFileInfo(a.at(1)).absoluteFilePath());
        // a.value(3) is an empty string when no SOUND was given.
        list.AppendPictureWithSound(a.at(2), a.value(3));
        return 0;
    }
    if (verb == "list" && a.size() == 2) {
        const QString path = QFileInfo(a.at(1)).absoluteFilePath();
        if (!QFileInfo(path).isFile())
            throw TCliError { "no slideshow " + a.at(1) };
        TPictureList list(path);
        // Records are numbered from 1 in the order ReadEntries gives them.
        int record = 1;
        for (const TSlideEntry& e : list.ReadEntries())
            *c.Out << record++ << '\t' << e.StartBlock << '\t' << e.Size << '\t' << e.SoundOf << '\t'
                   << OneField(e.FileName) << '\n';
        return 0;
    }
    // A fifth argument counts only if it is exactly --force, so below the count alone tells
    // whether it was given.
    if (verb == "extract" && (a.size() == 4 || (a.size() == 5 && a.at(4) == "--force"))) {
        const bool force = a.size() == 5;
        const QString path = QFileInfo(a.at(1)).absoluteFilePath();
        if (!QFileInfo(path).isFile())
            throw TCliError { "no slideshow " + a.at(1) };
        // The folder has to exist already; it is not created here.
        if (!QFileInfo(a.at(3)).isDir())
            throw TCliError { "no folder " + a.at(3) };
        TPictureList list(path);
        list.SetTempFolder(QDir(a.at(3)).absolutePath());
        // The user's own copy: on the disk before it is reported, an existing file kept unless
        // told otherwise.
        list.SetExtractOptions({.ReplaceExisting = force, .Flush = true});
        try {
            list.ExtractEntry(ParseInt(a.at(2), "RECORD"));
        } catch (const TInOutError& e) {
            // Only the refusal to replace a file is reworded, to mention --force. The failure is
            // known by its text id, so a change of that id must be made here too.
            if (!force && e.Failure().TextId() == QLatin1String("FileExistsAlready"))
                throw TCliError { list.ExtractedFile() + " exists already (--force replaces it)" };
            // A bare throw passes on the same exception with its type and details intact.
            throw;
        }
        *c.Out << list.ExtractedFile() << '\n';
        return 0;
    }
    throw TCliError { Usage, 2 };
}

// This longer text is the command's help; the short Usage above goes into the usage errors. A
// change to the grammar belongs in both.
const TCliCommand command("shw",
    "  shw create CONTAINER PHOTO... [--sound N FILE]... [--force]\n"
    "      a new slideshow of the photos in order, FILE the sound of photo N (from 1); an\n"
    "      existing CONTAINER is replaced only with --force, and only by a complete one\n"
    "  shw append CONTAINER PHOTO [SOUND] | list CONTAINER | extract CONTAINER RECORD DIR [--force]\n"
    "      slideshow containers (*.SHW): add a photo (and its sound), list the records\n"
    "      (record, start block, size, sound of, file name), extract one record (a file of\n"
    "      its name in DIR is replaced only with --force)",
    Run);

} // namespace
