// The editing view of a document on the offscreen platform: a card showing the document's
// photo at a known scale, object controls on it, and the selection frame's handles and keys
// turned into document steps. Mouse input goes through the window, as the window system
// delivers it (as in the frame's routing test: the QTest mouse functions are inline, so every
// file of this program must agree on it).
#define QTEST_QPA_MOUSE_HANDLING
#include "photoview/PhotoView.h"

#include "canvas/ImageCard.h"
#include "document/PhotoDocument.h"
#include "photoview/TextBalloon.h"
#include "photoview/OptionsDialog.h"
#include "photoview/SelectWindow.h"
#include "photoview/SelectionGeometry.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

QImage WhitePhoto(QSize size)
{
    QImage photo(size, QImage::Format_RGB888);
    photo.fill(Qt::white);
    return photo;
}

// A photo window's card and view with the photo shown at a known scale.
struct TScale {
    const char* Name;
    QSize Photo;
    QSize Card;
    double PhotoPerShown;
};
// 400 x 300 shown 1:1; 600 x 450 and 1600 x 1200 shown 400 wide.
const TScale Scales[] = {
    {"1:1", {400, 300}, {600, 500}, 1.0},
    {"3:2", {600, 450}, {405, 400}, 1.5},
    {"4:1", {1600, 1200}, {405, 400}, 4.0},
};

class PhotoViewTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        View.reset();
        Card.reset();
        TDisplayCopy::SetScreenSize(QSize());
    }
    void Show(const TScale& scale)
    {
        View.reset();
        Card.reset();
        TDisplayCopy::SetScreenSize(QSize(1024, 768));
        Card = std::make_unique<TImageCard>();
        Card->SetBorderSize(0);
        Card->SetTransparant(false);
        Card->SetHighQuality(true);
        Card->resize(scale.Card);
        Card->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Card.get()));
        ASSERT_TRUE(Doc.SetPhoto(WhitePhoto(scale.Photo)));
        View = std::make_unique<TPhotoView>(Card.get(), &Doc);
        View->Refit();
        ASSERT_DOUBLE_EQ(View->PhotoPerShown(), scale.PhotoPerShown);
    }
    // A new talk balloon as the photo window makes one, at ShownAt on the shown photo, selected.
    int AddTalk(QPoint shownAt)
    {
        TPhotoObject o = NewBalloonObject(btTalk);
        const double f = View->PhotoPerShown();
        ScaleShownLengths(o, f, f);
        o.Position = View->PhotoPoint(View->ShownPhoto().topLeft() + shownAt);
        const int id = Doc.AddObject(o);
        View->SelectObject(id);
        return id;
    }
    QRect PhotoBounds(int id) const { return Doc.Object(id)->Bounds(); }
    QRect Shown(int id) const { return View->Control(id)->geometry(); }

    TSandbox Sandbox;
    TPhotoDocument Doc;
    std::unique_ptr<TImageCard> Card;
    std::unique_ptr<TPhotoView> View;
};

} // namespace

