/*
 * Turns a typed name, an album folder and a chosen format into one full file name, accepted only
 * after a series of checks. The extension and the format list follow each other: setting the
 * extension selects an entry, and choosing an entry changes the extension. Execute remembers the
 * proposed name, so that keeping it skips the overwrite question. Callers set the name, extension
 * and callbacks first and read the result once Execute has returned true.
 */
#include "editor/SaveFotoDialog.h"

#include "albums/AlbumIndex.h"
#include "imaging/Codecs.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString WithSeparator(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder;
}

// The format list's entries, in order.
constexpr TSaveFormat Formats[] = {TSaveFormat::Jpeg, TSaveFormat::Png, TSaveFormat::Bmp};
// Same order and length as Formats: a list index stands for the same entry in both.
const char* const FormatTexts[] = {Res::TextId("SaveFormatJpeg"), Res::TextId("SaveFormatPng"),
                                   Res::TextId("SaveFormatBmp")};

QString BaseNameUpper(const QString& path)
{
    QString name = FileNameOfPath(path);
    const int dot = name.lastIndexOf('.');
    if (dot >= 0)
        name = name.left(dot);
    return name.toUpper();
}

} // namespace

TSaveFotoDialog::TSaveFotoDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("SaveFotoDialog");
    setFont(QFont(QStringLiteral("Comic Sans MS")));
    resize(341, 144);
    auto* layout = new QVBoxLayout(this);
    FPrompt = new QLabel(Res::Text("EnterPhotoFileName"), this);
    FPrompt->setWordWrap(true);
    layout->addWidget(FPrompt);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName("edtName");
    layout->addWidget(FEdit);
    auto* formatRow = new QHBoxLayout;
    FFormatLabel = new QLabel(Res::Text("SaveFormatLabel"), this);
    auto* formatLabel = FFormatLabel;
    FFormat = new QComboBox(this);
    FFormat->setObjectName("cmbFormat");
    for (const char* text : FormatTexts)
        FFormat->addItem(Res::Text(text));
    formatLabel->setBuddy(FFormat);
    formatRow->addWidget(formatLabel);
    formatRow->addWidget(FFormat, 1);
    layout->addLayout(formatRow);
    auto* buttons = new QHBoxLayout;
    FAlbum = new QPushButton(Res::Text("SelectAnAlbum"), this);
    FAlbum->setObjectName("btnSelectAlbum");
    FAlbum->setAutoDefault(false);
    FOK = new QPushButton(Res::Text("OK"), this);
    FOK->setObjectName("btnOK");
    FOK->setDefault(true);
    FCancel = new QPushButton(Res::Text("Cancel"), this);
    FCancel->setObjectName("btnCancel");
    FCancel->setAutoDefault(false);
    buttons->addWidget(FAlbum);
    buttons->addStretch();
    buttons->addWidget(FOK);
    buttons->addWidget(FCancel);
    layout->addLayout(buttons);
    connect(FEdit, &QLineEdit::textChanged, this, &TSaveFotoDialog::UpdateOK);
    // Connected after the list is filled, because adding the first entry changes the current index
    // and would already call FormatChosen.
    connect(FFormat, &QComboBox::currentIndexChanged, this, &TSaveFotoDialog::FormatChosen);
    connect(FOK, &QPushButton::clicked, this, &TSaveFotoDialog::OKClick);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FAlbum, &QPushButton::clicked, this, &TSaveFotoDialog::AlbumClick);
    SetFolder(CurrentAlbumPath());
    UpdateOK();
}

void TSaveFotoDialog::SetName(const QString& name)
{
    FName = name;
    FEdit->setText(name);
}

void TSaveFotoDialog::SetExtension(const QString& extension)
{
    // The format is found from a file name, so an x goes before the extension to make one. An
    // empty extension becomes that of JPEG; one of no photo format stays and hides the list.
    TSaveFormat format = SaveFormatForName(QStringLiteral("x") + extension);
    FExtension = extension;
    // A file that is no photo (a project) keeps its own extension and offers no format.
    const bool photo = format != TSaveFormat::None || extension.isEmpty();
    FFormat->setVisible(photo);
    FFormatLabel->setVisible(photo);
    if (!photo)
        return;
    if (format == TSaveFormat::None) {
        format = TSaveFormat::Jpeg;
        FExtension = SaveFormatExtension(format);
    }
    // FExtension is already set here: a changed index calls FormatChosen, which finds the same
    // format and keeps the spelling.
    for (int i = 0; i < int(std::size(Formats)); ++i)
        if (Formats[i] == format)
            FFormat->setCurrentIndex(i);
}

