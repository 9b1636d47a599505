#pragma once
// What both photo windows share: the photo document, the image card that shows it with its
// objects (the view), and the commands that act on the photo: adding, selecting, deleting and
// restacking objects, inserting pictures, saving, the close question.
#include "common/SystemSettings.h"
#include "editor/DocumentForm.h"
#include "objects/BalloonTypes.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class QLabel;
class QMenu;
class TImageCard;
class TPhotoDocument;
class TPhotoView;
class TPictureInsertion;

class TPhotoForm : public TDocumentForm {
    Q_OBJECT
public:
    explicit TPhotoForm(QWidget* parent = nullptr);
    ~TPhotoForm() override;

    TPhotoDocument* Document() const { return FDocument; }
    TPhotoView* View() const { return FView; }
    TImageCard* ImageCard() const { return FImageCard; }
    QString FileName() const { return FFileName; }
    // The last folder name of the photo's folder (album delete and rename look for it).
    QString AlbumFolderName() const;
    virtual bool IsNewPhoto() const = 0;

    void SetDocumentCaption(const QString& path);

    // --- objects ---
    // A talk, think or stress balloon or a text field of the new-object size, centred on the
    // shown photo, on top of the others, selected.
    int AddBalloon(TBalloonType type);
    // Starts inserting the photo files as picture objects, each on top, the last one selected
    // (TPictureInsertion); PicturesInserted tells how many were added. A file that cannot be
    // read is reported and skipped. False when nothing was started (no photo, no files, or an
    // insertion still running).
    bool InsertPictures(const QStringList& paths);
    bool InsertingPictures() const;
    int SelectedObject() const;
    bool HasSelectedObject() const { return SelectedObject() != 0; }
    void SelectObject(int id);
    // Asks first; false when nothing was deleted.
    bool DeleteObject();
    void SendObjectToBack();
    void BringObjectToFront();
    // 1 while some object lies partly off the photo, else 0.
    int FrameColor() const;

    // --- state and saving ---
    bool IsModified() const;
    // Saves under the photo's name, or asks for a name first when AskName is set or the photo
    // has none. False when nothing was saved (cancelled or failed; a failure is reported).
    bool SavePhoto(bool askName);
    // Writes the photo with its objects to Desktop.BMP in the program folder and makes it the
    // desktop's wallpaper. The photo's file and its modified state are not touched.
    // What became of it (applied by the desktop, stored only, failed); Error says why when it is
    // not applied, Wallpaper the file written.
    TWallpaperOutcome SaveAsBackground(QString* error = nullptr, QString* wallpaper = nullptr);
    // Busy: hourglass, handles hidden, objects without editing aids.
    void BeginBusy();
    void EndBusy();

    // Asks the name of a photo to save (empty: cancelled). Set by the main window: the
    // save-photo dialog. Arguments: proposed name without folder and extension, extension,
    // album folder, prompt (empty for the default).
    std::function<QString(const QString& name, const QString& extension, const QString& folder,
                          const QString& prompt)>
        AskFileName;

    // Puts the edit-options strip at the left of the page; Bind connects its buttons.
    void AddEditStrip(const std::function<void(class TFEditOptionsDialog*)>& bind);

    void FormClose() override;

    // A bar above the photo with Text and, when ButtonText is given, a button calling OnClick;
    // replaces the one shown before. Notice(): the bar shown, or null.
    void ShowNotice(const QString& text, const QString& buttonText = QString(), const std::function<void()>& onClick = {});
    void HideNotice();
    QWidget* Notice() const { return FNotice; }

signals:
    // The selection, the modified state or the frame colour changed (commands update).
    void StateChanged();
    // After a save: the working state was kept for later changes ("") or could not be (why).
    void ComicStateKept(const QString& error);
    // An insertion of pictures ended: Added picture objects are in the document.
    void PicturesInserted(int added);

protected:
    void SetFileName(const QString& name) { FFileName = name; }
    // Where a save without a name goes: the dialog's extension and prompt.
    virtual QString SaveExtension() const = 0;
    virtual QString SavePrompt() const { return QString(); }
    // The name for the close question when the photo has none.
    virtual QString UnnamedCaption() const = 0;
    // Writes the document to Name; reports a failure.
    bool WritePhoto(const QString& name);
    // Shows the document's load warning above the photo, or hides the notice without one.
    void ShowLoadNotice();
    virtual void ObjectReleased(int id);
    void Relayout();

    TPhotoDocument* FDocument = nullptr;
    TImageCard* FImageCard = nullptr;
    TPhotoView* FView = nullptr;
    QPointer<TPictureInsertion> FInsertion;
    QString FFileName;
    int FBusy = 0;
    QWidget* FNotice = nullptr;
    // Photo pixels per shown pixel of the save a kept state came from (0: none): a page opened
    // from one saves at that scale, so saving again gives the same pixels at any window size.
    double FKeptShownScale = 0.0;
};
