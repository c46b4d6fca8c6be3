#include "work_record_generator.h"

#include "bench_scale.h"

#include "record/queries/stage_completion.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/item_scope.h"
#include "record/types/phase.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"
#include "record/types/story_test.h"
#include "record/types/stretch.h"
#include "record/types/subtask.h"

#include <chrono>
#include <string>

namespace quorl {

namespace {

class Generator {
public:
    Generator(StoreSession &session, const WorkRecordSize &size)
        : m_session(session), m_size(size), m_start(session.now() - std::chrono::hours(24 * 60))
    {
    }

    GeneratedWork run()
    {
        base();
        for (int index = 0; index < m_size.epics; ++index)
            epic(index);
        for (int index = 0; index < m_size.stories; ++index)
            story(index);
        inputs();
        stretches();
        events();
        return std::move(m_made);
    }

private:
    // Records step a minute apart, so their order of creation is their
    // order in time.
    Date next() { return m_start + std::chrono::minutes(m_tick++); }

    void base()
    {
        for (int index = 0; index < 4; ++index)
            m_surfaces.push_back(m_session
                                     .insertRow(Surface("surface " + std::to_string(index), SurfaceKind::browser,
                                                        "http://localhost", 2, std::nullopt, std::nullopt, false,
                                                        std::nullopt, std::nullopt))
                                     .id);
        for (int index = 0; index < 20; ++index)
            m_scopes.push_back(m_session.insertRow(Scope("scope " + std::to_string(index), ScopeKind::feature)).id);
        for (int index = 0; index < 60; ++index)
            m_tests.push_back(m_session
                                  .insertRow(ProjectTest("test " + std::to_string(index), "unit", "run", "it works",
                                                         TestStatus::approved, 1000 + index * 250, std::nullopt,
                                                         std::nullopt, std::nullopt, std::nullopt))
                                  .id);
    }

    QUuid conversation(ConversationRole role, std::optional<QUuid> about, bool closed)
    {
        const Date opened = next();
        const QUuid id = m_session
                             .insertRow(RoleConversation(role,
                                                         about ? std::optional(ConversationAboutKind::epic)
                                                               : std::nullopt,
                                                         about, Provider::claude, std::nullopt, opened,
                                                         closed ? std::optional(opened + std::chrono::hours(1))
                                                                : std::nullopt))
                             .id;
        m_made.conversations.push_back(id);
        return id;
    }

    void complete(const Stage &stage, const QUuid &subject)
    {
        m_session.insertRow(StageCompletion(stage, subject, next(), Party::quorl(), std::nullopt));
    }

    // A fifth each of proposals, queued, in progress, in retro and done.
    void epic(int index)
    {
        const int column = index % 5;
        const bool started = column > 0;
        const bool pickedUp = column > 1;
        const std::optional<Date> at = started ? std::optional(next()) : std::nullopt;
        Epic record(std::nullopt, "epic " + std::to_string(index), "what it does", "what it leaves out",
                    std::string("hash"), at, at, std::nullopt,
                    started ? std::optional<std::int64_t>(index) : std::nullopt,
                    pickedUp ? std::optional(next()) : std::nullopt, std::nullopt, std::nullopt,
                    column == 4 ? std::optional<std::string>("Went well.") : std::nullopt, index % 10 == 1, false,
                    false);
        // Every other queued epic waits for the queued epic before it.
        if (column == 1 && index % 10 == 6)
            record.startsAfterEpicID = m_made.epics[std::size_t(index - 5)];
        const QUuid coordinator = conversation(ConversationRole::coordinator, std::nullopt, column == 4);
        if (pickedUp)
            record.coordinatorConversationID = coordinator;
        const QUuid id = m_session.insertRow(record).id;
        m_made.epics.push_back(id);
        conversation(ConversationRole::planner, id, started);
        for (int position = 0; position < m_size.phasesPerEpic; ++position) {
            const QUuid phase = m_session.insertRow(Phase(id, position, "phase " + std::to_string(position), "it works")).id;
            m_made.phases.push_back(phase);
            if (pickedUp && (column > 2 || position < 2))
                m_session.insertRow(GateRun(GateKind::phase, phase, "abc1234", GateRequester::quorl, next(), next(),
                                            GateResult::green));
        }
        if (pickedUp) {
            complete(Stage::epic(EpicStage::proposal), id);
            complete(Stage::epic(EpicStage::queued), id);
        }
        if (column >= 3) {
            complete(Stage::epic(EpicStage::phases), id);
            complete(Stage::epic(EpicStage::gate), id);
            m_session.insertRow(Event(next(), EventKind::released, EventSubjectKind::epic, id));
            conversation(ConversationRole::retro, id, false);
        }
        if (column == 4)
            complete(Stage::epic(EpicStage::retro), id);
    }

