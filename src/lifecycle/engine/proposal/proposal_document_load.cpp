#include "lifecycle/engine/proposal/proposal_document.h"

#include "lifecycle/engine/proposal/proposal_texts.h"

#include "conversations/conversation_header_state.h"
#include "conversations/lifecycle/work_format.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/setup/project_test.h"
#include "record/types/event.h"
#include "record/types/question.h"
#include "record/types/role_conversation.h"
#include "record/vocabulary/position_number.h"
#include "record/vocabulary/run_words.h"

#include <QString>

#include <algorithm>
#include <set>

namespace quorl {

namespace {

using ProposalCheck = ProposalDocument::Check;

std::string writerWord(const std::optional<RoleConversation> &writer)
{
    if (!writer)
        return "planner";
    return writer->role == ConversationRole::adhoc ? "conversation" : roleWord(writer->role);
}

std::string kickerOf(const EpicEntry &epic, const std::vector<Event> &events)
{
    const bool started = epic.buildStartedAt.has_value();
    if (epic.greenLightInput) {
        std::string kicker = started ? "A re-plan waits for your sign-off" : "Waiting for your sign-off";
        if (epic.greenLightInput->minutes)
            kicker += " · ~" + std::to_string(*epic.greenLightInput->minutes) + " min";
        return kicker;
    }
    std::optional<Date> firstGreenLight;
    std::optional<Date> lastRePlan;
    for (const Event &event : events) {
        if (event.kind == EventKind::greenLight && !firstGreenLight)
            firstGreenLight = event.at;
        if (event.kind == EventKind::rePlan)
            lastRePlan = event.at;
    }
    if (firstGreenLight && started) {
        std::string kicker = "Signed off " + WorkFormat::date(*firstGreenLight);
        if (lastRePlan)
            kicker += " · re-plan " + WorkFormat::date(*lastRePlan);
        return kicker;
    }
    if (epic.planOutOfDateAt)
        return "Out of date";
    if (epic.signedOffAt)
        return "Signed off " + WorkFormat::date(*epic.signedOffAt);
    if (epic.sentBack)
        return "Sent back to the planner";
    return "Draft";
}

ProposalCheck storyGateCheck(const std::vector<StoryEntry> &stories)
{
    std::vector<std::string> untested;
    for (const StoryEntry &story : stories)
        if (story.tests.empty())
            untested.push_back(story.title);
    ProposalCheck check{untested.empty(), "Every story has a story gate.", std::nullopt};
    if (!untested.empty())
        check.answer = "No tests: " + joinedProposalTexts(untested, ", ") + ".";
    return check;
}

std::set<QUuid> testIDsOf(const StoryEntry &story)
{
    std::set<QUuid> ids;
    for (const TestEntry &test : story.tests)
        ids.insert(test.id);
    return ids;
}

ProposalCheck sharedTestSetCheck(const std::vector<StoryEntry> &stories)
{
    std::vector<std::string> duplicates;
    std::size_t widestOverlap = 0;
    std::optional<std::string> overlap;
    for (std::size_t a = 0; a < stories.size(); ++a) {
        for (std::size_t b = a + 1; b < stories.size(); ++b) {
            if (stories[a].tests.empty() || stories[b].tests.empty())
                continue;
            const std::set<QUuid> first = testIDsOf(stories[a]);
            const std::set<QUuid> second = testIDsOf(stories[b]);
            const std::string pair = stories[a].title + " and " + stories[b].title;
            if (first == second) {
                duplicates.push_back(pair);
                continue;
            }
            std::vector<QUuid> common;
            std::set_intersection(first.begin(), first.end(), second.begin(), second.end(),
                                  std::back_inserter(common));
            if (common.size() <= widestOverlap)
                continue;
            widestOverlap = common.size();
            std::vector<std::string> names;
            for (const TestEntry &test : stories[a].tests)
                if (second.contains(test.id))
                    names.push_back(test.name);
            overlap = pair + " share " + joinedProposalTexts(names, ", ") + " only.";
        }
    }
    ProposalCheck check{duplicates.empty(), "No two stories share a test set.", std::nullopt};
    if (!duplicates.empty())
        check.answer = joinedProposalTexts(duplicates, "; ") + " run the same tests: probably one story.";
    else
        check.answer = overlap;
    return check;
}

std::string onceMerging(std::int64_t stories)
{
    QString phrase = QString::fromStdString(WorkFormat::merging(stories));
    return phrase.replace(QStringLiteral("when"), QStringLiteral("once")).toStdString();
}

std::string phaseGateSentence(const PhaseEntry &phase)
{
    std::string gate = "Phase gate: " + WorkFormat::count(static_cast<std::int64_t>(phase.tests.size()), "test");
    if (const auto seconds = WorkSnapshot::seconds(phase.tests))
        gate += ", " + WorkFormat::minutes(*seconds);
    gate += ", on the epic tip " + onceMerging(static_cast<std::int64_t>(phase.stories.size()));
    if (phase.position < 1)
        return gate + ".";
    return gate + ". Starts when phase " + std::to_string(phase.position) + "'s gate is green.";
}

void placePhaseResult(ProposalDocument::PhaseBlock &block, const PhaseEntry &phase)
{
    const GateRun &run = *phase.gate;
    if (run.isRunning()) {
        block.result = "Phase gate running since " + WorkFormat::clock(run.startedAt);
        block.resultTone = SegmentState::running;
        block.running = phase.id;
        return;
    }
    const std::string day = WorkFormat::date(run.finishedAt.value_or(run.startedAt));
    const GateRunOutcome outcome = gateRunOutcome(run);
    if (outcome == GateRunOutcome::green) {
        block.result = "Phase gate green " + day + " on " + run.commitSHA.substr(0, 7);
        block.resultTone = SegmentState::done;
        return;
    }
    block.result = "Phase gate " + std::string(outcomeWord(outcome)) + " " + day;
    block.resultTone = SegmentState::failed;
}

ProposalDocument::Story proposalStoryOf(const StoryEntry &entry)
{
    ProposalDocument::Story story{entry.id, entry.title, entry.touches, entry.focus, {}, {}, entry.segments,
                                  entry.notStarted()};
    int n = 0;
    for (const SubtaskEntry &subtask : entry.subtasks)
        story.chunks.push_back({++n, subtask.what, subtask.judge, subtask.notJudge, subtask.prototype, subtask.surface,
                                subtask.surfaceKind, subtask.signedOffAt, subtask.waiting.has_value()});
    std::vector<std::string> names;
    for (const TestEntry &test : entry.tests)
        names.push_back(test.name);
    story.gate = joinedProposalTexts(names, ", ");
    if (const auto seconds = WorkSnapshot::seconds(entry.tests))
        story.gate += " · ~" + WorkFormat::testTime(*seconds);
    return story;
}

ProposalDocument::PhaseBlock phaseBlockOf(const PhaseEntry &phase, const WorkSnapshot &snapshot, bool started)
{
    ProposalDocument::PhaseBlock block{"Phase " + std::to_string(positionNumber(phase.position)), phase.name,
        phase.proves, phaseGateSentence(phase), std::nullopt, std::nullopt, std::nullopt, {}};
    if (started && phase.gate)
        placePhaseResult(block, phase);
    for (const StoryEntry &story : snapshot.storiesOf(phase))
        block.stories.push_back(proposalStoryOf(story));
    return block;
}

std::vector<ProposalDocument::Number> numbersOf(const EpicEntry &epic, const std::vector<StoryEntry> &stories,
                                                const std::optional<double> &releaseSeconds,
                                                const EpicEntry *predecessor)
{
    std::int64_t subtasks = 0;
    std::int64_t prototypes = 0;
    for (const StoryEntry &story : stories)
        for (const SubtaskEntry &subtask : story.subtasks) {
            ++subtasks;
            prototypes += subtask.prototype ? 1 : 0;
        }
    std::optional<double> phaseSeconds;
    for (const PhaseEntry &phase : epic.phases)
        if (const auto seconds = WorkSnapshot::seconds(phase.tests))
            phaseSeconds = phaseSeconds.value_or(0) + *seconds;

    std::string signOffs = "nothing visual to judge";
    if (subtasks > 0) {
        signOffs = WorkFormat::count(subtasks, "subtask");
        if (prototypes > 0)
            signOffs += ", " + std::to_string(prototypes) + " a prototype";
    }
    std::string testing = "phase gates";
    if (releaseSeconds)
        testing += " · release " + WorkFormat::minutes(*releaseSeconds);
    return {
        {"phases", std::to_string(epic.phases.size()), "ordered by dependency", false},
        {"stories", std::to_string(stories.size()), "each a whole feature", false},
        {"your sign-offs", std::to_string(subtasks), signOffs, subtasks > 0},
        {"testing", phaseSeconds ? WorkFormat::minutes(*phaseSeconds) : "—", testing, false},
        ProposalDocument::starts(epic, predecessor),
    };
}

void placeRelease(ProposalDocument &document, const EpicEntry &epic, const std::optional<double> &releaseSeconds)
{
    document.release = "Epic gate: the stories' tests together on the epic tip";
    if (releaseSeconds)
        document.release += ", " + WorkFormat::minutes(*releaseSeconds);
    document.release += ". Green, it is ready and handed over to Releases.";
    if (!epic.buildStartedAt || !epic.releaseGate)
        return;
    const GateRun &run = *epic.releaseGate;
    document.releaseRunning = run.isRunning();
    document.releaseResult = run.isRunning() ? std::string("Epic gate running")
                                             : "Epic gate " + std::string(outcomeWord(gateRunOutcome(run))) + " " +
                                                   WorkFormat::date(run.finishedAt.value_or(run.startedAt));
}

} // namespace

QCoro::Task<ProposalDocument> ProposalDocument::load(
    EpicEntry epic, std::shared_ptr<const WorkSnapshot> snapshot, std::shared_ptr<ProjectStore> store, Date)
{
    const bool started = epic.buildStartedAt.has_value();
    const std::vector<StoryEntry> stories = snapshot->storiesOf(epic);
    const QUuid epicID = epic.id;
    auto readingEvents = store->perform([epicID](StoreSession &session) { return eventsFor(session, epicID); });
    const std::vector<Event> events = co_await std::move(readingEvents);

    std::optional<RoleConversation> writer;
    if (epic.greenLightInput) {
        if (const auto conversationID = epic.greenLightInput->openedBy.conversationID())
            writer = co_await store->fetch<RoleConversation>(*conversationID);
    }
    const Date writtenOn = epic.greenLightInput ? epic.greenLightInput->openedAt : epic.createdAt;

    auto readingTests = store->perform([](StoreSession &session) { return tests(session, TestStatus::approved); });
    const std::vector<ProjectTest> approved = co_await std::move(readingTests);
    std::vector<TestEntry> approvedEntries;
    for (const ProjectTest &test : approved)
        approvedEntries.push_back({test.id, test.name, test.expectedMs});
    const std::optional<double> releaseSeconds = WorkSnapshot::seconds(approvedEntries);
    const EpicEntry *predecessor = nullptr;
    for (const EpicEntry &other : snapshot->epics)
        if (epic.startsAfter && other.id == *epic.startsAfter && !other.releasedAt) {
            predecessor = &other;
            break;
        }

    ProposalDocument document;
    document.epicID = epic.id;
    document.title = epic.title;
    document.paragraph = epic.paragraph;
    document.leavesOut = epic.leavesOut;
    document.kicker = kickerOf(epic, events);
    document.approved = started;
    document.waiting = epic.greenLightInput.has_value();
    document.replan = document.waiting && started;
    document.signedOff = !started && epic.signedOffAt.has_value();
    document.outOfDate = epic.planOutOfDateAt.has_value();
    document.written = "written by the " + writerWord(writer) + " on " + WorkFormat::date(writtenOn);
    document.numbers = numbersOf(epic, stories, releaseSeconds, predecessor);
    for (const StoryEntry &story : stories)
        for (const SubtaskEntry &subtask : story.subtasks)
            if (subtask.surface && std::find(document.surfaces.begin(), document.surfaces.end(), *subtask.surface) ==
                                       document.surfaces.end())
                document.surfaces.push_back(*subtask.surface);

    document.checks = {storyGateCheck(stories), sharedTestSetCheck(stories), phasesOrdered(epic, *snapshot)};
    const std::vector<ProposalCheck> untested = co_await untestedSubtasks(stories, store);
    document.checks.insert(document.checks.end(), untested.begin(), untested.end());

    for (const PhaseEntry &phase : epic.phases)
        document.phases.push_back(phaseBlockOf(phase, *snapshot, started));
    placeRelease(document, epic, releaseSeconds);

    auto readingQuestions = store->perform([epicID](StoreSession &session) { return openQuestionsAbout(session, epicID); });
    const std::vector<quorl::Question> questions = co_await std::move(readingQuestions);
    for (const quorl::Question &question : questions)
        document.questions.push_back({question.text, question.stance});

    if (started) {
        document.replans = co_await replansOf(events, epicID, store);
        document.warnings = epic.warnings;
    }
    co_return document;
}

} // namespace quorl
