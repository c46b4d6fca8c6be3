#include "conversations/conversation_recency.h"

#include "core/state_json.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace quorl {

namespace {

QDateTime dateTime(Date date, const QTimeZone &zone)
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds, zone);
}

struct Ordered {
    Conversation conversation;
    Date recency;
    std::string idText;
};

} // namespace

std::string ConversationRecency::label(Date recency, Date now, const QTimeZone &zone)
{
    const QDateTime when = dateTime(recency, zone);
    const QDate today = dateTime(now, zone).date();
    struct Step {
        int days;
        const char *label;
    };
    for (const Step step : {Step{0, "Today"}, Step{1, "Yesterday"}, Step{7, "Previous 7 days"},
                            Step{30, "Previous 30 days"}}) {
        // The start of the day n calendar days back, not n × 24 hours.
        const QDateTime start = today.addDays(-step.days).startOfDay(zone);
        if (start.isValid() && when >= start)
            return step.label;
    }
    const QDate day = when.date();
    if (day.year() == today.year())
        return QLocale().standaloneMonthName(day.month(), QLocale::LongFormat).toStdString();
    return std::to_string(day.year());
}

std::vector<ConversationRecency::Group> ConversationRecency::groups(const std::vector<Conversation> &conversations,
                                                                    Date now, const QTimeZone &zone)
{
    std::vector<Ordered> ordered;
    ordered.reserve(conversations.size());
    for (const Conversation &conversation : conversations)
        ordered.push_back({conversation, conversation.recency(), uppercaseUUID(conversation.id)});
    std::stable_sort(ordered.begin(), ordered.end(), [](const Ordered &lhs, const Ordered &rhs) {
        if (lhs.recency != rhs.recency)
            return lhs.recency > rhs.recency;
        return lhs.idText < rhs.idText;
    });

    std::vector<Group> result;
    Group pinned{"Pinned", {}};
    for (const Ordered &entry : ordered)
        if (entry.conversation.pinned.value_or(false))
            pinned.conversations.push_back(entry.conversation);
    if (!pinned.conversations.empty())
        result.push_back(std::move(pinned));
    for (Ordered &entry : ordered) {
        if (entry.conversation.pinned.value_or(false))
            continue;
        std::string text = label(entry.recency, now, zone);
        // The labels are few; a linear search beats a map here.
        const auto group = std::find_if(result.begin(), result.end(),
                                        [&](const Group &candidate) { return candidate.label == text; });
        if (group != result.end())
            group->conversations.push_back(std::move(entry.conversation));
        else
            result.push_back({std::move(text), {std::move(entry.conversation)}});
    }
    return result;
}

} // namespace quorl
