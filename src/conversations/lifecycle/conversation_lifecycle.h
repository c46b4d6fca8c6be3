#pragma once

#include "conversations/composer/input_chip_model.h"
#include "conversations/conversation_subject.h"
#include "conversations/show_place.h"
#include "core/time/date.h"
#include "record/types/stage_segment.h"
#include "record/vocabulary/vocabulary_history.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QCoro/QCoroTask>
#include <QTimeZone>
#include <QUuid>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class GovernanceLibrary;
class ProjectStore;
class StoreSession;
struct Conversation;
struct Environment;
struct Input;
struct Item;
struct StoryProgress;
struct TokenCount;

// What the facts builders read besides the record: the governance
// libraries (none: no "patterns" row), the zone the time texts are written
// in and the home folder that paths are shortened against.
struct LifecycleReading {
    std::shared_ptr<GovernanceLibrary> governance;
    QTimeZone zone = QTimeZone::systemTimeZone();
    std::string home;

    // The person's own zone and home folder, without governance.
    static LifecycleReading system();
};

// The lifecycle facts of one conversation, gathered afresh from the project
// record on every load and never written back.
struct ConversationLifecycle {
    struct Row {
        std::string key;
        std::string value;

        bool operator==(const Row &) const = default;
    };

    struct Epic {
        std::string title;
        std::string plan;
        std::string greenLight;

        bool operator==(const Epic &) const = default;
    };

    struct Review {
        QUuid inputID;
        InputKind kind;
        std::string title;
        ShowPlace place;

        bool operator==(const Review &) const = default;
    };

    struct AskedQuestion {
        struct Choice {
            QUuid id;
            std::string title;

            bool operator==(const Choice &) const = default;
        };

        // The open answer input's id, which an answer is written against.
        QUuid id;
        std::string text;
        std::optional<std::string> context;
        std::optional<std::string> stance;
        std::vector<Choice> options;
        // The input holds work up: the answer is needed now.
        bool now = false;

        bool operator==(const AskedQuestion &) const = default;
    };

    struct GreenLightWait {
        QUuid id;
        std::string epic;
        bool replan = false;
        std::optional<std::string> changes;

        bool operator==(const GreenLightWait &) const = default;
    };

    struct SubtaskRow {
        enum class State { yours, approved, next, toCome };

        std::string name;
        State state;
        // The input kind the person owes, for `yours`.
        std::optional<InputKind> owed;
        std::string meta;
        std::optional<QUuid> input;

        bool operator==(const SubtaskRow &) const = default;
    };

    struct GateTest {
        QUuid id;
        std::string name;
        std::string median;

        bool operator==(const GateTest &) const = default;
    };

    struct Span {
        StretchKind kind;
        double start = 0;
        double width = 0;
        std::string help;

        bool operator==(const Span &) const = default;
    };

    struct Day {
        Date from;
        Date to;
        std::vector<Span> spans;
        int gateRuns = 0;

        bool operator==(const Day &) const = default;
    };

    struct Story {
        QUuid id;
        std::vector<StageSegment> segments;
        std::vector<std::string> parts;
        std::optional<InputChipModel> chip;
        std::vector<SubtaskRow> subtasks;
        int approved = 0;
        std::vector<Row> facts;
        std::vector<GateTest> gate;
        int gateMinutes = 0;
        std::optional<std::string> trimmed;
        Day day;

        bool operator==(const Story &) const = default;
    };

    std::vector<GreenLightWait> greenLights;
    std::vector<AskedQuestion> questions;
    std::vector<Row> conversation;
    std::optional<Story> story;
    std::vector<Row> item;
    std::optional<Epic> epic;
    std::vector<Row> environment;
    std::optional<Review> review;

    bool operator==(const ConversationLifecycle &) const = default;

    // The facts as of `now`. `project` is the project folder, handed on to
    // the story facts only. Every read runs on the store's executor; a
    // failed read fails the whole load with the store's error.
    static QCoro::Task<ConversationLifecycle> load(std::shared_ptr<ProjectStore> store,
                                                   std::optional<std::filesystem::path> project, Conversation record,
                                                   QUuid conversationID, Date now, LifecycleReading reading);

    // The unanswered questions the conversation asked that an open answer
    // input puts to the person; those holding work up first.
    static std::vector<AskedQuestion> askedQuestions(StoreSession &session, const QUuid &conversationID);
    static std::string tokensRow(const TokenCount &tokens);
    // The rows of the environment the work runs in.
    static std::vector<Row> rows(const Environment &environment, std::string_view home);
    static std::vector<GreenLightWait> greenLightWaits(StoreSession &session,
                                                       const std::optional<ConversationSubject> &subject);

private:
    static std::optional<Review> reviewOf(StoreSession &session, const std::vector<Input> &inputs, const Item &item);
    static QCoro::Task<Story> storyFacts(std::shared_ptr<ProjectStore> store, StoryProgress progress,
                                         std::optional<std::filesystem::path> project, Date now,
                                         const LifecycleReading &reading);
};

} // namespace quorl
