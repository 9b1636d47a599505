#include "document/PropertyEdit.h"

#include <QUndoStack>

namespace {

const QUndoCommand* NewestStep(QUndoStack* stack)
{
    const int index = stack->index();
    return index > 0 ? stack->command(index - 1) : nullptr;
}

} // namespace

bool TPropertyEdit::Continues(TPhotoDocument* document, int id, const QString& property) const
{
    if (!FDocument || FDocument != document || FId != id || FProperty != property || !FStep)
        return false;
    QUndoStack* stack = document->UndoStack();
    // Only while the run's step is still the newest one and nothing lies beyond it (an undo
    // in between, or any other change, ends the run).
    return stack->index() == FIndex && stack->count() == FIndex && NewestStep(stack) == FStep;
}

bool TPropertyEdit::Apply(TPhotoDocument* document, int id, const QString& property,
                          const std::function<void(TPhotoObject&)>& edit, const QString& name)
{
    if (!document)
        return false;
    QUndoStack* stack = document->UndoStack();
    if (Continues(document, id, property)) {
        // The run's step goes back, and the run's whole change is made again as one step.
        stack->undo();
    } else {
        End();
        FDocument = document;
        FId = id;
        FProperty = property;
    }
    const QUndoCommand* before = NewestStep(stack);
    const bool ok = document->EditObject(id, edit, name);
    const QUndoCommand* after = NewestStep(stack);
    // A new command is a new step (the history may also have been built again, which makes
    // every command new); the same one means the edit changed nothing.
    if (ok && after && after != before) {
        FStep = after;
        FIndex = stack->index();
    } else {
        FStep = nullptr;
        FIndex = -1;
    }
    return ok;
}

void TPropertyEdit::End()
{
    FDocument = nullptr;
    FId = 0;
    FProperty.clear();
    FStep = nullptr;
    FIndex = -1;
}

bool TPropertyEdit::Open() const
{
    return FDocument && Continues(FDocument, FId, FProperty);
}
