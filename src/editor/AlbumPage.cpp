#include "editor/AlbumPage.h"

#include "albums/AlbumManager.h"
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
    // Not a child of the page and not run in a loop of its own inside the page's event: one of
    // its commands (Close) ends the page while the menu is still on its way out.
    auto* menu = new QMenu(window());
    menu->addActions(actions());
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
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
