// The editor's user interface for an import: progress window with Cancel, the collision
// question and the messages at the end.
#include "albums/SelectionText.h"
#include "albumwindows/AlbumImportDialogs.h"
#include "widgets/MessageDialog.h"
#include "support/DialogDriver.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>

#include <gtest/gtest.h>
#include <vector>

namespace {

class Import : public ::testing::Test {
protected:
    TSandbox Box;
    QString Album = Box.Path("Albums/Album2/");

    void SetUp() override { QDir().mkpath(Album); }
    QString Source(const QString& name, const QByteArray& bytes)
    {
        WriteFile(Box.Path("in/" + name), bytes);
        return Box.Path("in/" + name);
    }
    QStringList Files() const { return QDir(Album).entryList(QDir::Files, QDir::Name); }
};

// The editor's progress window offers Cancel; pressed during the import it stops after the
// photo in hand, and the message says what stayed.
TEST_F(Import, TheEditorsProgressWindowCancels)
{
    CreateMessageDialog();
    TImportUi ui = DefaultImportUi();
    const auto step = ui.StepProgress;
    bool pressed = false;
    ui.StepProgress = [&] {
        step();
        if (pressed)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "ProgressDialog" || !w->isVisible())
                continue;
            auto* cancel = w->findChild<QPushButton*>("btnCancel");
            ASSERT_NE(cancel, nullptr);
            ASSERT_TRUE(cancel->isVisible());
            cancel->click();
            pressed = true;
        }
    };
    DialogDriver::AnswerNext("OK");
    const TImportResult r = ImportPhotos(
        JoinSelectionText({ Source("a.jpg", "a"), Source("b.jpg", "b"), Source("c.jpg", "c") }), Album, ui);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(r.CancelledInProgress);
    EXPECT_EQ(Files(), QStringList { "a.jpg" });
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("The import was cancelled")) << DialogDriver::LastDialogText().toStdString();
    DestroyMessageDialog();
}

TEST_F(Import, TheEditorsDialogs)
{
    CreateMessageDialog();
    WriteFile(Album + "a.jpg", "old");
    DialogDriver::AnswerNext("Yes to All");
    EXPECT_EQ(AskOverwriteInBox("a"), iaYesToAll);
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Photo a already exists. Overwrite?"));

    DialogDriver::AnswerNext("OK");
    EXPECT_TRUE(ImportPhotosIntoAlbum(JoinSelectionText({ Source("b.jpg", "b"), Source("c.jpg", "c") }), Album));
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("2 photos succesfully imported"));

    // While the question waits for the user the pointer is the normal one; the busy cursor of
    // the progress window is back until the import ends, and gone afterwards.
    std::vector<int> shapes;
    auto shape = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? int(c->shape()) : -1;
    };
    DialogDriver::AnswerNext("OK");
    ImportPhotosIntoAlbum(JoinSelectionText({ Source("a.jpg", "new"), Source("d.jpg", "d") }), Album,
        [&](const QString&) {
            shapes.push_back(shape());
            return iaNoToAll;
        });
    shapes.push_back(shape());
    EXPECT_EQ(ReadFile(Album + "a.jpg"), "old");
    EXPECT_EQ(shapes, (std::vector<int> { Qt::ArrowCursor, -1 }));
    DestroyMessageDialog();
}

} // namespace
