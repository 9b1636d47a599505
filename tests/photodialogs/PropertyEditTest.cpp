// Continuous edits of one property as one undo step: merged while the same property of the
// same object is edited with its step the newest; ended by End, another property, another
// object, or any other step in between.
#include "DialogTestSupport.h"
#include "document/PropertyEdit.h"

#include <gtest/gtest.h>

using namespace DialogTest;

namespace {

// Checks when repeated property edits share one undo step and when they start another. Type and
// Corner both go through the single Edit object, which merges an edit only into its own newest
// step for the same object and property. SetUp adds two balloons and then notes the stack's count
// in Base, so that Steps leaves out the steps made in preparation.
class PropertyEditTest : public ::testing::Test {
public:
    void SetUp() override
    {
        OpenPhoto(Doc);
        A = AddBalloon(Doc, btTalk);
        B = AddBalloon(Doc, btText);
        Base = Doc.UndoStack()->count();
    }
    bool Type(int id, const QString& text)
    {
        return Edit.Apply(&Doc, id, QStringLiteral("Text"), [text](TPhotoObject& o) { o.Look.Text = text; });
    }
    bool Corner(int id, int n)
    {
        return Edit.Apply(&Doc, id, QStringLiteral("CornerDegree"), [n](TPhotoObject& o) { o.Shape.CornerDegree = n; });
    }
    // Undone steps that can still be redone are counted too, as QUndoStack::count includes them;
    // tests that undo in between compare the index instead.
    int Steps() const { return const_cast<TPhotoDocument&>(Doc).UndoStack()->count() - Base; }
    QString TextOf(int id) const { return Doc.Object(id)->Look.Text; }

    TPhotoDocument Doc;
    TPropertyEdit Edit;
    int A = 0, B = 0, Base = 0;
};

} // namespace

TEST_F(PropertyEditTest, TypingIsOneStepThatUndoesToTheTextBefore)
{
    for (const char* text : {"H", "He", "Hel", "Hello"})
        ASSERT_TRUE(Type(A, text));
    EXPECT_EQ(TextOf(A), "Hello");
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(Edit.Open());
    Doc.UndoStack()->undo();
    EXPECT_EQ(TextOf(A), "");
    Doc.UndoStack()->redo();
    EXPECT_EQ(TextOf(A), "Hello");
}

TEST_F(PropertyEditTest, EachWayOfEndingARunStartsANewStep)
{
    // Steps counts both typing edits and whatever stays between them. Another property gives 3:
    // text, corner, text again. An undo gives 1, because the first text step is taken back before
    // the second is made.
    const struct {
        const char* Name;
        std::function<void(PropertyEditTest&)> Between;
        int Steps;
    } cases[] = {
        {"nothing between", [](PropertyEditTest&) {}, 1},
        {"End", [](PropertyEditTest& t) { t.Edit.End(); }, 2},
        {"another property", [](PropertyEditTest& t) { t.Corner(t.A, 90); }, 3},
        {"another object", [](PropertyEditTest& t) { t.Type(t.B, "x"); }, 3},
        {"another step of the document", [](PropertyEditTest& t) { t.Doc.MoveObject(t.A, QPoint(1, 1)); }, 3},
        {"an undo", [](PropertyEditTest& t) { t.Doc.UndoStack()->undo(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Undoes what the previous case left, and End then closes its run so that it cannot merge
        // into this one.
        Doc.UndoStack()->setIndex(Base);
        Edit.End();
        const int start = Doc.UndoStack()->index();
        ASSERT_TRUE(Type(A, "ab"));
        c.Between(*this);
        ASSERT_TRUE(Type(A, "abc"));
        EXPECT_EQ(Doc.UndoStack()->index() - start, c.Steps);
        EXPECT_EQ(TextOf(A), "abc");
    }
}

TEST_F(PropertyEditTest, ARunBackWhereItBeganLeavesNoStep)
{
    ASSERT_TRUE(Type(A, "a"));
    ASSERT_TRUE(Type(A, ""));
    // Returning to the empty starting text removes the open step, so the next key begins a new
    // run.
    EXPECT_EQ(Doc.UndoStack()->index(), Base);
    EXPECT_FALSE(Edit.Open());
    ASSERT_TRUE(Type(A, "b"));
    ASSERT_TRUE(Type(A, "bc"));
    EXPECT_EQ(Doc.UndoStack()->index(), Base + 1);
    EXPECT_EQ(TextOf(A), "bc");
}

TEST_F(PropertyEditTest, SavedInTheMiddleOfARunTheDocumentIsModifiedAgainAfterTheNextKey)
{
    ASSERT_TRUE(Type(A, "a"));
    Doc.SetUnmodified();
    // This key must mark the document as modified again, yet one undo still goes back to the text
    // before the run.
    ASSERT_TRUE(Type(A, "ab"));
    EXPECT_TRUE(Doc.IsModified());
    Doc.UndoStack()->undo();
    EXPECT_EQ(TextOf(A), "");
}

TEST_F(PropertyEditTest, AMissingObjectOrDocumentIsRefused)
{
    EXPECT_FALSE(Type(999, "x"));
    EXPECT_FALSE(Edit.Apply(nullptr, A, "Text", [](TPhotoObject&) {}));
    EXPECT_EQ(Steps(), 0);
}
