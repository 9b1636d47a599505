#pragma once
// The preview: a flattened photo shown in its original size in a scroll box, or fitted to
// the window ("Full screen preview"). The photo windows' "Preview current photo" writes the
// photo with its objects to PRVTMP.JPG in the program folder, shows it and deletes the file
// on every path.
#include <QDialog>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "document/PhotoDocument.h"

class QPushButton;
class QScrollArea;
class QWidget;
class TPreviewImage;

class TFPicturePreview : public QDialog {
    Q_OBJECT
public:
    explicit TFPicturePreview(QWidget* parent = nullptr);

    // Loads File, lays it out and shows the window modally. A file that cannot be loaded is
    // reported and the window not shown (false).
    bool ShowPicture(const QString& file);
    // Loads File and lays it out without showing (ShowPicture's first half).
    bool LoadPicture(const QString& file);
    bool Fit() const { return FFit; }
    // "Full screen preview": the picture fitted to the area until the window closes.
    void FullScreenClick();
    // The picture control's place in the picture area.
    QRect PictureRect() const;
    QSize PictureSize() const { return FPicture.size(); }
    void Layout();

    // The picture control's place for a picture in an area of the given size: its own size
    // (Fit off) or fitted inside the area less 10 pixels, centred. FullScreenEnabled tells
    // whether fitting would change anything.
    static QRect PreviewLayout(QSize picture, QSize area, bool fit, bool* fullScreenEnabled = nullptr);

    // The preview of Document: flattened as it would be saved, written to PRVTMP.JPG in the
    // program folder, shown, and the file deleted afterwards also when showing failed.
    static bool PreviewPhoto(TPhotoDocument* document, QWidget* parent);
    static QString TempFileName();

    QPushButton* btnBack = nullptr;
    QPushButton* btnFullScreen = nullptr;
    QPushButton* btnHelp = nullptr;
    QScrollArea* sbPicture = nullptr;
    TPreviewImage* imgPicture = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* FCanvas = nullptr;
    QImage FPicture;
    bool FFit = false;
};
