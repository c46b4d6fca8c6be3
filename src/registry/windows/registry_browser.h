#pragma once

#include "registry/views/registry_review.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorl {

class AppModel;
class RegistryBrowserModel;
class RegistryLibrary;

// The registry page of the "Import Patterns" window: the person's own or
// the public registry patterns, each marked by whether the project holds
// it, and the review of the one chosen as a sheet over the page.
class RegistryBrowser final : public QWidget {
    Q_OBJECT
public:
    RegistryBrowser(AppModel &model, std::filesystem::path project, RegistryReview::Services services,
                    QWidget *parent = nullptr);
    ~RegistryBrowser() override;

    RegistryBrowserModel &page() const { return *m_page; }
    // What appearing does, once: restores the sign-in and runs the first search.
    QCoro::Task<void> open();
    RegistryReview *review() const { return m_review; }
    // The result cards in order.
    QList<QWidget *> cards() const;
    QWidget *emptyState() const { return m_empty; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    void rebuildBar();
    void rebuildCards();
    // Makes the result cards that have come into view.
    void revealCards();
    void showReview();

    QPointer<AppModel> m_model;
    std::filesystem::path m_project;
    RegistryReview::Services m_services;
    RegistryBrowserModel *m_page;
    bool m_opened = false;
    QWidget *m_bar;
    QLabel *m_error;
    QWidget *m_progress;
    QScrollArea *m_scroll;
    QWidget *m_grid;
    QWidget *m_empty;
    QPointer<RegistryReview> m_review;
    std::string m_reviewID;
    // What the bar and the cards were last drawn from.
    std::optional<std::pair<bool, bool>> m_barState;
    std::vector<std::string> m_cardsDrawn;
};

} // namespace quorl
