// Pictures of every dialog for a person to look at (in the artifacts folder), each checked
// to be the dialog as laid out: its own size, and not one blank colour.
#include "DialogTestSupport.h"
#include "photoview/AboutBox.h"
#include "photoview/BlackWhiteDialog.h"
#include "photoview/EditOptionsStrip.h"
#include "dialogs/NameDialog.h"
#include "photoview/OptionsDialog.h"
#include "dialogs/PhotoDialogs.h"
#include "photoview/PreviewWindow.h"
#include "photoview/TipDialog.h"
#include "photoview/TransparentDialog.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace DialogTest;

namespace {

// Compares a grid of every third pixel in both directions with the top left one and stops at the
// first difference. A mark that lies between the grid points, such as a line one pixel wide at x =
// 1, goes unseen. The image needs at least one pixel, because the first read is at (0, 0).
bool OneColour(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace

TEST(ScreenshotsTest, EveryDialogIsDrawnAndSaved)
{
    // Locals are destroyed in reverse order, so the sandbox outlives the document and every window
    // built below.
    TSandbox sandbox;
    TPhotoDocument doc;
    OpenPhoto(doc, 320, 240);
    const int balloon = AddBalloon(doc, btTalk);
    doc.EditObject(balloon, [](TPhotoObject& o) { o.Look.Text = "Hello"; });
    const QString folder = ArtifactsDir() + "/dialogs";
    QDir().mkpath(folder);

    // Owns the windows in the order they are shown. It is declared after doc, so the dialogs that
    // were given a pointer to doc are gone before doc is.
    std::vector<std::pair<QString, std::unique_ptr<QWidget>>> windows;
    auto options = std::make_unique<TOptionsDialog>();
    options->SetTarget(&doc, balloon);
    windows.emplace_back("object-properties", std::move(options));
    // The other two pages (opened after showing, which opens the text page).
    std::map<QString, int> pages;
    for (int page : {TOptionsDialog::pgShape, TOptionsDialog::pgOptions}) {
        auto onPage = std::make_unique<TOptionsDialog>();
        onPage->SetTarget(&doc, balloon);
        const QString label = QStringLiteral("object-properties-page%1").arg(page);
        // Ties the label to its page for the show loop below. A label without an entry here is
        // pictured on the page it opens with.
        pages[label] = page;
        windows.emplace_back(label, std::move(onPage));
    }
    windows.emplace_back("swap-and-rotate", std::make_unique<TRotateDialog>());
    windows.emplace_back("new-photo", std::make_unique<TFNewPhotoDialog>());
    windows.emplace_back("photo-size", std::make_unique<TFResizePhoto>());
    windows.emplace_back("file-size", std::make_unique<TFScaleImage>());
    windows.emplace_back("picture-size", std::make_unique<TImageOptions>());
    auto bw = std::make_unique<TBlackWhiteDialog>();
    bw->SetPicture(doc.Photo());
    bw->Render();
    windows.emplace_back("black-and-white", std::move(bw));
    auto transparent = std::make_unique<TTransparentDialog>();
    transparent->SetPicture(doc.Photo());
    transparent->Render();
    windows.emplace_back("transparency", std::move(transparent));
    auto name = std::make_unique<TSaveDialog>();
    name->lblPrompt->setText("Please enter name");
    windows.emplace_back("name", std::move(name));
    auto tip = std::make_unique<TShowTipDialog>();
    // A fixed tip number keeps the picture the same from run to run.
    tip->SetTip(21);
    windows.emplace_back("tip", std::move(tip));
    windows.emplace_back("about", std::make_unique<TAboutBox>());
    auto strip = std::make_unique<TFEditOptionsDialog>();
    strip->resize(64, 400);
    windows.emplace_back("edit-options-strip", std::move(strip));
    const QString file = MakeTestPhoto(sandbox.Path("preview.jpg"), 500, 300);
    auto preview = std::make_unique<TFPicturePreview>();
    ASSERT_TRUE(preview->LoadPicture(file));
    windows.emplace_back("preview", std::move(preview));

    for (auto& [label, window] : windows) {
        SCOPED_TRACE(label.toStdString());
        window->show();
        // A fatal assertion ends the whole test, so one window that never appears also stops the
        // pictures of those after it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Only labels of TOptionsDialog windows are put into pages, which is what makes the
        // static_cast valid. The count comes first because operator[] would add a missing label
        // with page 0.
        if (pages.count(label))
            static_cast<TOptionsDialog*>(window.get())->ShowPage(pages[label]);
        const QImage shot = window->grab().toImage();
        // The grab is measured in device pixels and the window in logical ones: at a ratio of 2, a
        // 400 x 300 window gives an 800 x 600 picture.
        EXPECT_EQ(shot.size(), window->size() * window->devicePixelRatio());
        EXPECT_FALSE(OneColour(shot));
        const QString path = folder + "/" + label + ".png";
        ASSERT_TRUE(shot.save(path));
        // Reading the file back shows that a whole, decodable picture was written, which the
        // result of save alone does not.
        EXPECT_EQ(QImage(path).size(), shot.size());
        window->hide();
    }
}
