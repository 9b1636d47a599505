#include "editor/AlbumPage.h"

#include "albums/AlbumManager.h"
#include "common/ResourceText.h"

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