void TSaveFotoDialog::FormatChosen(int index)
{
    // Tests isHidden and not isVisible: SetExtension can turn the list on before the dialog itself
    // is on screen, and a choice made then still counts.
    if (index < 0 || index >= int(std::size(Formats)) || FFormat->isHidden())
        return;
    // The photo's own spelling (".jpeg") stays while its format is the one chosen.
    if (SaveFormatForName(QStringLiteral("x") + FExtension) != Formats[index])
        FExtension = SaveFormatExtension(Formats[index]);
}

QString TSaveFotoDialog::Prompt() const { return FPrompt->text(); }

void TSaveFotoDialog::SetPrompt(const QString& prompt) { FPrompt->setText(prompt); }

void TSaveFotoDialog::SetFolder(const QString& folder)
{
    // OKClick puts the name straight behind the folder, so the separator has to be there.
    FFolder = WithSeparator(folder);
    setWindowTitle(Res::Text("Save") + " (Album: " + FindAlbumName(LastFolderName(FFolder)) + ")");
}

// Tests the trimmed text as OKClick does, so blanks alone leave OK disabled.
void TSaveFotoDialog::UpdateOK() { FOK->setEnabled(!FEdit->text().trimmed().isEmpty()); }

void TSaveFotoDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // SelectAlbum can be set after construction, so the button's visibility is decided at each
    // showing.
    FAlbum->setVisible(bool(SelectAlbum));
    FEdit->setFocus();
    FEdit->selectAll();
}

bool TSaveFotoDialog::Execute()
{
    // An accepted run leaves the full file name in FName, so SetName is needed before the dialog
    // is used again.
    FStartName = FName;
    return exec() == QDialog::Accepted;
}

void TSaveFotoDialog::AlbumClick()
{
    if (!SelectAlbum)
        return;
    const QString folder = SelectAlbum(this, FFolder);
    if (!folder.isEmpty())
        SetFolder(folder);
}

// Each failed check returns without closing, so the user can correct the entry. FName is replaced
// only at the end; a cancelled dialog keeps the proposed name.
void TSaveFotoDialog::OKClick()
{
    if (FindAlbumName(LastFolderName(FFolder)).isEmpty()) {
        QMessageBox::critical(this, QApplication::applicationName(), Res::Text("NoAlbumFound"));
        return;
    }
    QString name = FEdit->text().trimmed();
    if (!AllowPath && (name.contains('/') || name.contains('\\'))) {
        MessageDialog().Execute(Res::Text("OnlyFileName"), mkError, dbOK, 3);
        return;
    }
    if (!FExtension.isEmpty()) {
        const int dot = name.lastIndexOf('.');
        // With the extension .jpg, beach.png becomes beach.jpg. A dot at the very start is not cut
        // at, or nothing would be left: .beach becomes .beach.jpg.
        if (dot > 0)
            name = name.left(dot);
        name += FExtension;
    }
    if (!name.contains('/'))
        name = FFolder + name;
    if (!CanCreateFile(name)) {
        MessageDialog().Execute(Res::FormatText("CannotBeProcessed", name), mkError, dbOK, 3);
        return;
    }
    // Compares base names without regard to case: if beach was proposed, an existing Beach.jpg is
    // accepted without a question.
    if (AskOverwrite && QFileInfo::exists(name) && BaseNameUpper(name) != FStartName.toUpper()) {
        MessageDialog().CustomCaption = Res::Text("ShowPhoto");
        MessageDialog().OnCustomClick = [this, name](QObject*, int& result) {
            if (ShowPhoto)
                ShowPhoto(name);
            result = drNone; // the question stays open
        };
        const int answer = MessageDialog().Execute(Res::FormatText("PhotoExistsOverwrite", BaseNameUpper(name)),
                                                   mkAttention, dbYes | dbNo | dbCustom, 1);
        if (answer != drYes)
            return;
    }
    FName = name;
    accept();
}
