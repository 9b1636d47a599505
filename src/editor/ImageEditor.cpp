#include "editor/ImageEditor.h"

#include "canvas/CanvasTexts.h"
#include "canvas/Codecs.h"
#include "canvas/ImageCard.h"
#include "common/ResourceText.h"
#include "common/SysOrvan.h"
#include "document/PhotoDocument.h"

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
    auto* watcher = new QFutureWatcher<TDecodeResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, file] {
        watcher->deleteLater();
        const TDecodeResult decoded = watcher->result();
        FLoaded = true;
        if (!FDocument->Open(decoded, file)) {
            // As the photo cards say it: a photo above the pixel limit is "Too large", any other
            // failure "ERROR", each with its hint.
            FLoadFailed = true;
            FImageCard->BuildInnerControls();
            const bool tooLarge = decoded.Status == TDecodeStatus::TooLarge;
            const QString name = FileNameOfPath(file).toUpper();
            FImageCard->SetImageText(tooLarge ? CanvasText::TooLarge() : CanvasText::LoadError());
            if (TInnerPanel* panel = FImageCard->InnerPanel())
                panel->SetHint(tooLarge ? CanvasText::TooLargeHint(name) : CanvasText::CannotOpenHint(file.toUpper()), true);
        } else {
            FDocument->SetFileName(file);
        }
        emit StateChanged();
        emit PhotoLoadFinished();
    });
    // The display copy is made from the rows as the decoder hands them out, on the same worker.
    const QSize screen = TClientImageCard::ScreenSize();
    const qreal ratio = TClientImageCard::DisplayRatio();
    watcher->setFuture(QtConcurrent::run([file, screen, ratio] { return DecodeForEditing(file, screen, ratio); }));
}

QString TFImageEditor::SaveExtension() const
{
    const QString suffix = QFileInfo(FFileName).suffix();
    return suffix.isEmpty() ? QStringLiteral(".jpg") : "." + suffix;
}

QString TFImageEditor::UnnamedCaption() const { return Res::Text("Unknown"); }
