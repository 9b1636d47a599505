/*
 * Keeps working states in folders named after the SHA-256 of the saved photo file, so a photo is
 * recognised by its content and not by its path. Keep hashes the file, writes the state into a
 * temporary folder, renames that into place and then prunes; Find hashes a file and reads the
 * folder of that name through ReadState. Entries lists the folders oldest first, and Prune,
 * EditableAgain, Hashes and TotalBytes build on it. No index is held in memory: the folder on disk
 * is read afresh on each call. RestoreComicState puts a state into a document.
 */
#include "document/ComicStore.h"

#include "common/Paths.h"
#include "common/IniFile.h"
#include "document/PhotoDocument.h"
#include "document/SceneFile.h"
#include "platform/AtomicWrite.h"
#include "platform/UserDirs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

constexpr char StateFile[] = "state.ini";
constexpr char PhotoFile[] = "photo.png";
constexpr char SceneFileName[] = "scene.ini";
constexpr char Section[] = "state";
// ReadState accepts this number and no other, so raising it makes the states already kept
// unreadable.
constexpr int Version = 1;

// Separates state folders from anything else that lies in the store folder. Upper-case digits do
// not match; toHex writes lower case.
bool IsHashName(const QString& name)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(name).hasMatch();
}

// What a leftover of an interrupted write is called.
bool IsLeftoverName(const QString& name)
{
    // These prefixes must match the templates that Keep gives to QTemporaryDir, or Prune and Clear
    // would miss the folders.
    return name.startsWith(QLatin1String(".tmp-")) || name.startsWith(QLatin1String(".old-"));
}

qint64 FolderBytes(const QString& folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

bool WriteText(const QString& file, const QString& text, QString* error)
{
    const QByteArray bytes = text.toUtf8();
    TAtomicFile f(AtomicWrite::NativePath(file));
    if (f.Open() && f.Write(bytes.constData(), size_t(bytes.size())) && f.Commit())
        return true;
    *error = QStringLiteral("\"%1\" can not be written: %2").arg(file, QString::fromLocal8Bit(f.ErrorText().c_str()));
    return false;
}

// A text file of the state, refused when missing or larger than Limit.
bool SmallFile(const QString& file, qint64 limit)
{
    const QFileInfo info(file);
    return info.isFile() && info.size() <= limit;
}

QImage::Format StoredFormat(int value)
{
    // Other values, including the 0 that a missing or unreadable number gives, fall back to
    // RGB888.
    switch (value) {
    case QImage::Format_RGB32: return QImage::Format_RGB32;
    case QImage::Format_ARGB32: return QImage::Format_ARGB32;
    case QImage::Format_ARGB32_Premultiplied: return QImage::Format_ARGB32_Premultiplied;
    default: return QImage::Format_RGB888;
    }
}

} // namespace

QString TComicStore::DefaultFolder() { return JoinPath(JoinPath(UserDirs::DataHome(), "glimmora"), "comics"); }

TComicStore::TComicStore(QString folder)
    : FFolder(std::move(folder))
{
}

QByteArray TComicStore::HashOfFile(const QString& file, qint64* size)
{
    // An empty result means the file could not be read, and Size is then left unchanged.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    if (size)
        *size = f.size();
    return hash.result().toHex();
}

QString TComicStore::WriteState(const QString& folder, const TComicState& state)
{
    QString error;
    if (!WriteKeptPicture(state.Photo, JoinPath(folder, PhotoFile), &error))
        return error;
    error = WriteSceneObjects(JoinPath(folder, SceneFileName), state.Objects);
    if (!error.isEmpty())
        return error;
    QStringList lines;
    // The path is percent-encoded so that a line break or '=' in it can not disturb the line
    // format: "a b=1" becomes "a%20b%3D1". Seventeen significant digits bring back the same
    // double.
    lines << QStringLiteral("[%1]").arg(Section) << QStringLiteral("version=%1").arg(Version)
          << QStringLiteral("path=") + QString::fromLatin1(QUrl::toPercentEncoding(state.SavedPath))
          << QStringLiteral("size=%1").arg(state.SavedSize)
          << QStringLiteral("hash=") + QString::fromLatin1(state.SavedHash)
          << QStringLiteral("saved=") + state.SavedAt.toUTC().toString(Qt::ISODate)
          << QStringLiteral("shownscale=") + QString::number(state.ShownScale, 'g', 17)
          << QStringLiteral("width=%1").arg(state.Photo.width()) << QStringLiteral("height=%1").arg(state.Photo.height())
          << QStringLiteral("format=%1").arg(int(state.Photo.format()));
    // Written last: a folder without it was never finished.
    if (!WriteText(JoinPath(folder, StateFile), lines.join(u'\n') + u'\n', &error))
        return error;
    return QString();
}

