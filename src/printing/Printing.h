#pragma once
// The editor's ways into printing: contact sheets of chosen photos and the photo of a photo
// window, each through the options and the preview. Neither needs a printer: the preview
// shows the pages and saves them (as a photo, or all as a PDF) without one; only printing
// itself asks for one, and says so when there is none.
#include "printing/Report.h"

#include <QImage>
#include <QString>

class QPrinter;
class QWidget;

// Contact sheets of the photos in SelectionText: the options dialog and, when confirmed, the
// preview titled "Preview".
// SavePage is the save-photo dialog for "Save" (empty: "Save" disabled). Printer: where the
// sheets go (the program's current printer when none).
void PrintPhotoList(QWidget* parent, const QString& selectionText, const TSavePageDialog& savePage = {},
    QPrinter* printer = nullptr);

// The photo of a photo window: Photo is the photo with its objects drawn in; PhotoFileName
// names it (its name without folder and extension is the name printed under it). The photo is
// written to a private temporary folder for the run and removed on every path.
void PrintPhoto(QWidget* parent, const QImage& photo, const QString& photoFileName,
    const TSavePageDialog& savePage = {}, QPrinter* printer = nullptr);
// The same with the photo flattened by Render only once the options are confirmed.
void PrintPhoto(QWidget* parent, const std::function<QImage()>& render, const QString& photoFileName,
    const TSavePageDialog& savePage = {}, QPrinter* printer = nullptr);
