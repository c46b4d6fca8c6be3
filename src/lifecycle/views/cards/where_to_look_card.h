#pragma once

#include "conversations/show_place.h"

#include <QWidget>

class QAbstractButton;
class QToolButton;

namespace quorl {

class BrowserCatalog;
class PlaceLine;
class ShowOpener;

// The panel that tells where to look at a show: the kind of surface, its
// name, the place line, "Open", other browsers for a web address, and a
// copy of the line.
class WhereToLookCard final : public QWidget {
    Q_OBJECT

public:
    WhereToLookCard(ShowPlace place, ShowOpener &opener, BrowserCatalog &catalog, QWidget *parent = nullptr);

    // The symbol of a surface kind's tile.
    static QString kindSymbol(SurfaceKind kind);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshTips();

    ShowPlace m_place;
    std::optional<ShowPlace::Opening> m_opening;
    ShowOpener &m_opener;
    BrowserCatalog &m_catalog;
    QAbstractButton *m_open = nullptr;
};

} // namespace quorl
