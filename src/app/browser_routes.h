#pragma once

#include "platform/browsers/browser_choice.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class ProjectStore;
struct Surface;

// Routes a followed web link to the browser and profile of the open
// project's surface whose address covers it best. The record stores are
// held weakly under the path of their record file, so a project opened
// again replaces its entry, and a closed project's surfaces keep routing
// for as long as something still holds its store. Nothing is cached: each
// lookup reads the surfaces afresh. Main thread only.
class BrowserRoutes {
public:
    using Opening = std::function<void(const QUrl &link, const std::optional<BrowserChoice> &choice)>;

    explicit BrowserRoutes(Opening opening);

    // Drops the entries whose store is gone, then enters a present store.
    void registerStore(const std::shared_ptr<ProjectStore> &store);

    // Reads the surfaces of every registered store, one store at a time.
    // A store whose surfaces cannot be listed contributes none.
    QCoro::Task<std::optional<BrowserChoice>> choice(QUrl link) const;

    // The choice of the surface that covers the link best: same scheme,
    // host and port (443 and 80 by default), the surface's path a plain
    // text prefix of the link's, the longest path winning and the first
    // surface among equals. Only http and https links have a route.
    static std::optional<BrowserChoice> route(const QUrl &link, const std::vector<Surface> &surfaces);

    // Returns at once; the link opens with its route's choice, or with no
    // choice when nothing covers it.
    void open(const QUrl &link) const;

private:
    std::map<std::string, std::weak_ptr<ProjectStore>> m_stores;
    Opening m_opening;
};

} // namespace quorl
