#pragma once
// The editor's three mail commands, without their windows: "Send photos..." (photos chosen in
// the photo overview), "Send slideshow..." (a slideshow chosen in the slideshow list) and the
// photo window's "Send picture..." (the open photo). The windows choose; these build the
// message and hand it over.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;
class TPhotoDocument;

namespace Mail {

// The maker's page where the free slideshow player can be downloaded, named in the slideshow
// mail's text.
inline constexpr const char* PlayerDownloadAddress = "https://www.orvan.example/reelvane";

// The attachments of an overview selection text: every quoted path, in order. A comma inside
// a quoted path belongs to that path.
QStringList PhotoListAttachments(const QString& selectionText);

// "Send photos...": subject "Photos", empty text, the selection's photos attached, compose
// window shown. Answers the send result; the overview's confirm handler reports success
// whatever it is, so the overview closes.
int SendPhotoList(const QString& selectionText);

// The slideshow file Name in the program's slideshow folder (ProgramDir/Slideshow/Name, letter
// case resolved); empty when Name is no plain file name.
QString SlideshowFile(const QString& name);
// The slideshow mail's subject: "Slideshow" and the name without its extension.
QString SlideshowSubject(const QString& name);
// The slideshow mail's text: the free player is needed, and where it can be downloaded.
QString SlideshowBody();

// "Send slideshow..." after the list dialog returned Name: nothing happens (no result) when
// it returned none; else the slideshow is mailed and the send result answered.
std::optional<int> SendSlideshow(const QString& name);

// "Send picture...": Render gives the photo flattened with all its objects (as it is saved;
// a null image when it cannot be made). It is written as JPEG under the photo's name with the
// extension ".jpg" (PhotoName empty: "noname.jpg") into a folder of its own in the user's
// temporary folder, mailed as the only attachment with empty subject and text, and the photo
// window is brought to the foreground again. When the photo cannot be written the suite's
// message dialog says so and nothing is sent (MAPI_E_FAILURE). When the hand-over fails the
// file is deleted at once; when it succeeds the mail client may still read the file after
// xdg-email has come back, so it is kept until ReleaseMailTempFiles (at program end).
// The busy cursor is shown throughout and reset on every path.
int SendCurrentPhoto(const std::function<QImage()>& render, const QString& photoName, QWidget* photoWindow = nullptr);
// The same for a photo document: flattened at its save size, named PhotoName.
int SendCurrentPhoto(TPhotoDocument& document, const QString& photoName, QWidget* photoWindow = nullptr);

// The temporary name the photo PhotoName is mailed under: its file name, extension ".jpg".
QString MailPhotoFileName(const QString& photoName);

// Deletes the temporary files of sent mails that are kept for the mail client. Runs by itself
// when the application quits.
void ReleaseMailTempFiles();

} // namespace Mail
