// The album windows in a plain main window of their own, for driving them on a real X server:
// the album management page fills the window; the album commands and "Open photo..." are
// menu commands with keys. Every photo the windows hand over for opening is written, one path
// a line, to opened.txt in the program folder.
#include "albums/AlbumIndex.h"
#include "albumwindows/AlbumManager.h"
#include "albumwindows/PhotoOverview.h"
#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "common/StartupGlobals.h"
#include "widgets/DialogPlacement.h"
#include "platform/Fonts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>

namespace {

void Opened(const QStringList& files)
{
    QFile out(JoinPath(ProgramDir, QStringLiteral("opened.txt")));
    if (!out.open(QIODevice::Append | QIODevice::Text))
        return;
    for (const QString& file : files)
        out.write((file + u'\n').toUtf8());
}

QAction* Command(QMainWindow& window, QMenu* menu, const QString& caption, const QKeySequence& key)
{
    auto* action = new QAction(caption, &window);
    action->setShortcut(key);
    menu->addAction(action);
    return action;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetStartupGlobals(2, QStringLiteral("Glimmora"));
    InstallDialogPlacement(); // captions fitted, dialogs centred on the window that asked
    Res::InstallStringTable(&Res::EditorStringTable());
    Fonts::InstallSubstitutions();
    CreateMessageDialog();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Album host"));
    QMenu* menu = window.menuBar()->addMenu(Res::Text("MenuAlbum"));
    QAction* actNew = Command(window, menu, Res::Text("ActAlbumNew"), QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction* actOpen = Command(window, menu, Res::Text("ActAlbumOpen"), QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction* actDelete = Command(window, menu, Res::Text("ActAlbumDelete"), QKeySequence(Qt::CTRL | Qt::Key_D));
    QAction* actRename = Command(window, menu, Res::Text("ActAlbumRename"), QKeySequence(Qt::CTRL | Qt::Key_R));
    QAction* actImport = Command(window, menu, Res::Text("ActAlbumImport"), QKeySequence(Qt::CTRL | Qt::Key_I));
    QAction* actOpenPhoto = Command(window, menu, Res::Text("OpenPhotoCaption"), QKeySequence(Qt::CTRL | Qt::Key_O));

    TFMapOverview* page = CreateAlbumManagementPage(
        &window, [](const QString& selection) { Opened(SplitSelectionText(selection)); }, actNew, actOpen, actDelete,
        actRename, actImport);
    window.setCentralWidget(page);
    const TOpenPhotoFiles none = [] { return QStringList(); };
    QObject::connect(actNew, &QAction::triggered, page, [page] { AlbumNewCommand(page); });
    QObject::connect(actOpen, &QAction::triggered, page, [page] { AlbumOpenCommand(page); });
    QObject::connect(actDelete, &QAction::triggered, page, [page, none] { AlbumDeleteCommand(page, none); });
    QObject::connect(actRename, &QAction::triggered, page, [page, none] { AlbumRenameCommand(page, none); });
    QObject::connect(actImport, &QAction::triggered, page, [page] { AlbumImportCommand(page); });
    QObject::connect(actOpenPhoto, &QAction::triggered, &window, [&window] {
        const TPhotoPickResult chosen = PickPhotos(&window, OpenPhotoPick());
        if (chosen.Confirmed)
            Opened(chosen.Photos);
    });
    window.resize(900, 650);
    window.show();
    const int result = app.exec();
    DestroyMessageDialog();
    return result;
}
