#pragma once

#include "record/types/stage.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

class ProjectStore;
struct Environment;
struct Epic;
struct GateRun;
struct Show;
struct Subtask;

// The markdown-like texts in which agents read the record: a "# " heading,
// an empty line, "- key: value" facts, then "## " sections. Lines are
// joined by "\n" with none after the last; ids are lower case. Each text is
// read from the store in one job on its executor, so it shows one moment
// of the record, and nothing is kept between calls.
//
// The plan text with ids off and the heading on is the plan's canonical
// form: plan hashes are taken over it, so every byte of it matters.
class LifecycleRecordText {
public:
    explicit LifecycleRecordText(std::shared_ptr<ProjectStore> store);

    QCoro::Task<std::string> plan(QUuid epicID, bool ids, bool heading) const;
    // One line per unburnt prototype of the items, in the order given; none
    // when there is no line.
    QCoro::Task<std::optional<std::string>> prototypes(std::vector<QUuid> itemIDs) const;
    QCoro::Task<std::string> item(QUuid id) const;
    QCoro::Task<std::string> epic(QUuid id) const;
    QCoro::Task<std::string> phase(QUuid id) const;
    QCoro::Task<std::string> subtask(QUuid id) const;
    QCoro::Task<std::string> test(QUuid id) const;
    QCoro::Task<std::string> scope(QUuid id) const;
    QCoro::Task<std::string> show(QUuid id) const;
    QCoro::Task<std::string> question(QUuid id) const;
    QCoro::Task<std::string> surface(QUuid id) const;
    QCoro::Task<std::string> finding(QUuid id) const;
    QCoro::Task<std::string> release(QUuid id) const;

    // "Build (3 of 6)"; "done" once every stage is complete.
    static std::string stageLabel(const std::optional<Stage> &stage);
    static std::string environmentLine(const Environment &environment);
    static std::string runLine(const GateRun &run);
    static std::string showState(const std::optional<Show> &show);
    static QCoro::Task<std::string> planState(Epic epic, std::shared_ptr<ProjectStore> store);
    QCoro::Task<std::string> subtaskLine(Subtask subtask) const;
    // SHA-256 of the text's bytes as they are, in lower-case hexadecimal.
    static std::string hash(std::string_view text);

private:
    std::shared_ptr<ProjectStore> m_store;
};

} // namespace quorl
