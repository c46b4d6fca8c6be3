#include "overview_fixture.h"

#include "record/types/event.h"

#include <QString>

namespace quorl::testing {

Item OverviewTest::addItem(const std::string &title, std::optional<Resolution> resolution)
{
    const std::optional<Date> resolvedAt = resolution ? std::optional(clock.now()) : std::nullopt;
    return add(Item(title, "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt,
                    resolution, resolvedAt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt, false, PrototypeWish::optional));
}

RoleConversation OverviewTest::addConversationAbout(ConversationAboutKind kind, const QUuid &about,
                                                    ConversationRole role)
{
    return add(RoleConversation(role, kind, about, Provider::claude, std::nullopt, clock.now()));
}

Question OverviewTest::addQuestion(const QUuid &conversation, const std::string &text)
{
    return add(Question(conversation, text, std::nullopt, QuestionRoute::person, std::nullopt, clock.now(),
                        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
}

Stretch OverviewTest::addWorking(StretchSubjectKind kind, const QUuid &subject, std::optional<Date> endedAt,
                                 StretchKind stretchKind)
{
    return add(Stretch(kind, subject, stretchKind, clock.now(), endedAt));
}

Release OverviewTest::addRelease(std::optional<std::string> version)
{
    Release release = releaseRecord(version);
    if (version)
        release.startedAt = clock.now();
    return add(std::move(release));
}

GateRun OverviewTest::addRunningGate(GateKind kind, const QUuid &subject)
{
    return add(GateRun(kind, subject, "abc1234", GateRequester::quorl, clock.now()));
}

Finding OverviewTest::addFindingWith(FindingKind kind, const std::string &what, FindingStatus status,
                                     std::optional<SetupPart> part, std::optional<Date> doneAt)
{
    return add(Finding(kind, what, "why", "where", std::nullopt, status, doneAt, part));
}

Input OverviewTest::answer(Input input, InputVerdict verdict)
{
    clock.advance(Duration(1000));
    input.answeredAt = clock.now();
    input.verdict = verdict;
    return change(std::move(input));
}

void OverviewTest::addWarning(const std::string &detail, Date at)
{
    add(Event(at, EventKind::warning, EventSubjectKind::queue, store->projectID(), std::nullopt, std::nullopt, detail));
}

std::vector<std::string> OverviewTest::logged() const
{
    std::vector<std::string> messages;
    const QString tail = QString::fromStdString(log->tail(AppLog::memoryLines));
    // Each memory line is its time stamp, one space and the message.
    for (const QString &line : tail.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        messages.push_back(line.mid(line.indexOf(QLatin1Char(' ')) + 1).toStdString());
    return messages;
}

} // namespace quorl::testing
