#pragma once

#include "conversations/lifecycle/lifecycle_acting.h"
#include "core/quorl_error.h"

#include <coroutine>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorl::testing {

// Page actions that record every answer to an input and can hold it until
// released or refuse it with a sentence; every other slot throws, so a test
// sees at once an action it did not expect.
class RecordingActions final : public LifecycleActing {
public:
    struct Answer {
        QUuid input;
        InputVerdict verdict;
        std::optional<std::string> note;
        bool operator==(const Answer &) const = default;
    };
    std::vector<Answer> answers;
    // The plan decisions and gate cancels, by action name ("signOffEpic",
    // "cancelGate", …) and subject.
    struct EpicCall {
        std::string action;
        QUuid subject;
        std::optional<std::string> note;
        bool operator==(const EpicCall &) const = default;
    };
    std::vector<EpicCall> epicCalls;
    // The stories started and the items resolved, in call order.
    std::vector<QUuid> starts;
    struct Resolution {
        QUuid item;
        ItemVerdict verdict;
        std::optional<std::string> note;
        bool operator==(const Resolution &) const = default;
    };
    std::vector<Resolution> resolutions;
    std::optional<std::string> refusal;
    bool holding = false;
    // A held answer goes on when released.
    std::coroutine_handle<> waiting;

    void release()
    {
        if (const auto held = std::exchange(waiting, {}))
            held.resume();
    }

    QCoro::Task<void> answer(QUuid input, InputVerdict verdict, std::optional<std::string> note) override
    {
        answers.push_back({input, verdict, note});
        co_await heldThenRefused();
    }

    QCoro::Task<void> signOffEpic(QUuid epic) override
    {
        epicCalls.push_back({"signOffEpic", epic, std::nullopt});
        co_await heldThenRefused();
    }
    QCoro::Task<void> signOffAndStartBuild(QUuid epic) override
    {
        epicCalls.push_back({"signOffAndStartBuild", epic, std::nullopt});
        co_await heldThenRefused();
    }
    QCoro::Task<void> sendBackPlan(QUuid epic, std::string note) override
    {
        epicCalls.push_back({"sendBackPlan", epic, note});
        co_await heldThenRefused();
    }
    QCoro::Task<void> cancelGate(GateKind, QUuid subject) override
    {
        epicCalls.push_back({"cancelGate", subject, std::nullopt});
        co_await heldThenRefused();
    }

    // The tests and story gates run, in call order. While `holdingRuns`
    // each run waits until `finishRun` lets the oldest one go on; a run
    // whose subject has a refusal then throws it, else it ends as
    // `runEnds` says for its subject (no result and no warnings by default).
    std::vector<QUuid> runs;
    bool holdingRuns = false;
    std::map<QUuid, std::string> runRefusals;
    std::map<QUuid, GateEnd> runEnds;
    std::deque<std::coroutine_handle<>> heldRuns;

    void finishRun()
    {
        if (heldRuns.empty())
            return;
        const std::coroutine_handle<> held = heldRuns.front();
        heldRuns.pop_front();
        held.resume();
    }

    QCoro::Task<GateEnd> runTest(QUuid test) override { co_return co_await ranThenRefused(test); }
    QCoro::Task<GateEnd> runStoryGate(QUuid story) override { co_return co_await ranThenRefused(story); }

    QCoro::Task<GateEnd> ranThenRefused(QUuid subject)
    {
        runs.push_back(subject);
        if (holdingRuns) {
            struct Hold {
                std::deque<std::coroutine_handle<>> &held;
                bool await_ready() const { return false; }
                void await_suspend(std::coroutine_handle<> handle) { held.push_back(handle); }
                void await_resume() const {}
            };
            co_await Hold{heldRuns};
        }
        if (const auto refusal = runRefusals.find(subject); refusal != runRefusals.end())
            throw QuorlError(refusal->second);
        const auto end = runEnds.find(subject);
        co_return end == runEnds.end() ? GateEnd{} : end->second;
    }

    QCoro::Task<void> heldThenRefused()
    {
        if (holding) {
            struct Hold {
                std::coroutine_handle<> &slot;
                bool await_ready() const { return false; }
                void await_suspend(std::coroutine_handle<> handle) { slot = handle; }
                void await_resume() const {}
            };
            co_await Hold{waiting};
        }
        if (refusal)
            throw QuorlError(*refusal);
    }

    QCoro::Task<QUuid> composeEpic(std::string, std::vector<QUuid>) override { unrecorded(); co_return QUuid(); }
    QCoro::Task<void> setStories(QUuid, std::vector<QUuid>) override { unrecorded(); co_return; }
    QCoro::Task<void> deleteEpic(QUuid) override { unrecorded(); co_return; }
    QCoro::Task<void> planEpic(QUuid) override { unrecorded(); co_return; }
    QCoro::Task<void> startBuild(QUuid) override { unrecorded(); co_return; }
    QCoro::Task<void> resolve(QUuid item, ItemVerdict verdict, std::optional<std::string> note) override
    {
        resolutions.push_back({item, verdict, note});
        co_await heldThenRefused();
    }
    QCoro::Task<void> start(QUuid story) override
    {
        starts.push_back(story);
        co_await heldThenRefused();
    }
    QCoro::Task<void> startPlanner(QUuid) override { unrecorded(); co_return; }
    QCoro::Task<void> answer(std::vector<QuestionAnswer>) override { unrecorded(); co_return; }
    QCoro::Task<void> changeAnswer(QUuid) override { unrecorded(); co_return; }
    QCoro::Task<void> keepAnswer(QUuid) override { unrecorded(); co_return; }
    QCoro::Task<void> editDescription(QUuid, std::string) override { unrecorded(); co_return; }
    QCoro::Task<void> setSettings(QUuid, ItemSettingsChange) override
    {
        unrecorded();
        co_return;
    }
    QCoro::Task<void> signOff(QUuid) override { unrecorded(); co_return; }
    QCoro::Task<void> sendBack(QUuid, std::string) override { unrecorded(); co_return; }
    // The items deleted, in call order; a refusal throws after recording.
    std::vector<QUuid> deletedItems;
    QCoro::Task<void> deleteItem(QUuid item) override
    {
        deletedItems.push_back(item);
        co_await heldThenRefused();
    }

private:
    [[noreturn]] static void unrecorded()
    {
        throw QuorlError("This test records only answers to inputs, plan decisions, gate cancels, runs, starts, "
                         "resolutions and deletions.");
    }
};

// The application model as the prompts see it, with the recording actions
// while `open`, and the record and project folder the test gives.
class Source final : public LifecyclePromptModel {
public:
    std::shared_ptr<RecordingActions> acting = std::make_shared<RecordingActions>();
    bool open = true;
    std::shared_ptr<ProjectStore> store;
    std::optional<std::filesystem::path> folder;

    std::shared_ptr<LifecycleActing> actions() override
    {
        if (!open)
            throw QuorlError("No project record is open.");
        return acting;
    }
    const std::shared_ptr<ProjectStore> &record() const override { return store; }
    const std::optional<std::filesystem::path> &project() const override { return folder; }
};

class Composer final : public NoteComposer {
public:
    std::string text;
    bool staged = false;
    int staging = 0;

    const std::string &draft() const override { return text; }
    bool hasStagedAttachments() const override { return staged; }
    int stagingAttachments() const override { return staging; }
    void setDraft(std::string draft) override { text = std::move(draft); }
};

} // namespace quorl::testing
