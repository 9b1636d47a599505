// Every caption fits its control at the font the program uses: each dialog the suite's
// libraries build is shown, and every visible button's text (mnemonics aside) must fit inside
// the button with the style's margins; a tool button would otherwise elide it ("Swap...otate"),
// a push button cut it. The font dialog's sample shows its whole line.
#include "DialogTestSupport.h"
#include "albumwindows/AlbumManager.h"
#include "albumwindows/Explorer.h"
#include "albumwindows/PhotoOverview.h"
#include "widgets/DialogPlacement.h"
#include "widgets/MessageDialog.h"
#include "widgets/ProgressDialog.h"
#include "widgets/SelectDirDialog.h"
#include "photoview/AboutBox.h"
#include "photoview/BlackWhiteDialog.h"
#include "photoview/EditOptionsStrip.h"
#include "dialogs/NameDialog.h"
#include "photoview/OptionsDialog.h"
#include "dialogs/PhotoDialogs.h"
#include "photoview/PreviewWindow.h"
#include "photoview/TipDialog.h"
#include "photoview/TransparentDialog.h"
#include "platform/Fonts.h"
#include "printing/Report.h"
#include "printing/ReportOptions.h"
#include "slideshowwindows/SelectFileDialog.h"
#include "slideshowwindows/SlideshowNameDialog.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace DialogTest;

namespace {

QString Caption(const QAbstractButton* b)
{
    QString text = b->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The width a button needs to show its whole caption: the text's advance plus the style's
// margins (and the icon beside the text).
int NeededWidth(const QAbstractButton* b)
{
    const QFontMetrics fm(b->font());
    const QStyle* style = b->style();
    int text = 0;
    for (const QString& line : Caption(b).split('\n'))
        text = std::max(text, fm.horizontalAdvance(line));
    if (auto* tool = qobject_cast<const QToolButton*>(b)) {
        // The label is drawn inside the button's frame, the frame's margins on both sides.
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        if (tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
            return std::max(text, tool->iconSize().width()) + 2 * frame;
        if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tool->icon().isNull())
            return text + tool->iconSize().width() + 4 + 2 * frame;
        return text + 2 * frame;
    }
    if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
        const bool check = qobject_cast<const QCheckBox*>(b);
        const int indicator = style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth,
                                                 nullptr, b);
        const int spacing = style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing,
                                               nullptr, b);
        return indicator + spacing + text;
    }
    int width = text + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    if (!b->icon().isNull())
        width += b->iconSize().width() + 4;
    return width;
}

// The buttons of Window whose caption does not fit, as "name 'caption' needs N, has M".
QStringList CutCaptions(QWidget* window)
{
    QStringList cut;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || Caption(b).isEmpty())
            continue;
        const int needed = NeededWidth(b);
        if (needed > b->width())
            cut << QString("%1 '%2' needs %3, has %4").arg(b->objectName(), Caption(b)).arg(needed).arg(b->width());
    }
    // A dialog's title: the window manager draws it in a bold type between the window's icon
    // and its buttons; under openbox "Swap and rotate" shows whole in a dialog 210 pixels wide
    // and elided at 196, about seven line heights of the application's bold type beyond the
    // title's own width.
    const Qt::WindowType type = window->windowType();
    if (window->isWindow() && (type == Qt::Dialog || type == Qt::Tool) && !window->windowTitle().isEmpty()) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        const int needed = fm.horizontalAdvance(window->windowTitle()) + 7 * fm.height();
        if (needed > window->width())
            cut << QString("title '%1' needs %2, has %3").arg(window->windowTitle()).arg(needed).arg(window->width());
    }
    return cut;
}

struct TWindowCase {
    QString Name;
    std::function<std::unique_ptr<QWidget>()> Make;
};

class CaptionsFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's own font names and their substitutes, as each program installs them.
        Fonts::InstallSubstitutions();
        // The programs fit their windows' captions as they show them (set up with the start-up
        // globals).
        InstallDialogPlacement();
        OpenPhoto(Doc, 320, 240);
        Balloon = AddBalloon(Doc, btTalk);
        QImage picture(40, 20, QImage::Format_RGB888);
        picture.fill(Qt::green);
        Picture = AddPicture(Doc, picture);
    }
    void TearDown() override { DialogDriver::CancelPending(); }
    TSandbox Sandbox;
    TPhotoDocument Doc;
    int Balloon = 0;
    int Picture = 0;
};

