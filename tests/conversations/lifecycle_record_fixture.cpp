#include "lifecycle_record_fixture.h"

#include "core/quorl_error.h"

namespace quorl::testing {

Item LifecycleRecordTest::addItem(const std::string &title, std::optional<Resolution> resolution,
                                  ItemSourceKind source, std::int64_t seen)
{
    const std::optional<Date> resolvedAt = resolution ? std::optional(now) : std::nullopt;
    return add(Item(title, "", ItemPriority::normal, 0, source, seen, std::nullopt, std::nullopt, resolution,
                    resolvedAt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    false, PrototypeWish::optional));
}

Epic LifecycleRecordTest::addEpic(const std::string &title, std::optional<QUuid> planItem)
{
    return add(Epic(planItem, title, "", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, false));
}

RoleConversation LifecycleRecordTest::addRoleConversation(ConversationRole role,
                                                          std::optional<ConversationAboutKind> aboutKind,
                                                          std::optional<QUuid> aboutID, Date openedAt,
                                                          std::optional<Date> closedAt)
{
    return add(RoleConversation(role, aboutKind, aboutID, Provider::claude, std::nullopt, openedAt, closedAt));
}

Surface LifecycleRecordTest::addSurface(const std::string &name)
{
    return add(Surface(name, SurfaceKind::browser, "http://localhost:5173", 1, std::nullopt, std::nullopt, false,
                       std::nullopt, std::nullopt));
}

Subtask LifecycleRecordTest::addSubtask(const QUuid &story, std::int64_t position, const std::string &what,
                                        std::optional<QUuid> surface)
{
    return add(Subtask(story, position, what, surface, "it works", "its colour", false));
}

Show LifecycleRecordTest::addShow(const QUuid &story, std::optional<QUuid> subtask, const QUuid &surface,
                                  const QUuid &conversation, Date shownAt, std::optional<ShowVerdict> verdict,
                                  const std::string &whatToCheck)
{
    const std::optional<Date> verdictAt = verdict ? std::optional(shownAt + std::chrono::minutes(1)) : std::nullopt;
    return add(Show(story, subtask, surface, conversation, "abc123", whatToCheck, std::nullopt, shownAt, verdict,
                    verdictAt));
}

Input LifecycleRecordTest::addInput(InputKind kind, const QUuid &about, Date openedAt, std::optional<QUuid> holdsUp,
                                    std::optional<QUuid> surface)
{
    return add(Input(kind, about, surface, holdsUp, openedAt, Party::quorl(), std::nullopt, std::nullopt,
                     std::nullopt, std::nullopt, std::nullopt, std::nullopt));
}

Question LifecycleRecordTest::addQuestion(const QUuid &conversation, const std::string &text, Date askedAt,
                                          bool answered)
{
    const std::optional<Date> answeredAt = answered ? std::optional(askedAt) : std::nullopt;
    return add(Question(conversation, text, "Some context.", QuestionRoute::person, std::nullopt, askedAt,
                        answeredAt, answered ? std::optional<std::string>("Yes.") : std::nullopt,
                        answered ? std::optional(Party::person()) : std::nullopt, "I lean yes.", std::nullopt));
}

Environment LifecycleRecordTest::addEnvironment(std::int64_t index, EnvironmentMode mode, const std::string &path,
                                                std::optional<std::string> branch, std::optional<std::string> ports)
{
    return add(Environment(index, mode, path, std::move(branch), std::nullopt, std::nullopt, std::move(ports),
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           EnvironmentStatus::up));
}

Stretch LifecycleRecordTest::addStretch(const QUuid &subject, StretchKind kind, Date startedAt,
                                        std::optional<Date> endedAt, TokenCount tokens, StretchSubjectKind subjectKind)
{
    return add(Stretch(subjectKind, subject, kind, startedAt, endedAt, tokens));
}

Conversation LifecycleRecordTest::conversation(ConversationRole role, std::optional<AgentToolSubject> subject,
                                               Date created, const std::string &project)
{
    Conversation record = Conversation::create(Provider::claude, project, created);
    record.role = role;
    record.subject = std::move(subject);
    return record;
}

ConversationLifecycle LifecycleRecordTest::load(const Conversation &record)
{
    return runTask(ConversationLifecycle::load(store, projectRoot, record, record.id, now, reading()));
}

std::string LifecycleRecordTest::loadFailure(const Conversation &record)
{
    return failureOf([&] { load(record); });
}

AgentToolSubject subjectOf(const char *kind, const QUuid &id)
{
    return {kind, id.toString(QUuid::WithoutBraces).toStdString()};
}

} // namespace quorl::testing
