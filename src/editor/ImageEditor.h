#pragma once
// A photo editor window: one existing photo on a high-quality image card.
#include "editor/DocumentForm.h"

#include <QPointer>

class TCardObject;
class TImageCard;

class TFImageEditor : public TDocumentForm {
    Q_OBJECT
public:
    explicit TFImageEditor(QWidget* parent = nullptr);
    ~TFImageEditor() override;

    TImageCard* ImageCard() const { return FImageCard; }
    QString FileName() const { return FFileName; }
    QString PhotoFolder() const { return FPhotoFolder; }

    // Gives the window its caption from Path and loads the photo on the next activation.
    void LoadPhoto(const QString& path);
    void SetDocumentCaption(const QString& path);

    bool IsModified() const;
    // Writes the photo with its objects to Desktop.BMP in the program folder and makes it the
    // desktop's wallpaper. The photo's file and its modified state are not touched. False with
    // Error (when given) saying why.
    bool SaveAsBackground(QString* error = nullptr);
    void MarkModified(bool on) { FPhotoChanged = on; }
    // The object on the photo the object commands act on; none once it has left the card.
    TCardObject* SelectedObject() const;
    bool HasSelectedObject() const { return SelectedObject() != nullptr; }
    void SelectObject(TCardObject* object);
    // The card's frame turns red while any object reaches outside the displayed photo.
    void UpdateFrameColor();
    int FrameColor() const;

    void FormClose() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();

    TImageCard* FImageCard = nullptr;
    TCardObject* FSelectedObject = nullptr;
    QPointer<QWidget> FSelectedWidget; // tells when the selected object is gone
    QString FFileName;
    QString FPhotoFolder;
    bool FFirstShow = false;
    bool FPhotoChanged = false;
};
