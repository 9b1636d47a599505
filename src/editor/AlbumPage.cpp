#include "editor/AlbumPage.h"

#include "albumwindows/AlbumManager.h"
#include "common/ResourceText.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>

TFAlbumPage::TFAlbumPage(QWidget* parent)
    : TDocumentForm(parent)
{
    setObjectName("FAlbumPage");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SetCaption(Res::Text("AlbumManagement"));
    FClosed = false;
}

void TFAlbumPage::SetMap(TFMapOverview* map)
{
    FMap = map;
    layout()->addWidget(map);
}

QMenu* TFAlbumPage::PopupMenu(const QPoint& at)
{
    if (actions().isEmpty())
        return nullptr;
    // One menu kept by the window, not by the page and not run in a loop of its own inside the
    // page's event: one of its commands (Close) ends the page while the menu is on its way out,
    // and the commands' dialogs run their own loops while it still is.
    QWidget* owner = window();
    auto* menu = owner->findChild<QMenu*>(QStringLiteral("pmAlbum"), Qt::FindDirectChildrenOnly);
    if (!menu) {
        menu = new QMenu(owner);
        menu->setObjectName(QStringLiteral("pmAlbum"));
    }
    menu->clear();
    menu->addActions(actions());
    menu->popup(at);
    return menu;
}

bool TFAlbumPage::event(QEvent* event)
{
    // The pop-up menu of the page's actions, in place of the widget's own, which would be a
    // child of the page running modally inside this very event.
    if (event->type() == QEvent::ContextMenu && contextMenuPolicy() == Qt::ActionsContextMenu
        && PopupMenu(static_cast<QContextMenuEvent*>(event)->globalPos())) {
        event->accept();
        return true;
    }
    return TDocumentForm::event(event);
}
