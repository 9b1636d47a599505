/*
 * Builds failures and makes their text, looking the id up only when Text() is called.
 */
#include "common/Result.h"

#include "common/ResourceText.h"

TResult TResult::Failure(QString textId, QStringList args)
{
    TResult result;
    // An empty id would read as success.
    result.FTextId = textId.isEmpty() ? QStringLiteral("NoValue") : std::move(textId);
    result.FArgs = std::move(args);
    return result;
}

QString TResult::Text() const { return Ok() ? QString() : Res::FormatText(FTextId, FArgs); }
