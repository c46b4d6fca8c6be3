#pragma once

#include "platform/browsers/browser_choice.h"

#include <QPushButton>

#include <optional>
#include <string>

namespace quorl {

class BrowserCatalog;

// A menu button with which the person chooses the browser and profile a
// surface's links open in. It shows the choice's label, checks the entry
// of the current choice and asks the catalog for a refresh each time it
// comes on screen. Choosing an entry that is not checked changes the
// choice and emits chosen(); the owner writes it back to the surface.
class BrowserPicker : public QPushButton {
    Q_OBJECT

public:
    explicit BrowserPicker(BrowserCatalog &catalog, QWidget *parent = nullptr);

    const std::optional<std::string> &browser() const { return m_browser; }
    const std::optional<std::string> &profile() const { return m_profile; }
    // The choice: none without a browser, whatever the profile holds.
    std::optional<BrowserChoice> choice() const;
    void setChoice(std::optional<std::string> browser, std::optional<std::string> profile);

    // Builds the menu afresh from the catalog as it stands.
    void rebuildMenu();

    // Where the label and the menu's arrow are drawn: the label at the
    // leading edge, the arrow at the trailing one, a gap between them.
    QRect labelRect() const;
    QRect arrowRect() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateTitle();

    BrowserCatalog &m_catalog;
    std::optional<std::string> m_browser;
    std::optional<std::string> m_profile;
};

} // namespace quorl
