#pragma once
// What a photo page does with the store of working states (document/ComicStore.h): after a
// save it keeps the state on the store's own thread; when a photo file is opened it looks the
// file up on the decoding worker; and it shows the notice above the photo that the objects are
// editable again, with the button that opens the saved (flat) photo instead.
#include "imaging/Codecs.h"
#include "document/ComicStore.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class TPhotoDocument;
class TPhotoForm;

namespace ComicPage {

// Whether the store is used (the editor's setting).
bool Enabled();

// Keeps the document's present photo and objects for the file just saved, unless the setting
// is off or the photo has no objects. Runs on one thread of its own, one state after the
// other; Done (may be empty) is called on Context's thread with "" or why nothing was kept.
void KeepAfterSave(const TPhotoDocument& document, const QString& savedFile, QObject* context,
                   const std::function<void(const QString& error)>& done);
// Empties the store (after the states being written); false when something stayed.
bool ClearStore();
// Waits until every state handed to KeepAfterSave has been written (tests, program end).
void WaitForKept();

// A photo file as the editor opens it: decoded for editing and, when LookUp, its kept state.
struct TOpened {
    bool Project = false; // a project file (document/ComicProject.h): State and no Decoded
    TDecodeResult Decoded;
    TComicLookup Lookup = TComicLookup::None;
    TComicState State;
    QString Reason;
};
// Any thread. A project file is read as one, whatever LookUp says.
TOpened DecodeAndLookUp(const QString& file, QSize screen, qreal ratio, bool lookUp);

// File > Save project: asks a name with the form's save dialog (in the current album) and
// writes the page's photo and objects as a project file, on a worker while the window goes on
// drawing; a failure is reported. False when nothing was written.
bool SaveProject(TPhotoForm& form);

// The notice bar (object name "ComicNotice"): Text, and a button (object name
// "ComicNoticeButton") when ButtonText is given, which calls OnClick.
QWidget* NewNotice(QWidget* parent, const QString& text, const QString& buttonText, const std::function<void()>& onClick);

} // namespace ComicPage
