#include "editor/ImageEditor.h"

#include "canvas/CanvasTexts.h"
#include "imaging/Codecs.h"
#include "canvas/ImageCard.h"
#include "imaging/PictureLoader.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "widgets/MessageDialog.h"
#include "document/ComicProject.h"
#include "document/ComicStore.h"
#include "document/PhotoDocument.h"
#include "editor/ComicPage.h"
#include "photoview/PhotoView.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QShowEvent>
#include <QtConcurrent>

TFImageEditor::TFImageEditor(QWidget* parent)
    : TPhotoForm(parent)
{
    setObjectName("FImageEditor");
}

TFImageEditor::~TFImageEditor() = default;

void TFImageEditor::LoadPhoto(const QString& path)
{
    SetDocumentCaption(path);
    FFileName = path;
    FFirstShow = true;
    show();
    FormActivate();
}

void TFImageEditor::showEvent(QShowEvent* event)
{
    TPhotoForm::showEvent(event);
    FormActivate();
}

void TFImageEditor::FormActivate()
{
    if (!FFirstShow)
        return;
    FFirstShow = false;
    FImageCard->SetDoubleBuffer(true);
    FPhotoFolder = FolderOfPath(FFileName);
    const QString file = FFileName;
    const QSize screen = TDisplayCopy::ScreenSize();
    const qreal ratio = TDisplayCopy::DisplayRatio();
    const bool lookUp = ComicPage::Enabled();
    if (ComicProject::IsProjectFile(file)) {
        // A project is read as one (no photo file to decode), on a worker.
        auto* watcher = new QFutureWatcher<ComicPage::TOpened>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, file] {
            watcher->deleteLater();
            OpenFinished(watcher->result(), file);
        });
        watcher->setFuture(QtConcurrent::run([file, screen, ratio, lookUp] { return ComicPage::DecodeAndLookUp(file, screen, ratio, lookUp); }));
        return;
    }
    // The photo comes from the picture loader, ahead of the thumbnails it is decoding: the whole
    // photo, with the display copy made from the rows as the decoder hands them out.
    TPictureRequest request;
    request.FileName = file;
    request.Full = true;
    request.Screen = screen;
    request.Ratio = ratio;
    request.UseDiskCache = false;
    TPictureLoader& loader = TPictureLoader::Shared();
    loader.BeginBatch();
    loader.Request(request, this, [this, file, lookUp](const TPicture& picture) {
        ComicPage::TOpened opened;
        if (picture.Decoded) {
            opened.Decoded = *picture.Decoded;
        } else {
            opened.Decoded.Status = picture.Status == TDecodeStatus::Ok ? TDecodeStatus::Error : picture.Status;
            opened.Decoded.Error = picture.Error;
        }
        if (!lookUp || !opened.Decoded.Ok()) {
            OpenFinished(std::move(opened), file);
            return;
        }
        // The objects kept with the photo when it was saved are looked up on a worker too.
        auto* watcher = new QFutureWatcher<ComicPage::TOpened>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, file] {
            watcher->deleteLater();
            OpenFinished(watcher->result(), file);
        });
        watcher->setFuture(QtConcurrent::run([opened = std::move(opened), file]() mutable {
            opened.Lookup = TComicStore().Find(file, opened.State, &opened.Reason);
            return std::move(opened);
        }));
    });
}

void TFImageEditor::OpenFinished(ComicPage::TOpened opened, const QString& file)
{
    FLoaded = true;
    if (opened.Project) {
        OpenProject(opened);
    } else if (opened.Lookup == TComicLookup::Found && RestoreComicState(*FDocument, opened.State)) {
        // The objects kept when it was saved, editable again; the saved photo one click away.
        FDocument->SetFileName(file);
        FKeptShownScale = opened.State.ShownScale;
        FFlatPhoto = std::make_shared<TDecodeResult>(std::move(opened.Decoded));
        ShowNotice(Res::Text("ComicReopened"), Res::Text("OpenFlatPhoto"), [this] { OpenFlatPhoto(); });
    } else if (!FDocument->Open(opened.Decoded, file)) {
        // As the photo cards say it: a photo above the pixel limit is "Too large", any other
        // failure "ERROR", each with its hint.
        FLoadFailed = true;
        FImageCard->BuildInnerControls();
        const bool tooLarge = opened.Decoded.Status == TDecodeStatus::TooLarge;
        const QString name = FileNameOfPath(file).toUpper();
        FImageCard->SetImageText(tooLarge ? CanvasText::TooLarge() : CanvasText::LoadError());
        if (TInnerPanel* panel = FImageCard->InnerPanel())
            panel->SetHint(tooLarge ? CanvasText::TooLargeHint(name) : CanvasText::CannotOpenHint(file.toUpper()), true);
    } else {
        FDocument->SetFileName(file);
        ShowLoadNotice();
        if (opened.Lookup == TComicLookup::Damaged)
            ShowNotice(Res::FormatText("ComicStateDamaged", opened.Reason));
    }
    emit StateChanged();
    emit PhotoLoadFinished();
}

void TFImageEditor::OpenProject(const ComicPage::TOpened& opened)
{
    // A project is no photo file: the page has no name, so Save asks where the photo goes.
    FFileName.clear();
    if (opened.Lookup == TComicLookup::Found && RestoreComicState(*FDocument, opened.State)) {
        FKeptShownScale = opened.State.ShownScale;
        ShowNotice(Res::Text("ProjectOpened"));
        return;
    }
    FLoadFailed = true;
    FImageCard->BuildInnerControls();
    FImageCard->SetImageText(CanvasText::LoadError());
    ShowNotice(Res::FormatText("ProjectDamaged", opened.Reason));
}

void TFImageEditor::OpenFlatPhoto()
{
    if (!FFlatPhoto)
        return;
    if (FDocument->IsModified()
        && MessageDialog().Execute(Res::Text("DiscardChangesForFlat"), mkAttention, dbYes | dbNo, 0) != drYes)
        return;
    const std::shared_ptr<TDecodeResult> flat = std::exchange(FFlatPhoto, nullptr);
    HideNotice();
    FKeptShownScale = 0.0;
    FView->SelectObject(0);
    if (FDocument->Open(*flat, FFileName))
        FDocument->SetFileName(FFileName);
    emit StateChanged();
}

QString TFImageEditor::SaveExtension() const
{
    const QString suffix = QFileInfo(FFileName).suffix();
    return suffix.isEmpty() ? QStringLiteral(".jpg") : "." + suffix;
}

QString TFImageEditor::UnnamedCaption() const { return Res::Text("Unknown"); }
