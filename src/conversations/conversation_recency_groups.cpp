#include "conversations/conversation_recency.h"
#include "core/json/state_json.h"
#include "core/time/interface_locale.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <iterator>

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

// The day boundaries of one `now`, worked out once for a whole list: a zone's
// calendar arithmetic is what the grouping costs most.
class Calendar {
public:
    Calendar(Date now, const QTimeZone &zone) : m_zone(zone), m_today(dateTime(now, zone).date())
    {
        const int steps[] = {0, 1, 7, 30};
        for (std::size_t index = 0; index < std::size(steps); ++index) {
            // The start of the day n calendar days back, not n × 24 hours;
            // a day the zone cannot name is skipped.
            const QDateTime start = m_today.addDays(-steps[index]).startOfDay(zone);
            m_starts[index] = start.isValid() ? std::optional(start.toMSecsSinceEpoch()) : std::nullopt;
        }
    }

    struct Section {
        std::string label;
        // The earliest moment with the same label: a list sorted by
        // recency reuses it until a member falls before it.
        qint64 from;
    };

    Section section(Date recency) const
    {
        static const char *const labels[] = {"Today", "Yesterday", "Previous 7 days", "Previous 30 days"};
        const qint64 milliseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(recency.time_since_epoch()).count();
        for (std::size_t index = 0; index < std::size(labels); ++index)
            if (m_starts[index] && milliseconds >= *m_starts[index])
                return {labels[index], *m_starts[index]};
        const QDate day = dateTime(recency, m_zone).date();
        if (day.year() == m_today.year())
            return {interfaceLocale().standaloneMonthName(day.month(), QLocale::LongFormat).toStdString(),
                    floor(QDate(day.year(), day.month(), 1), milliseconds)};
        return {std::to_string(day.year()), floor(QDate(day.year(), 1, 1), milliseconds)};
    }

private:
    // The start of `first`, but never after the recency it was asked for
    // (a later start would be one of the day steps, already tried).
    qint64 floor(QDate first, qint64 milliseconds) const
    {
        const QDateTime start = first.startOfDay(m_zone);
        return start.isValid() ? std::min(start.toMSecsSinceEpoch(), milliseconds) : milliseconds;
    }

    const QTimeZone &m_zone;
    QDate m_today;
    std::optional<qint64> m_starts[4];
};

} // namespace

std::string ConversationRecency::label(Date recency, Date now, const QTimeZone &zone)
{
    return Calendar(now, zone).section(recency).label;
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

    const Calendar calendar(now, zone);
    std::vector<Group> result;
    Group pinned{"Pinned", {}};
    for (const Ordered &entry : ordered)
        if (entry.conversation.pinned.value_or(false))
            pinned.conversations.push_back(entry.conversation);
    if (!pinned.conversations.empty())
        result.push_back(std::move(pinned));
    std::optional<Calendar::Section> current;
    for (Ordered &entry : ordered) {
        if (entry.conversation.pinned.value_or(false))
            continue;
        const qint64 milliseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(entry.recency.time_since_epoch()).count();
        if (!current || milliseconds < current->from)
            current = calendar.section(entry.recency);
        const std::string &text = current->label;
        // The labels are few; a linear search beats a map here.
        const auto group = std::find_if(result.begin(), result.end(),
                                        [&](const Group &candidate) { return candidate.label == text; });
        if (group != result.end())
            group->conversations.push_back(std::move(entry.conversation));
        else
            result.push_back({text, {std::move(entry.conversation)}});
    }
    return result;
}

} // namespace quorl