TComicLookup TComicStore::ReadState(const QString& folder, TComicState& state, QString* reason, qint64 maxPixels)
{
    state = TComicState();
    // Clears the state as well, so that a caller does not see the fields read before the failure.
    const auto damaged = [reason, &state](const QString& why) {
        state = TComicState();
        if (reason)
            *reason = why;
        return TComicLookup::Damaged;
    };
    const QString stateFile = JoinPath(folder, StateFile);
    if (!SmallFile(stateFile, MaxStateTextBytes))
        return damaged(QStringLiteral("the state description is missing or too large"));
    const auto value = [&stateFile](const char* key) { return ReadIniValue(stateFile, Section, key).trimmed(); };
    bool ok = false;
    // A missing version reads as 0 and fails here too, before the other fields are interpreted.
    if (value("version").toInt(&ok) != Version || !ok)
        return damaged(QStringLiteral("the state has an unknown version"));
    state.SavedPath = QString::fromUtf8(QByteArray::fromPercentEncoding(value("path").toLatin1()));
    state.SavedSize = value("size").toLongLong(&ok);
    if (!ok || state.SavedSize < 0)
        return damaged(QStringLiteral("the state has no file size"));
    state.SavedHash = value("hash").toLatin1();
    if (!IsHashName(QString::fromLatin1(state.SavedHash)))
        return damaged(QStringLiteral("the state has no content hash"));
    state.SavedAt = QDateTime::fromString(value("saved"), Qt::ISODate);
    if (!state.SavedAt.isValid())
        return damaged(QStringLiteral("the state has no save time"));
    state.ShownScale = value("shownscale").toDouble(&ok);
    if (!ok || !std::isfinite(state.ShownScale) || state.ShownScale <= 0 || state.ShownScale > 1e4)
        return damaged(QStringLiteral("the state has no shown scale"));
    const int width = value("width").toInt(&ok);
    // Read only when the width was a number, because a second toInt would overwrite that result in
    // ok. The product below is taken in 64 bits: 70000 x 70000 is 4900000000 and does not fit a
    // 32-bit int.
    const int height = ok ? value("height").toInt(&ok) : 0;
    if (!ok || width <= 0 || height <= 0 || qint64(width) * height > maxPixels)
        return damaged(QStringLiteral("the state has no photo size"));
    // The limit above was applied to the size written in state.ini, but the picture file has a
    // size of its own. So the limit is passed on as well, and the real size is compared with the
    // written one.
    state.Photo = ReadKeptPicture(JoinPath(folder, PhotoFile), maxPixels, StoredFormat(value("format").toInt()));
    if (state.Photo.isNull() || state.Photo.size() != QSize(width, height))
        return damaged(QStringLiteral("the kept photo can not be read"));
    const QString scene = JoinPath(folder, SceneFileName);
    if (!SmallFile(scene, MaxSceneBytes))
        return damaged(QStringLiteral("the objects are missing or too large"));
    TSceneTarget target{state.Photo.size(), state.Photo.size()};
    target.MaxPixels = maxPixels;
    const QString error = ReadSceneObjects(scene, target, state.Objects);
    if (!error.isEmpty()) {
        state = TComicState();
        return damaged(QStringLiteral("the objects can not be read: %1").arg(error));
    }
    return TComicLookup::Found;
}

