#pragma once
// A photo editor window: one existing photo on a high-quality image card.
#include "editor/DocumentForm.h"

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
    void MarkModified(bool on) { FPhotoChanged = on; }
    bool HasSelectedObject() const { return false; }
    int FrameColor() const;

    void FormClose() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();

    TImageCard* FImageCard = nullptr;
    QString FFileName;
    QString FPhotoFolder;
    bool FFirstShow = false;
    bool FPhotoChanged = false;
};
