/*
 * Keeps a document window's caption and closed flag, announcing each caption set by signal.
 */
#include "editor/DocumentForm.h"

TDocumentForm::TDocumentForm(QWidget* parent)
    : QWidget(parent)
{
}

void TDocumentForm::FormClose() { FClosed = true; }

void TDocumentForm::SetCaption(const QString& caption)
{
    FCaption = caption;
    setWindowTitle(caption);
    emit CaptionChanged(this);
}
