#pragma once
// The editor's own dialogs that the album windows open: the name dialog, the rotate-and-swap
// choice and the file size dialog. They live with the editor, which sets
// them once at start-up; the album windows never link the editor. Without AskName the platform's
// input box asks; without the others their commands stay disabled.
#include "objects/Turn.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

struct TAskNameRequest {
    QString Caption;
    QString Prompt;
    QString Name; // put into the field
    bool TestFileName = true; // the text must make a file name that can be created
    bool AskOverwrite = true;
};

struct TAlbumHooks {
    // The name dialog: the text typed in its field, or nothing when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const TAskNameRequest& request)> AskName;
    // The rotate-and-swap dialog: 1 mirror left-right, 2 upside down, 3 turn 90 degrees
    // clockwise, 4 turn 180, 5 turn 270; 0 when cancelled.
    std::function<TTurn(QWidget* parent)> AskRotation;
    // The file size dialog on a selection text: true when it rewrote the files.
    std::function<bool(QWidget* parent, const QString& selectionText)> ChangePhotoSize;
};

// The hooks in use (empty members until the program sets them).
TAlbumHooks& AlbumHooks();
