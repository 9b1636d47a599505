#pragma once
// The save-photo dialog: the name a photo is saved under in an album, with a button to pick
// another album.
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TSaveFotoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSaveFotoDialog(QWidget* parent = nullptr);

    // In: the proposed name (no folder); out after Execute: the full file name.
    QString Name() const { return FName; }
    void SetName(const QString& name);
    // The extension the name gets (".jpg"); the format list shows its format. One that
    // cannot be written is replaced by ".jpg".
    QString Extension() const { return FExtension; }
    void SetExtension(const QString& extension);
    QString Prompt() const;
    void SetPrompt(const QString& prompt);
    // The album folder (trailing separator kept); the caption names its album.
    QString Folder() const { return FFolder; }
    void SetFolder(const QString& folder);
    bool AllowPath = false;
    bool AskOverwrite = true;

    // The album selection ("Select an album"): given the current folder, the chosen album
    // folder, or empty when cancelled. The button is hidden while none is set.
    std::function<QString(QWidget* parent, const QString& folder)> SelectAlbum;
    // Shows an existing photo while the overwrite question is open ("Show photo").
    std::function<void(const QString& file)> ShowPhoto;

    bool Execute();

    QLineEdit* NameField() const { return FEdit; }
    QPushButton* OKButton() const { return FOK; }
    QPushButton* AlbumButton() const { return FAlbum; }
    // The formats a photo can be saved in: JPEG, PNG, BMP.
    QComboBox* FormatList() const { return FFormat; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OKClick();
    void AlbumClick();
    void UpdateOK();
    void FormatChosen(int index);

    QString FName;
    QString FStartName;
    QString FExtension;
    QString FFolder;
    QLabel* FPrompt = nullptr;
    QLineEdit* FEdit = nullptr;
    QComboBox* FFormat = nullptr;
    QLabel* FFormatLabel = nullptr;
    QPushButton* FOK = nullptr;
    QPushButton* FCancel = nullptr;
    QPushButton* FAlbum = nullptr;
};