TEST_F(PhotoViewTest, EveryArrowPressMovesOneShownPixelAndARunIsOneStep)
{
    for (const TScale& scale : Scales) {
        SCOPED_TRACE(scale.Name);
        Show(scale);
        const int id = AddTalk(QPoint(37, 23));
        TClientTextBalloon* control = View->Control(id);
        ASSERT_NE(control, nullptr);
        const int steps = Doc.UndoStack()->count();
        const struct {
            Qt::Key Key;
            QPoint Step;
        } keys[] = {{Qt::Key_Right, {1, 0}}, {Qt::Key_Down, {0, 1}}, {Qt::Key_Left, {-1, 0}}, {Qt::Key_Up, {0, -1}}};
        // Held: more presses than the history keeps steps.
        for (int round = 0; round < 4; ++round)
            for (const auto& k : keys)
                for (int i = 0; i < 9; ++i) {
                    const QRect before = Shown(id);
                    QTest::keyClick(control, k.Key);
                    ASSERT_EQ(Shown(id), before.translated(k.Step)) << round << " " << i;
                }
        const QRect before = Shown(id);
        QTest::keyClick(control, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(Shown(id), before.translated(10, 0));
        EXPECT_EQ(Doc.UndoStack()->count(), steps + 1);
        Doc.UndoStack()->undo();
        EXPECT_EQ(Shown(id), before);

        // A press after the selection went elsewhere and came back is a step of its own.
        Doc.UndoStack()->redo();
        View->SelectObject(0);
        View->SelectObject(id);
        QTest::keyClick(control, Qt::Key_Down);
        EXPECT_EQ(Doc.UndoStack()->count(), steps + 2);
    }
}

TEST_F(PhotoViewTest, AHandleChangesOnlyTheSidesItPulls)
{
    const QPoint delta(30, 17);
    for (const TScale& scale : Scales)
        for (int handle = hnTopLeft; handle <= hnLeft; ++handle) {
            SCOPED_TRACE(testing::Message() << scale.Name << " handle " << handle);
            Show(scale);
            const int id = AddTalk(QPoint(37, 23));
            const QRect photo = PhotoBounds(id);
            const QRect shown = Shown(id);
            const QRect band = ReleasedBounds(DragBounds(handle, shown, HandleSpans(shown), delta), DefaultMinSize);
            TBlock* block = View->SelectionFrame()->Handle(handle);
            ASSERT_NE(block, nullptr);
            QTest::mousePress(block, Qt::LeftButton, {}, QPoint(4, 4));
            QTest::mouseMove(block, QPoint(4, 4) + delta);
            QTest::mouseRelease(block, Qt::LeftButton, {}, QPoint(4, 4) + delta);
            const QRect after = PhotoBounds(id);
            const QRect now = Shown(id);
            const bool left = handle == hnTopLeft || handle == hnBottomLeft || handle == hnLeft;
            const bool top = handle == hnTopLeft || handle == hnTop || handle == hnTopRight;
            const bool right = handle == hnTopRight || handle == hnRight || handle == hnBottomRight;
            // A corner makes the height follow the width, so the top corners move the bottom too.
            const bool bottom = handle == hnBottomRight || handle == hnBottom || handle == hnBottomLeft || IsCornerHandle(handle);
            // The sides the handle leaves alone keep their photo pixels, and so their place on screen.
            if (!left)
                EXPECT_EQ(after.x(), photo.x());
            if (!top)
                EXPECT_EQ(after.y(), photo.y());
            if (!right)
                EXPECT_EQ(after.x() + after.width(), photo.x() + photo.width());
            if (!bottom)
                EXPECT_EQ(after.y() + after.height(), photo.y() + photo.height());
            if (!left && !right) {
                EXPECT_EQ(now.x(), shown.x());
                EXPECT_EQ(now.width(), shown.width());
            }
            if (!top && !bottom) {
                EXPECT_EQ(now.y(), shown.y());
                EXPECT_EQ(now.height(), shown.height());
            }
            // The sides it pulls are shown where the rubber band had them.
            if (left)
                EXPECT_EQ(now.x(), band.x());
            if (top)
                EXPECT_EQ(now.y(), band.y());
            if (right && !left)
                EXPECT_EQ(now.width(), band.width());
            if (bottom && !top)
                EXPECT_EQ(now.height(), band.height());
        }
}

TEST_F(PhotoViewTest, TheCornerSliderWorksInShownPixels)
{
    for (const TScale& scale : {Scales[0], Scales[2]}) {
        SCOPED_TRACE(scale.Name);
        Show(scale);
        const int id = AddTalk(QPoint(37, 23));
        const int made = Doc.Object(id)->Shape.CornerDegree; // 60 shown pixels
        EXPECT_EQ(made, int(60 * scale.PhotoPerShown));
        TOptionsDialog dialog;
        dialog.SetTarget(&Doc, id);
        QSlider* slider = dialog.tbBaloonCorner;
        slider->setValue(0);
        EXPECT_EQ(Doc.Object(id)->Shape.CornerDegree, 0);
        // Its default position gives a new balloon's corners back, its end rounder ones.
        slider->setValue(60);
        EXPECT_EQ(Doc.Object(id)->Shape.CornerDegree, made);
        slider->setValue(slider->maximum());
        EXPECT_EQ(Doc.Object(id)->Shape.CornerDegree, int(160 * scale.PhotoPerShown));
        EXPECT_GT(Doc.Object(id)->Shape.CornerDegree, made);
    }
}

// The properties window is a tool window of the main window: never above other programs, and
// the keyboard is its own only when a new text object appears.
TEST(OptionsWindow, ANewTextObjectGivesItsTextFieldTheKeyboard)
{
    TSandbox sandbox;
    QWidget main;
    main.resize(500, 400);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    TOptionsDialog dialog(&main);
    EXPECT_EQ(dialog.parentWidget(), &main);
    EXPECT_EQ(dialog.windowType(), Qt::Tool);
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    TPhotoDocument doc;
    ASSERT_TRUE(doc.SetPhoto(WhitePhoto(QSize(400, 300))));
    auto mainHasTheKeyboard = [&main] {
        main.activateWindow();
        return QTest::qWaitForWindowActive(&main);
    };
    auto dialogHasTheKeyboard = [&dialog] {
        return QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; })
            && QApplication::focusWidget() == dialog.mmBaloonText;
    };
    // Showing for a picture; the user then works in the main window.
    const int picture = doc.AddObject(NewPictureObject(WhitePhoto(QSize(20, 20)), QStringLiteral("p.bmp")));
    dialog.SelectionChanged(&doc, picture);
    ASSERT_TRUE(dialog.isVisible());
    ASSERT_TRUE(mainHasTheKeyboard());
    dialog.SelectionChanged(&doc, picture);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &main);

    // Insert > Talkballoon: what the user types next is the balloon's text.
    const int first = doc.AddObject(NewBalloonObject(btTalk));
    dialog.SelectionChanged(&doc, first);
    ASSERT_TRUE(dialogHasTheKeyboard());
    EXPECT_EQ(dialog.pcOptions->currentIndex(), int(TOptionsDialog::pgText));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("HELLO"));
    EXPECT_EQ(doc.Object(first)->Look.Text, QStringLiteral("HELLO"));

    // The same object's news repeated (every change of the photo repeats it), an older object
    // or a picture selected, its adding undone and redone: the keyboard stays in the main window.
    const int second = doc.AddObject(NewBalloonObject(btThink));
    dialog.SelectionChanged(&doc, second);
    ASSERT_TRUE(dialogHasTheKeyboard());
    ASSERT_TRUE(mainHasTheKeyboard());
    dialog.SelectionChanged(&doc, first);
    doc.UndoStack()->undo();
    doc.UndoStack()->redo();
    for (int id : {second, first, picture, second}) {
        dialog.SelectionChanged(&doc, id);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &main) << id;
    }
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(PhotoViewTest, AClickBesideEveryObjectDeselectsAndAnUndoneDeleteSelectsAgain)
{
    Show(Scales[0]);
    const int id = AddTalk(QPoint(37, 23));
    ASSERT_EQ(View->SelectedObject(), id);
    QSignalSpy changes(View.get(), &TPhotoView::SelectionChanged);
    // On the photo, then beside it on the card.
    const QPoint onPhoto = View->ShownPhoto().bottomRight() - QPoint(20, 20);
    ASSERT_FALSE(View->Control(id)->geometry().contains(onPhoto));
    for (const QPoint& at : {onPhoto, View->ShownPhoto().topLeft() - QPoint(30, 30)}) {
        View->SelectObject(id);
        ASSERT_EQ(View->SelectedObject(), id);
        QWidget* under = Card->InnerPanel()->childAt(at);
        QTest::mouseClick(Card->window(), Qt::LeftButton, {}, Card->InnerPanel()->mapTo(Card->window(), at));
        EXPECT_EQ(View->SelectedObject(), 0) << (under ? under->metaObject()->className() : "the panel");
        EXPECT_FALSE(View->SelectionFrame()->HandlesVisible());
    }
    EXPECT_EQ(changes.count(), 3); // off, on again, off
    // A click on the object selects it again (the photo window selects on release).
    QObject::connect(View.get(), &TPhotoView::ObjectReleased, View.get(), [this](int o) { View->SelectObject(o); });
    const QPoint onObject = View->Control(id)->geometry().center();
    QTest::mouseClick(Card->window(), Qt::LeftButton, {}, Card->InnerPanel()->mapTo(Card->window(), onObject));
    EXPECT_EQ(View->SelectedObject(), id);

    // Deleted and brought back by Undo: selected, with its handles.
    ASSERT_TRUE(Doc.DeleteObject(id));
    EXPECT_EQ(View->SelectedObject(), 0);
    Doc.UndoStack()->undo();
    EXPECT_EQ(View->SelectedObject(), id);
    EXPECT_TRUE(View->SelectionFrame()->HandlesVisible());
}

