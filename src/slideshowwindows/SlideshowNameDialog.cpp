/*
 * Asks for a file name in a modal dialog and turns the answer into a full path. The caller sets
 * the options and the starting name, then calls Execute, which loads the field and runs the
 * dialog. Typing keeps FName equal to the raw text; OK rebuilds it as a path, runs the checks and
 * closes the dialog only when they pass. FName is thus input, live text and result in turn.
 */
#include "slideshowwindows/SlideshowNameDialog.h"

#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/StartupGlobals.h"
#include "widgets/HouseStyle.h"
#include "platform/SystemLocations.h"
#include "slideshowwindows/SlideshowTexts.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using SlideshowTexts::EditorFormat;
using SlideshowTexts::EditorText;

namespace {
// FileName with its extension (the last "." of its last part and what follows) replaced by
// Extension, or Extension added when it has none.
QString WithExtension(const QString& fileName, const QString& extension)
{
    const qsizetype slash = fileName.lastIndexOf(PathDelim);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot in a folder part does not count. "My.Trip" with ".shw" becomes "My.shw"; with neither
    // a separator nor a dot both positions are -1 and the whole name is kept.
    const QString stem = dot > slash ? fileName.left(dot) : fileName;
    return stem + extension;
}
} // namespace

TSlideshowNameDialog::TSlideshowNameDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("SlideshowNameDialog");
    setFixedSize(329, 140);
    setFont(QFont("Comic Sans MS", 8));

    lbPrompt = new QLabel(this);
    lbPrompt->setObjectName("lbPrompt");
    lbPrompt->setGeometry(12, 8, 305, 44);
    lbPrompt->setWordWrap(true);
    lbPrompt->setTextFormat(Qt::PlainText);
    lbPrompt->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    edtName = new QLineEdit(this);
    edtName->setObjectName("edtName");
    QFont field("Comic Sans MS");
    field.setPixelSize(13);
    edtName->setFont(field);
    edtName->setGeometry(12, 58, 305, 24);

    btnOK = new QPushButton(this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(160, 102, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(242, 102, 75, 25);

    connect(edtName, &QLineEdit::textChanged, this, [this] { edtNameChange(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    setWindowTitle(EditorText("Save"));
    btnOK->setText(Res::Text("OK"));
    btnCancel->setText(Res::Text("Cancel"));
    SetFolder(ProgramDir);
    // A caller may replace this test; btnOKClick falls back to CanCreateFile when it is empty.
    NameUsable = [](const QString& fileName) { return CanCreateFile(fileName); };
    ApplyFormStyle(this);
}

TSlideshowNameDialog::~TSlideshowNameDialog() = default;

void TSlideshowNameDialog::SetFolder(const QString& folder)
{
    FFolder = folder;
    if (!FFolder.endsWith(PathDelim))
        FFolder += PathDelim;
}

bool TSlideshowNameDialog::Execute()
{
    if (!FPrompt.isEmpty())
        lbPrompt->setText(Res::Display(FPrompt));
    edtName->setText(FName);
    // Typing overwrites FName, so OverwriteCheck needs this copy.
    FStartName = FName;
    // setText emits no textChanged when the text stays the same, so an empty starting name would
    // otherwise leave OK enabled.
    edtNameChange();
    edtName->setFocus();
    return exec() == QDialog::Accepted;
}

void TSlideshowNameDialog::edtNameChange()
{
    btnOK->setEnabled(!edtName->text().trimmed().isEmpty());
    FName = edtName->text();
}

void TSlideshowNameDialog::btnOKClick()
{
    const QString typed = edtName->text();
    if (typed.trimmed().isEmpty())
        return;
    FName = typed.trimmed();
    if (!FExtension.isEmpty())
        FName = WithExtension(FName, FExtension);
    // With folder "/shows/" and extension ".shw", " Trip " ends as "/shows/Trip.shw".
    if (!FName.contains(PathDelim))
        FName = FFolder + FName;

    bool refused = false;
    // Tests the typed text, because FName may have gained separators from FFolder by now.
    if (typed.contains(PathDelim) && !FAllowPath) {
        MessageDialog().Execute(EditorText("OnlyFileName"), mkError, dbOK, 3);
        refused = true;
    } else if (FTestFileName && !(NameUsable ? NameUsable(FName) : CanCreateFile(FName))) {
        MessageDialog().Execute(EditorFormat("CannotBeProcessed", typed), mkError, dbOK, 3);
        refused = true;
    }
    // Asked last, so the user is not questioned about a name already refused.
    if (!refused && FAskOverwrite && !OverwriteCheck())
        refused = true;
    if (refused) {
        // The dialog stays open, and FName matches the field again.
        FName = typed;
        return;
    }
    accept();
}

bool TSlideshowNameDialog::OverwriteCheck() const
{
    const QFileInfo target(FName);
    // Keeping the suggested name counts as consent: starting from "Trip", the target
    // "/shows/Trip.shw" is accepted without a question, in any letter case.
    if (FStartName.toUpper() == target.completeBaseName().toUpper() && !target.completeBaseName().isEmpty())
        return true;
    // Names that differ only in letter case are the same file to the user.
    if (!QFileInfo::exists(SystemLocations::ResolveCase(target.absolutePath(), target.fileName())))
        return true;
    return MessageDialog().Execute(
               EditorFormat("PhotoExistsOverwrite", target.fileName()), mkAttention, dbYes | dbNo, 1)
        == drYes;
}
