/*
 * Packs a working state into a single container and unpacks it again, leaving the format of the
 * individual parts to TComicStore. Write draws the photo, makes a JPEG preview, lets the store
 * write the state into a temporary folder and then copies those files as records into an atomic
 * file. Read goes the other way: FILE records become files in a temporary folder, which the store
 * then reads back. Read and Preview share ForEachRecord, which checks a record's length against
 * the file size before the callback sees it.
 */
#include "document/ComicProject.h"

#include "imaging/Codecs.h"
#include "common/Paths.h"
#include "imaging/ThumbnailCache.h"
#include "document/PhotoDocument.h"
#include "platform/AtomicWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <cerrno>

namespace ComicProject {

namespace {

// Leaves out the terminating null of the Magic literal: seven letters and the byte 0x01.
constexpr qint64 MagicSize = 8;
constexpr int MaxFiles = 256;

// Names from a project become paths in a temporary folder, so slashes and a leading dot are
// refused: "photo.png" passes, "../a" and ".a" do not.
bool SafeName(const QString& name)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,99}$"));
    return safe.match(name).hasMatch() && name != u"." && name != u"..";
}

// The header takes 12 bytes, which ForEachRecord relies on: a payload of 5 bytes gives a record of
// 17.
QByteArray Record(const char tag[4], const QByteArray& payload)
{
    QByteArray r(tag, 4);
    char length[8];
    qToLittleEndian<quint64>(quint64(payload.size()), length);
    r.append(length, 8);
    r.append(payload);
    return r;
}

bool WriteAll(TAtomicFile& f, const QByteArray& bytes) { return f.Write(bytes.constData(), size_t(bytes.size())); }

// The preview as a file manager's cached thumbnail; a failure only costs the thumbnail.
void WriteThumbnail(const QString& file, const QImage& rendered)
{
    // boundedTo keeps a small photo from being enlarged: 1024 x 512 becomes 256 x 128, while 100 x
    // 80 stays as it is.
    const QImage thumb = rendered.scaled(QSize(256, 256).boundedTo(rendered.size()), Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation);
    TThumbnailCache().Write(QFileInfo(file), TThumbnailSize::Large, thumb, rendered.size());
}

} // namespace

QString ThumbnailPath(const QString& file)
{
    return TThumbnailCache().EntryPath(QFileInfo(file).absoluteFilePath(), TThumbnailSize::Large);
}

bool IsProjectFile(const QString& file)
{
    // A file shorter than the magic yields fewer bytes and so compares unequal; no separate length
    // check is needed.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(MagicSize) == QByteArray(Magic, MagicSize);
}

QImage Render(const TComicState& state)
{
    TPhotoDocument doc;
    // Set before the state is restored, so that a question about enlarging is answered with no
    // instead of needing a user.
    doc.AskEnlarge = [] { return false; };
    if (!RestoreComicState(doc, state))
        return {};
    return doc.Flatten(doc.OutputSize());
}

QString Write(const QString& file, const TComicState& given)
{
    TComicState state = given;
    // The preview: what a save of the photo would give, made small.
    const QImage rendered = Render(state);
    if (rendered.isNull())
        return QStringLiteral("the photo can not be drawn");
    QString error;
    const QByteArray preview = EncodeJpegData(
        rendered.scaled(QSize(PreviewSide, PreviewSide).boundedTo(rendered.size()), Qt::KeepAspectRatio,
                        Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888),
        85, &error);
    if (preview.isEmpty())
        return error.isEmpty() ? QStringLiteral("the preview can not be made") : error;
    // A project stands for itself: its state names the preview as the file it belongs to.
    state.SavedPath = QFileInfo(file).absoluteFilePath();
    // ReadState refuses a state without a 64-digit hash, a size or a valid save time, so the
    // preview supplies the first two and the current time fills in a missing date.
    state.SavedSize = preview.size();
    state.SavedHash = QCryptographicHash::hash(preview, QCryptographicHash::Sha256).toHex();
    if (!state.SavedAt.isValid())
        state.SavedAt = QDateTime::currentDateTimeUtc();

    QTemporaryDir temp;
    if (!temp.isValid())
        return QStringLiteral("no temporary folder: %1").arg(temp.errorString());
    error = TComicStore::WriteState(temp.path(), state);
    if (!error.isEmpty())
        return error;

    // Commit below is what puts the finished file in place, so a return before it leaves an
    // existing project as it was.
    TAtomicFile out(AtomicWrite::NativePath(file));
    const auto writeError = [&file, &out] {
        return QStringLiteral("\"%1\" can not be written: %2").arg(file, QString::fromLocal8Bit(out.ErrorText().c_str()));
    };
    if (!out.Open())
        return writeError();
    bool ok = WriteAll(out, QByteArray(Magic, MagicSize)) && WriteAll(out, Record("PREV", preview));
    // state.ini first, then the photo, the objects and their pictures.
    QStringList names = QDir(temp.path()).entryList(QDir::Files, QDir::Name);
    // Sorting by name puts photo.png and scene.ini ahead of it, so it is moved to the front by
    // hand.
    names.removeAll(QStringLiteral("state.ini"));
    names.prepend(QStringLiteral("state.ini"));
    for (const QString& name : names) {
        if (!ok)
            break;
        QFile part(JoinPath(temp.path(), name));
        if (!part.open(QIODevice::ReadOnly)) {
            ok = false;
            break;
        }
        const QByteArray encoded = name.toLatin1();
        char length[2];
        qToLittleEndian<quint16>(quint16(encoded.size()), length);
        // For a state.ini of 100 bytes the payload is 2 + 9 + 100 = 111 bytes.
        ok = WriteAll(out, Record("FILE", QByteArray(length, 2) + encoded + part.readAll()));
    }
    // Fail is called only when the output has no error of its own, so that writeError still
    // reports the first cause.
    if (!ok && !out.Failed())
        out.Fail(EIO); // a part of the state could not be read back
    if (!out.Commit())
        return writeError();
    // Done after Commit, because a thumbnail entry records the modification time of the file it
    // belongs to.
    WriteThumbnail(file, rendered);
    return QString();
}

