#include "app/conversations/conversation_navigation.h"

#include "app/conversations/conversation_runtime.h"

#include <QLocale>
#include <QString>

#include <array>

namespace quorl {

namespace {

constexpr std::array<ConversationListFilter, 3> filters{ConversationListFilter::all, ConversationListFilter::working,
                                                        ConversationListFilter::attention};
constexpr std::array<std::string_view, 3> filterTitles{"All states", "Working", "Needs attention"};

bool needsThePerson(const ConversationRuntime &runtime)
{
    return runtime.needsAttention() || runtime.error() || !runtime.approvals().empty()
           || runtime.claudeActivity().loopState == "requires_action";
}

} // namespace

std::span<const ConversationListFilter> allConversationListFilters()
{
    return filters;
}

std::string_view rawValue(ConversationListFilter filter)
{
    return filterTitles[static_cast<std::size_t>(filter)];
}

std::optional<ConversationListFilter> conversationListFilterFromRawValue(std::string_view text)
{
    for (const ConversationListFilter filter : filters)
        if (rawValue(filter) == text)
            return filter;
    return std::nullopt;
}

bool includes(ConversationListFilter filter, const ConversationRuntime &runtime)
{
    switch (filter) {
    case ConversationListFilter::all:
        return true;
    case ConversationListFilter::working:
        return showsWorkingGlow(runtime.auraState());
    case ConversationListFilter::attention:
        return needsThePerson(runtime);
    }
    return false;
}

void ConversationNavigationState::setQuery(std::string value)
{
    QString folded = QLocale().toLower(QString::fromStdString(value));
    assign(m_query, std::move(value));
    m_foldedQuery = std::move(folded);
}

const QString &ConversationNavigationState::folded(std::string_view text) const
{
    constexpr std::size_t limit = 20'000;
    if (const auto found = m_folded.find(text); found != m_folded.end())
        return found->second;
    if (m_folded.size() >= limit)
        m_folded.clear();
    // Case folds by the person's locale (a Turkish dotted I stays itself);
    // accents are letters of their own.
    QString lower = QLocale().toLower(QString::fromUtf8(text.data(), qsizetype(text.size())));
    return m_folded.emplace(std::string(text), std::move(lower)).first->second;
}

bool ConversationNavigationState::matches(const ConversationRuntime &runtime) const
{
    if (!includes(m_filter, runtime))
        return false;
    if (m_query.empty())
        return true;
    const Conversation &record = runtime.record();
    for (const std::string_view candidate :
         {std::string_view(record.title), std::string_view(record.project), title(record.provider),
          std::string_view(runtime.model())}) {
        if (folded(candidate).contains(m_foldedQuery))
            return true;
    }
    return false;
}

} // namespace quorl