namespace {

// Pixels whose colours differ by more than Tolerance in some channel.
int DifferingPixels(const QImage& a, const QImage& b, int tolerance, QImage* map = nullptr)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    if (map) {
        *map = QImage(a.size(), QImage::Format_RGB888);
        map->fill(Qt::white);
    }
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                || std::abs(qBlue(p) - qBlue(q)) > tolerance) {
                ++n;
                if (map)
                    map->setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    return n;
}

int DarkPixels(const QImage& a)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qGray(a.pixel(x, y)) < 128)
                ++n;
    return n;
}

} // namespace

// What is saved is what is shown: each kind of object drawn by its control on the card at 1:1
// (without editing aids, as while saving) and drawn into the saved photo by the document agree
// in the object's box, up to the edges of antialiasing.
TEST_F(PhotoViewTest, TheSavedPhotoShowsEachObjectAsTheWindowDoes)
{
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(qRgb(0, 160, 0));
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(200, 0, 200));
    const struct {
        const char* Name;
        std::function<TPhotoObject()> Make;
    } kinds[] = {
        {"talk balloon pointing down", [] { return NewBalloonObject(btTalk); }},
        {"talk balloon pointing left",
         [] {
             TPhotoObject o = NewBalloonObject(btTalk);
             ObjectRules::SetFocus(o, bfLeft);
             return o;
         }},
        {"think balloon", [] { return NewBalloonObject(btThink); }},
        {"stress balloon", [] { return NewBalloonObject(btScreem); }},
        {"text field", [] { return NewBalloonObject(btText); }},
        {"filled text field with a line",
         [] {
             TPhotoObject o = NewBalloonObject(btText);
             ObjectRules::SetBalloonColor(o, QColor(255, 255, 160));
             ObjectRules::SetLineColor(o, Qt::blue);
             return o;
         }},
        {"picture with border",
         [picture] {
             TPhotoObject o = NewPictureObject(picture, QStringLiteral("p.bmp"));
             ObjectRules::SetBorderVisible(o, true);
             o.SetBounds(QRect(0, 0, 120, 90));
             return o;
         }},
    };
    Show(Scales[0]);
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.Name);
        TPhotoObject o = k.Make();
        o.Look.Text = QStringLiteral("Hello world, what a day");
        o.Position = QPoint(37, 23);
        const int id = Doc.AddObject(o);
        View->SelectObject(0);
        View->SetBusy(true);
        QApplication::processEvents();
        const QRect box = Doc.Object(id)->Bounds();
        TClientTextBalloon* control = View->Control(id);
        ASSERT_EQ(control->geometry(), View->ShownRect(box));
        const QImage shown = Card->InnerPanel()->grab(control->geometry()).toImage().convertToFormat(QImage::Format_RGB888);
        const QImage saved = Doc.Flatten(Doc.PhotoSize()).copy(box);
        View->SetBusy(false);
        QImage map;
        const int differing = DifferingPixels(shown, saved, 96, &map);
        const int dark = std::max(DarkPixels(shown), DarkPixels(saved));
        shown.save(QStringLiteral("/tmp/objects/%1-shown.png").arg(k.Name));
        saved.save(QStringLiteral("/tmp/objects/%1-saved.png").arg(k.Name));
        map.save(QStringLiteral("/tmp/objects/%1-diff.png").arg(k.Name));
        EXPECT_LE(differing, dark / 20) << differing << " of " << dark << " dark pixels differ";
        ASSERT_TRUE(Doc.DeleteObject(id));
    }
}

