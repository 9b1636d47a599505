#pragma once
// The scrollable thumbnails of one folder, as the photo overview and the explorer show them:
// every photo file of the folder as a 100 x 100 card on the grid of 105, pictures loaded in the
// background (the visible cards first), the selection kept by the card list.
#include "canvas/ImageCardList.h"

#include <QScrollArea>
#include <QString>
#include <QTimer>

class TImageCard;

class TThumbnailArea : public QScrollArea {
    Q_OBJECT
public:
    explicit TThumbnailArea(QWidget* parent = nullptr);
    ~TThumbnailArea() override;

    TImageCardList& List() { return FList; }
    const TImageCardList& List() const { return FList; }
    // Cards whose picture cannot be shown leave the area (the overview) or stay (the explorer).
    bool DropBroken = true;
    // Project files (document/ComicProject.h) are listed beside the photos, by name, each with
    // its preview and the badge of a photo that can be edited again (Open photo...).
    bool ListProjects = false;

    // Frees every card and shows the photo files of Folder.
    void Load(const QString& folder);
    void Clear();
    QString Folder() const { return FFolder; }
    // The card showing File, if any.
    TImageCard* CardOf(const QString& file) const;
    // Every photo that is still waiting for its picture.
    int PicturesPending() const { return FList.PicturesPending(); }
    // Places the cards again for the area's width.
    void Relayout();

    // "Change photosize..." of the overview and the explorer: allowed while exactly one usable
    // photo is selected and the program gives its file size dialog.
    bool PhotoSizeChangeable() const;
    // Whether a project file is among the selected cards (no photo tool turns or resizes one).
    bool ProjectSelected() const;
    enum TSizeChange { scCancelled, scCardReloaded, scReloadAll };
    // The file size dialog on the selected photos; when it rewrote them, a single photo's card
    // reloads its file, otherwise the window has to reload every thumbnail (scReloadAll).
    TSizeChange ChangePhotoSize(QWidget* dialogParent);

signals:
    // The card list's selection notice, for the window.
    void SelectionChanged(TImageCard* card);
    void CardDoubleClicked(TImageCard* card);
    // Every picture asked for has arrived (cards of broken files dropped already).
    void PicturesDone();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PictureDelivered(TImageCard* card);
    // Puts the badge of photos whose objects can be changed again (a state kept for them,
    // document/ComicStore.h) on their cards: looked up on a worker after each Load.
    void LookUpEditableAgain(const QStringList& files);
    void MarkEditableAgain(const QStringList& files);
    void RequestVisibleFirst();
    int AreaWidth() const;

    QWidget* FContent = nullptr;
    TImageCardList FList;
    QString FFolder;
    QTimer FRelayout;
    QTimer FScrolled;
    int FLoadNumber = 0; // a look-up for an earlier Load is dropped
};
