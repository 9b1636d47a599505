#include "editor/ImageEditor.h"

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
            FLoadFailed = true;
            FImageCard->BuildInnerControls();
            FImageCard->SetImageText(QStringLiteral("ERROR"));
        } else {
            FDocument->SetFileName(file);
            ShowLoadNotice();
        }
        emit StateChanged();
        emit PhotoLoadFinished();
    });
    // The display copy is made from the rows as the decoder hands them out, on the same worker.
    const QSize screen = TClientImageCard::ScreenSize();
    watcher->setFuture(QtConcurrent::run([file, screen] { return DecodeForEditing(file, screen); }));
}

QString TFImageEditor::SaveExtension() const
{
    const QString suffix = QFileInfo(FFileName).suffix();
    return suffix.isEmpty() ? QStringLiteral(".jpg") : "." + suffix;
}

QString TFImageEditor::UnnamedCaption() const { return Res::Text("Unknown"); }
