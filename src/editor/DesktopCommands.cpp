// The main window's commands that a desktop user reaches for first, beside the album
// workflows: opening files through the desktop's file dialog, photos dropped on the window,
// saving a copy anywhere, changing pages and the selection from the keyboard, the empty
// window's hint, the unsaved-changes mark on the tabs and the window's remembered place.
#include "albumwindows/AlbumImportDialogs.h"
#include "albumwindows/AlbumManager.h"
#include "imaging/Codecs.h"
#include "imaging/PhotoFormats.h"
#include "albums/SelectionText.h"
#include "widgets/MessageDialog.h"
#include "albums/AlbumImport.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/VimoSettings.h"
#include "document/ComicProject.h"
#include "document/PhotoDocument.h"
#include "editor/AlbumPage.h"
#include "editor/MainWindow.h"
#include "editor/PhotoForm.h"
#include "photoview/OptionsDialog.h"
#include "photoview/PhotoView.h"
#include "platform/AtomicWrite.h"
#include "platform/UserDirs.h"

#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

// ---------------------------------------------------------------- opening

QStringList TFMain::AskPhotoFilesToOpen()
{
    QFileDialog dialog(this, Res::Text("OpenFileTitle"), UserDirs::XdgUserDir(QStringLiteral("PICTURES")));
    dialog.setObjectName("OpenFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QString projects = QStringLiteral("*") + QLatin1String(ComicProject::Extension);
    dialog.setNameFilters({Res::FormatText("PhotoFilesFilter", PhotoFormats::OpenablePatterns() + u' ' + projects),
                           Res::FormatText("ProjectFilesFilter", projects), Res::Text("AllFiles") + QStringLiteral(" (*)")});
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void TFMain::OpenFile()
{
    const QStringList paths = AskPhotoFilesToOpen();
    if (!paths.isEmpty())
        OpenPhotoFiles(paths);
}

QStringList TFMain::DroppedPhotos(const QMimeData* data) { return PhotoFormats::LocalPhotoFiles(data); }

QStringList TFMain::DroppedProjects(const QMimeData* data)
{
    QStringList projects;
    if (!data || !data->hasUrls())
        return projects;
    for (const QUrl& url : data->urls()) {
        const QString file = url.isLocalFile() ? url.toLocalFile() : QString();
        if (file.endsWith(QLatin1String(ComicProject::Extension), Qt::CaseInsensitive) && QFileInfo(file).isFile()
            && !projects.contains(file) && ComicProject::IsProjectFile(file))
            projects << file;
    }
    return projects;
}

namespace {

// Takes a drag that carries photos (or, where Projects, project files); leaves anything else
// to be refused without a word.
bool AcceptPhotoDrag(QDropEvent* event, bool projects = true)
{
    if (TFMain::DroppedPhotos(event->mimeData()).isEmpty()
        && (!projects || TFMain::DroppedProjects(event->mimeData()).isEmpty())) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

void TFMain::dragEnterEvent(QDragEnterEvent* event) { AcceptPhotoDrag(event); }

void TFMain::dragMoveEvent(QDragMoveEvent* event) { AcceptPhotoDrag(event); }

void TFMain::dropEvent(QDropEvent* event)
{
    if (!AcceptPhotoDrag(event))
        return;
    // The pages open once the drop has ended: the dragging program waits for its answer.
    const QStringList files = DroppedPhotos(event->mimeData()) + DroppedProjects(event->mimeData());
    QTimer::singleShot(0, this, [this, files] { OpenPhotoFiles(files); });
}

bool TFMain::DesktopEventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* photo = qobject_cast<TPhotoForm*>(watched);
        auto* album = qobject_cast<TFAlbumPage*>(watched);
        if (!photo && !album)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        // The album page takes photos for the album selected on it.
        if (album && (!album->Map() || album->Map()->SelectedAlbumPath().isEmpty())) {
            drop->ignore();
            return true;
        }
        // A project dropped on a photo page opens as a page of its own; albums take photos only.
        if (!AcceptPhotoDrag(drop, photo != nullptr) || event->type() != QEvent::Drop)
            return true;
        const QStringList photos = DroppedPhotos(drop->mimeData());
        if (photo) {
            QPointer<TPhotoForm> target = photo;
            const QStringList projects = DroppedProjects(drop->mimeData());
            QTimer::singleShot(0, this, [this, target, photos, projects] {
                if (target && !photos.isEmpty())
                    target->InsertPictures(photos);
                if (!projects.isEmpty())
                    OpenPhotoFiles(projects);
            });
        } else {
            const QString folder = album->Map()->SelectedAlbumPath();
            QTimer::singleShot(0, this, [photos, folder] { ImportPhotosIntoAlbum(JoinSelectionText(photos), folder); });
        }
        return true;
    }
    case QEvent::Resize:
        if (watched == FPageControl && FEmptyHint)
            FEmptyHint->setGeometry(FPageControl->rect());
        return false;
    case QEvent::Show:
        if (watched == FOptionsDialog && !FOptionsPlaced) {
            FOptionsPlaced = true;
            // After the window's own first placement at the screen's edge.
            QTimer::singleShot(0, this, &TFMain::PlaceOptionsDialog);
        }
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- the empty window

void TFMain::CreateEmptyWindowHint()
{
    // Photos dropped anywhere on the window open as pages.
    setAcceptDrops(true);
    FEmptyHint = new QLabel(Res::Text("EmptyWindowHint"), FPageControl);
    FEmptyHint->setObjectName("lbEmptyWindow");
    FEmptyHint->setAlignment(Qt::AlignCenter);
    FEmptyHint->setWordWrap(true);
    FEmptyHint->setMargin(40);
    FEmptyHint->setForegroundRole(QPalette::PlaceholderText);
    QFont larger = FEmptyHint->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    FEmptyHint->setFont(larger);
    FEmptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    FPageControl->installEventFilter(this);
    connect(FPageControl, &QTabWidget::currentChanged, this, &TFMain::UpdateEmptyWindowHint);
    UpdateEmptyWindowHint();
}

void TFMain::UpdateEmptyWindowHint()
{
    FEmptyHint->setGeometry(FPageControl->rect());
    FEmptyHint->setVisible(FPageControl->count() == 0);
    FEmptyHint->raise();
}

// ---------------------------------------------------------------- saving a copy

namespace {

struct TCopyFormat {
    const char* Filter; // text id
    const char* Extension;
};

const TCopyFormat CopyFormats[] = {
    {"JpegFilesFilter", "jpg"},
    {"PngFilesFilter", "png"},
    {"BmpFilesFilter", "bmp"},
};

// The copy's format by the extension of Name: "jpg", "png" or "bmp"; empty when it names none.
QString CopyFormatOf(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe"))
        return QStringLiteral("jpg");
    if (suffix == QLatin1String("png") || suffix == QLatin1String("bmp"))
        return suffix;
    return {};
}

} // namespace

bool TFMain::WritePhotoCopy(TPhotoForm* photo, const QString& name, QString* error)
{
    const QString format = CopyFormatOf(name);
    TPhotoDocument* document = photo ? photo->Document() : nullptr;
    if (format.isEmpty() || !document || !document->HasPhoto()) {
        if (error)
            *error = Res::FormatText("CannotBeProcessed", name);
        return false;
    }
    photo->BeginBusy();
    document->SetShownScale(photo->View()->PhotoPerShown());
    // Flattening only reads the document: its file, name and saved state stay as they are.
    const QSize size = document->OutputSize();
    const QImage picture = document->Flatten(size);
    bool written = false;
    QString reason;
    if (picture.isNull()) {
        reason = Res::FormatText("CannotBeProcessed", name);
    } else if (format == QLatin1String("jpg")) {
        written = EncodeJpegFile(picture, name, 100, &reason);
    } else if (format == QLatin1String("bmp")) {
        written = WriteBmp24(picture, name, &reason);
    } else {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        written = writer.write(picture);
        if (!written)
            reason = writer.errorString();
        else
            written = WriteFileAtomically(name, bytes, &reason);
    }
    photo->EndBusy();
    if (!written && error)
        *error = reason.isEmpty() ? Res::FormatText("CannotBeProcessed", name) : name + QStringLiteral(": ") + reason;
    return written;
}

void TFMain::actSaveCopyExecute()
{
    TPhotoForm* photo = ActivePhotoForm();
    if (!photo)
        return;
    QString base = FileNameOfPath(photo->FileName());
    base.remove('"');
    base = QFileInfo(base).completeBaseName();
    if (base.isEmpty())
        base = Res::Text("Noname");
    const QString folder = photo->FileName().isEmpty() ? UserDirs::XdgUserDir(QStringLiteral("PICTURES"))
                                                       : QFileInfo(photo->FileName()).absolutePath();
    QFileDialog dialog(this, Res::Text("SaveCopyTitle"), folder);
    dialog.setObjectName("SaveCopyDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const TCopyFormat& f : CopyFormats)
        filters << Res::Text(f.Filter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    dialog.selectFile(base + QStringLiteral(" (copy).jpg"));
    // Choosing a format gives the typed name that format's extension.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& filter) {
        const qsizetype n = filters.indexOf(filter);
        if (n < 0)
            return;
        dialog.setDefaultSuffix(QString::fromLatin1(CopyFormats[n].Extension));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString name = dialog.selectedFiles().first();
    if (CopyFormatOf(name).isEmpty()) {
        // A name whose extension is no format of the copy gets the chosen filter's one; the
        // dialog asked about the name it was given, so a file of the new name is asked about.
        const qsizetype n = filters.indexOf(dialog.selectedNameFilter());
        name += QStringLiteral(".") + QString::fromLatin1(CopyFormats[n < 0 ? 0 : n].Extension);
        if (QFileInfo::exists(name) &&
            MessageDialog().Execute(Res::FormatText("PhotoExistsOverwrite", FileNameOfPath(name)), mkAttention,
                                    dbYes | dbNo, 0) != drYes)
            return;
    }
    QString error;
    if (WritePhotoCopy(photo, name, &error))
        ShowStatus(2, Res::Text("SaveCompleted"));
    else
        MessageDialog().Execute(error, mkError, dbOK, 3);
}

// ---------------------------------------------------------------- keyboard

void TFMain::actDeselectObjectExecute()
{
    if (TPhotoForm* photo = ActivePhotoForm())
        photo->SelectObject(0);
}

void TFMain::actNextPageExecute()
{
    if (PageCount() > 0)
        ActivateDocument(Page((FPageControl->currentIndex() + 1) % PageCount())->Form);
}

void TFMain::actPreviousPageExecute()
{
    if (PageCount() > 0)
        ActivateDocument(Page((FPageControl->currentIndex() + PageCount() - 1) % PageCount())->Form);
}

// ---------------------------------------------------------------- mnemonics

namespace {

// The key of Text's mnemonic ('&' before it, "&&" being a plain '&'), lower case; null if none.
QChar MnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != '&')
            continue;
        if (text.at(i + 1) == '&') {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return {};
}

} // namespace

void TFMain::AssignMnemonics(QMenu* menu)
{
    if (!menu)
        return;
    QSet<QChar> taken;
    QList<QAction*> without;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->text().isEmpty())
            continue;
        const QChar key = MnemonicOf(action->text());
        if (key.isNull())
            without << action;
        else
            taken.insert(key);
    }
    for (QAction* action : std::as_const(without)) {
        const QString text = action->text();
        qsizetype at = -1;
        // First letters of words first, then any letter or digit.
        for (int pass = 0; pass < 2 && at < 0; ++pass)
            for (qsizetype i = 0; i < text.size() && at < 0; ++i) {
                const QChar c = text.at(i);
                const bool wordStart = i == 0 || !text.at(i - 1).isLetterOrNumber();
                if (c.isLetterOrNumber() && c != '&' && (pass == 1 || wordStart) && !taken.contains(c.toLower()))
                    at = i;
            }
        if (at < 0)
            continue; // every letter of the caption is taken
        taken.insert(text.at(at).toLower());
        QString marked = text;
        marked.insert(at, '&');
        action->setText(marked);
    }
    for (QAction* action : menu->actions())
        if (action->menu())
            AssignMnemonics(action->menu());
}

void TFMain::AssignMenuMnemonics()
{
    for (QAction* action : menuBar()->actions())
        AssignMnemonics(action->menu());
    // The menus filled while the program runs get theirs each time they open.
    for (QMenu* menu : {FWindowMenu, FReopenMenu})
        connect(menu, &QMenu::aboutToShow, this, [menu] { AssignMnemonics(menu); });
}

// ---------------------------------------------------------------- the tabs' modified mark

QString TFMain::PageCaption(TFormTabSheet* page, const QString& name) const
{
    auto* photo = page ? qobject_cast<TPhotoForm*>(page->Form) : nullptr;
    return photo && photo->IsModified() ? QStringLiteral("*") + ShownAsIs(name) : ShownAsIs(name);
}

void TFMain::RefreshPageCaption(TDocumentForm* window)
{
    TFormTabSheet* page = PageOf(window);
    if (!page)
        return;
    QString name = window->Caption();
    if (name.isEmpty())
        name = QFileInfo(FileNameOfPath(page->FileName)).completeBaseName();
    FPageControl->setTabText(FPageControl->indexOf(page), PageCaption(page, name));
}

// ---------------------------------------------------------------- the window's place

QRect TFMain::FitIntoArea(QRect rect, const QRect& area)
{
    if (area.isEmpty())
        return rect;
    rect.setWidth(qMin(rect.width(), area.width()));
    rect.setHeight(qMin(rect.height(), area.height()));
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(area.bottom());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

namespace {

// The available area of the screen that holds most of Rect (the primary screen when none does).
QRect AvailableAreaFor(const QRect& rect)
{
    const QScreen* best = QGuiApplication::primaryScreen();
    qint64 most = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(rect);
        const qint64 overlap = qint64(common.width()) * common.height();
        if (overlap > most) {
            most = overlap;
            best = screen;
        }
    }
    return best ? best->availableGeometry() : QRect();
}

} // namespace

void TFMain::ShowAtSavedPlace()
{
    const VimoSettings::TWindowPlace place = VimoSettings::MainWindowPlace();
    const QRect area = AvailableAreaFor(place.Valid() ? place.Normal : QRect());
    if (!place.Valid()) {
        // Without a window manager (a bare X server) maximising has no effect; fill the screen.
        if (!area.isEmpty())
            setGeometry(area);
        showMaximized();
        return;
    }
    // The stored place is the frame's; the window's geometry is without it (the frame's
    // margins are not known before the first show: the usual title bar is assumed).
    QRect frame = FitIntoArea(place.Normal, area);
    frame.setSize(frame.size().expandedTo(minimumSize()));
    resize(frame.size());
    move(frame.topLeft());
    if (place.Maximized) {
        showMaximized();
        return;
    }
    show();
    // Now the frame's margins are known: the whole frame inside the area.
    const QRect shown = frameGeometry();
    if (!area.contains(shown))
        move(FitIntoArea(shown, area).topLeft());
}

void TFMain::SaveWindowPlace()
{
    VimoSettings::TWindowPlace place;
    // The restored geometry while maximised, so the next run un-maximises to it.
    const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    place.Normal = QRect(normal.topLeft() - frameOffset, normal.size());
    place.Maximized = isMaximized();
    if (place.Valid())
        VimoSettings::SetMainWindowPlace(place);
    if (FOptionsDialog && FOptionsPlaced)
        VimoSettings::SetPropertiesWindowPlace(FOptionsDialog->pos());
}

void TFMain::PlaceOptionsDialog()
{
    QPoint topLeft;
    if (!FOptionsDialog || !VimoSettings::PropertiesWindowPlace(topLeft))
        return;
    const QRect frame(topLeft, FOptionsDialog->frameGeometry().size());
    FOptionsDialog->move(FitIntoArea(frame, AvailableAreaFor(frame)).topLeft());
}