namespace {

// Walks the records; false with Reason at the first one that does not fit the file.
bool ForEachRecord(QFile& f, QString* reason,
                   const std::function<bool(const QByteArray& tag, qint64 length)>& record)
{
    // The callback runs with the file positioned at the payload and may read part of it or
    // nothing, since the walk seeks to the next record itself.
    const qint64 size = f.size();
    qint64 at = MagicSize;
    while (at < size) {
        if (size - at < 12) {
            *reason = QStringLiteral("the project ends inside a record");
            return false;
        }
        f.seek(at);
        const QByteArray head = f.read(12);
        if (head.size() != 12) {
            *reason = QStringLiteral("the project can not be read");
            return false;
        }
        // Compared as unsigned before the cast to qint64, since a length with the top bit set
        // would turn negative. In a file of 40 bytes with a record at 8, at most 20 bytes of
        // payload fit.
        const quint64 length = qFromLittleEndian<quint64>(head.constData() + 4);
        if (length > quint64(size - at - 12)) {
            *reason = QStringLiteral("a record of the project is longer than the file");
            return false;
        }
        // A false from the callback ends the walk without touching Reason: Read has set it by
        // then, and Preview uses false to stop early.
        if (!record(head.left(4), qint64(length)))
            return false;
        at += 12 + qint64(length);
        f.seek(at);
    }
    return true;
}

} // namespace

TComicLookup Read(const QString& file, TComicState& state, QString* reason, qint64 maxPixels)
{
    state = TComicState();
    QString why;
    const auto damaged = [&](const QString& text) {
        state = TComicState();
        if (reason)
            *reason = text;
        return TComicLookup::Damaged;
    };
    // Without the magic the file is simply no project, which gives None and leaves Reason
    // untouched; the failures after this check are reported as Damaged.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.read(MagicSize) != QByteArray(Magic, MagicSize))
        return TComicLookup::None;
    if (f.size() > MaxProjectBytes)
        return damaged(QStringLiteral("the project is too large"));
    QTemporaryDir temp;
    if (!temp.isValid())
        return damaged(QStringLiteral("no temporary folder: %1").arg(temp.errorString()));
    QStringList written;
    const bool ok = ForEachRecord(f, &why, [&](const QByteArray& tag, qint64 length) {
        if (tag != "FILE")
            return true;
        // Checked before the file is added, so 256 files are accepted and the 257th is refused.
        if (written.size() >= MaxFiles) {
            why = QStringLiteral("the project holds too many files");
            return false;
        }
        const QByteArray nameLength = f.read(2);
        // A length below 2 makes the right side negative, so the record is refused whatever its
        // name length says, and the size of the contents worked out further down can not go below
        // zero.
        if (nameLength.size() != 2 || qFromLittleEndian<quint16>(nameLength.constData()) > length - 2) {
            why = QStringLiteral("a file of the project has no name");
            return false;
        }
        const int n = qFromLittleEndian<quint16>(nameLength.constData());
        const QString name = QString::fromLatin1(f.read(n));
        // Case is ignored because two names that differ only in case would be one file on some
        // file systems.
        if (!SafeName(name) || written.contains(name, Qt::CaseInsensitive)) {
            why = QStringLiteral("the project holds a file named \"%1\"").arg(name.left(100));
            return false;
        }
        QFile part(JoinPath(temp.path(), name));
        if (!part.open(QIODevice::WriteOnly)) {
            why = QStringLiteral("\"%1\" can not be written").arg(part.fileName());
            return false;
        }
        // Copied in pieces: a large photo is never held twice.
        qint64 left = length - 2 - n;
        // Pieces of at most 1 MiB: 2.5 MiB takes two full pieces and a half one. A short write
        // leaves the loop with Left above zero, which the check after it reports.
        while (left > 0) {
            const QByteArray piece = f.read(std::min<qint64>(left, 1 << 20));
            if (piece.isEmpty()) {
                why = QStringLiteral("a file of the project can not be read");
                return false;
            }
            if (part.write(piece) != piece.size())
                break;
            left -= piece.size();
        }
        // Unpacked into a temporary folder: a full disk there is said as such, not as damage.
        if (left > 0 || !part.flush()) {
            why = QStringLiteral("\"%1\" can not be written: %2").arg(part.fileName(), part.errorString());
            return false;
        }
        written << name;
        return true;
    });
    if (!ok)
        return damaged(why);
    const TComicLookup result = TComicStore::ReadState(temp.path(), state, &why, maxPixels);
    if (result != TComicLookup::Found)
        return damaged(why);
    return result;
}

QByteArray Preview(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.read(MagicSize) != QByteArray(Magic, MagicSize))
        return {};
    QByteArray preview;
    QString why;
    ForEachRecord(f, &why, [&](const QByteArray& tag, qint64 length) {
        // A larger preview is passed over like an unknown record, so the length in the file can
        // not ask for more than 64 MiB of memory.
        if (tag == "PREV" && length <= 64 * 1024 * 1024)
            preview = f.read(length);
        // Stops at the first preview found, so the records after it are not visited.
        return preview.isEmpty();
    });
    return preview;
}

} // namespace ComicProject
