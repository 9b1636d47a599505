/*
 * Runs one photo page: commands change the photo's document, a view shows it with its objects on
 * the image card, and signals from both are passed on as StateChanged. Placing new objects depends
 * on the shown scale, so the layout is brought up to date before that scale is read. Saving goes
 * from the choice of a name to the document's write, and the page takes over the new name only
 * when the write succeeded; closing uses the same path. A shared counter holds the busy state over
 * nested steps.
 */
#include "editor/PhotoForm.h"

#include "albums/AlbumIndex.h"
#include "imaging/Codecs.h"
#include "canvas/ImageCard.h"
#include "widgets/MessageDialog.h"
#include "widgets/ProgressDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/StartupGlobals.h"
#include "widgets/HouseStyle.h"
#include "common/SystemSettings.h"
#include "common/VimoSettings.h"
#include "document/PhotoDocument.h"
#include "editor/ComicPage.h"
#include "objects/BalloonTypes.h"
#include "platform/BusyCursor.h"
#include "photoview/EditOptionsStrip.h"
#include "photoview/ObjectStyles.h"
#include "photoview/PhotoView.h"
#include "photoview/PictureInsertion.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TPhotoForm::TPhotoForm(QWidget* parent)
    : TDocumentForm(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FImageCard = new TImageCard(this);
    FImageCard->setObjectName("ImageCard");
    FImageCard->SetBorderSize(0);
    FImageCard->SetTransparant(false);
    FImageCard->SetHighQuality(true);
    // A damaged photo's notice stands above the photo.
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(FImageCard, 1);
    layout->addLayout(column);
    FDocument = new TPhotoDocument(this);
    FDocument->AskEnlarge = [] {
        return MessageDialog().Execute(Res::Text("TextTooSmall"), mkAttention, dbYes | dbNo, 0) == drYes;
    };
    // Yes gives the photo's own size, No the limited one, and any other answer except the custom
    // button gives Cancel. The custom button also stores the setting, so later saves return full
    // size at the first test without asking.
    FDocument->AskFullSize = [](QSize photo, QSize limited) {
        if (VimoSettings::SaveFullSize())
            return TSizeAnswer::FullSize;
        const auto text = [](QSize s) { return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()); };
        MessageDialog().CustomCaption = Res::Text("AlwaysFullSize");
        const int answer = MessageDialog().Execute(
            Res::FormatText("SaveFullSizeQuestion", QStringList{text(photo), text(limited), text(limited)}),
            mkAttention, dbYes | dbNo | dbCancel | dbCustom, 0);
        if (answer == drCustom) {
            VimoSettings::SetSaveFullSize(true);
            return TSizeAnswer::FullSize;
        }
        return answer == drYes ? TSizeAnswer::FullSize : answer == drNo ? TSizeAnswer::Limited : TSizeAnswer::Cancel;
    };
    FDocument->AskSaveDamaged = [](const QString& warning) {
        return MessageDialog().Execute(Res::FormatText("SaveDamagedQuestion", warning), mkAttention, dbYes | dbNo, 1)
            == drYes;
    };
    FView = new TPhotoView(FImageCard, FDocument, this);
    connect(FView, &TPhotoView::ObjectReleased, this, &TPhotoForm::ObjectReleased);
    connect(FView, &TPhotoView::SelectionChanged, this, &TPhotoForm::StateChanged);
    connect(FView, &TPhotoView::FrameColorChanged, this, &TPhotoForm::StateChanged);
    connect(FDocument, &TPhotoDocument::ModifiedChanged, this, &TPhotoForm::StateChanged);
    SetCaption(AppName);
    ApplyFormStyle(this);
    FClosed = false;
}

TPhotoForm::~TPhotoForm()
{
    // An unfinished insertion ends with the page; the view's controls live on the card and go
    // before the card does.
    delete FInsertion.data();
    delete FView;
    // SelectedObject and FrameColor test this pointer and answer 0 once the view is gone.
    FView = nullptr;
}

void TPhotoForm::AddEditStrip(const std::function<void(TFEditOptionsDialog*)>& bind)
{
    auto* strip = new TFEditOptionsDialog(this);
    if (bind)
        bind(strip);
    // Index 0 is the left end. The photo's column must stay the last item of the row, because
    // ShowNotice looks for it there.
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, strip);
}

void TPhotoForm::ShowNotice(const QString& text, const QString& buttonText, const std::function<void()>& onClick)
{
    HideNotice();
    // The bar goes above the photo: the card is put into a column of its own once.
    auto* row = static_cast<QHBoxLayout*>(layout());
    auto* column = qobject_cast<QVBoxLayout*>(row->itemAt(row->count() - 1)->layout());
    if (!column) {
        row->removeWidget(FImageCard);
        column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(FImageCard, 1);
        row->addLayout(column, 1);
    }
    FNotice = ComicPage::NewNotice(this, text, buttonText, onClick);
    column->insertWidget(0, FNotice);
    FNotice->show();
}

