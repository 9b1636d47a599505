#pragma once
// The editor's three mail commands, without their windows: "Send photos..." (photos chosen in
// the photo overview), "Send slideshow..." (a slideshow chosen in the slideshow list) and the
// photo window's "Send picture..." (the open photo). The windows choose; these build the
// message and hand it over.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TPhotoDocument;

namespace Mail {

// The maker's page where the free slideshow player can be downloaded, named in the slideshow
// mail's text.
inline constexpr const char* PlayerDownloadAddress = "https://www.orvan.example/reelvane";

// The attachments of an overview selection text: every quoted path, in order. A comma inside
// a quoted path belongs to that path.
QStringList PhotoListAttachments(const QString& selectionText);

// Told the send result once a hand-over has ended (the user has been told of a failure by
// then). Every command comes back before that: the window is never kept waiting.
using TMailDone = std::function<void(int result)>;

// The name an attachment is handed over under: its file name with every character that the
// mail programs xdg-email starts take apart (a comma, quotes, a backslash, control
// characters) made "_", and a leading "-" too; empty names become "noname".
QString MailSafeName(const QString& fileName);

// The hand-over every command makes: Files are copied (linked where they can be) under their
// MailSafeName into a private folder of their own in the user's temporary folder (a second
// file of a name goes into a numbered sub-folder), and those copies are attached. When no
// mail program can take them, the user is told so and offered that folder, opened in the file
// manager, to attach them by hand. The folder is kept for the mail program (or the user) until
// ReleaseMailTempFiles, unless the user declines the offer. When the copies cannot be made
// the suite's message dialog says why and nothing is handed over (MAPI_E_FAILURE).
void HandOver(const QString& subject, const QString& body, const QStringList& files, const TMailDone& done = {});

// "Send photos...": subject "Photos", empty text, the selection's photos attached, compose
// window shown. The overview's confirm handler closes the overview whatever becomes of it.
void SendPhotoList(const QString& selectionText, const TMailDone& done = {});

// The slideshow file Name in the program's slideshow folder (ProgramDir/Slideshow/Name, letter
// case resolved); empty when Name is no plain file name.
QString SlideshowFile(const QString& name);
// The slideshow mail's subject: "Slideshow" and the name without its extension.
QString SlideshowSubject(const QString& name);
// The slideshow mail's text: the free player is needed, and where it can be downloaded.
QString SlideshowBody();

// "Send slideshow..." after the list dialog returned Name: nothing happens (Done is not called)
// when it returned none; a Name with a folder is refused (MAPI_E_FAILURE); else the slideshow
// is mailed.
void SendSlideshow(const QString& name, const TMailDone& done = {});

// "Send picture...": Render gives the photo flattened with all its objects (as it is saved;
// a null image when it cannot be made). It is written as JPEG under the photo's name with the
// extension ".jpg" (PhotoName empty: "noname.jpg", made safe as MailSafeName) into a folder of
// its own in the user's temporary folder and handed over as HandOver does, as the only
// attachment with empty subject and text; the photo window is brought to the foreground again.
// When the photo cannot be written the suite's message dialog says so and nothing is sent
// (MAPI_E_FAILURE). The busy cursor is shown while the photo is written.
void SendCurrentPhoto(const std::function<QImage()>& render, const QString& photoName, QWidget* photoWindow = nullptr,
                      const TMailDone& done = {});
// The same for a photo document: flattened at its save size, named PhotoName.
void SendCurrentPhoto(TPhotoDocument& document, const QString& photoName, QWidget* photoWindow = nullptr,
                      const TMailDone& done = {});

// The temporary name the photo PhotoName is mailed under: its file name, extension ".jpg".
QString MailPhotoFileName(const QString& photoName);

// Deletes the temporary files of sent mails that are kept for the mail client. Runs by itself
// when the application quits.
void ReleaseMailTempFiles();

} // namespace Mail
