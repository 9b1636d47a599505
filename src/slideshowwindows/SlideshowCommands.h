#pragma once
// The editor's slideshow and screensaver commands: saving the chosen photos as a slideshow,
// making them the screensaver, viewing a slideshow in the player and choosing one to mail.
#include "albumwindows/PhotoOverview.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace Slideshows {

// Create > "Slideshow...": the photo overview of the current album with its "Selected photos"
// strip; every "Save Slideshow" saves the strip as a slideshow (SaveSlideshow) and the window
// stays open; closing it with unsaved changes asks whether to save them.
void NewSlideshow(QWidget* parent);
// The overview's settings for it (Parent: the window the name question and messages belong
// to when no other window is modal).
TPhotoPick NewSlideshowPick(QWidget* parent);

// Create > "Screensaver...": the overview with its strip; "Activate screensaver" closes it and
// the strip becomes the screensaver (ActivateScreensaver). Answers whether it was activated.
bool NewScreensaver(QWidget* parent);
TPhotoPick NewScreensaverPick();

// Save slideshow: asks for the name (LastName proposed) in the slideshow folder, then writes
// the photos, in order and as they are, into a new container of that name while a progress
// window shows how far it is and offers Cancel. The container appears under the name only
// when complete: a failure (reported) or Cancel leaves any old slideshow of the name as it
// was. LastName becomes the name given (without folder and extension). Answers true when the
// slideshow was saved; false when the name was not given, the saving was cancelled or failed,
// or there was no photo.
bool SaveSlideshow(QWidget* parent, const QStringList& photos, QString& lastName);
// The same with the photos as a selection text.
bool SaveSlideshowSelection(QWidget* parent, const QString& selectionText, QString& lastName);

// New screensaver, after the pick: the photos become the screensaver's photo list and the
// screensaver program the system's screensaver, with the wait cursor; then "Screensaver
// activated". A settings file that cannot be written ends it with "Unable to write to ...".
bool ActivateScreensaver(QWidget* parent, const QStringList& photos);

// Runs the slideshow list to choose one to view and hands it to the player. Answers whether
// the player was started.
bool ViewSlideshow(QWidget* parent);

// Shows the slideshow Container in the player: the player program beside this program when
// it is there, otherwise what the desktop opens slideshows with. Answers whether a program
// was started.
bool PlaySlideshow(const QString& container);
// The same with the player looked for in ProgramFolder.
bool PlaySlideshow(const QString& container, const QString& programFolder);

// Send slideshow, first step: the slideshow list with the mail captions. Answers the chosen
// name (with extension, without folder), or empty.
QString ChooseSlideshowToSend(QWidget* parent);

} // namespace Slideshows
