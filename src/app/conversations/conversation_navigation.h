#pragma once

#include "app/model/observable_model.h"

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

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
    void setQuery(std::string value);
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
    // The texts searched, folded once each: typing a query tries every
    // conversation again on every keystroke. Bounded, since titles change.
    const QString &folded(std::string_view text) const;

    // The query folded once, not once for every conversation it is tried on.
    QString m_foldedQuery;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    mutable std::unordered_map<std::string, QString, TextHash, std::equal_to<>> m_folded;
    bool m_allProjects = false;
    ConversationListFilter m_filter = ConversationListFilter::all;
};

} // namespace quorl