TEST_F(CaptionsFitTest, EveryButtonShowsItsWholeCaption)
{
    QAction actNew("New album..."), actOpen("Open..."), actDelete("Delete album..."), actRename("Rename album..."),
        actImport("Import photos...");
    std::vector<TWindowCase> cases;
    for (int page : {TOptionsDialog::pgText, TOptionsDialog::pgShape, TOptionsDialog::pgOptions})
        for (int object : {Balloon, Picture})
            cases.push_back({QString("object properties, page %1, object %2").arg(page).arg(object), [this, page, object] {
                                 auto d = std::make_unique<TOptionsDialog>();
                                 d->SelectionChanged(&Doc, object);
                                 d->ShowPage(page);
                                 return std::unique_ptr<QWidget>(std::move(d));
                             }});
    auto add = [&cases](const char* name, std::function<std::unique_ptr<QWidget>()> make) {
        cases.push_back({name, std::move(make)});
    };
    add("font", [] { return std::make_unique<TFontChooser>(); });
    add("swap and rotate", [] { return std::make_unique<TRotateDialog>(); });
    add("new photo", [] { return std::make_unique<TFNewPhotoDialog>(); });
    add("photo size", [] { return std::make_unique<TFResizePhoto>(); });
    add("file size", [] { return std::make_unique<TFScaleImage>(); });
    add("picture size", [] { return std::make_unique<TImageOptions>(); });
    add("black and white", [this] {
        auto d = std::make_unique<TBlackWhiteDialog>();
        d->SetPicture(Doc.Photo());
        return std::unique_ptr<QWidget>(std::move(d));
    });
    add("transparency", [this] {
        auto d = std::make_unique<TTransparentDialog>();
        d->SetPicture(Doc.Photo());
        return std::unique_ptr<QWidget>(std::move(d));
    });
    add("name", [] { return std::make_unique<TSaveDialog>(); });
    add("tip", [] { return std::make_unique<TShowTipDialog>(); });
    add("about", [] { return std::make_unique<TAboutBox>(); });
    add("edit-options strip", [] {
        auto strip = std::make_unique<TFEditOptionsDialog>();
        strip->resize(strip->width(), 420);
        return strip;
    });
    add("preview", [] { return std::make_unique<TFPicturePreview>(); });
    add("progress", [] {
        auto d = std::make_unique<TProgressDialog>();
        d->ShowCancel(true);
        return d;
    });
    add("select folder", [] { return std::make_unique<TFSelectDirDialog>(); });
    add("album manager", [] { return std::make_unique<TFMapOverview>(TFMapOverview::mrDialog); });
    add("album strip", [&] {
        return std::make_unique<TFAlbumDialog>(&actNew, &actOpen, &actDelete, &actRename, &actImport);
    });
    add("album management page", [&] {
        auto holder = std::make_unique<QWidget>();
        holder->resize(700, 500);
        QWidget* page = CreateAlbumManagementPage(holder.get(), {}, &actNew, &actOpen, &actDelete, &actRename, &actImport);
        page->setGeometry(holder->rect());
        return holder;
    });
    add("photo overview", [this] {
        auto d = std::make_unique<TFImageOverview>();
        d->Prepare(Sandbox.Path(""));
        return d;
    });
    add("explorer", [this] {
        auto d = std::make_unique<TFExplore>();
        d->Prepare(Sandbox.Path(""));
        return d;
    });
    add("slideshow list", [] { return std::make_unique<TFSelectFileDialog>(); });
    add("slideshow name", [] { return std::make_unique<TSlideshowNameDialog>(); });
    add("print options", [] { return std::make_unique<TReportOptions>(); });
    add("print preview", [] { return std::make_unique<TReport>(); });

    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        std::unique_ptr<QWidget> window = c.Make();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const QStringList cut = CutCaptions(window.get());
        EXPECT_TRUE(cut.isEmpty()) << cut.join("; ").toStdString();
        // What grew still has its own place: nothing else covers the album strip.
        if (auto* strip = window->findChild<TFAlbumDialog*>(); strip && strip->parentWidget() != window.get()) {
            for (QObject* o : strip->parentWidget()->children()) {
                auto* other = qobject_cast<QWidget*>(o);
                if (other && other != strip && other->isVisible()) {
                    EXPECT_FALSE(other->geometry().intersects(strip->geometry())) << other->metaObject()->className();
                }
            }
        }
        window->hide();
    }

    // The message dialog with every button set in use, the custom button's caption included.
    for (unsigned set : {unsigned(dbOK), unsigned(dbYes | dbNo), unsigned(dbYes | dbNo | dbCancel),
                         unsigned(dbYes | dbNo | dbCustom), unsigned(dbOK | dbCustom)}) {
        SCOPED_TRACE(set);
        QStringList cut;
        DialogDriver::InspectNext([&](QWidget* w) {
            cut = CutCaptions(w);
            w->close();
        });
        MessageDialog().CustomCaption = "Show photo";
        MessageDialog().Execute("Delete this photo from the album?", mkAttention, set, 0);
        EXPECT_TRUE(cut.isEmpty()) << cut.join("; ").toStdString();
    }
}

// The font dialog's sample shows its whole line at the sample's size in every style.
TEST_F(CaptionsFitTest, TheFontSampleShowsItsWholeText)
{
    TFontChooser chooser;
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    QLabel* sample = chooser.lblSample;
    for (int style = 0; style < 4; ++style) {
        SCOPED_TRACE(style);
        chooser.cbStyle->setCurrentIndex(style);
        const QFontMetrics fm(sample->font());
        // The window takes its new size through the event loop, as on the screen.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return sample->contentsRect().width() >= fm.horizontalAdvance(sample->text()); }, 2000))
            << sample->text().toStdString() << " is cut: " << sample->contentsRect().width() << " of "
            << fm.horizontalAdvance(sample->text());
        EXPECT_GE(sample->contentsRect().height(), fm.height());
    }
}

} // namespace
