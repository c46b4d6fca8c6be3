#include "lifecycle/models/item_section_request.h"

#include <algorithm>

namespace quorl {
namespace {

constexpr std::string_view itemSectionWords[] = {"settings", "description", "findings",
                                                 "questions", "prototype",   "outcome"};

} // namespace

std::string_view rawValue(ItemSection section)
{
    return itemSectionWords[static_cast<std::size_t>(section)];
}

std::optional<ItemSection> itemSection(std::string_view text)
{
    const auto *found = std::find(std::begin(itemSectionWords), std::end(itemSectionWords), text);
    if (found == std::end(itemSectionWords))
        return std::nullopt;
    return static_cast<ItemSection>(found - std::begin(itemSectionWords));
}

const std::vector<ItemSection> &allItemSections()
{
    static const std::vector<ItemSection> sections{ItemSection::settings,  ItemSection::description,
                                                   ItemSection::findings,  ItemSection::questions,
                                                   ItemSection::prototype, ItemSection::outcome};
    return sections;
}

ItemSectionRequest &ItemSectionRequest::shared()
{
    // One for the whole application, whichever project window asks.
    static ItemSectionRequest request;
    return request;
}

void ItemSectionRequest::setRequest(std::optional<Request> value)
{
    if (m_request == value)
        return;
    m_request = value;
    Q_EMIT requestChanged();
}

} // namespace quorl
