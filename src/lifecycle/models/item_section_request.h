#pragma once

#include "lifecycle/models/work_route.h"

#include <QObject>
#include <QUuid>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quorl {

// The stored words of the sections: "settings", "description", …
std::string_view rawValue(ItemSection section);
// None for any other text.
std::optional<ItemSection> itemSection(std::string_view text);
const std::vector<ItemSection> &allItemSections();

// A pending request that the brief of an item show one of its sections,
// shared by every project window. The brief of that item takes it and sets
// it back to none; a newer request replaces one not yet taken. Main thread
// only.
class ItemSectionRequest final : public QObject {
    Q_OBJECT
public:
    struct Request {
        QUuid item;
        ItemSection section;
        bool operator==(const Request &) const = default;
    };

    static ItemSectionRequest &shared();

    const std::optional<Request> &request() const { return m_request; }
    void setRequest(std::optional<Request> value);

Q_SIGNALS:
    void requestChanged();

private:
    std::optional<Request> m_request;
};

} // namespace quorl