namespace {

// The box of the reddish pixels (the text's colour in the test below).
QRect RedBox(const QImage& image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 160 && qGreen(p) < 120 && qBlue(p) < 120)
                r |= QRect(x, y, 1, 1);
        }
    return r;
}

} // namespace

// On a photo shown smaller than it is, the saved photo draws each text as the window shows
// it: the same lines at the same size against the object, so the margins around the text are
// the window's, scaled.
TEST_F(PhotoViewTest, TheSavedTextKeepsTheMarginsTheWindowShows)
{
    const struct {
        const char* Name;
        TBalloonType Type;
        const char* Text;
    } kinds[] = {
        {"talk balloon pointing down", btTalk, "Hello world, what a day"},
        {"think balloon", btThink, "Hello world, what a day"},
        {"stress balloon", btScreem, "Hello world!"},
        {"text field", btText, "Hello world, what a day"},
        {"text field, one word", btText, "Wonderful"},
    };
    for (const TScale& scale : {Scales[1], Scales[2]}) {
        Show(scale);
        const double k = scale.PhotoPerShown;
        for (const auto& kind : kinds) {
            SCOPED_TRACE(testing::Message() << scale.Name << " " << kind.Name);
            TPhotoObject o = NewBalloonObject(kind.Type);
            ScaleShownLengths(o, k, k);
            o.Look.Text = QString::fromLatin1(kind.Text);
            o.Look.FontColor = QColor(230, 0, 0);
            o.Position = View->PhotoPoint(View->ShownPhoto().topLeft() + QPoint(37, 23));
            const int id = Doc.AddObject(o);
            View->SelectObject(0);
            View->SetBusy(true);
            QApplication::processEvents();
            TClientTextBalloon* control = View->Control(id);
            const QImage shown = Card->InnerPanel()->grab(control->geometry()).toImage();
            View->SetBusy(false);
            const QRect box = Doc.Object(id)->Bounds();
            const QImage saved = Doc.Flatten(Doc.PhotoSize()).copy(box);
            const QRect a = RedBox(shown), b = RedBox(saved);
            ASSERT_FALSE(a.isEmpty());
            ASSERT_FALSE(b.isEmpty());
            // Margins in shown pixels: left, top, right, bottom.
            const double shownMargins[4] = {double(a.left()), double(a.top()), double(shown.width() - 1 - a.right()),
                                            double(shown.height() - 1 - a.bottom())};
            const double savedMargins[4] = {b.left() / k, b.top() / k, (saved.width() - 1 - b.right()) / k,
                                            (saved.height() - 1 - b.bottom()) / k};
            for (int side = 0; side < 4; ++side)
                EXPECT_NEAR(savedMargins[side], shownMargins[side], 3.0) << "side " << side;
            ASSERT_TRUE(Doc.DeleteObject(id));
        }
    }
}

