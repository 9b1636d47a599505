#pragma once
// The album management page: the album manager of the album windows as a document page.
#include "editor/DocumentForm.h"

class QMenu;
class TFMapOverview;

class TFAlbumPage : public TDocumentForm {
    Q_OBJECT
public:
    explicit TFAlbumPage(QWidget* parent = nullptr);
    TFMapOverview* Map() const { return FMap; }
    void SetMap(TFMapOverview* map);

    // The page's pop-up menu (its actions) at the screen point At, shown without waiting for
    // it; null when the page has no actions.
    QMenu* PopupMenu(const QPoint& at);

protected:
    bool event(QEvent* event) override;

private:
    TFMapOverview* FMap = nullptr;
};
