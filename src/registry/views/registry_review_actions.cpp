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
    return loading(this);
}

QCoro::Task<void> RegistryReview::loading(QPointer<RegistryReview> self)
{
    self->m_loadStarted = true;
    if (self->m_target.item) {
        try {
            self->m_pending = self->m_services.library.pending(*self->m_target.item).has_value();
        } catch (const std::exception &error) {
            self->fail(error);
            self->m_pending = false;
        }
    }
    std::optional<std::string> id = self->m_target.remoteID;
    if (!id && self->m_target.item)
        id = self->m_target.item->registryID;
    if (!id) {
        if (self->m_target.item)
            if (std::optional<std::string> visibility = reviewFrontmatterVisibility(self->m_target.item->source))
                self->m_visibility = *visibility;
        self->redraw();
        co_return;
    }
    self->m_busy = true;
    self->redraw();
    RegistryLibrary *library = &self->m_services.library;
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
        self->m_remote = copy;
        self->m_visibility = copy->visibility;
    } else {
        self->m_error = failure;
    }
    self->m_busy = false;
    self->redraw();
}

QCoro::Task<void> RegistryReview::recover()
{
    return recovering(this);
}

QCoro::Task<void> RegistryReview::recovering(QPointer<RegistryReview> self)
{
    if (!self->m_target.item)
        co_return;
    self->m_busy = true;
    self->m_error.reset();
    self->redraw();
    RegistryLibrary *library = &self->m_services.library;
    std::optional<GovernanceItem> settled;
    std::optional<std::string> failure;
    try {
        auto settling =
            library->recover(*self->m_target.item, GovernanceStore(self->m_project, GovernanceKind::patterns));
        settled = co_await std::move(settling);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self)
        co_return;
    self->m_busy = false;
    if (settled) {
        if (self->m_saved)
            self->m_saved(*settled);
        self->accept();
        co_return;
    }
    self->m_error = failure;
    self->redraw();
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
    return removing(this);
}

QCoro::Task<void> RegistryReview::removing(QPointer<RegistryReview> self)
{
    if (!self->m_remote)
        co_return;
    RegistryPattern copy = *self->m_remote;
    RegistryLibrary *library = &self->m_services.library;
    NotificationHub *hub = &self->m_services.hub;
    self->m_busy = true;
    self->redraw();
    std::optional<std::string> failure;
    try {
        auto deleting = library->remove(copy);
        co_await std::move(deleting);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!failure)
        hub->post(governanceSavedNotification, nullptr);
    if (!self)
        co_return;
    self->m_busy = false;
    if (!failure) {
        self->accept();
        co_return;
    }
    self->m_error = failure;
    self->redraw();
}

QCoro::Task<void> RegistryReview::install()
{
    return installing(this);
}

QCoro::Task<void> RegistryReview::installing(QPointer<RegistryReview> self)
{
    if (!self->m_remote || self->m_busy)
        co_return;
    const std::filesystem::path project = self->m_project;
    const RegistryPattern remote = *self->m_remote;
    const std::optional<GovernanceItem> replacing = self->m_target.item;
    self->m_busy = true;
    self->redraw();
    // The library is listed and the file written off the main thread; the
    // change is announced on it afterwards.
    auto written = std::make_shared<std::optional<GovernanceItem>>();
    auto failure = std::make_shared<std::optional<std::string>>();
    auto writing = runInBackground([project, remote, replacing, written, failure] {
        try {
            *written = installRegistryPattern(GovernanceStore(project, GovernanceKind::patterns), remote, replacing,
                                              nullptr);
        } catch (const std::exception &error) {
            *failure = error.what();
        }
    });
    co_await std::move(writing);
    if (!self)
        co_return;
    self->m_busy = false;
    if (*failure) {
        self->m_error = *failure;
        self->redraw();
        co_return;
    }
    if (self->m_services.updates)
        self->m_services.updates->record(*written, replacing ? std::optional(replacing->url) : std::nullopt,
                                         GovernanceStore(project, GovernanceKind::patterns));
    if (self->m_saved)
        self->m_saved(**written);
    self->accept();
}

QCoro::Task<void> RegistryReview::publish()
{
    return publishing(this);
}

QCoro::Task<void> RegistryReview::publishing(QPointer<RegistryReview> self)
{
    if (!self->m_target.item)
        co_return;
    const GovernanceItem item = *self->m_target.item;
    RegistryLibrary *library = &self->m_services.library;
    self->m_busy = true;
    self->m_error.reset();
    self->m_notice.reset();
    self->redraw();
    std::optional<RegistryPublished> published;
    std::optional<std::string> failure;
    bool conflict = false;
    try {
        std::optional<std::int64_t> reviewed;
        if (self->m_remote)
            reviewed = self->m_remote->version;
        auto sending = library->publish(item, GovernanceStore(self->m_project, GovernanceKind::patterns),
                                        self->m_visibility, reviewed);
        published = co_await std::move(sending);
    } catch (const RegistryHTTPError &error) {
        conflict = error.status() == 409;
        failure = error.what();
    } catch (const std::exception &error) {
        failure = error.what();
    }
    if (!self)
        co_return;
    if (published) {
        if (self->m_saved)
            self->m_saved(published->item);
        self->m_busy = false;
        if (!published->notice) {
            self->accept();
            co_return;
        }
        // The file records what the registry kept; the window stays to say
        // how that differs from what was asked, over the file as it now is.
        self->m_target.item = published->item;
        self->m_notice = published->notice;
        std::optional<std::string> id = published->item.registryID;
        if (id) {
            if (auto cached = library->remote().find(*id); cached != library->remote().end())
                self->m_remote = cached->second;
        }
        self->redraw();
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
            self->m_remote = copy;
        }
        self->m_error = registryChangedAgain;
    } else {
        self->m_error = failure;
        self->m_pending = reviewHasRecord(*library, item);
    }
    self->m_busy = false;
    self->redraw();
}

} // namespace quorl
