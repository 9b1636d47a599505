/*
 * Keeps the editable state of a photo with objects beside its saved picture, and brings it back
 * when a file is opened. After a save, KeepAfterSave queues copies of the page's photo and objects
 * on a one-thread pool that writes them to the store; DecodeAndLookUp later searches that store,
 * or reads a project file directly. SaveProject writes such a project file under a name the user
 * picks. WaitForKept and ClearStore work on the same pool, so clearing comes after the writes
 * already queued.
 */
#include "editor/ComicPage.h"

#include "albums/AlbumIndex.h"
#include "canvas/ImageCard.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/SystemSettings.h"
#include "common/VimoSettings.h"
#include "document/ComicProject.h"
#include "editor/PhotoForm.h"
#include "photoview/PhotoView.h"
#include "document/PhotoDocument.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent>

namespace ComicPage {

namespace {

// One thread: states are written in the order of the saves.
QThreadPool& KeepPool()
{
    // Never deleted, so the exit routine below can still reach the pool through KeepPool().
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        // However the program ends, a state being written is finished before the application
        // (and what the writer uses) goes.
        qAddPostRoutine([] { KeepPool().waitForDone(); });
        return p;
    }();
    return *pool;
}

} // namespace

bool Enabled() { return VimoSettings::KeepComicStates(); }

// Returns at once; done runs later through context's event loop, with whatever Keep returned. It
// isn't called when nothing is queued, nor once context is gone: the watcher is context's child
// and dies with it, while the write itself still finishes.
void KeepAfterSave(const TPhotoDocument& document, const QString& savedFile, QObject* context,
                   const std::function<void(const QString& error)>& done)
{
    if (!Enabled() || document.Objects().isEmpty() || !document.HasPhoto())
        return;
    // Copies: the page may change or close while the state is written.
    const QImage photo = document.Photo();
    const QList<TPhotoObject> objects = document.Objects();
    const double scale = document.ShownScale();
    const QString folder = TComicStore::DefaultFolder();
    auto* watcher = new QFutureWatcher<QString>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        watcher->deleteLater();
        if (done)
            done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&KeepPool(), [folder, savedFile, photo, objects, scale] {
        return TComicStore(folder).Keep(savedFile, photo, objects, scale);
    }));
}

void WaitForKept() { KeepPool().waitForDone(); }

bool ClearStore()
{
    // A state still queued would otherwise be written after the clearing and survive it.
    WaitForKept();
    return TComicStore().Clear();
}

// For a project file Decoded stays as constructed, so callers must look at Project first. Other
// files are searched for in the store only when lookUp is set and decoding succeeded.
TOpened DecodeAndLookUp(const QString& file, QSize screen, qreal ratio, bool lookUp)
{
    TOpened opened;
    if (ComicProject::IsProjectFile(file)) {
        opened.Project = true;
        opened.Lookup = ComicProject::Read(file, opened.State, &opened.Reason);
        return opened;
    }
    opened.Decoded = DecodeForEditing(file, screen, ratio);
    if (lookUp && opened.Decoded.Ok())
        opened.Lookup = TComicStore().Find(file, opened.State, &opened.Reason);
    return opened;
}

bool SaveProject(TPhotoForm& form)
{
    TPhotoDocument* doc = form.Document();
    if (!doc->HasPhoto() || !form.AskFileName)
        return false;
    QString proposed = FileNameOfPath(form.FileName());
    proposed.remove(u'"');
    // Only the last extension goes: "strip.v1.png" proposes "strip.v1", while ".png" leaves
    // nothing and falls back to the caption.
    if (const int dot = int(proposed.lastIndexOf(u'.')); dot >= 0)
        proposed = proposed.left(dot);
    if (proposed.isEmpty())
        proposed = form.Caption();
    const QString name = form.AskFileName(proposed, QString::fromLatin1(ComicProject::Extension), CurrentAlbumPath(), QString());
    if (name.isEmpty())
        return false;
    TComicState state;
    state.Photo = doc->Photo();
    state.Objects = doc->Objects();
    state.ShownScale = form.View()->PhotoPerShown();
    state.SavedAt = QDateTime::currentDateTimeUtc();
    form.BeginBusy();
    QFutureWatcher<QString> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([name, state] { return ComicProject::Write(name, state); }));
    // Waits in a local loop, so the window still repaints; user input is held back because form is
    // used again afterwards. A write already over needs no loop.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    form.EndBusy();
    const QString error = watcher.result();
    if (!error.isEmpty()) {
        MessageDialog().Execute(error, mkError, dbOK, 3);
        return false;
    }
    return true;
}

// Parent owns the bar, but the caller has to place it. An empty buttonText gives a notice without
// a button.
QWidget* NewNotice(QWidget* parent, const QString& text, const QString& buttonText, const std::function<void()>& onClick)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("ComicNotice"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    // Both colours are set together, so the text stays readable on the pale yellow under a dark
    // theme.
    palette.setColor(QPalette::Window, QColor(255, 246, 200));
    palette.setColor(QPalette::WindowText, Qt::black);
    bar->setPalette(palette);
    auto* layout = new QHBoxLayout(bar);
    // Room on the right for the page's own close button, drawn over the page's corner.
    layout->setContentsMargins(8, 4, 32, 4);
    auto* label = new QLabel(text, bar);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    if (!buttonText.isEmpty()) {
        auto* button = new QPushButton(buttonText, bar);
        button->setObjectName(QStringLiteral("ComicNoticeButton"));
        QObject::connect(button, &QPushButton::clicked, bar, [onClick] {
            if (onClick)
                onClick();
        });
        layout->addWidget(button);
    }
    return bar;
}

} // namespace ComicPage
