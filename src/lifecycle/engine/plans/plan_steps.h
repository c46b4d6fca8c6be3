#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorl {

class LifecycleEngine;
struct Item;
struct SubtaskSpec;
struct TestSpec;

// The writes of one plan-tool call, made as named steps in a fixed order.
// When a step fails the agent learns which one stopped, why, and which
// steps are already in the record, so it can call the tool again: every
// writer behind a step converges on a second run.
class Steps {
public:
    explicit Steps(std::string tool) : m_tool(std::move(tool)) {}

    const std::string &tool() const { return m_tool; }
    // The labels of the finished steps, in the order they finished.
    const std::vector<std::string> &done() const { return m_done; }

    // The body's value; a failure becomes the sentence that says what was
    // written. A step counts only once its body has given its value.
    template<typename T>
    QCoro::Task<T> run(std::string label, std::function<QCoro::Task<T>()> body)
    {
        std::exception_ptr failure;
        try {
            QCoro::Task<T> running = body();
            T value = co_await std::move(running);
            m_done.push_back(label);
            co_return value;
        } catch (...) {
            failure = std::current_exception();
        }
        fail(label, failure);
    }
    QCoro::Task<void> run(std::string label, std::function<QCoro::Task<void>()> body);

    // "<tool> stopped writing <label>: <why> " and what was written.
    std::string stoppedSentence(const std::string &label, const std::string &why) const;

private:
    [[noreturn]] void fail(const std::string &label, std::exception_ptr failure) const;

    std::string m_tool;
    std::vector<std::string> m_done;
};

// Writes each story's list, grouped by story title, to the first of the
// stories with that title; a group whose story is not there is passed over.
QCoro::Task<void> writeGroups(std::shared_ptr<LifecycleEngine> engine, std::vector<Item> stories,
                              std::map<std::string, std::vector<SubtaskSpec>> groups);
QCoro::Task<void> writeGroups(std::shared_ptr<LifecycleEngine> engine, std::vector<Item> stories,
                              std::map<std::string, std::vector<TestSpec>> groups);

} // namespace quorl
