#pragma once
// The one way a library tells its caller that something failed: a result that is either
// success or the id of a text in the string table with the values for its "%S" placeholders.
// The caller shows Text() (through the suite's message dialog) or looks at TextId() to tell
// one failure from another; nothing is thrown across a library's boundary.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class [[nodiscard]] TResult {
public:
    // Success.
    TResult() = default;
    // A failure told by the table text Id with Args for its placeholders, in order.
    static TResult Failure(QString textId, QStringList args = {});

    bool Ok() const { return FTextId.isEmpty(); }
    explicit operator bool() const { return Ok(); }
    // Empty on success.
    const QString& TextId() const { return FTextId; }
    const QStringList& Args() const { return FArgs; }
    // The text the user sees, made from the table through Res::Text; empty on success.
    QString Text() const;

private:
    QString FTextId;
    QStringList FArgs;
};

// A value, or the failure that kept it from being made.
template <class T>
class [[nodiscard]] TResultOf {
public:
    TResultOf(T value) : FValue(std::move(value)) {}
    TResultOf(TResult failure) : FFailure(std::move(failure))
    {
        // A success without a value would be read as one: keep it a failure of its own.
        if (FFailure.Ok())
            FFailure = TResult::Failure(QStringLiteral("NoValue"));
    }

    bool Ok() const { return FValue.has_value(); }
    explicit operator bool() const { return Ok(); }
    // Only when Ok().
    const T& Value() const& { return *FValue; }
    T& Value() & { return *FValue; }
    T&& Value() && { return std::move(*FValue); }
    T ValueOr(T fallback) const { return FValue ? *FValue : std::move(fallback); }
    // Success when Ok(), else the failure: to pass it on or to show it.
    TResult Result() const { return Ok() ? TResult() : FFailure; }
    const QString& TextId() const { return FFailure.TextId(); }
    QString Text() const { return FFailure.Text(); }

private:
    std::optional<T> FValue;
    TResult FFailure;
};
