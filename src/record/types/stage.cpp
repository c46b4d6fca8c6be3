#include "record/types/stage.h"

#include "core/quorl_error.h"
#include "record/hash_combine.h"
#include "record/queries/stage_completion.h"
#include "record/vocabulary/word_title.h"

#include <QHashFunctions>

#include <algorithm>

namespace quorl {

QUORL_DEFINE_STORE_ENUM(StoryStage, "draft", "subtasks", "build", "review", "gate", "merged")
QUORL_DEFINE_STORE_ENUM(EpicStage, "proposal", "queued", "phases", "gate", "retro")
QUORL_DEFINE_STORE_ENUM(ReleaseStage, "planned", "build", "tests", "deploy", "released")
QUORL_DEFINE_STORE_ENUM(StageSubjectKind, "story", "epic", "release")

namespace {

const std::vector<std::string_view> &stageWords(StageSubjectKind kind)
{
    switch (kind) {
    case StageSubjectKind::story:
        return storeEnumRawValues<StoryStage>();
    case StageSubjectKind::epic:
        return storeEnumRawValues<EpicStage>();
    case StageSubjectKind::release:
        return storeEnumRawValues<ReleaseStage>();
    }
    return storeEnumRawValues<StoryStage>();
}

std::string_view stageNoun(StageSubjectKind kind)
{
    switch (kind) {
    case StageSubjectKind::story:
        return "a story stage";
    case StageSubjectKind::epic:
        return "an epic stage";
    case StageSubjectKind::release:
        return "a release stage";
    }
    return {};
}

} // namespace

std::string title(StoryStage stage)
{
    return wordTitle(rawValue(stage));
}

std::string title(EpicStage stage)
{
    return wordTitle(rawValue(stage));
}

std::string title(ReleaseStage stage)
{
    return wordTitle(rawValue(stage));
}

Stage Stage::story(StoryStage stage)
{
    return {StageSubjectKind::story, static_cast<std::size_t>(stage)};
}

Stage Stage::epic(EpicStage stage)
{
    return {StageSubjectKind::epic, static_cast<std::size_t>(stage)};
}

Stage Stage::release(ReleaseStage stage)
{
    return {StageSubjectKind::release, static_cast<std::size_t>(stage)};
}

Stage Stage::parse(StageSubjectKind kind, std::string_view raw)
{
    if (const auto index = rawValueIndex(stageWords(kind), raw))
        return {kind, *index};
    throw QuorlError("'" + std::string(raw) + "' is not " + std::string(stageNoun(kind)) + ".");
}

std::vector<Stage> Stage::all(StageSubjectKind kind)
{
    std::vector<Stage> stages;
    for (std::size_t index = 0; index < stageWords(kind).size(); ++index)
        stages.push_back({kind, index});
    return stages;
}

// The stages are walked in place: every story and epic of a load asks, and
// the lists they were drawn from cost more than the walk.
template<typename Done>
std::optional<Stage> Stage::firstWhereNot(StageSubjectKind kind, Done done)
{
    for (std::size_t index = 0; index < stageWords(kind).size(); ++index) {
        const Stage stage{kind, index};
        if (!done(stage))
            return stage;
    }
    return std::nullopt;
}

std::optional<Stage> Stage::current(StageSubjectKind kind, const std::vector<StageCompletion> &completions)
{
    return firstWhereNot(kind, [&completions](const Stage &stage) {
        return std::any_of(completions.begin(), completions.end(), [&stage](const StageCompletion &completion) {
            return completion.isLive() && completion.stage == stage;
        });
    });
}

std::optional<Stage> Stage::firstNotDone(StageSubjectKind kind, const std::vector<Stage> &done)
{
    return firstWhereNot(kind, [&done](const Stage &stage) {
        return std::find(done.begin(), done.end(), stage) != done.end();
    });
}

std::optional<StoryStage> Stage::storyStage() const
{
    if (m_kind != StageSubjectKind::story)
        return std::nullopt;
    return static_cast<StoryStage>(m_index);
}

std::optional<EpicStage> Stage::epicStage() const
{
    if (m_kind != StageSubjectKind::epic)
        return std::nullopt;
    return static_cast<EpicStage>(m_index);
}

std::optional<ReleaseStage> Stage::releaseStage() const
{
    if (m_kind != StageSubjectKind::release)
        return std::nullopt;
    return static_cast<ReleaseStage>(m_index);
}

std::string_view Stage::rawValue() const
{
    return stageWords(m_kind)[m_index];
}

std::string Stage::title() const
{
    return wordTitle(rawValue());
}

std::string stageWordOrDone(const std::optional<Stage> &stage)
{
    return stage ? std::string(stage->rawValue()) : std::string("done");
}

int Stage::place() const
{
    return int(m_index) + 1;
}

} // namespace quorl

std::size_t std::hash<quorl::Stage>::operator()(const quorl::Stage &stage) const noexcept
{
    std::size_t seed = std::hash<int>()(int(stage.subjectKind()));
    quorl::hashCombine(seed, std::hash<std::string_view>()(stage.rawValue()));
    return seed;
}

std::size_t std::hash<quorl::StageSubject>::operator()(const quorl::StageSubject &subject) const noexcept
{
    std::size_t seed = std::hash<int>()(int(subject.kind()));
    quorl::hashCombine(seed, qHash(subject.id()));
    return seed;
}
