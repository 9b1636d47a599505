// The editor's user interface for an import: progress window, collision question, count.
#include "albumwindows/AlbumImportDialogs.h"
#include "albums/AlbumTexts.h"
#include "widgets/MessageDialog.h"
#include "widgets/ProgressDialog.h"
#include "platform/BusyCursor.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <memory>
#include <optional>

TImportAnswer AskOverwriteInBox(const QString& photoName)
{
    QMessageBox box(QMessageBox::Question, AlbumTexts::ConfirmCaption(), AlbumTexts::OverwriteQuestion(photoName),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::NoToAll | QMessageBox::YesToAll);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and closing the box then answer Cancel, which the default branch turns into iaCancel.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return iaYes;
    case QMessageBox::No:
        return iaNo;
    case QMessageBox::NoToAll:
        return iaNoToAll;
    case QMessageBox::YesToAll:
        return iaYesToAll;
    default:
        return iaCancel;
    }
}

TImportUi DefaultImportUi()
{
    // Shared by the callbacks below, so the window lives on with any copy of the TImportUi. The
    // inner pointer is empty before BeginProgress and after EndProgress, which is why the
    // callbacks test it.
    auto progress = std::make_shared<std::unique_ptr<TProgressDialog>>();
    auto asking = std::make_shared<std::optional<TNormalCursor>>();
    TImportUi ui;
    ui.AskOverwrite = AskOverwriteInBox;
    ui.BeginProgress = [progress](int steps) {
        *progress = std::make_unique<TProgressDialog>();
        // Cancel stops the import between two photos; what was imported stays.
        (*progress)->ShowCancel(true);
        (*progress)->SetMax(steps);
        (*progress)->SetText(AlbumTexts::ImportingPhotos());
        (*progress)->Start();
    };
    ui.StepProgress = [progress] {
        if (*progress)
            (*progress)->Step();
    };
    // Hiding the window goes with a TNormalCursor that is held until the window shows again.
    // Hiding twice in a row keeps the first one and does not stack a second.
    ui.ShowProgress = [progress, asking](bool visible) {
        if (*progress)
            (*progress)->setVisible(visible);
        if (visible)
            asking->reset();
        else if (!*asking)
            asking->emplace();
    };
    ui.EndProgress = [progress, asking] {
        // Covers an import that ends while the window is still hidden, when no call to show it has
        // let the cursor object go.
        asking->reset();
        progress->reset();
    };
    // Without a progress window the answer is false and the import goes on.
    ui.CancelRequested = [progress] { return *progress && (*progress)->Cancelled(); };
    ui.ReportCount = [](int count) { MessageDialog().Execute(AlbumTexts::ImportedCount(count), mkMessage, dbOK, 3); };
    ui.ReportError = [](const QString& error) { QMessageBox::critical(nullptr, AlbumTexts::ErrorCaption(), error); };
    ui.ReportCancelled = [](const QString& message) { MessageDialog().Execute(message, mkInformation, dbOK, 3); };
    return ui;
}

bool ImportPhotosIntoAlbum(const QString& selection, const QString& albumPath, TOverwriteQuestion ask)
{
    // Starts from the complete interface, so a caller's own question replaces that one part and
    // the progress window and reports stay.
    TImportUi ui = DefaultImportUi();
    if (ask)
        ui.AskOverwrite = std::move(ask);
    // The result can be dropped, because the count, the failures and a cancel reach the user
    // through the callbacks.
    ImportPhotos(selection, albumPath, ui);
    return true;
}
