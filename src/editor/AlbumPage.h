#pragma once
// The album management page: the album manager of the album windows as a document page.
#include "editor/DocumentForm.h"

class TFMapOverview;

class TFAlbumPage : public TDocumentForm {
    Q_OBJECT
public:
    explicit TFAlbumPage(QWidget* parent = nullptr);
    TFMapOverview* Map() const { return FMap; }
    void SetMap(TFMapOverview* map);

private:
    TFMapOverview* FMap = nullptr;
};
