#pragma once

#include <QCoro/QCoroTask>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

class ProjectStore;

// The twelve kinds of record an agent reads by kind word.
enum class RecordKind { item, story, epic, phase, subtask, show, question, test, scope, surface, finding, release };

// The kind words, in the kinds' order.
std::vector<std::string_view> readableKindWords();
// The kind the word names, exactly as written (case and spaces count).
std::optional<RecordKind> readableKind(std::string_view word);
// The refusal of any other word, quoting it as the agent wrote it.
[[noreturn]] void failUnreadableKind(std::string_view word);

// How read_record finds a record, by id, id prefix or name, and renders it
// as the text agents read. Nothing is written and nothing is kept.
class RecordReader {
public:
    explicit RecordReader(std::shared_ptr<ProjectStore> store);

    // The record text for the call's kind, id and name. A usable id (not
    // blank) wins over the name, which is then never read: `name` reads the
    // call's name argument and may refuse it.
    QCoro::Task<std::string> read(std::string kind, std::optional<std::string> id,
                                  std::function<std::optional<std::string>()> name) const;

    // The one live record of the kind with the whole id or id prefix, by
    // record id resolution; a story is searched among all items.
    QCoro::Task<QUuid> recordID(std::string kind, std::string text, std::string tool, std::string field) const;
    // The one live record of the kind the name designates: an exact name
    // (or the name before " (") first, else one that contains it, letter
    // case ignored. Its refusals begin "read_record: " wherever it is used.
    QCoro::Task<QUuid> recordID(std::string kind, std::string name) const;

    QCoro::Task<std::string> render(RecordKind kind, QUuid id) const;

private:
    std::shared_ptr<ProjectStore> m_store;
};

} // namespace quorl
