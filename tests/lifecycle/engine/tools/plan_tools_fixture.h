#pragma once

#include "tool_call_fixture.h"

#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/queries/history_queries.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/queries/person_queries.h"
#include "record/types/phase.h"
#include "record/queries/proof_queries.h"
#include "record/types/story_test.h"
#include "record/types/subtask.h"
#include "record/queries/work_queries.h"
#include "support/failure_of.h"

#include <QCryptographicHash>

#include <functional>
#include <string>
#include <vector>

namespace quorl::testing {

// A record with two approved tests and a scope, and the calls and reads the
// plan tools' tests share. Plans are written as JSON text, as agents send them.
class PlanToolsFixture : public ToolCallFixture {
protected:
    PlanToolsFixture()
    {
        add(testRecord("parses"), "7e57a1");
        add(testRecord("renders"), "7e57a2");
        add(scopeRecord("App"), "5c0a");
    }

    // A Planning item whose outcome the person signed off.
    Item planItem(std::string title, std::string_view leading, ItemShape outcome = ItemShape::epic)
    {
        Item item = itemRecord(std::move(title));
        item.signedOffAt = clock.now();
        item.outcome = outcome;
        item.outcomeName = "the outcome";
        item.outcomeProposedAt = clock.now();
        return add(item, leading);
    }
    static LifecycleCaller plannerOf(const Item &item)
    {
        return callerOf(ConversationRole::planner, ConversationAbout{ConversationAboutKind::item, item.id});
    }
    static LifecycleCaller plannerOf(const Epic &epic)
    {
        return callerOf(ConversationRole::planner, ConversationAbout{ConversationAboutKind::epic, epic.id});
    }
    static LifecycleCaller coordinatorOf(const QUuid &epicID)
    {
        return callerOf(ConversationRole::coordinator, ConversationAbout{ConversationAboutKind::epic, epicID});
    }

    // One story entry of a plan, in phase Core unless told otherwise.
    static std::string storyEntry(const std::string &title, const std::string &phase = "Core")
    {
        return R"({"title": ")" + title + R"(", "focus": "focus of )" + title + R"(", "phase": ")" + phase + R"("})";
    }
    static std::string testEntry(const std::string &story, std::string_view test = "7e57a1")
    {
        return R"({"story": ")" + story + R"(", "test_id": ")" + idText(fixedID(test)) + R"(", "selected": true})";
    }
    // A whole write_plan call: the epic's texts, two phases, the stories and
    // their tests; `extra` is spliced in as further members.
    static std::string planCall(const std::vector<std::string> &stories, const std::vector<std::string> &tests,
                                const std::string &extra = "")
    {
        const auto joined = [](const std::vector<std::string> &parts) {
            std::string text;
            for (const std::string &part : parts)
                text += (text.empty() ? "" : ", ") + part;
            return text;
        };
        return R"({"epic": {"title": "Printing", "paragraph": "Print pages."},
                   "phases": [{"name": "Core", "proves": "it prints"}, {"name": "Screens", "proves": "it shows"}],
                   "stories": [)" + joined(stories) + R"(], "tests": [)" + joined(tests) + "]" + extra + "}";
    }

    Epic epicOf(const QUuid &id) { return *runTask(store->fetch<Epic>(id)); }
    Item itemOf(const QUuid &id) { return *runTask(store->fetch<Item>(id)); }
    std::vector<Item> storiesIn(const QUuid &epicID)
    {
        return runTask(store->perform([epicID](StoreSession &session) { return storiesOfEpic(session, epicID); }));
    }
    std::vector<Phase> phasesIn(const QUuid &epicID)
    {
        return runTask(store->perform([epicID](StoreSession &session) { return phasesOfEpic(session, epicID); }));
    }
    std::vector<Input> openInputs(const QUuid &about)
    {
        return runTask(store->perform([about](StoreSession &session) { return inputsAbout(session, about, true); }));
    }
    std::vector<Event> eventsOf(const QUuid &id, EventKind kind)
    {
        std::vector<Event> events
            = runTask(store->perform([id](StoreSession &session) { return eventsFor(session, id); }));
        std::erase_if(events, [kind](const Event &event) { return event.kind != kind; });
        return events;
    }
    std::string planText(const QUuid &epicID) { return runTask(LifecycleRecordText(store).plan(epicID, false, true)); }
    // SHA-256 of the text, worked out apart from the engine.
    static std::string sha256(const std::string &text)
    {
        return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    }
    static QUuid idIn(const JSONValue &result, std::string_view key)
    {
        return QUuid::fromString(QString::fromStdString(text(result, key)));
    }

    // A trigger that makes the record refuse a write, and its removal.
    void refuse(const std::string &name, const std::string &when)
    {
        runTask(store->perform([name, when](StoreSession &session) {
            session.database().run("CREATE TRIGGER " + name + " " + when + " BEGIN SELECT RAISE(ABORT, '" + name +
                                       " refused'); END",
                                   {});
        }));
    }
    void allow(const std::string &name)
    {
        runTask(store->perform([name](StoreSession &session) { session.database().run("DROP TRIGGER " + name, {}); }));
    }

    // A write step that the record is made to refuse, and what the step
    // report then says is written.
    struct StepFailure {
        std::string_view leading;
        std::string trigger;
        std::string label;
        std::string written;
    };
    // The failing call's sentence, held to the step report of the tool.
    std::string stoppedAt(const StepFailure &step, const std::string &tool, const std::function<std::string()> &failing)
    {
        refuse("refusing", step.trigger);
        const std::string sentence = failing();
        allow("refusing");
        EXPECT_TRUE(sentence.starts_with(tool + " stopped writing " + step.label + ": ")) << sentence;
        EXPECT_TRUE(sentence.ends_with(" " + step.written)) << sentence;
        return sentence;
    }

    const std::string parses = idText(fixedID("7e57a1"));
    const std::string renders = idText(fixedID("7e57a2"));
};

} // namespace quorl::testing
