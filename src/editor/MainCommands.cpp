// The main window's commands that open the windows of the other parts of the suite: the photo
// dialogs, the object properties window, albums, slideshows, printing and e-mail.
#include "albums/AlbumIndex.h"
#include "albumwindows/AlbumManager.h"
#include "albumwindows/Explorer.h"
#include "albumwindows/PhotoOverview.h"
#include "canvas/ImageCard.h"
#include "editor/DisplayModeOffer.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/VimoSettings.h"
#include "document/PhotoDocument.h"
#include "editor/AlbumPage.h"
#include "editor/CreateDesktop.h"
#include "editor/ImageEditor.h"
#include "editor/MainWindow.h"
#include "mail/MailCommands.h"
#include "photoview/BlackWhiteDialog.h"
#include "photoview/OptionsDialog.h"
#include "dialogs/PhotoDialogs.h"
#include "photoview/PhotoView.h"
#include "photoview/PreviewWindow.h"
#include "printing/Printing.h"
#include "slideshowwindows/SlideshowCommands.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

void TFMain::SetDisplayModeProvider(TDisplayModeProvider* provider)
{
    // The offer has no parent object, so this window owns it through the pointer: the earlier one
    // is deleted here, the last one in the destructor. To take part in the start-up question, a
    // provider has to be set before FirstActivation runs.
    delete FDisplayModeOffer;
    FDisplayModeOffer = new TDisplayModeOffer(provider);
}

void TFMain::CreateOtherWindows()
{
    FOptionsDialog = new TOptionsDialog(this);
    // The dialog deletes through the action instead of the document, so its button obeys the same
    // rule as the menu: a disabled action ignores trigger(), and running work refuses it.
    FOptionsDialog->SetDeleteCommand([this] { actDeleteObject->trigger(); });
    FOptionsDialog->installEventFilter(this); // its place is kept between runs
    FDisplayModeOffer = new TDisplayModeOffer;
}

// ---------------------------------------------------------------- the object menus' items

void TFMain::actObjectTextExecute() { FOptionsDialog->EditText(); }

void TFMain::actObjectFontExecute() { FOptionsDialog->OpenFont(); }

void TFMain::actObjectColorExecute() { FOptionsDialog->OpenColor(); }

void TFMain::actObjectLineColorExecute() { FOptionsDialog->OpenLineColor(); }

void TFMain::actObjectTransparentExecute()
{
    // The item shows the object's state when its menu opens; choosing it turns that over.
    FOptionsDialog->ShowPage(TOptionsDialog::pgOptions);
    // A checkable action has already flipped when its handler runs, so isChecked() is the wanted
    // state: for an opaque object the menu opens unchecked, the click checks the item and true is
    // passed on.
    FOptionsDialog->SetTransparentBox(actObjectTransparent->isChecked());
}

void TFMain::actPictureRotateExecute() { FOptionsDialog->OpenRotate(); }

void TFMain::actPictureScaleExecute() { FOptionsDialog->OpenScale(); }

void TFMain::actPictureTransparencyExecute() { FOptionsDialog->OpenTransparency(); }

void TFMain::InsertPictures(bool fromAlbum)
{
    // A picker runs before the pictures go in and the page may be gone by then; the QPointer turns
    // null in that case and the test after the picking drops the paths.
    QPointer<TPhotoForm> photo = ActivePhotoForm();
    if (!photo)
        return;
    QStringList paths;
    if (fromAlbum) {
        const TPhotoPickResult picked = PickPhotos(this, InsertPhotosPick());
        if (picked.Confirmed)
            paths = picked.Photos;
    } else {
        const QString name = photo->FileName().isEmpty() ? Res::Text("Noname") : FileNameOfPath(photo->FileName());
        paths = PickPictureFiles(this, Res::Text("ImportToSelectedPhoto") + name);
    }
    if (photo && !paths.isEmpty())
        photo->InsertPictures(paths);
}

// Reads the active page, not the sender, so it serves both a view's selection signal and
// ActivateDocument after a page change. Without a photo page the dialog gets no document and
// object 0.
void TFMain::PhotoSelectionChanged()
{
    TPhotoForm* photo = ActivePhotoForm();
    if (FOptionsDialog)
        FOptionsDialog->SelectionChanged(photo ? photo->Document() : nullptr, photo ? photo->SelectedObject() : 0);
    UpdateActions();
}

