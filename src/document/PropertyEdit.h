#pragma once
// Continuous edits of one property of one object as one undo step: the keys typed into an
// object's text, the steps of a slider dragged. Each edit is applied to the document at once
// (the views show it), and while the same property of the same object is edited again, with
// the step it made still the newest of the document's history, the edit takes that step's
// place instead of adding one. Ending the run (focus leaves the field, another property is
// edited, another object or document is chosen) makes the next edit a step of its own.
//
// Works only through the document's public operations: a merged edit takes the newest step
// back and applies the whole change again as one step.
#include "document/PhotoDocument.h"

#include <QPointer>
#include <QString>

#include <functional>

class QUndoCommand;

class TPropertyEdit {
public:
    // Applies Edit to object Id of Document as one step named Name. Edit sets the property
    // to its new value (it is applied again to the state before the run when merged).
    // Property names the property; a different one ends the run first.
    bool Apply(TPhotoDocument* document, int id, const QString& property,
               const std::function<void(TPhotoObject&)>& edit, const QString& name = QString());
    // The next edit starts a step of its own.
    void End();
    // Whether the newest step of the document is the open run's (for tests and views).
    bool Open() const;

private:
    bool Continues(TPhotoDocument* document, int id, const QString& property) const;

    QPointer<TPhotoDocument> FDocument;
    int FId = 0;
    QString FProperty;
    const QUndoCommand* FStep = nullptr; // the run's step, the newest of the history
    int FIndex = -1;                     // the history's index right after it
};
