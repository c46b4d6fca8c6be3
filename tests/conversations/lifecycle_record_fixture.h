#pragma once

#include "conversations/lifecycle/conversation_lifecycle.h"
#include "core/conversations/conversation.h"
#include "record/record_test_support.h"
#include "record/setup/environment.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/question.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"
#include "record/types/stretch.h"
#include "record/types/subtask.h"
#include "support/run_task.h"

#include <QTimeZone>

namespace quorl::testing {

// A real migrated project record, with builders for the records a
// conversation's lifecycle facts are read from. Times are London's, which
// in January is UTC; the test's now is the clock's start, 08:00.
class LifecycleRecordTest : public StoreFixture {
protected:
    const QTimeZone london{"Europe/London"};
    const Date now = clock.now();

    template<RecordType T>
    T add(T record)
    {
        return runTask(store->insert(std::move(record)));
    }
    template<RecordType T>
    T change(T record)
    {
        return runTask(store->update(std::move(record)));
    }

    Date minutesAgo(int minutes) const { return now - std::chrono::minutes(minutes); }
    Date daysAgo(int days) const { return now - std::chrono::hours(24 * days); }

    Item addItem(const std::string &title, std::optional<Resolution> resolution = std::nullopt,
                 ItemSourceKind source = ItemSourceKind::person, std::int64_t seen = 1);
    Item addStory(const std::string &title) { return addItem(title, Resolution::story); }
    Epic addEpic(const std::string &title, std::optional<QUuid> planItem = std::nullopt);
    RoleConversation addRoleConversation(ConversationRole role, std::optional<ConversationAboutKind> aboutKind,
                                         std::optional<QUuid> aboutID, Date openedAt,
                                         std::optional<Date> closedAt = std::nullopt);
    Surface addSurface(const std::string &name);
    Subtask addSubtask(const QUuid &story, std::int64_t position, const std::string &what,
                       std::optional<QUuid> surface = std::nullopt);
    Show addShow(const QUuid &story, std::optional<QUuid> subtask, const QUuid &surface, const QUuid &conversation,
                 Date shownAt, std::optional<ShowVerdict> verdict = std::nullopt,
                 const std::string &whatToCheck = "the page");
    Input addInput(InputKind kind, const QUuid &about, Date openedAt, std::optional<QUuid> holdsUp = std::nullopt,
                   std::optional<QUuid> surface = std::nullopt);
    Question addQuestion(const QUuid &conversation, const std::string &text, Date askedAt, bool answered = false);
    Environment addEnvironment(std::int64_t index, EnvironmentMode mode, const std::string &path,
                               std::optional<std::string> branch = std::nullopt,
                               std::optional<std::string> ports = std::nullopt);
    Stretch addStretch(const QUuid &subject, StretchKind kind, Date startedAt, std::optional<Date> endedAt,
                       TokenCount tokens = {}, StretchSubjectKind subjectKind = StretchSubjectKind::conversation);

    // A saved conversation in the given role about a record of the kind.
    static Conversation conversation(ConversationRole role, std::optional<AgentToolSubject> subject, Date created,
                                     const std::string &project = "/home/ann/shop");

    LifecycleReading reading() const { return {nullptr, london, "/home/ann"}; }
    ConversationLifecycle load(const Conversation &record);
    std::string loadFailure(const Conversation &record);
};

AgentToolSubject subjectOf(const char *kind, const QUuid &id);

} // namespace quorl::testing