TFAlbumPage* TFMain::AlbumPage() const
{
    for (int i = 0; i < PageCount(); ++i)
        if (auto* page = qobject_cast<TFAlbumPage*>(Page(i) ? Page(i)->Form : nullptr))
            return page;
    return nullptr;
}

QStringList TFMain::OpenPhotoFileNames() const
{
    QStringList names;
    for (int i = 0; i < PageCount(); ++i)
        if (auto* photo = qobject_cast<TPhotoForm*>(Page(i) ? Page(i)->Form : nullptr))
            if (!photo->FileName().isEmpty())
                names << photo->FileName();
    return names;
}

// ---------------------------------------------------------------- photo dialogs

void TFMain::actRotateExecute()
{
    if (TPhotoForm* photo = ActivePhotoForm())
        TRotateDialog::RotatePhoto(photo->Document(), this);
}

void TFMain::actScalePhotoExecute()
{
    if (TPhotoForm* photo = ActivePhotoForm())
        TFResizePhoto::ResizePhoto(photo->Document(), this);
}

void TFMain::actBlackWhiteExecute()
{
    // The cast lets through photo editor pages alone, matching the command's erPhotoEditor rule; a
    // new-photo page or no page does nothing.
    if (auto* editor = qobject_cast<TFImageEditor*>(ActiveDocument()))
        TBlackWhiteDialog::BlackWhitePhoto(editor->Document(), this);
}

void TFMain::actPreviewPhotoExecute()
{
    if (TPhotoForm* photo = ActivePhotoForm())
        TFPicturePreview::PreviewPhoto(photo->Document(), this);
}

// ---------------------------------------------------------------- printing and mail

namespace {

TSavePageDialog SavePageDialog(TFMain* main)
{
    // The returned function holds the main window as a plain pointer and must not outlive it. It
    // proposes no name, and falls back on the current album when the request brings no folder.
    return [main](QWidget*, const TSavePageRequest& request) {
        return main->AskPhotoFileName(QString(), request.Extension, request.AlbumPath.isEmpty() ? CurrentAlbumPath()
                                                                                                  : request.AlbumPath,
                                      request.Prompt);
    };
}

} // namespace

void TFMain::actPrintExecute()
{
    QPointer<TPhotoForm> photo = ActivePhotoForm();
    if (!photo)
        return;
    // The dialog is told for the whole length of the printing; a return added before the matching
    // call below has to turn this off as well.
    FOptionsDialog->SetPrinting(true);
    TPhotoDocument* document = photo->Document();
    // Set before PrintPhoto gets its function, which flattens the document on demand: the scale in
    // use by the view must already be in the document by then.
    document->SetShownScale(photo->View()->PhotoPerShown());
    PrintPhoto(
        this, [document] { return document->Flatten(document->OutputSize()); },
        photo->FileName().isEmpty() ? Res::Text("Noname") : photo->FileName(), SavePageDialog(this));
    FOptionsDialog->SetPrinting(false);
}

void TFMain::actContactSheetExecute()
{
    TPhotoPick pick;
    pick.Caption = Res::Text("CreateContactsheet");
    pick.ConfirmCaption = Res::Text("Preview");
    pick.SingleSelect = true;
    pick.AlbumTools = false;
    pick.Strip = false;
    pick.CloseOnOK = false;
    pick.HelpTopic = QStringLiteral("07");
    pick.OnConfirm = [this](const QString& selection, QString&) {
        // If the picker is still the modal window at this point, the print window is parented to
        // it and does not end up behind it; with no modal window the main window is the parent.
        PrintPhotoList(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this, selection,
                       SavePageDialog(this));
        return true;
    };
    PickPhotos(this, pick);
}

void TFMain::actSendCurrentPictureExecute()
{
    TPhotoForm* photo = ActivePhotoForm();
    if (!photo)
        return;
    photo->BeginBusy();
    photo->Document()->SetShownScale(photo->View()->PhotoPerShown());
    const QString name = photo->FileName().isEmpty() ? Res::Text("Noname") : photo->FileName();
    Mail::SendCurrentPhoto(*photo->Document(), name, photo);
    photo->EndBusy();
}

