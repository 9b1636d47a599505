// The name dialog, the preview, the tip, the about box and the edit-options strip.
#include "DialogTestSupport.h"
#include "common/Paths.h"
#include "common/ResourceText.h"
#include "common/IniFile.h"
#include "common/StartupGlobals.h"
#include "common/VimoSettings.h"
#include "photoview/AboutBox.h"
#include "photoview/BlackWhiteDialog.h"
#include "photoview/EditOptionsStrip.h"
#include "dialogs/NameDialog.h"
#include "photoview/PreviewWindow.h"
#include "photoview/TipDialog.h"
#include "support/Files.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>

using namespace DialogTest;

namespace {

class SmallWindowsTest : public ::testing::Test {
protected:
    // Runs after each test, even when a fatal assertion ended its body early, so that a pending
    // dialog step does not carry over into the next test.
    void TearDown() override { DialogDriver::CancelPending(); }
    TSandbox Sandbox;
};

// Runs a name dialog set up by Setup, types Text and presses OK; Answer answers a message
// that may come (empty: none expected). Returns whether the dialog closed confirmed.
struct TNameRun {
    bool Confirmed = false;
    // True when the dialog was still visible after the click on OK, that is, when the name was
    // refused.
    bool StayedOpen = false;
    // The dialog's name at the moment of refusal, or its final name once the dialog has closed.
    QString Name;
    // Filled only when an answer was given to RunNameDialog, otherwise empty.
    QString Message;
};

TNameRun RunNameDialog(const std::function<void(TSaveDialog&)>& setup, const QString& text, const QString& answer)
{
    TNameRun run;
    TSaveDialog dialog;
    setup(dialog);
    // Armed before Execute, which does not return until the dialog is closed. Capturing run by
    // reference works because the handler runs inside that call.
    WithNext<TSaveDialog>([&](TSaveDialog* d) {
        // The typed text has to replace a start name: without the selection, typing Other over Old
        // could give OldOther.
        d->edtName->selectAll();
        QTest::keyClicks(d->edtName, text);
        // The message opens during the click below and holds it up, so its answer must be ready
        // beforehand.
        if (!answer.isEmpty())
            DialogDriver::AnswerNext(answer);
        d->btnOK->click();
        run.StayedOpen = d->isVisible();
        // A refused name leaves the dialog open. Its name is read first, then reject closes it,
        // since Execute would otherwise wait on.
        if (run.StayedOpen) {
            run.Name = d->Name;
            d->reject();
        }
    });
    run.Confirmed = dialog.Execute();
    // After a refusal the name noted in the handler stands and is not overwritten by what the
    // dialog holds after reject.
    if (!run.StayedOpen)
        run.Name = dialog.Name;
    // Without an expected message the last dialog text could stem from an earlier run, so it is
    // left out.
    if (!answer.isEmpty())
        run.Message = DialogDriver::LastDialogText();
    return run;
}

} // namespace

