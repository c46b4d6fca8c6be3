#include "registry/views/registry_review.h"

#include "core/processes/background_work.h"
#include "core/notification_hub.h"
#include "governance/governance_file_parts.h"
#include "governance/governance_notifications.h"
#include "governance/governance_store.h"
#include "governance/governance_updates.h"
#include "registry/registry_http.h"
#include "registry/registry_library.h"
#include "registry/registry_pattern_files.h"
#include "registry/registry_publication.h"

#include <QPointer>
#include <QUrlQuery>

// What the review window's buttons do: each a short sequence on the
// window's state around one operation of the registry library or store.

namespace quorl {

namespace {

constexpr const char *registryChangedAgain =
    "The registry changed again. Review the newly loaded version before choosing which version to keep.";

std::optional<std::string> reviewFrontmatterVisibility(const QByteArray &source)
{
    try {
        const GovernanceFileParts parts = GovernanceStore::parts(source);
        const YAMLValue *value = parts.metadata.find("visibility");
        if (value && value->isString() && (value->text == "public" || value->text == "private"))
            return value->text;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

bool reviewHasRecord(const RegistryLibrary &library, const GovernanceItem &item)
{
    try {
        return library.pending(item).has_value();
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

QCoro::Task<void> RegistryReview::load()
{
    m_loadStarted = true;
    QPointer<RegistryReview> self(this);
    if (m_target.item) {
        try {
            m_pending = m_services.library.pending(*m_target.item).has_value();
        } catch (const std::exception &error) {
            fail(error);
            m_pending = false;
        }
    }
    std::optional<std::string> id = m_target.remoteID;
    if (!id && m_target.item)
        id = m_target.item->registryID;
    if (!id) {
        if (m_target.item)
            if (std::optional<std::string> visibility = reviewFrontmatterVisibility(m_target.item->source))
                m_visibility = *visibility;
        redraw();
        co_return;
    }
    m_busy = true;
    redraw();
    RegistryLibrary *library = &m_services.library;
    std::optional<RegistryPattern> copy;
    std::optional<std::string> failure;
    try {
        auto fetching = library->fetch(*id);
        copy = co_await std::move(fetching);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self)
        co_return;
    if (copy) {
        m_remote = copy;
        m_visibility = copy->visibility;
    } else {
        m_error = failure;
    }
    m_busy = false;
    redraw();
}

QCoro::Task<void> RegistryReview::recover()
{
    if (!m_target.item)
        co_return;
    QPointer<RegistryReview> self(this);
    m_busy = true;
    m_error.reset();
    redraw();
    RegistryLibrary *library = &m_services.library;
    std::optional<GovernanceItem> settled;
    std::optional<std::string> failure;
    try {
        auto recovering = library->recover(*m_target.item, GovernanceStore(m_project, GovernanceKind::patterns));
        settled = co_await std::move(recovering);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self)
        co_return;
    m_busy = false;
    if (settled) {
        if (m_saved)
            m_saved(*settled);
        accept();
        co_return;
    }
    m_error = failure;
    redraw();
}

void RegistryReview::forgetPending()
{
    if (!m_target.item)
        return;
    try {
        m_services.library.forgetPending(*m_target.item);
        m_pending = false;
    } catch (const std::exception &error) {
        fail(error);
    }
    redraw();
}

void RegistryReview::openWebsite()
{
    if (!m_remote || !m_services.openWeb)
        return;
    QUrl page = m_services.website;
    page.setPath(QStringLiteral("/patterns/view/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), QString::fromStdString(m_remote->id));
    page.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (page.isValid())
        m_services.openWeb(page);
}

QCoro::Task<void> RegistryReview::remove()
{
    if (!m_remote)
        co_return;
    QPointer<RegistryReview> self(this);
    RegistryPattern copy = *m_remote;
    RegistryLibrary *library = &m_services.library;
    NotificationHub *hub = &m_services.hub;
    m_busy = true;
    redraw();
    std::optional<std::string> failure;
    try {
        auto removing = library->remove(copy);
        co_await std::move(removing);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!failure)
        hub->post(governanceSavedNotification, nullptr);
    if (!self)
        co_return;
    m_busy = false;
    if (!failure) {
        accept();
        co_return;
    }
    m_error = failure;
    redraw();
}

QCoro::Task<void> RegistryReview::install()
{
    if (!m_remote || m_busy)
        co_return;
    QPointer<RegistryReview> self(this);
    const std::filesystem::path project = m_project;
    const RegistryPattern remote = *m_remote;
    const std::optional<GovernanceItem> replacing = m_target.item;
    m_busy = true;
    redraw();
    // The library is listed and the file written off the main thread; the
    // change is announced on it afterwards.
    auto written = std::make_shared<std::optional<GovernanceItem>>();
    auto failure = std::make_shared<std::optional<std::string>>();
    auto installing = runInBackground([project, remote, replacing, written, failure] {
        try {
            *written = installRegistryPattern(GovernanceStore(project, GovernanceKind::patterns), remote, replacing,
                                              nullptr);
        } catch (const std::exception &error) {
            *failure = error.what();
        }
    });
    co_await std::move(installing);
    if (!self)
        co_return;
    m_busy = false;
    if (*failure) {
        m_error = *failure;
        redraw();
        co_return;
    }
    if (m_services.updates)
        m_services.updates->record(*written, replacing ? std::optional(replacing->url) : std::nullopt,
                                   GovernanceStore(project, GovernanceKind::patterns));
    if (m_saved)
        m_saved(**written);
    accept();
}

QCoro::Task<void> RegistryReview::publish()
{
    if (!m_target.item)
        co_return;
    QPointer<RegistryReview> self(this);
    const GovernanceItem item = *m_target.item;
    RegistryLibrary *library = &m_services.library;
    m_busy = true;
    m_error.reset();
    m_notice.reset();
    redraw();
    std::optional<RegistryPublished> published;
    std::optional<std::string> failure;
    bool conflict = false;
    try {
        std::optional<std::int64_t> reviewed;
        if (m_remote)
            reviewed = m_remote->version;
        auto publishing = library->publish(item, GovernanceStore(m_project, GovernanceKind::patterns), m_visibility,
                                           reviewed);
        published = co_await std::move(publishing);
    } catch (const RegistryHTTPError &error) {
        conflict = error.status() == 409;
        failure = error.what();
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self)
        co_return;
    if (published) {
        if (m_saved)
            m_saved(published->item);
        m_busy = false;
        if (!published->notice) {
            accept();
            co_return;
        }
        // The file records what the registry kept; the window stays to say
        // how that differs from what was asked, over the file as it now is.
        m_target.item = published->item;
        m_notice = published->notice;
        std::optional<std::string> id = published->item.registryID;
        if (id) {
            if (auto cached = library->remote().find(*id); cached != library->remote().end())
                m_remote = cached->second;
        }
        redraw();
        co_return;
    }
    if (conflict) {
        std::optional<RegistryPattern> copy;
        if (item.registryID) {
            try {
                auto fetching = library->fetch(*item.registryID);
                copy = co_await std::move(fetching);
            } catch (const std::exception &) {
                // The conflict is what the person must act on; the reload's
                // own failure only shows as the missing copy.
            }
            if (!self)
                co_return;
            m_remote = copy;
        }
        m_error = registryChangedAgain;
    } else {
        m_error = failure;
        m_pending = reviewHasRecord(*library, item);
    }
    m_busy = false;
    redraw();
}

} // namespace quorl
