#pragma once

#include "record/store_enum.h"

#include <QUuid>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

struct StageCompletion;

// The stages of each subject kind, in the order a subject passes them.
enum class StoryStage { draft, subtasks, build, review, gate, merged };
QUORL_DECLARE_STORE_ENUM(StoryStage);

enum class EpicStage { proposal, queued, phases, gate, retro };
QUORL_DECLARE_STORE_ENUM(EpicStage);

enum class ReleaseStage { planned, build, tests, deploy, released };
QUORL_DECLARE_STORE_ENUM(ReleaseStage);

// Which stage list a stage belongs to.
enum class StageSubjectKind { story, epic, release };
QUORL_DECLARE_STORE_ENUM(StageSubjectKind);

std::string title(StoryStage stage);
std::string title(EpicStage stage);
std::string title(ReleaseStage stage);

// One stage of a story, an epic or a release. The three lists share words
// ("build", "gate"), so a stage is stored as two columns: the subject kind
// and the stage's own word.
class Stage {
public:
    static Stage story(StoryStage stage);
    static Stage epic(EpicStage stage);
    static Stage release(ReleaseStage stage);

    // Throws "'<raw>' is not a story stage." (or an epic or release stage).
    static Stage parse(StageSubjectKind kind, std::string_view raw);
    // Every stage of the kind, in passing order.
    static std::vector<Stage> all(StageSubjectKind kind);
    // The first stage of the kind without a live completion, so a stage
    // whose completion was voided is current again; none once every stage
    // is complete. The completions are one subject's.
    static std::optional<Stage> current(StageSubjectKind kind, const std::vector<StageCompletion> &completions);
    // The same from the stages of one subject's live completions.
    static std::optional<Stage> firstNotDone(StageSubjectKind kind, const std::vector<Stage> &done);

    StageSubjectKind subjectKind() const { return m_kind; }
    std::optional<StoryStage> storyStage() const;
    std::optional<EpicStage> epicStage() const;
    std::optional<ReleaseStage> releaseStage() const;

    // The stage's own word, without its kind.
    std::string_view rawValue() const;
    std::string title() const;
    // 1-based position in the stage's list.
    int place() const;

    friend bool operator==(const Stage &, const Stage &) = default;

private:
    Stage(StageSubjectKind kind, std::size_t index) : m_kind(kind), m_index(index) {}
    // The first of the kind's stages, in order, that `done` says is not done.
    template<typename Done>
    static std::optional<Stage> firstWhereNot(StageSubjectKind kind, Done done);

    StageSubjectKind m_kind;
    std::size_t m_index;
};

// The stage's own word, or "done" once the subject has passed every stage:
// how the engine names where a subject stands.
std::string stageWordOrDone(const std::optional<Stage> &stage);

// The subject that passes through stages, by kind and id.
class StageSubject {
public:
    static StageSubject story(const QUuid &id) { return {StageSubjectKind::story, id}; }
    static StageSubject epic(const QUuid &id) { return {StageSubjectKind::epic, id}; }
    static StageSubject release(const QUuid &id) { return {StageSubjectKind::release, id}; }

    StageSubjectKind kind() const { return m_kind; }
    const QUuid &id() const { return m_id; }

    friend bool operator==(const StageSubject &, const StageSubject &) = default;

private:
    StageSubject(StageSubjectKind kind, const QUuid &id) : m_kind(kind), m_id(id) {}

    StageSubjectKind m_kind;
    QUuid m_id;
};

} // namespace quorl

template<>
struct std::hash<quorl::Stage> {
    std::size_t operator()(const quorl::Stage &stage) const noexcept;
};

template<>
struct std::hash<quorl::StageSubject> {
    std::size_t operator()(const quorl::StageSubject &subject) const noexcept;
};