    // Nine in ten stories belong to an epic, spread over its phases.
    void story(int index)
    {
        const bool inEpic = index % 10 != 9 && !m_made.epics.empty();
        const std::size_t epicIndex = std::size_t(index) % m_made.epics.size();
        const std::optional<QUuid> epicID = inEpic ? std::optional(m_made.epics[epicIndex]) : std::nullopt;
        std::optional<QUuid> phaseID;
        if (inEpic && m_size.phasesPerEpic > 0)
            phaseID = m_made.phases[epicIndex * std::size_t(m_size.phasesPerEpic)
                                    + std::size_t(index / 7 % m_size.phasesPerEpic)];
        const int column = int(epicIndex % 5);
        const bool started = !inEpic || column >= 2 ? index % 3 != 0 : false;
        const bool merged = started && (column >= 3 || index % 4 == 0);
        std::optional<QUuid> developer;
        if (started)
            developer = conversation(ConversationRole::developer, std::nullopt, merged);
        const QUuid id = m_session
                             .insertRow(Item("story " + std::to_string(index), "the body", ItemPriority(index % 4),
                                             index % 17, ItemSourceKind::person, 1, std::nullopt, std::nullopt,
                                             Resolution::story, next(), std::nullopt, epicID, phaseID, index % 5,
                                             std::nullopt, developer, index % 13 == 0, PrototypeWish::optional))
                             .id;
        m_made.stories.push_back(id);
        m_session.insertRow(ItemScope(id, m_scopes[std::size_t(index) % m_scopes.size()]));
        m_session.insertRow(StoryTest(id, m_tests[std::size_t(index) % m_tests.size()], true, std::nullopt));
        m_session.insertRow(StoryTest(id, m_tests[std::size_t(index * 7 + 1) % m_tests.size()], true, std::nullopt));
        complete(Stage::story(StoryStage::draft), id);
        for (int position = 0; position < m_size.subtasksPerStory; ++position) {
            const QUuid subtask = m_session
                                      .insertRow(Subtask(id, position, "part " + std::to_string(position),
                                                         m_surfaces[std::size_t(position) % m_surfaces.size()],
                                                         "judge", "not this", false))
                                      .id;
            if (!developer)
                continue;
            const bool judged = (index + position) % 3 != 0;
            const Date shown = next();
            const QUuid show = m_session
                                   .insertRow(Show(id, subtask, m_surfaces.front(), *developer, "abc1234", "look",
                                                   std::nullopt, shown,
                                                   judged ? std::optional(ShowVerdict::approved) : std::nullopt,
                                                   judged ? std::optional(shown) : std::nullopt))
                                   .id;
            if (!judged)
                m_shows.push_back(show);
        }
        if (merged) {
            complete(Stage::story(StoryStage::subtasks), id);
            complete(Stage::story(StoryStage::merged), id);
        }
    }

    Input open(InputKind kind, const QUuid &about, std::optional<QUuid> holds = std::nullopt)
    {
        return m_session.insertRow(Input(kind, about, m_surfaces.front(), std::nullopt, next(), Party::quorl(),
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, holds, std::nullopt));
    }