QString TComicStore::Keep(const QString& savedFile, const QImage& photo, const QList<TPhotoObject>& objects,
                          double shownScale, const QDateTime& now)
{
    if (photo.isNull())
        return QStringLiteral("there is no photo");
    TComicState state;
    state.Photo = photo;
    state.Objects = objects;
    state.ShownScale = shownScale;
    state.SavedPath = QFileInfo(savedFile).absoluteFilePath();
    // Hashes the file as it lies on disk, so Keep must run after the photo has been saved; Find
    // computes the same hash later to get back to this state.
    state.SavedHash = HashOfFile(savedFile, &state.SavedSize);
    state.SavedAt = now.toUTC();
    if (state.SavedHash.isEmpty())
        return QStringLiteral("\"%1\" can not be read").arg(savedFile);
    if (!QDir().mkpath(FFolder))
        return QStringLiteral("the folder \"%1\" can not be made").arg(FFolder);

    // Made inside the store folder so that the rename below stays within one folder, and under a
    // name that Entries does not take for a state.
    QTemporaryDir temp(JoinPath(FFolder, ".tmp-XXXXXX"));
    if (!temp.isValid())
        return QStringLiteral("no temporary folder in \"%1\": %2").arg(FFolder, temp.errorString());
    const QString error = WriteState(temp.path(), state);
    if (!error.isEmpty())
        return error; // the temporary folder goes with Temp
    const QString target = JoinPath(FFolder, QString::fromLatin1(state.SavedHash));
    QString old;
    if (QFileInfo::exists(target)) {
        // The same content saved again: the new state replaces the old one.
        QTemporaryDir aside(JoinPath(FFolder, ".old-XXXXXX"));
        if (!aside.isValid())
            return QStringLiteral("no temporary folder in \"%1\"").arg(FFolder);
        // Only the unique name is wanted: the empty folder is removed so that the rename can take
        // its name, and automatic removal is off so that the old state survives until the new one
        // is in place.
        aside.setAutoRemove(false);
        old = aside.path();
        QDir().rmdir(old);
        if (!QDir().rename(target, old))
            return QStringLiteral("\"%1\" can not be replaced").arg(target);
    }
    // If the new state can not take its place, the old one is moved back, so that saving the same
    // content again does not cost the state already kept.
    if (!QDir().rename(temp.path(), target)) {
        if (!old.isEmpty())
            QDir().rename(old, target);
        return QStringLiteral("\"%1\" can not be written").arg(target);
    }
    // Switched off only now: on the returns before this, Temp still has to delete its folder.
    temp.setAutoRemove(false);
    if (!old.isEmpty())
        QDir(old).removeRecursively();
    // Earlier saves to the same path: that file has been replaced.
    for (const TEntry& e : Entries()) {
        // A path saved first with content A and then with content B keeps only the state of B. The
        // folder just written carries the current hash and is skipped.
        if (e.Path == state.SavedPath && QFileInfo(e.Folder).fileName() != QString::fromLatin1(state.SavedHash))
            QDir(e.Folder).removeRecursively();
    }
    // Runs last, so that the new state counts towards the limits.
    Prune(now);
    return QString();
}

TComicLookup TComicStore::FindByHash(const QByteArray& hash, qint64 size, TComicState& state, QString* reason) const
{
    state = TComicState();
    if (!IsHashName(QString::fromLatin1(hash)) || !Holds(hash))
        return TComicLookup::None;
    const TComicLookup result = ReadState(JoinPath(FFolder, QString::fromLatin1(hash)), state, reason, MaxPixels);
    // The folder name could differ from what state.ini inside it says, so both the hash and the
    // size must agree with the file being looked for.
    if (result == TComicLookup::Found && (state.SavedHash != hash || state.SavedSize != size)) {
        state = TComicState();
        if (reason)
            *reason = QStringLiteral("the state belongs to another file");
        return TComicLookup::Damaged;
    }
    return result;
}

TComicLookup TComicStore::Find(const QString& file, TComicState& state, QString* reason) const
{
    state = TComicState();
    // With no store folder there is nothing to find, so the cost of hashing the file is spared.
    if (!QFileInfo(FFolder).isDir())
        return TComicLookup::None;
    qint64 size = 0;
    const QByteArray hash = HashOfFile(file, &size);
    if (hash.isEmpty())
        return TComicLookup::None;
    return FindByHash(hash, size, state, reason);
}

// Looks at the name and the folder only; a state that ReadState would call damaged still counts as
// held.
bool TComicStore::Holds(const QByteArray& hash) const
{
    return IsHashName(QString::fromLatin1(hash)) && QFileInfo(JoinPath(FFolder, QString::fromLatin1(hash))).isDir();
}

