#include "editor/ImageEditor.h"
#include "canvas/CardObject.h"
#include "canvas/ImageCard.h"
#include "common/ResourceText.h"
#include "common/SysOrvan.h"
#include "common/SystemSettings.h"
#include "platform/BusyCursor.h"

#include <QShowEvent>
#include <QVBoxLayout>

TFImageEditor::TFImageEditor(QWidget* parent)
    : TDocumentForm(parent)
{
    setObjectName("FImageEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FImageCard = new TImageCard(this);
    FImageCard->setObjectName("ImageCard");
    FImageCard->SetBorderSize(0);
    FImageCard->SetTransparant(false);
    FImageCard->SetHighQuality(true);
    FImageCard->SequenceOrder = true;
    layout->addWidget(FImageCard);
    SetCaption(AppName);
    ApplyFormStyle(this);
    FClosed = false;
}

TFImageEditor::~TFImageEditor() = default;

void TFImageEditor::SetDocumentCaption(const QString& path)
{
    QString name = FileNameOfPath(path);
    name.remove('"');
    const int dot = name.lastIndexOf('.');
    if (dot >= 0)
        name = name.left(dot);
    SetCaption(name);
}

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
    TDocumentForm::showEvent(event);
    FormActivate();
}

void TFImageEditor::FormActivate()
{
    if (!FFirstShow)
        return;
    FFirstShow = false;
    FImageCard->SetDoubleBuffer(true);
    FImageCard->SetFilename(FFileName);
    FPhotoFolder = FolderOfPath(FFileName);
}

bool TFImageEditor::IsModified() const { return FPhotoChanged; }

TCardObject* TFImageEditor::SelectedObject() const
{
    if (!FSelectedObject || !FSelectedWidget || !FImageCard->CardObjects().contains(FSelectedObject))
        return nullptr;
    return FSelectedObject;
}

void TFImageEditor::SelectObject(TCardObject* object)
{
    if (object && !FImageCard->CardObjects().contains(object))
        object = nullptr; // only an object of this photo can be selected
    FSelectedObject = object;
    FSelectedWidget = object ? object->ObjectWidget() : nullptr;
    UpdateFrameColor();
}

void TFImageEditor::UpdateFrameColor()
{
    const QRect image(FImageCard->ImageLeft(), FImageCard->ImageTop(), FImageCard->ImageWidth(),
                      FImageCard->ImageHeight());
    bool outside = false;
    for (TCardObject* object : FImageCard->CardObjects())
        if (QWidget* widget = object->ObjectWidget())
            outside = outside || !image.contains(widget->geometry());
    FImageCard->SetFrameColor(outside ? 1 : 0);
}

int TFImageEditor::FrameColor() const { return FImageCard->FrameColor(); }

void TFImageEditor::FormClose()
{
    // Nothing on a photo can be changed yet, so there is nothing to ask before closing.
    FClosed = !IsModified();
}

bool TFImageEditor::SaveAsBackground(QString* error)
{
    if (!FImageCard || FImageCard->PictureWidth() <= 0) {
        if (error)
            *error = Res::FormatText("CannotBeProcessed", FFileName);
        return false;
    }
    TBusyCursor busy;
    const QString file = JoinPath(ProgramDir, QStringLiteral("Desktop.BMP"));
    // The card writes beside the file and renames, so an old wallpaper stays until the new
    // one is complete; the photo's own name and modified state are kept.
    const bool modified = IsModified();
    if (!FImageCard->SaveToNewFile(file)) {
        if (error)
            *error = FImageCard->LastError().isEmpty() ? Res::FormatText("CannotBeProcessed", file)
                                                         : FImageCard->LastError();
        return false;
    }
    MarkModified(modified);
    return SetWallpaper(file, error);
}