namespace {

// Dark pixels (the outline) within Radius of At.
int DarkPixelsNear(const QImage& image, QPoint at, int radius)
{
    int dark = 0;
    for (int y = at.y() - radius; y <= at.y() + radius; ++y)
        for (int x = at.x() - radius; x <= at.x() + radius; ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 110)
                ++dark;
    return dark;
}

} // namespace

TEST_F(PhotoViewTest, DraggingTheTailHandleMovesTheTipInOneStep)
{
    for (const TScale& scale : {Scales[0], Scales[2]}) {
        SCOPED_TRACE(scale.Name);
        Show(scale);
        const int id = AddTalk(QPoint(60, 40));
        const TPhotoObject before = *Doc.Object(id);
        QWidget* handle = View->TailHandle();
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(handle->isVisible());
        // On the directed pointer just above its tip (the frame's bottom handle is on the tip).
        TClientTextBalloon* control = View->Control(id);
        const QPoint grip(HandleSize / 2, HandleSize / 2);
        const QPoint inset(0, TPhotoView::TailHandleInset);
        EXPECT_EQ(handle->pos() + grip, control->pos() + QPoint(control->width() / 2, control->height()) - inset);
        EXPECT_FALSE(handle->geometry().intersects(View->SelectionFrame()->Handle(hnBottom)->geometry()));
        const int steps = Doc.UndoStack()->count();
        const QRect bodyShown = control->geometry().adjusted(0, 0, 0, -int(control->FocusBottom()));
        // Up and to the right of the body, at a steep angle: outside the object's bounds.
        const QPoint drag(180, -70);
        const QPoint tipShown = handle->pos() + grip + drag;
        // The handle follows the mouse, so the moves are given on its parent.
        QWidget* panel = handle->parentWidget();
        const QPoint start = handle->pos() + grip;
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(panel, start + QPoint(40, -10));
        QTest::mouseMove(panel, tipShown);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, tipShown);

        ASSERT_EQ(Doc.UndoStack()->count(), steps + 1);
        const TPhotoObject& after = *Doc.Object(id);
        ASSERT_TRUE(after.Shape.FreeTip);
        // The body stays: the strip went, nothing else moved.
        EXPECT_EQ(after.Position, before.Position);
        EXPECT_EQ(after.Shape.Width, before.Shape.Width);
        EXPECT_EQ(after.Shape.Height, before.Shape.Height - int(before.Shape.FocusBottom));
        EXPECT_EQ(View->Control(id)->geometry(), bodyShown);
        // In photo pixels: the photo point the dragged-to screen point shows.
        const QPoint tipPhoto = after.Position + after.Shape.Tip;
        EXPECT_EQ(tipPhoto, View->PhotoPoint(tipShown));
        EXPECT_EQ(handle->pos() + grip, tipShown);
        // The part outside the object is shown by its piece, the mouse going through it.
        QWidget* piece = static_cast<TTextBaloon*>(View->Control(id))->TailPiece();
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(piece->isVisible());
        EXPECT_TRUE(piece->geometry().contains(tipShown));
        EXPECT_TRUE(piece->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QImage window = Card->InnerPanel()->grab().toImage();
        EXPECT_GT(DarkPixelsNear(window, tipShown, 3), 0);

        // The saved photo shows the tail's point where the window does, and nothing there
        // before the drag.
        const QImage saved = Doc.Flatten(Doc.PhotoSize());
        const int r = int(std::ceil(3 * scale.PhotoPerShown));
        EXPECT_GT(DarkPixelsNear(saved, tipPhoto, r), 0);
        Doc.UndoStack()->undo();
        EXPECT_FALSE(Doc.Object(id)->Shape.FreeTip);
        EXPECT_TRUE(SameObject(*Doc.Object(id), before));
        EXPECT_EQ(DarkPixelsNear(Doc.Flatten(Doc.PhotoSize()), tipPhoto, r), 0);
        EXPECT_EQ(handle->pos() + grip,
                  View->Control(id)->pos() + QPoint(View->Control(id)->width() / 2, View->Control(id)->height()) - inset);
        // A direction button's rule gives the directed pointer back.
        Doc.UndoStack()->redo();
        ASSERT_TRUE(Doc.EditObject(id, [](TPhotoObject& o) { ObjectRules::SetFocus(o, bfBottomLeft); }));
        EXPECT_FALSE(Doc.Object(id)->Shape.FreeTip);
        EXPECT_EQ(Doc.Object(id)->Shape.Focus, bfBottomLeft);
    }
}

