#pragma once

#include "governance/governance_item.h"
#include "registry/registry_pattern.h"
#include "registry/registry_review_target.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class RegistryAccount;

// What the registry page shows: the person's own or the public patterns
// matching the search text, and which of them the project already holds.
// Several searches may run at once; only the newest one's answer, failure
// and end of `busy` count, and an answer that belongs to another choice of
// "My patterns" or another person is dropped. Main thread only.
class RegistryBrowserModel final : public QObject {
    Q_OBJECT
public:
    RegistryBrowserModel(RegistryAccount &account, std::filesystem::path project, QObject *parent = nullptr);

    bool mine() const { return m_mine; }
    // Choosing the other segment starts a search.
    void setMine(bool mine);
    const QString &query() const { return m_query; }
    void setQuery(QString query);
    const std::vector<RegistryPattern> &results() const { return m_results; }
    const std::vector<GovernanceItem> &installed() const { return m_installed; }
    const std::optional<std::string> &error() const { return m_error; }
    bool busy() const { return m_busy; }
    const std::optional<RegistryReviewTarget> &review() const { return m_review; }

    // The page appears: the saved sign-in is restored, "My patterns" follows
    // whether anybody is signed in, and the first search runs.
    QCoro::Task<void> open();
    QCoro::Task<void> search();
    // Starts a search that nobody awaits.
    void startSearch();

    bool inProject(const RegistryPattern &result) const;
    // Opens the review of a result, with the project's file linked to it.
    void choose(const RegistryPattern &result);
    // The review closed, by any means: the list is searched again.
    void reviewClosed();
    // The review wrote this file into the project; it counts at once.
    void reviewSaved(const GovernanceItem &saved);

Q_SIGNALS:
    void changed();

private:
    // The waits of open and search: each reaches the model only through
    // `self`, which a model gone meanwhile leaves empty.
    static QCoro::Task<void> opening(QPointer<RegistryBrowserModel> self);
    static QCoro::Task<void> searching(QPointer<RegistryBrowserModel> self);
    // Lists the project's pattern files off the main thread; only the
    // newest listing lands.
    static QCoro::Task<void> listingInstalled(QPointer<RegistryBrowserModel> self);
    void followAccount();
    std::optional<std::string> userId() const;

    QPointer<RegistryAccount> m_account;
    std::filesystem::path m_project;
    bool m_mine = true;
    QUuid m_requestID = QUuid::createUuid();
    QString m_query;
    std::vector<RegistryPattern> m_results;
    std::vector<GovernanceItem> m_installed;
    std::uint64_t m_listings = 0;
    std::optional<std::string> m_error;
    bool m_busy = false;
    std::optional<RegistryReviewTarget> m_review;
    std::optional<std::string> m_shownUser;
};

} // namespace quorl
