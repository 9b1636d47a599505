#pragma once
// A photo editor window: one existing photo file as a document, shown on a high-quality
// image card with its objects.
#include "editor/PhotoForm.h"

#include <QPointer>

#include <memory>

#include "editor/ComicPage.h"

struct TDecodeResult;

class TFImageEditor : public TPhotoForm {
    Q_OBJECT
public:
    explicit TFImageEditor(QWidget* parent = nullptr);
    ~TFImageEditor() override;

    QString PhotoFolder() const { return FPhotoFolder; }
    bool IsNewPhoto() const override { return false; }

    // Gives the window its caption from Path and reads the photo on the next activation: the
    // file is decoded on a worker, the window stays usable meanwhile.
    void LoadPhoto(const QString& path);
    // The photo has been read (or could not be: then the card says "Too large" for a photo
    // above the pixel limit, else "ERROR", with the photo cards' hints).
    bool PhotoLoaded() const { return FLoaded; }
    bool LoadFailed() const { return FLoadFailed; }

signals:
    void PhotoLoadFinished();

protected:
    void showEvent(QShowEvent* event) override;
    QString SaveExtension() const override;
    QString UnnamedCaption() const override;

private:
    void FormActivate();
    // The photo (or project) has been read: it becomes the page's document, or the card says why not.
    void OpenFinished(ComicPage::TOpened opened, const QString& file);
    void OpenProject(const ComicPage::TOpened& opened);
    // Gives up the objects kept with the photo and opens the saved photo itself.
    void OpenFlatPhoto();

    QString FPhotoFolder;
    bool FFirstShow = false;
    bool FLoaded = false;
    bool FLoadFailed = false;
    // The saved photo as decoded, while the page shows its kept objects instead.
    std::shared_ptr<TDecodeResult> FFlatPhoto;
};
