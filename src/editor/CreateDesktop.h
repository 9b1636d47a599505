#pragma once
// A new-photo window: a blank photo of a chosen size, saved as a JPEG into an album.
#include "editor/PhotoForm.h"

class TFCreateDesktop : public TPhotoForm {
    Q_OBJECT
public:
    explicit TFCreateDesktop(QWidget* parent = nullptr);

    bool IsNewPhoto() const override { return true; }
    // A blank white photo of Width x Height named "noname", unmodified. False when such a
    // photo cannot be made (the reason is reported).
    bool CreatePhoto(int width, int height);
    // Asks for a colour starting at the photo's background colour and fills the background.
    void ChooseBackgroundColor();

protected:
    QString SaveExtension() const override { return QStringLiteral(".jpg"); }
    QString SavePrompt() const override;
    QString UnnamedCaption() const override { return QString(); }
};
