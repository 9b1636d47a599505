/*
 * Asks for a name and turns it into a full file name. Execute fills the field from Name and runs
 * the dialog; while the user types, edtNameChange copies the raw text back into Name and guards
 * the OK button. btnOKClick then builds the full name from the extension and folder, tests it and
 * either accepts or puts the raw text back and leaves the dialog open. Callers set the public
 * fields before Execute and read Name after it returns true.
 */
#include "dialogs/NameDialog.h"

#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/StartupGlobals.h"
#include "widgets/HouseStyle.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString WithExtension(const QString& name, const QString& extension)
{
    // A dot counts as the start of an extension only after the last separator. With ".SHW",
    // "photo.bmp" becomes "photo.SHW", while "a.b/photo" keeps its folder and becomes
    // "a.b/photo.SHW".
    const int slash = name.lastIndexOf(PathDelim);
    const int dot = name.lastIndexOf(u'.');
    const QString ext = extension.startsWith(u'.') ? extension : QStringLiteral(".") + extension;
    return (dot > slash ? name.left(dot) : name) + ext;
}

TSaveDialog::TSaveDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Res::Text("Save"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont comic(QStringLiteral("Comic Sans MS"));
    setFont(comic);
    lblPrompt = new QLabel(this);
    lblPrompt->setWordWrap(true);
    edtName = new QLineEdit(this);
    edtName->setObjectName("edtName");
    QFont field(QStringLiteral("Comic Sans MS"));
    field.setPixelSize(13);
    edtName->setFont(field);
    lblPrompt->setBuddy(edtName);
    btnOK = new QPushButton(Res::Text("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Res::Text("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(edtName);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(edtName, &QLineEdit::textChanged, this, [this] { edtNameChange(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    SetFolder(ProgramDir);
    ApplyFormStyle(this);
    resize(QSize(329, 140).expandedTo(sizeHint()));
}

void TSaveDialog::SetFolder(const QString& folder)
{
    FFolder = folder;
    if (!FFolder.endsWith(PathDelim))
        FFolder += PathDelim;
}

void TSaveDialog::edtNameChange()
{
    btnOK->setEnabled(!edtName->text().trimmed().isEmpty());
    Name = edtName->text();
}

bool TSaveDialog::Execute()
{
    if (!Prompt.isEmpty())
        lblPrompt->setText(Prompt);
    FStartName = Name;
    edtName->setText(Name);
    // Called directly because setText sends no signal when the text stays the same; with an empty
    // Name the OK button would otherwise stay enabled.
    edtNameChange();
    edtName->setFocus();
    return exec() == QDialog::Accepted;
}

bool TSaveDialog::OverwriteCheck() const
{
    const QFileInfo info(Name);
    // The start name is compared without folder, extension or letter case: when "Beach" was
    // offered, saving to beach.SHW asks nothing.
    if (FStartName.toUpper() == info.completeBaseName().toUpper() || !info.exists())
        return true;
    const QString question = Res::FormatText("PhotoExistsOverwrite", info.fileName());
    return MessageDialog().Execute(question, mkAttention, dbYes | dbNo, 1) == drYes;
}

void TSaveDialog::btnOKClick()
{
    const QString typed = edtName->text();
    Name = typed.trimmed();
    // The extension comes before the folder: " beach.jpg " with ".SHW" and the folder "/p/"
    // becomes "beach.SHW", then "/p/beach.SHW".
    if (!Extension.isEmpty())
        Name = WithExtension(Name, Extension);
    if (!Name.contains(PathDelim))
        Name = FFolder + Name;
    bool refused = false;
    // The typed text is tested, since Name contains a separator by now in every case.
    if (typed.contains(PathDelim) && !AllowPath) {
        MessageDialog().Execute(Res::Text("OnlyFileName"), mkError, dbOK, 3);
        refused = true;
    } else if (TestFileName && !CanCreateFile(Name)) {
        MessageDialog().Execute(Res::FormatText("CannotBeProcessed", typed), mkError, dbOK, 3);
        refused = true;
    }
    if (!refused && AskOverwrite && !OverwriteCheck())
        refused = true;
    if (refused) {
        Name = typed;
        return;
    }
    accept();
}