void TPhotoForm::HideNotice()
{
    delete FNotice;
    FNotice = nullptr;
}

// Drops quotes, then cuts at the last dot only: the file name Trip.2.jpg gives the caption Trip.2.
// A name without a dot is shown whole.
void TPhotoForm::SetDocumentCaption(const QString& path)
{
    QString name = FileNameOfPath(path);
    name.remove('"');
    const int dot = name.lastIndexOf('.');
    if (dot >= 0)
        name = name.left(dot);
    SetCaption(name);
}

QString TPhotoForm::AlbumFolderName() const { return LastFolderName(FolderOfPath(FFileName)); }

// ---------------------------------------------------------------- objects

int TPhotoForm::AddBalloon(TBalloonType type)
{
    if (!FDocument->HasPhoto())
        return 0;
    // The scale read below holds only for the card's present size, so pending layout changes come
    // first.
    Relayout();
    TPhotoObject o = NewBalloonObject(type);
    // Photo pixels per shown pixel. With 4, a length of 10 on the screen becomes 40 in the photo,
    // so new balloons look alike on large and small photos.
    const double f = FView->PhotoPerShown();
    ScaleShownLengths(o, f, f);
    ObjectStyles::ApplyRemembered(o, f);
    // Centred on the card as a 200 x 100 object, in shown pixels.
    const QPoint shown(FImageCard->width() / 2 - 100, FImageCard->height() / 2 - 50);
    // For a card of 800 x 600 the corner is (300, 250) in shown pixels, which the view turns into
    // photo coordinates.
    o.Position = FView->PhotoPoint(shown);
    const int id = FDocument->AddObject(o);
    if (id)
        FView->SelectObject(id);
    return id;
}

// FInsertion holds a single insertion, so a second request is refused while the first is running.
bool TPhotoForm::InsertPictures(const QStringList& paths)
{
    if (!FDocument->HasPhoto() || paths.isEmpty() || InsertingPictures())
        return false;
    Relayout();
    FInsertion = TPictureInsertion::Start(FView, paths, window(), this);
    connect(FInsertion, &TPictureInsertion::Finished, this, &TPhotoForm::PicturesInserted);
    return true;
}

bool TPhotoForm::InsertingPictures() const { return FInsertion && FInsertion->Running(); }

void TPhotoForm::Relayout()
{
    // New objects take their size from the shown scale: the page may have been resized since
    // the card last painted.
    if (layout())
        layout()->activate();
    FView->Refit();
}

int TPhotoForm::SelectedObject() const { return FView ? FView->SelectedObject() : 0; }

void TPhotoForm::SelectObject(int id) { FView->SelectObject(id); }

void TPhotoForm::ObjectReleased(int id) { FView->SelectObject(id); }

bool TPhotoForm::DeleteObject()
{
    const int id = SelectedObject();
    if (!id)
        return false;
    if (MessageDialog().Execute(Res::Text("DeleteObjectQuestion"), mkAttention, dbYes | dbNo, 0) != drYes)
        return false;
    if (!FDocument->DeleteObject(id))
        return false;
    // The id no longer exists, so the selection is cleared before another object is chosen; if no
    // object is left, nothing stays selected.
    FView->SelectObject(0);
    // The last object added is selected next.
    const QList<TPhotoObject>& objects = FDocument->Objects();
    if (!objects.isEmpty())
        FView->SelectObject(objects.last().Id);
    return true;
}

void TPhotoForm::SendObjectToBack()
{
    if (const int id = SelectedObject())
        FDocument->SendObjectToBack(id);
}

void TPhotoForm::BringObjectToFront()
{
    if (const int id = SelectedObject())
        FDocument->BringObjectToFront(id);
}

int TPhotoForm::FrameColor() const { return FView ? FView->FrameColor() : 0; }

// ---------------------------------------------------------------- saving

bool TPhotoForm::IsModified() const { return FDocument->IsModified(); }

// Calls nest: only the step from 0 to 1 sets the cursor and the view's busy state. When a caller
// is already busy, WritePhoto takes the count to 2 and back to 1, and the hourglass stays.
void TPhotoForm::BeginBusy()
{
    if (FBusy++ == 0) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        FView->SetBusy(true);
    }
}

void TPhotoForm::EndBusy()
{
    // A call without a matching BeginBusy does nothing, so the count can't fall below 0 and a
    // cursor set elsewhere stays on Qt's stack.
    if (FBusy > 0 && --FBusy == 0) {
        FView->SetBusy(false);
        QGuiApplication::restoreOverrideCursor();
    }
}