TEST_F(SmallWindowsTest, NameDialogMakesFullNamesAndRefusesWhatItMust)
{
    const QString folder = Sandbox.Path("SlideShow");
    QDir().mkpath(folder);
    // Two existing files, so that the cases can tell the start name (Old) from another name that
    // is taken (Other). Only their presence matters, not what is in them.
    WriteFile(folder + "/Old.SHW", "x");
    WriteFile(folder + "/Other.SHW", "x");
    // Each row sets up a new dialog, so no state passes from one to the next. The setups capture
    // folder by reference and are called while it is still in scope.
    const struct {
        const char* Name;
        std::function<void(TSaveDialog&)> Setup;
        QString Typed;
        QString Answer;
        bool Confirmed;
        QString Result;   // relative to the folder ("" : the raw text stays)
        QString Message;  // part of the message shown
    } cases[] = {
        {"extension and folder", [&](TSaveDialog& d) { d.Extension = ".SHW"; d.SetFolder(folder); }, "Summer", "", true, "/Summer.SHW", ""},
        {"extension replaced, spaces trimmed", [&](TSaveDialog& d) { d.Extension = ".SHW"; d.SetFolder(folder); }, "  Winter.txt ", "", true, "/Winter.SHW", ""},
        {"a path is refused", [&](TSaveDialog& d) { d.SetFolder(folder); }, "/tmp/x.jpg", "OK", false, "",
         "You can only enter a filename. The location of saved files can not be altered."},
        {"a path where one is allowed", [&](TSaveDialog& d) { d.AllowPath = true; d.AskOverwrite = false; }, folder + "/Path.jpg", "", true, "/Path.jpg", ""},
        {"a name that cannot be made", [&](TSaveDialog& d) { d.SetFolder(folder + "/missing"); }, "x", "OK", false, "", "x can not be processed."},
        {"no test of the name", [&](TSaveDialog& d) { d.SetFolder(folder + "/missing"); d.TestFileName = false; }, "x", "", true, "/missing/x", ""},
        {"the start name is never asked about", [&](TSaveDialog& d) { d.Extension = ".SHW"; d.SetFolder(folder); d.Name = "Old"; }, "Old", "", true, "/Old.SHW", ""},
        {"another existing name: No keeps it open", [&](TSaveDialog& d) { d.Extension = ".SHW"; d.SetFolder(folder); d.Name = "Old"; }, "Other", "No", false, "",
         "Photo Other.SHW already exists. Overwrite?"},
        {"another existing name: Yes", [&](TSaveDialog& d) { d.Extension = ".SHW"; d.SetFolder(folder); }, "Other", "Yes", true, "/Other.SHW",
         "Photo Other.SHW already exists. Overwrite?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TNameRun run = RunNameDialog(c.Setup, c.Typed, c.Answer);
        EXPECT_EQ(run.Confirmed, c.Confirmed);
        EXPECT_EQ(run.StayedOpen, !c.Confirmed);
        // A confirmed Summer becomes the folder plus /Summer.SHW, while a refused Other stays
        // exactly as typed, with neither folder nor extension.
        EXPECT_EQ(run.Name, c.Confirmed ? folder + c.Result : c.Typed);
        if (!c.Message.isEmpty()) {
            EXPECT_TRUE(run.Message.contains(c.Message)) << qPrintable(run.Message);
        }
    }
}

TEST_F(SmallWindowsTest, NameDialogOKNeedsMoreThanSpacesAndStartsInTheProgramFolder)
{
    TSaveDialog dialog;
    // The folder ends in a slash whether or not ProgramDir does, so a file name can be appended
    // directly.
    EXPECT_EQ(dialog.Folder(), ProgramDir.endsWith('/') ? ProgramDir : ProgramDir + '/');
    EXPECT_EQ(dialog.windowTitle(), "Save");
    dialog.Prompt = "Please enter name";
    WithNext<TSaveDialog>([](TSaveDialog* d) {
        EXPECT_EQ(d->lblPrompt->text(), "Please enter name");
        // hasFocus needs an active window, which a test run may not get. focusWidget names the
        // field that has the focus within the dialog even when the window is inactive.
        EXPECT_TRUE(d->edtName->hasFocus() || d->focusWidget() == d->edtName);
        QTest::keyClicks(d->edtName, "   ");
        EXPECT_FALSE(d->btnOK->isEnabled());
        // Name follows the raw text while typing, spaces included. Only the OK button depends on
        // there being something else in it.
        EXPECT_EQ(d->Name, "   ");
        QTest::keyClicks(d->edtName, "a");
        EXPECT_TRUE(d->btnOK->isEnabled());
        // Escape ends the dialog unconfirmed, which is why Execute returns false below.
        QTest::keyClick(d->edtName, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog.Execute());
    // Only a dot in the last part of the path counts as the start of an extension, so the folder
    // a.b stays whole. The next check shows that an extension given without a dot gets one.
    EXPECT_EQ(WithExtension("/a.b/c", ".SHW"), "/a.b/c.SHW");
    EXPECT_EQ(WithExtension("x.jpg", "BMP"), "x.BMP");
}

TEST_F(SmallWindowsTest, PreviewLayoutsInOriginalSizeAndFitted)
{
    // The places follow from a centre at (397, 297) less half the size, truncated, and not below
    // 0: 393 wide gives 397 - 196 = 201, and 527 high gives 297 - 263 = 34. At full width the 1000
    // x 900 picture would be 790 x 711, too tall for 590, and four steps of 5 % bring it to 642 x
    // 579.
    const struct {
        QSize Picture, Area;
        bool Fit;
        QRect Place;
        // True only in original size and for a picture that is too large. One 795 wide already
        // counts as too large for an area of 800, so the limit lies below the full width. Once
        // fitted, the button is off.
        bool ButtonEnabled;
    } cases[] = {
        {{400, 300}, {800, 600}, false, {197, 147, 400, 300}, false},
        {{3000, 2000}, {800, 600}, false, {0, 0, 3000, 2000}, true},
        {{3000, 2000}, {800, 600}, true, {2, 34, 790, 527}, false},
        {{2000, 3000}, {800, 600}, true, {201, 2, 393, 590}, false},
        {{1000, 900}, {800, 600}, true, {76, 8, 642, 579}, false}, // made smaller by 5 % steps
        {{795, 100}, {800, 600}, false, {0, 247, 795, 100}, true},
    };
    for (const auto& c : cases) {
        bool enabled = false;
        const QRect place = TFPicturePreview::PreviewLayout(c.Picture, c.Area, c.Fit, &enabled);
        EXPECT_EQ(place, c.Place) << c.Picture.width() << "x" << c.Picture.height() << " fit " << c.Fit;
        EXPECT_EQ(enabled, c.ButtonEnabled);
        // A fitted picture keeps 10 pixels free in each direction, so an 800 x 600 area allows 790
        // x 590 at most.
        if (c.Fit) {
            EXPECT_LE(place.width(), c.Area.width() - 10);
            EXPECT_LE(place.height(), c.Area.height() - 10);
        }
    }
}

TEST_F(SmallWindowsTest, PreviewWindowFitsALargePictureOnRequest)
{
    const QString file = MakeTestPhoto(Sandbox.Path("large.jpg"), 3000, 2000);
    TFPicturePreview preview;
    // Far smaller than the 3000 x 2000 picture, so fitting has something to do and the button must
    // be enabled.
    preview.resize(900, 700);
    preview.show();
    ASSERT_TRUE(preview.LoadPicture(file));
    EXPECT_EQ(preview.windowTitle(), "Preview in original size");
    EXPECT_EQ(preview.PictureRect().size(), QSize(3000, 2000));
    EXPECT_TRUE(preview.btnFullScreen->isEnabled());
    preview.btnFullScreen->click();
    EXPECT_TRUE(preview.Fit());
    // Measured after the click, so that the limits refer to the area the picture was fitted into.
    const QSize area = preview.sbPicture->size();
    EXPECT_LE(preview.PictureRect().width(), area.width() - 10);
    EXPECT_LE(preview.PictureRect().height(), area.height() - 10);
    // Fitting goes one way: the button is off afterwards, and the title stays the same although
    // the picture is now scaled.
    EXPECT_FALSE(preview.btnFullScreen->isEnabled());
    EXPECT_EQ(preview.windowTitle(), "Preview in original size");
    // Esc closes it.
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
}

TEST_F(SmallWindowsTest, PreviewOfADocumentShowsTheFlattenedPhotoAndRemovesItsFileOnEveryPath)
{
    TPhotoDocument doc;
    OpenPhoto(doc, 120, 80);
    TPhotoObject o = NewBalloonObject(btText);
    // An opaque red field over the top left 60 x 40 pixels makes the pixel at (10, 10) show the
    // object and not the photo under it. That is how the test tells a flattened picture from the
    // bare photo.
    ObjectRules::SetBalloonColor(o, Qt::red);
    ObjectRules::SetTransparent(o, false);
    o.SetBounds(QRect(0, 0, 60, 40));
    doc.AddObject(o);
    // Starts from an unmodified document, so that a modified one at the end could only come from
    // the preview.
    doc.SetUnmodified();
    const QString temp = TFPicturePreview::TempFileName();
    EXPECT_EQ(temp, JoinPath(ProgramDir, "PRVTMP.JPG"));
    QSize shown;
    QRgb corner = 0;
    bool fileThere = false;
    // The file exists only while the preview is open, so its presence, the size and the pixel are
    // noted in here and checked after the window has closed.
    WithNext<TFPicturePreview>([&](TFPicturePreview* p) {
        fileThere = QFile::exists(temp);
        shown = p->PictureSize();
        corner = p->imgPicture->Image().pixel(10, 10);
        p->btnBack->click();
    });
    EXPECT_TRUE(TFPicturePreview::PreviewPhoto(&doc, nullptr));
    EXPECT_TRUE(fileThere);
    EXPECT_EQ(shown, QSize(120, 80));
    // JPEG is lossy, so pure red may come back slightly changed. Limits are used in place of an
    // exact colour.
    EXPECT_GT(qRed(corner), 200);
    EXPECT_LT(qGreen(corner), 60);
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_FALSE(doc.IsModified()); // a preview is no save

    // A file that cannot be shown: the error, no window, and still no file left.
    {
        TFPicturePreview preview;
        WithNext<QMessageBox>([](QMessageBox* box) { box->accept(); });
        EXPECT_FALSE(preview.ShowPicture(WriteFile(Sandbox.Path("bad.jpg"), "no picture")));
        EXPECT_FALSE(preview.isVisible());
    }
    // The temporary file cannot be written: reported, and nothing left behind.
    QDir().mkpath(temp); // a folder where the file should go
    // The folder made above has the name of the temporary file, so writing that file must fail
    // without any change to access rights. The box is answered from here because it would block
    // the call below.
    WithNext<QMessageBox>([](QMessageBox* box) { box->accept(); });
    EXPECT_FALSE(TFPicturePreview::PreviewPhoto(&doc, nullptr));
    // rmdir removes only an empty folder, and QFile::exists is true for folders too. Anything left
    // inside would therefore make the next check fail.
    QDir().rmdir(temp);
    EXPECT_FALSE(QFile::exists(temp));
}

TEST_F(SmallWindowsTest, EveryTipCanBeDrawnAndEachHasItsText)
{
    std::set<int> seen;
    // Stops as soon as each number has come up. With 40 evenly drawn tips, the chance that one is
    // still missing after 4000 draws is negligible, so the random source does not make the test
    // unsteady.
    for (int i = 0; i < 4000 && int(seen.size()) < TShowTipDialog::TipCount; ++i) {
        const int n = TShowTipDialog::RandomTipNumber();
        ASSERT_GE(n, 1);
        ASSERT_LE(n, TShowTipDialog::TipCount);
        seen.insert(n);
    }
    EXPECT_EQ(int(seen.size()), TShowTipDialog::TipCount);
    EXPECT_EQ(TShowTipDialog::TipText(1), "You can use colored textfields without text to block out certain parts of your photo.");
    EXPECT_TRUE(TShowTipDialog::TipText(40).startsWith("Funny idea"));
    // Tips count from 1. The numbers just outside the range, 0 and 41, give an empty text.
    EXPECT_TRUE(TShowTipDialog::TipText(0).isEmpty());
    EXPECT_TRUE(TShowTipDialog::TipText(41).isEmpty());
    TShowTipDialog dialog;
    dialog.SetTip(3);
    EXPECT_EQ(dialog.mmTip->toPlainText(), "A vertical textfield makes a great creditline.");
    EXPECT_TRUE(dialog.mmTip->isReadOnly());
    EXPECT_EQ(dialog.windowTitle(), "Tip!");
    // The check box asks the opposite question, so leaving it unticked means that tips go on being
    // shown.
    EXPECT_TRUE(dialog.ShowTipsAtStartup());
}

TEST_F(SmallWindowsTest, TheStartUpTipStoresTheAnswerAndIsNotShownWhenSwitchedOff)
{
    EXPECT_TRUE(VimoSettings::ShowTip());
    // Armed before ShowAtStartup, which waits for the dialog. The ticked box then comes back as
    // false and is stored as 0.
    WithNext<TShowTipDialog>([](TShowTipDialog* d) {
        EXPECT_FALSE(d->mmTip->toPlainText().isEmpty());
        EXPECT_GE(d->Tip(), 1);
        d->cbDontShow->setChecked(true);
        d->btnOK->click();
    });
    EXPECT_FALSE(TShowTipDialog::ShowAtStartup(nullptr));
    EXPECT_FALSE(VimoSettings::ShowTip());
    EXPECT_EQ(ReadIniValue(VimoSettings::FileName(), "Startup", "ShowTip"), "0");
    // Switched off: no window at all (a dialog would wait here for ever).
    EXPECT_FALSE(TShowTipDialog::ShowAtStartup(nullptr));
    VimoSettings::SetShowTip(true);
    // Escape leaves the box unticked, so both the returned answer and the stored one stay true.
    DialogDriver::PressKeyInNext(Qt::Key_Escape);
    EXPECT_TRUE(TShowTipDialog::ShowAtStartup(nullptr));
    EXPECT_TRUE(VimoSettings::ShowTip());
}

TEST_F(SmallWindowsTest, TheStartUpTipSaysWhenItsChoiceCouldNotBeSaved)
{
    WithNext<TShowTipDialog>([](TShowTipDialog* d) {
        d->cbDontShow->setChecked(true);
        d->btnOK->click();
        // Armed only after the click, because the message follows once the tip has closed. Here
        // the key is meant for that next dialog and not for the tip itself.
        DialogDriver::PressKeyInNext(Qt::Key_Return);
    });
    {
        // The inner scope limits the full disk to this one call, so the checks below read the
        // settings under normal conditions.
        TFullDisk full;
        EXPECT_FALSE(TShowTipDialog::ShowAtStartup(nullptr));
    }
    EXPECT_TRUE(DialogDriver::LastDialogText().contains(Res::FormatText("TipChoiceNotSaved", VimoSettings::FileName())));
    // The call returned what the user chose, false, but the setting still holds the old value
    // because nothing could be stored.
    EXPECT_TRUE(VimoSettings::ShowTip());
}

TEST_F(SmallWindowsTest, AboutBoxShowsNameVersionAndTheLink)
{
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.lblProduct->text(), "Glimmora");
    EXPECT_TRUE(box.lblProduct->font().bold());
    EXPECT_EQ(box.lblVersion->text(), "Version 1.6");
    // Looks for the address within the text, since a link label may carry markup around it.
    EXPECT_TRUE(box.lblLink->text().contains(TAboutBox::WebSite()));
    EXPECT_EQ(box.lblLink->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_GE(box.width(), 396);
    EXPECT_GE(box.height(), 308);
    // Armed first, because ShowAbout does not return until its box is closed.
    DialogDriver::PressKeyInNext(Qt::Key_Return);
    TAboutBox::ShowAbout(nullptr);
    EXPECT_TRUE(DialogDriver::LastDialogText().contains("Glimmora"));
}

TEST_F(SmallWindowsTest, TheStripHasSevenButtonsThatFollowTheirCommands)
{
    TFEditOptionsDialog strip;
    EXPECT_EQ(strip.width(), 64);
    const struct {
        int Which;
        QString Caption;
        // The tops are 54 or 55 apart, so they do not come from adding one whole step. They match
        // 2 + i x 328 / 6, truncated: 56 for the second button and 111 for the third.
        int Top;
        void (TFEditOptionsDialog::*Signal)();
    } buttons[] = {
        {TFEditOptionsDialog::ebDelete, "Delete", 2, &TFEditOptionsDialog::DeleteClicked},
        {TFEditOptionsDialog::ebTalk, "Talk", 56, &TFEditOptionsDialog::TalkClicked},
        {TFEditOptionsDialog::ebStress, "Stress", 111, &TFEditOptionsDialog::StressClicked},
        {TFEditOptionsDialog::ebThink, "Think", 166, &TFEditOptionsDialog::ThinkClicked},
        {TFEditOptionsDialog::ebText, "Text", 220, &TFEditOptionsDialog::TextClicked},
        {TFEditOptionsDialog::ebPhotos, "Photos", 275, &TFEditOptionsDialog::PhotosClicked},
        {TFEditOptionsDialog::ebFromFile, "From file...", 330, &TFEditOptionsDialog::FromFileClicked},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.Caption.toStdString());
        QToolButton* button = strip.Button(b.Which);
        EXPECT_EQ(button->text(), b.Caption);
        EXPECT_EQ(button->geometry(), QRect(4, b.Top, 50, 50));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // A new spy for each button, made before the click, counts only that button's own signal.
        // No action is bound at this point, so the signals work without one.
        QSignalSpy spy(&strip, b.Signal);
        button->click();
        EXPECT_EQ(spy.count(), 1);
    }
    QAction talk("Talkballoon");
    QSignalSpy triggered(&talk, &QAction::triggered);
    // Disabled before binding, so the check shows that the button takes over the state the action
    // already has. Enabling it afterwards shows that later changes are followed too.
    talk.setEnabled(false);
    strip.BindAction(TFEditOptionsDialog::ebTalk, &talk);
    EXPECT_FALSE(strip.Button(TFEditOptionsDialog::ebTalk)->isEnabled());
    talk.setEnabled(true);
    EXPECT_TRUE(strip.Button(TFEditOptionsDialog::ebTalk)->isEnabled());
    strip.Button(TFEditOptionsDialog::ebTalk)->click();
    EXPECT_EQ(triggered.count(), 1);
    // Binding links state and click but leaves the caption alone: Talkballoon does not replace
    // Talk, and below the & of the action's text does not reach the button.
    EXPECT_EQ(strip.Button(TFEditOptionsDialog::ebTalk)->text(), "Talk");
    QAction fromFile("Fro&m file...");
    strip.BindAction(TFEditOptionsDialog::ebFromFile, &fromFile);
    EXPECT_EQ(strip.Button(TFEditOptionsDialog::ebFromFile)->text(), "From file...");
}
