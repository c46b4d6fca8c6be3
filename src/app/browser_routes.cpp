#include "app/browser_routes.h"

#include "app/detached_task.h"
#include "record/project_store.h"
#include "record/setup/surface.h"

#include <QString>

namespace quorl {

namespace {

// "scheme://host:port" for http and https links with a host.
std::optional<QString> origin(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    int port = 0;
    if (scheme == QStringLiteral("https"))
        port = 443;
    else if (scheme == QStringLiteral("http"))
        port = 80;
    else
        return std::nullopt;
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return std::nullopt;
    return scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(url.port(port));
}

QCoro::Task<std::optional<BrowserChoice>> lookUp(QUrl link, std::vector<std::weak_ptr<ProjectStore>> stores)
{
    std::vector<Surface> surfaces;
    for (const std::weak_ptr<ProjectStore> &entry : stores) {
        const std::shared_ptr<ProjectStore> store = entry.lock();
        if (!store)
            continue;
        try {
            std::vector<Surface> listed = co_await store->list<Surface>();
            surfaces.insert(surfaces.end(), std::make_move_iterator(listed.begin()),
                            std::make_move_iterator(listed.end()));
        } catch (...) {
            // An unreadable record routes nothing; the link still opens.
        }
    }
    co_return BrowserRoutes::route(link, surfaces);
}

} // namespace

BrowserRoutes::BrowserRoutes(Opening opening) : m_opening(std::move(opening)) {}

void BrowserRoutes::registerStore(const std::shared_ptr<ProjectStore> &store)
{
    std::erase_if(m_stores, [](const auto &entry) { return entry.second.expired(); });
    if (store)
        m_stores[store->url().string()] = store;
}

QCoro::Task<std::optional<BrowserChoice>> BrowserRoutes::choice(QUrl link) const
{
    std::vector<std::weak_ptr<ProjectStore>> stores;
    for (const auto &[path, store] : m_stores)
        stores.push_back(store);
    return lookUp(std::move(link), std::move(stores));
}

std::optional<BrowserChoice> BrowserRoutes::route(const QUrl &link, const std::vector<Surface> &surfaces)
{
    const std::optional<QString> key = origin(link);
    if (!key)
        return std::nullopt;
    const QString linkPath = link.path(QUrl::FullyEncoded);
    std::optional<BrowserChoice> best;
    qsizetype bestWeight = -1;
    for (const Surface &surface : surfaces) {
        if (!surface.browser)
            continue;
        const QUrl target(QString::fromStdString(surface.target).trimmed(), QUrl::StrictMode);
        if (!target.isValid() || origin(target) != key)
            continue;
        const QString path = target.path(QUrl::FullyEncoded);
        qsizetype weight = path.size();
        if (path == QStringLiteral("/"))
            weight = 1;
        else if (!path.isEmpty() && !linkPath.startsWith(path))
            continue;
        if (weight > bestWeight) {
            bestWeight = weight;
            best = BrowserChoice{*surface.browser, surface.browserProfile};
        }
    }
    return best;
}

void BrowserRoutes::open(const QUrl &link) const
{
    startDetached([](QUrl link, QCoro::Task<std::optional<BrowserChoice>> lookup,
                     Opening opening) -> QCoro::Task<void> {
        const std::optional<BrowserChoice> choice = co_await std::move(lookup);
        opening(link, choice);
    }(link, choice(link), m_opening));
}

} // namespace quorl