QList<TComicStore::TEntry> TComicStore::Entries() const
{
    QList<TEntry> entries;
    const QFileInfoList folders = QDir(FFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : folders) {
        if (!IsHashName(info.fileName()))
            continue;
        // A folder whose description is missing or too large is still listed, with what the file
        // system knows about it, so that Prune and TotalBytes take it into account.
        TEntry e;
        e.Folder = info.absoluteFilePath();
        const QString stateFile = JoinPath(e.Folder, StateFile);
        if (SmallFile(stateFile, MaxStateTextBytes)) {
            e.Path = QString::fromUtf8(
                QByteArray::fromPercentEncoding(ReadIniValue(stateFile, Section, "path").trimmed().toLatin1()));
            e.SavedAt = QDateTime::fromString(ReadIniValue(stateFile, Section, "saved").trimmed(), Qt::ISODate);
            bool ok = false;
            e.SavedSize = ReadIniValue(stateFile, Section, "size").trimmed().toLongLong(&ok);
            // No file has this size, so EditableAgain does not match such an entry by accident.
            if (!ok)
                e.SavedSize = -1;
        }
        // Sorting and the age limit need a date, so the folder's own modification time stands in.
        if (!e.SavedAt.isValid())
            e.SavedAt = info.lastModified().toUTC();
        e.Bytes = FolderBytes(e.Folder);
        entries.append(e);
    }
    // Prune depends on the oldest entry coming first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TEntry& a, const TEntry& b) { return a.SavedAt < b.SavedAt; });
    return entries;
}

void TComicStore::Prune(const QDateTime& now)
{
    // Leftovers of a write that was stopped; an hour old at least, so another editor's write
    // in progress is left alone.
    const QFileInfoList all = QDir(FFolder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : all) {
        // Exactly 3600 seconds is still kept. A modification time later than Now gives a negative
        // difference and is kept as well.
        if (IsLeftoverName(info.fileName()) && info.lastModified().toUTC().secsTo(now) > 3600)
            QDir(info.absoluteFilePath()).removeRecursively();
    }
    QList<TEntry> entries = Entries();
    const QDateTime oldest = now.addDays(-MaxAgeDays);
    qint64 total = 0;
    for (const TEntry& e : entries)
        total += e.Bytes;
    for (const TEntry& e : entries) {
        // Both limits must be met to stop, and since the entries come oldest first, the ones after
        // it are young enough too. With a limit of 100 and recent entries of 40, 30 and 50, the 40
        // goes and the remaining 80 fit.
        if (e.SavedAt >= oldest && total <= MaxBytes)
            break;
        // A folder that can not be removed still counts towards the total, so a younger one may
        // have to go in its place.
        if (QDir(e.Folder).removeRecursively())
            total -= e.Bytes;
    }
}

bool TComicStore::Clear()
{
    bool ok = true;
    const QFileInfoList all = QDir(FFolder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : all) {
        // The removal stands before "&& ok" so that one failure does not keep the others from
        // being tried. Folders with other names stay.
        if (IsHashName(info.fileName()) || IsLeftoverName(info.fileName()))
            ok = QDir(info.absoluteFilePath()).removeRecursively() && ok;
    }
    return ok;
}

QStringList TComicStore::EditableAgain(const QStringList& files) const
{
    QStringList found;
    if (!QFileInfo(FFolder).isDir())
        return found;
    // Comparing sizes first saves reading whole files: only a file exactly as large as a kept one
    // is hashed.
    QSet<qint64> sizes;
    for (const TEntry& e : Entries())
        sizes.insert(e.SavedSize);
    for (const QString& file : files) {
        if (!sizes.contains(QFileInfo(file).size()))
            continue;
        // An unreadable file gives an empty hash, which Holds refuses. A hit means that the folder
        // exists; Find may still report its state as damaged.
        if (Holds(HashOfFile(file)))
            found << file;
    }
    return found;
}

QList<QByteArray> TComicStore::Hashes() const
{
    // In the order of Entries, so the oldest save comes first.
    QList<QByteArray> hashes;
    for (const TEntry& e : Entries())
        hashes.append(QFileInfo(e.Folder).fileName().toLatin1());
    return hashes;
}

qint64 TComicStore::TotalBytes() const
{
    // Leftovers of stopped writes are not included, since Entries lists folders with hash names
    // only.
    qint64 total = 0;
    for (const TEntry& e : Entries())
        total += e.Bytes;
    return total;
}

bool RestoreComicState(TPhotoDocument& document, const TComicState& state)
{
    // A photo that the document refuses ends the restore here, before an object is added.
    if (!document.SetPhoto(state.Photo))
        return false;
    for (const TPhotoObject& o : state.Objects)
        document.AddObjectKeepingSequence(o);
    // A fresh start: what was kept is not a step to undo.
    document.UndoStack()->clear();
    // Comes after the photo and the objects are in, so that putting them there does not count as
    // an unsaved change.
    document.SetUnmodified();
    document.SetShownScale(state.ShownScale);
    return true;
}
