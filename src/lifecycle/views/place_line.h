#pragma once

#include "conversations/show_place.h"

#include <QAbstractButton>

class QMenu;

namespace quorl {

class BrowserCatalog;
class ShowOpener;

// A show's place as one line, cut in the middle when it does not fit. When
// the place opens, the line is the open button: a web address in the
// surface's browser (with the "Open with" menu on right-click), a file or
// simulator through the show opener; otherwise plain text.
class PlaceLine final : public QAbstractButton {
    Q_OBJECT

public:
    PlaceLine(ShowPlace place, double size, ShowOpener &opener, BrowserCatalog &catalog, QWidget *parent = nullptr);

    const ShowPlace &place() const { return m_place; }
    bool opens() const { return m_opening.has_value(); }
    // The text drawn in the present width.
    QString shownText() const;
    // The right-click menu of a web line; none for the other forms.
    QMenu *openWithMenu(QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    void refreshTip();

    ShowPlace m_place;
    std::optional<ShowPlace::Opening> m_opening;
    QString m_line;
    ShowOpener &m_opener;
    BrowserCatalog &m_catalog;
};

} // namespace quorl
