#pragma once

#include "app/observable_model.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorl {

class ConversationRuntime;

// The conversation list's activity filter; its raw value is the title the
// toolbar shows.
enum class ConversationListFilter { all, working, attention };

std::span<const ConversationListFilter> allConversationListFilters();
std::string_view rawValue(ConversationListFilter filter);
// Exact, case-sensitive titles only.
std::optional<ConversationListFilter> conversationListFilterFromRawValue(std::string_view text);
// Read from the live state: working is one of the three states with the
// working glow; attention is anything that waits on the person.
bool includes(ConversationListFilter filter, const ConversationRuntime &runtime);

// The conversation list's query, scope and filter. Each application model
// has its own for its life; nothing of it is saved. Main thread only.
class ConversationNavigationState final : public ObservableModel {
    Q_OBJECT

public:
    using ObservableModel::ObservableModel;

    const std::string &query() const { return m_query; }
    void setQuery(std::string value) { assign(m_query, std::move(value)); }
    bool allProjects() const { return m_allProjects; }
    void setAllProjects(bool value) { assign(m_allProjects, value); }
    ConversationListFilter filter() const { return m_filter; }
    void setFilter(ConversationListFilter value) { assign(m_filter, value); }

    // The filter first, then the query as typed (never trimmed), contained
    // without regard to case in the title, the project path, the provider's
    // name or the model; accents count.
    bool matches(const ConversationRuntime &runtime) const;

private:
    std::string m_query;
    bool m_allProjects = false;
    ConversationListFilter m_filter = ConversationListFilter::all;
};

} // namespace quorl
