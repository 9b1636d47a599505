// The result type of the library boundaries: success, or a table text with its values.
#include "common/Result.h"

#include "common/ResourceText.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultTest, SuccessHasNoTextAndAFailureItsTableTextWithItsValues)
{
    // A default-constructed result is a success.
    const TResult ok;
    EXPECT_TRUE(ok.Ok());
    EXPECT_TRUE(ok.TextId().isEmpty());
    EXPECT_TRUE(ok.Text().isEmpty());

    // The value holds a placeholder of its own, to show that filled-in text is not formatted a
    // second time.
    const TResult failed = TResult::Failure(QStringLiteral("HelpCaption"), {QStringLiteral("Reelvane %S")});
    EXPECT_FALSE(failed.Ok());
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.TextId(), QStringLiteral("HelpCaption"));
    EXPECT_EQ(failed.Args(), QStringList{QStringLiteral("Reelvane %S")});
    // The value's own "%S" stays as it is.
    EXPECT_EQ(failed.Text(), QStringLiteral("Reelvane %S Help"));
}

TEST(ResultTest, AFailureNeverReadsAsSuccess)
{
    // Success is not derived from an empty id: a failure without one is still a failure.
    EXPECT_FALSE(TResult::Failure(QString()).Ok());
    // A success that brings no value is turned into the failure "NoValue", so Ok() on a TResultOf
    // means that there is a value to read.
    const TResultOf<int> noValue{TResult()};
    EXPECT_FALSE(noValue.Ok());
    EXPECT_EQ(noValue.TextId(), QStringLiteral("NoValue"));
}

TEST(ResultTest, AValueOrTheFailureThatKeptIt)
{
    const TResultOf<QString> made{QStringLiteral("made")};
    ASSERT_TRUE(made.Ok());
    EXPECT_EQ(made.Value(), QStringLiteral("made"));
    EXPECT_TRUE(made.Result().Ok());

    const TResultOf<QString> failed{
        TResult::Failure(QStringLiteral("HelpFileMissing"), {QStringLiteral("/a/help.html")})};
    EXPECT_FALSE(failed.Ok());
    EXPECT_EQ(failed.ValueOr(QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(failed.Text(), QStringLiteral("The help file /a/help.html was not found."));
    // Result() hands on the failure without the value type.
    EXPECT_EQ(failed.Result().TextId(), QStringLiteral("HelpFileMissing"));
}

} // namespace