    // Looks at waiting shows first, then sign-offs of epics, set-up
    // inputs that hold stories and investigations of stories.
    void inputs()
    {
        int made = 0;
        for (std::size_t index = 0; index < m_shows.size() && made < m_size.openInputs / 2; ++index, ++made)
            open(index % 4 == 0 ? InputKind::direction : InputKind::look, m_shows[index]);
        for (std::size_t index = 1; index < m_made.epics.size() && made < m_size.openInputs * 6 / 10;
             index += 5, ++made)
            open(InputKind::greenLight, m_made.epics[index]);
        for (std::size_t index = 0; made < m_size.openInputs * 8 / 10 && !m_made.stories.empty(); ++index, ++made) {
            const QUuid finding = m_session
                                      .insertRow(Finding(FindingKind::cleanup, "tidy " + std::to_string(index), "why",
                                                         "where", std::nullopt, FindingStatus::proposed))
                                      .id;
            open(InputKind::housekeeping, finding, m_made.stories[(index * 37) % m_made.stories.size()]);
        }
        for (std::size_t index = 0; made < m_size.openInputs && !m_made.stories.empty(); ++index, ++made)
            open(InputKind::investigate, m_made.stories[(index * 11) % m_made.stories.size()]);
    }

    // Half an hour each, the last one of a conversation sometimes open.
    void stretches()
    {
        const StretchKind kinds[] = {StretchKind::working, StretchKind::waitingForInput, StretchKind::backgroundTask,
                                     StretchKind::working, StretchKind::heldByLimit};
        const std::size_t subjects = m_made.conversations.size();
        for (int index = 0; index < m_size.stretches && subjects > 0; ++index) {
            const Date started = next();
            const bool open = index >= m_size.stretches - int(subjects) && index % 7 == 0;
            m_session.insertRow(Stretch(StretchSubjectKind::conversation,
                                        m_made.conversations[std::size_t(index) % subjects], kinds[index % 5], started,
                                        open ? std::nullopt : std::optional(started + std::chrono::minutes(30)),
                                        TokenCount{1000 + index, 200, 5000, 100}));
        }
    }

    // Verdicts and warnings over the stories, a few warnings per epic.
    void events()
    {
        for (int index = 0; index < m_size.events && !m_made.stories.empty(); ++index) {
            const bool aboutEpic = index % 10 == 0 && !m_made.epics.empty();
            const QUuid subject = aboutEpic ? m_made.epics[std::size_t(index / 10) % m_made.epics.size()]
                                            : m_made.stories[std::size_t(index) % m_made.stories.size()];
            const bool warning = index % 5 == 0;
            m_session.insertRow(Event(next(), warning ? EventKind::warning : EventKind::verdict,
                                      aboutEpic ? EventSubjectKind::epic : EventSubjectKind::story, subject,
                                      std::nullopt, std::nullopt,
                                      warning ? "Build started with no test set." : "approved " + std::to_string(index)));
        }
    }

    StoreSession &m_session;
    const WorkRecordSize m_size;
    const Date m_start;
    std::int64_t m_tick = 0;
    GeneratedWork m_made;
    std::vector<QUuid> m_surfaces;
    std::vector<QUuid> m_scopes;
    std::vector<QUuid> m_tests;
    std::vector<QUuid> m_shows;
};

} // namespace

GeneratedWork generateWorkRecord(StoreSession &session, const WorkRecordSize &size)
{
    // An epic keeps its phases and a story its subtasks at any scale.
    WorkRecordSize scaled = size;
    scaled.epics = bench::scaled(size.epics);
    scaled.stories = bench::scaled(size.stories);
    scaled.openInputs = bench::scaled(size.openInputs);
    scaled.stretches = bench::scaled(size.stretches);
    scaled.events = bench::scaled(size.events);
    return Generator(session, scaled).run();
}

} // namespace quorl
