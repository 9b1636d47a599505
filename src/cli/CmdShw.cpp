// glimmora-cli shw: slideshow containers from the command line.
#include "cli/CliCommand.h"
#include "slideshow/PictureList.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

const char* const Usage = "usage: shw append CONTAINER PHOTO [SOUND] | list CONTAINER | extract CONTAINER RECORD DIR";

// A name from the file goes on one line of tab-separated output.
QString OneField(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    return text;
}

int Run(TCliContext& c)
{
    const QStringList& a = c.Args;
    const QString verb = a.value(0);
    if (verb == "append" && (a.size() == 3 || a.size() == 4)) {
        TSoundPictureList list(QFileInfo(a.at(1)).absoluteFilePath());
        list.AppendPictureWithSound(a.at(2), a.value(3));
        return 0;
    }
    if (verb == "list" && a.size() == 2) {
        const QString path = QFileInfo(a.at(1)).absoluteFilePath();
        if (!QFileInfo(path).isFile())
            throw TCliError { "no slideshow " + a.at(1) };
        TPictureList list(path);
        int record = 1;
        for (const TSlideEntry& e : list.ReadEntries())
            *c.Out << record++ << '\t' << e.StartBlock << '\t' << e.Size << '\t' << e.SoundOf << '\t'
                   << OneField(e.FileName) << '\n';
        return 0;
    }
    if (verb == "extract" && a.size() == 4) {
        const QString path = QFileInfo(a.at(1)).absoluteFilePath();
        if (!QFileInfo(path).isFile())
            throw TCliError { "no slideshow " + a.at(1) };
        if (!QFileInfo(a.at(3)).isDir())
            throw TCliError { "no folder " + a.at(3) };
        TPictureList list(path);
        list.SetTempFolder(QDir(a.at(3)).absolutePath());
        list.ExtractEntry(ParseInt(a.at(2), "RECORD"));
        *c.Out << list.ExtractedFile() << '\n';
        return 0;
    }
    throw TCliError { Usage, 2 };
}

const TCliCommand command("shw",
    "  shw append CONTAINER PHOTO [SOUND] | list CONTAINER | extract CONTAINER RECORD DIR\n"
    "      slideshow containers (*.SHW): add a photo (and its sound), list the records\n"
    "      (record, start block, size, sound of, file name), extract one record",
    Run);

} // namespace
