// A kept working state of a saved photo as the editor reads it back from the store when the
// photo is opened again: the input holds the state's files one after another, separated by
// Fuzz::PartSeparator (state.ini, scene.ini, photo.png, then the pictures
// scene-picture1.png, ...). TComicStore::ReadState reads the folder, and a state it accepts is
// put into a document and saved, which draws every object. An input that starts as a project
// file does (ComicProject::Magic) is read as one with ComicProject::Read and Preview instead.
#include "FuzzSupport.h"

#include "canvas/ImageCard.h"
#include "common/ResourceText.h"
#include "common/StartupGlobals.h"
#include "document/ComicProject.h"
#include "document/ComicStore.h"
#include "document/PhotoDocument.h"
#include "platform/Fonts.h"

#include <QFile>

namespace {
QString GFolder, GOutput, GProject;

void Check(TComicLookup result, const TComicState& state, const QString& reason);

void ReadState(const QByteArray& input)
{
    Fuzz::EmptyFolder(GFolder);
    if (input.startsWith(QByteArray(ComicProject::Magic, 8))) {
        Fuzz::WriteFile(GProject, input);
        ComicProject::Preview(GProject);
        TComicState state;
        QString reason;
        const TComicLookup result = ComicProject::Read(GProject, state, &reason, Fuzz::MaxPixels);
        Check(result, state, reason);
        return;
    }
    QList<QByteArray> files;
    const QByteArray separator(Fuzz::PartSeparator);
    qsizetype from = 0;
    while (files.size() < 16) {
        const qsizetype at = input.indexOf(separator, from);
        files << input.mid(from, at < 0 ? -1 : at - from);
        if (at < 0)
            break;
        from = at + separator.size();
    }
    static const char* names[] = {"state.ini", "scene.ini", "photo.png"};
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString name = i < 3 ? QString::fromLatin1(names[i]) : QStringLiteral("scene-picture%1.png").arg(i - 2);
        Fuzz::WriteFile(GFolder + "/" + name, files[i]);
    }

    TComicState state;
    QString reason;
    Check(TComicStore::ReadState(GFolder, state, &reason, Fuzz::MaxPixels), state, reason);
}

void Check(TComicLookup result, const TComicState& state, const QString& reason)
{
    if (result != TComicLookup::Found) {
        // Refused: nothing of it is handed out, and the reason is given.
        FUZZ_CHECK(result == TComicLookup::Damaged && !reason.isEmpty(), QStringLiteral("refused without a reason"));
        FUZZ_CHECK(state.Photo.isNull() && state.Objects.isEmpty(), QStringLiteral("a refused state gave: %1").arg(reason));
        return;
    }
    FUZZ_CHECK(!state.Photo.isNull() && qint64(state.Photo.width()) * state.Photo.height() <= Fuzz::MaxPixels,
               QStringLiteral("photo %1 x %2").arg(state.Photo.width()).arg(state.Photo.height()));
    FUZZ_CHECK(state.SavedHash.size() == 64, QStringLiteral("hash %1").arg(QString::fromLatin1(state.SavedHash)));
    for (const TPhotoObject& o : state.Objects)
        FUZZ_CHECK(o.Kind != okPicture || (!o.Source.isNull() && qint64(o.Source.width()) * o.Source.height() <= Fuzz::MaxPixels),
                   QStringLiteral("a picture object without its picture"));
    TPhotoDocument doc;
    doc.AskEnlarge = [] { return false; };
    FUZZ_CHECK(RestoreComicState(doc, state), QStringLiteral("the state's photo was not taken"));
    FUZZ_CHECK(doc.Objects().size() == state.Objects.size() && doc.UndoStack()->count() == 0 && !doc.IsModified(),
               QStringLiteral("restored %1 of %2 objects").arg(doc.Objects().size()).arg(state.Objects.size()));
    QFile::remove(GOutput);
    doc.Save(GOutput);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::EnsureApplication(true);
    Fonts::InstallSubstitutions();
    SetStartupGlobals(2, "Glimmora");
    Res::InstallStringTable(&Res::EditorStringTable());
    TDisplayCopy::SetScreenSize(QSize(1024, 768));
    GFolder = Fuzz::WorkDir("comicstate/state");
    GOutput = Fuzz::WorkDir("comicstate") + "/output.bmp";
    GProject = Fuzz::WorkDir("comicstate") + "/input.glimproj";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadState(Fuzz::Bytes(data, size));
    return 0;
}