namespace {

// The dark run (the outline) met first going down column X from row Y0: its length.
int DarkRunDown(const QImage& image, int x, int y0)
{
    int y = y0;
    while (y < image.height() && qGray(image.pixel(x, y)) >= 128)
        ++y;
    int run = 0;
    while (y < image.height() && qGray(image.pixel(x, y)) < 128) {
        ++run;
        ++y;
    }
    return run;
}

} // namespace

TEST_F(PhotoViewTest, TheLineWidthIsInShownPixelsAndSavedAtThePhotosScale)
{
    for (const TScale& scale : {Scales[0], Scales[2]})
        for (TBalloonType type : {btTalk, btThink, btScreem, btText})
            for (int shown : {1, 6, 12}) {
                SCOPED_TRACE(testing::Message() << scale.Name << " type " << type << " width " << shown);
                Show(scale);
                const int id = AddTalk(QPoint(60, 40));
                ASSERT_TRUE(Doc.EditObject(id, [type](TPhotoObject& o) {
                    ObjectRules::SetType(o, type);
                    if (type == btText)
                        ObjectRules::SetLineColor(o, Qt::black);
                }));
                TOptionsDialog dialog;
                dialog.SetTarget(&Doc, id);
                QSpinBox* width = dialog.seLineWidth;
                ASSERT_NE(width, nullptr);
                ASSERT_TRUE(width->isEnabled());
                EXPECT_EQ(width->value(), 1);
                const int steps = Doc.UndoStack()->count();
                width->setValue(shown);
                const int photo = int(std::lround(shown * scale.PhotoPerShown));
                EXPECT_EQ(Doc.Object(id)->Shape.LineWidth, photo);
                EXPECT_EQ(Doc.UndoStack()->count(), steps + (shown != 1 ? 1 : 0));
                dialog.SetTarget(&Doc, id);
                EXPECT_EQ(width->value(), shown);

                // The top edge at the body's middle: as thick as chosen, on screen and in the
                // saved photo at its own size.
                const TPhotoObject& o = *Doc.Object(id);
                const QRect bounds = o.Bounds();
                const int x = bounds.x() + bounds.width() / 2 + (type == btScreem ? bounds.width() / 12 : 0);
                const QImage saved = Doc.Flatten(Doc.PhotoSize());
                const int run = DarkRunDown(saved, x, std::max(0, bounds.y() - 2));
                EXPECT_GE(run, photo - 1 - (type == btScreem ? photo / 3 : 0));
                // (Down a stress balloon's slanted edge the run is longer than the line is wide.)
                const double slant = type == btScreem ? 1.3 : 1.0;
                EXPECT_LE(run, photo * slant + 2);
                TClientTextBalloon* control = View->Control(id);
                const QImage window = control->grab().toImage();
                const int shownRun = DarkRunDown(window, window.width() / 2 + (type == btScreem ? window.width() / 12 : 0), 0);
                EXPECT_GE(shownRun, shown - 1 - (type == btScreem ? shown / 3 : 0));
                EXPECT_LE(shownRun, shown * slant + 2);
            }
}
