#pragma once
// Inserting picture files into the document a view shows: one file after the other, each
// decoded by the picture loader on its threads (the window goes on drawing and taking input),
// under a progress window whose Cancel asks before the next file. A file that cannot be used
// is reported and skipped; each picture becomes an object of the new-object style, centred on
// the card, on top of the others; the last one added is selected at the end.
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QWidget;
class TPhotoView;
class TProgressDialog;

class TPictureInsertion : public QObject {
    Q_OBJECT
public:
    // Starts inserting Paths into View's document with the progress window over Window; the
    // insertion ends itself (Finished) and goes once it has ended. Parent (the photo window)
    // ends it unfinished when it goes first.
    static TPictureInsertion* Start(TPhotoView* view, const QStringList& paths, QWidget* window, QObject* parent);
    ~TPictureInsertion() override;

    bool Running() const { return FRunning; }
    int Added() const { return FAdded; }

signals:
    // All files done, or the user confirmed the cancel: Added objects are in the document.
    void Finished(int added);

private:
    TPictureInsertion(TPhotoView* view, const QStringList& paths, QWidget* window, QObject* parent);
    void Next();
    void Delivered(const class TPicture& picture);
    void Finish();

    QPointer<TPhotoView> FView;
    QStringList FPaths;
    qsizetype FIndex = 0;
    std::unique_ptr<TProgressDialog> FProgress;
    int FAdded = 0;
    int FLast = 0;
    bool FRunning = false;
};
