#pragma once

#include "engine_fixture.h"
#include "record_builders.h"

#include "core/quorl_error.h"
#include "record/uuid_text.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "workspace/workspace_worktrees.h"

#include <memory>
#include <string>
#include <vector>

namespace quorl::testing {

// An engine over a real record without an application model, whose tool
// handlers are called directly with the arguments as JSON text.
class ToolCallFixture : public RecordFixture {
protected:
    ToolCallFixture()
    {
        engine->setStretches(std::make_unique<RecordingStretches>(log));
        // What the tools write names the calling conversation.
        add(conversationRecord(), "ca11e7");
    }

    static LifecycleCaller callerOf(ConversationRole role, std::optional<ConversationAbout> about = std::nullopt,
                                    std::optional<std::filesystem::path> cwd = std::nullopt)
    {
        return LifecycleCaller{fixedID("ca11e7"), role, about, std::move(cwd)};
    }

    JSONValue call(const std::string &tool, const LifecycleCaller &caller, std::string_view arguments)
    {
        return runTask(engine->perform(tool, caller, ToolArguments(tool, JSONValue::decode(arguments))));
    }

    // The sentence the call is refused with; empty when it succeeds.
    std::string refusal(const std::string &tool, const LifecycleCaller &caller, std::string_view arguments)
    {
        try {
            call(tool, caller, arguments);
        } catch (const QuorlError &error) {
            return error.message();
        }
        return {};
    }

    // The sentences two like calls are refused with when both begin before
    // either is awaited, as an agent's parallel calls reach the engine;
    // empty for one that succeeds.
    std::vector<std::string> refusalsAtOnce(const std::string &tool, const LifecycleCaller &caller,
                                            std::string_view arguments)
    {
        const JSONValue decoded = JSONValue::decode(arguments);
        QCoro::Task<JSONValue> first = engine->perform(tool, caller, ToolArguments(tool, decoded));
        QCoro::Task<JSONValue> second = engine->perform(tool, caller, ToolArguments(tool, decoded));
        return runTask(refusalsOf(std::move(first), std::move(second)));
    }
    static QCoro::Task<std::vector<std::string>> refusalsOf(QCoro::Task<JSONValue> first,
                                                            QCoro::Task<JSONValue> second)
    {
        std::vector<std::string> sentences;
        for (QCoro::Task<JSONValue> *task : {&first, &second}) {
            try {
                co_await std::move(*task);
                sentences.emplace_back();
            } catch (const QuorlError &error) {
                sentences.push_back(error.message());
            }
        }
        co_return sentences;
    }

    static std::string text(const JSONValue &value, std::string_view key) { return value[key].string().value_or(""); }

    EngineLog log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<LifecycleEngine> engine = std::make_shared<LifecycleEngine>(
        store, projectRoot, nullptr, WorkspaceWorktrees::shared(), LifecycleEngine::FreeDiskKB{}, nullptr);
};

inline std::string idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toStdString();
}

} // namespace quorl::testing