bool TPhotoForm::WritePhoto(const QString& name)
{
    BeginBusy();
    // Has to precede Save. A scale kept from an earlier save wins over the current one, which
    // changes with the window.
    FDocument->SetShownScale(FKeptShownScale > 0.0 ? FKeptShownScale : FView->PhotoPerShown());
    const bool saved = FDocument->Save(name);
    EndBusy();
    if (saved) {
        // The objects stay editable when the photo is opened again.
        ComicPage::KeepAfterSave(*FDocument, name, this, [this](const QString& error) {
            // The photo itself is saved by now, so failing to keep the objects gives a notice and
            // not a failed save. The signal goes out in both cases.
            if (!error.isEmpty())
                ShowNotice(Res::FormatText("ComicStateNotKept", error));
            emit ComicStateKept(error);
        });
    }
    // A cancelled save returns false without a message; other failures show the document's own
    // reason or, if it has none, a general text with the name.
    if (!saved && !FDocument->SaveCancelled()) {
        const QString reason = FDocument->LastError().isEmpty() ? Res::FormatText("CannotBeProcessed", name)
                                                                 : FDocument->LastError();
        MessageDialog().Execute(reason, mkError, dbOK, 3);
    }
    return saved;
}

// FFileName changes only after a successful write, so a failed or cancelled save leaves the page
// with its old name and caption.
bool TPhotoForm::SavePhoto(bool askName)
{
    QString name = FFileName;
    name.remove('"');
    if (askName || name.isEmpty()) {
        if (!AskFileName)
            return false;
        QString proposed = FileNameOfPath(name);
        const int dot = proposed.lastIndexOf('.');
        if (dot >= 0)
            proposed = proposed.left(dot);
        name = AskFileName(proposed, SaveExtension(), CurrentAlbumPath(), SavePrompt());
        if (name.isEmpty()) {
            SetDocumentCaption(FFileName);
            return false;
        }
    }
    const bool saved = WritePhoto(name);
    if (saved) {
        FFileName = name;
        FDocument->SetFileName(name);
        // The file now holds what is shown.
        HideNotice();
    }
    SetDocumentCaption(FFileName);
    emit StateChanged();
    return saved;
}

void TPhotoForm::ShowLoadNotice()
{
    const QString warning = FDocument->LoadWarning();
    if (warning.isEmpty())
        HideNotice();
    else
        ShowNotice(Res::FormatText("PhotoDamagedNotice", warning));
}

TWallpaperOutcome TPhotoForm::SaveAsBackground(QString* error, QString* wallpaper)
{
    if (!FDocument->HasPhoto()) {
        if (error)
            *error = Res::FormatText("CannotBeProcessed", FFileName);
        return TWallpaperOutcome::Failed;
    }
    const QString file = JoinPath(ProgramDir, QStringLiteral("Desktop.BMP"));
    // A copy of the document writes the wallpaper, so the photo's own name and saved state
    // stay as they are; the file is written beside the old wallpaper and renamed over it.
    BeginBusy();
    TPhotoDocument copy;
    copy.SetPhoto(FDocument->Photo());
    for (const TPhotoObject& o : FDocument->Objects())
        copy.AddObjectKeepingSequence(o);
    // Unlike WritePhoto, this takes the scale shown now even when a kept one is set.
    copy.SetShownScale(FView->PhotoPerShown());
    const bool saved = copy.Save(file);
    EndBusy();
    if (!saved) {
        if (error)
            *error = copy.LastError().isEmpty() ? Res::FormatText("CannotBeProcessed", file) : copy.LastError();
        return TWallpaperOutcome::Failed;
    }
    // Given out before the desktop is asked, so the caller knows the file even when ApplyWallpaper
    // does not succeed.
    if (wallpaper)
        *wallpaper = file;
    return ApplyWallpaper(file, error);
}

// The result is FClosed. It starts false, so each early return keeps the page open, and turns true
// when nothing was modified, the save succeeded, or the user answered No and gives up the changes.
void TPhotoForm::FormClose()
{
    FClosed = false;
    if (IsModified()) {
        QString name = FileNameOfPath(FFileName);
        name.remove('"');
        const int dot = name.lastIndexOf('.');
        if (dot >= 0)
            name = name.left(dot);
        if (name.isEmpty())
            name = UnnamedCaption();
        BeginBusy();
        const int answer = MessageDialog().Execute(Res::FormatText("SaveChangesQuestion", name), mkInformation,
                                                   dbYes | dbNo | dbCancel, -1);
        EndBusy();
        if (answer == drYes) {
            // A photo without a name asks for one here; cancelling that, or a failed write, keeps
            // the page open with its changes.
            if (!SavePhoto(false))
                return;
        } else if (answer != drNo) {
            return;
        }
    }
    FClosed = true;
}