void TFMain::actSendPhotoExecute()
{
    TPhotoPick pick;
    pick.Caption = Res::Text("EmailPhotos");
    pick.ConfirmCaption = Res::Text("SendByMail");
    pick.CancelCaption = Res::Text("Close");
    pick.SingleSelect = true;
    pick.AlbumTools = false;
    pick.Strip = false;
    pick.HelpTopic = QStringLiteral("09");
    pick.OnConfirm = [](const QString& selection, QString&) {
        Mail::SendPhotoList(selection);
        return true;
    };
    PickPhotos(this, pick);
}

void TFMain::actSendSlideshowExecute() { Mail::SendSlideshow(Slideshows::ChooseSlideshowToSend(this)); }

// ---------------------------------------------------------------- slideshows

void TFMain::actViewSlideShowExecute() { Slideshows::ViewSlideshow(this); }

void TFMain::actNewSlideshowExecute() { Slideshows::NewSlideshow(this); }

void TFMain::actNewScreensaverExecute() { Slideshows::NewScreensaver(this); }

// ---------------------------------------------------------------- albums

void TFMain::actAlbumMaintainExecute()
{
    // A second call brings the open page forward instead of making another, so the album commands
    // below have one map to work on.
    if (TFAlbumPage* page = AlbumPage()) {
        ActivateDocument(page);
        return;
    }
    auto* page = new TFAlbumPage;
    connect(page, &TDocumentForm::CaptionChanged, this, &TFMain::DocumentCaptionChanged);
    TFMapOverview* map = CreateAlbumManagementPage(
        page, [this](const QString& selection) { DoOpenPhoto(selection); }, actAlbumNew, actAlbumOpen,
        actAlbumDelete, actAlbumRename, actAlbumImport);
    page->SetMap(map);
    connect(map, &TFMapOverview::SelectionChanged, this, &TFMain::UpdateActions);
    // With this policy the widget's own actions form its context menu, in the order they are added
    // below. AddDocumentPage sets a pop-up menu for photo forms and leaves this page alone.
    page->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Photos dropped on the page are imported into the selected album.
    page->setAcceptDrops(true);
    page->installEventFilter(this);
    page->addActions({actClose});
    auto* separator = new QAction(page);
    separator->setSeparator(true);
    page->addActions({separator, actAlbumNew, actAlbumOpen, actAlbumDelete, actAlbumRename});
    auto* separator2 = new QAction(page);
    separator2->setSeparator(true);
    page->addActions({separator2, actAlbumImport});
    if (!AddDocumentPage(page, QString()))
        return;
    if (TFormTabSheet* sheet = PageOf(page)) {
        // There is no file to read, so the sheet counts as loaded from the start; the empty name
        // also keeps it out of FindDocumentByFileName's matches for a real path.
        sheet->Loaded = true;
        SetPageFileName(sheet, QString());
    }
    // A caption sent before the page had a tab found nothing to write to, and the empty file name
    // has just set the tab text, so the caption is applied once more here.
    DocumentCaptionChanged(page);
    ActivateDocument(page);
}

void TFMain::actAlbumOpenExecute()
{
    if (TFAlbumPage* page = AlbumPage())
        AlbumOpenCommand(page->Map());
}

void TFMain::actAlbumNewExecute()
{
    TFAlbumPage* page = AlbumPage();
    AlbumNewCommand(page ? page->Map() : nullptr);
}

void TFMain::actAlbumDeleteExecute()
{
    // The open files are given as a function, so the list is taken when the command asks for it
    // and not when it starts.
    if (TFAlbumPage* page = AlbumPage())
        AlbumDeleteCommand(page->Map(), [this] { return OpenPhotoFileNames(); });
}

void TFMain::actAlbumRenameExecute()
{
    if (TFAlbumPage* page = AlbumPage())
        AlbumRenameCommand(page->Map(), [this] { return OpenPhotoFileNames(); });
}

void TFMain::actAlbumImportExecute()
{
    if (TFAlbumPage* page = AlbumPage())
        AlbumImportCommand(page->Map());
}
