#pragma once

#include "lifecycle/engine/record/record_identification.h"
#include "record/project_store.h"
#include "record/uuid_text.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

struct Environment;
struct Epic;
struct Item;
struct Phase;
struct ProjectTest;
struct Question;
struct Scope;
struct Show;
struct Subtask;
struct Surface;

// The word a missing record is called by in "The record has no …". A story
// is an item; the kinds agents never name by kind are rows.
inline std::string_view requirementWord(const Epic *) { return "epic"; }
inline std::string_view requirementWord(const Item *) { return "item"; }
inline std::string_view requirementWord(const Question *) { return "question"; }
inline std::string_view requirementWord(const Subtask *) { return "subtask"; }
inline std::string_view requirementWord(const Show *) { return "show"; }
inline std::string_view requirementWord(const Phase *) { return "phase"; }
inline std::string_view requirementWord(const ProjectTest *) { return "test"; }
inline std::string_view requirementWord(const Environment *) { return "environment"; }
inline std::string_view requirementWord(const void *) { return "row"; }

// "The record has no <word> <lower-case id>."
[[noreturn]] void failMissingRecord(std::string_view word, const QUuid &id);

// The record lookups that tool handlers share: a live record by id, the
// record an agent's id or id prefix names, what a stray id names, and a
// surface or scope by name. Each call reads the store afresh and keeps
// nothing; refusals are finished sentences for the agent.
class RecordLookups {
public:
    explicit RecordLookups(std::shared_ptr<ProjectStore> store);

    // The live record, or "The record has no <kind word> <id>." for one
    // never written or soft-deleted.
    template<RecordType T>
    QCoro::Task<T> require(QUuid id) const
    {
        const std::shared_ptr<ProjectStore> store = m_store;
        std::optional<T> found = co_await store->fetch<T>(id);
        if (!found)
            failMissingRecord(requirementWord(static_cast<const T *>(nullptr)), id);
        co_return std::move(*found);
    }

    // The id of the one live record of the type (passing `only` when given)
    // that the agent's whole id or id prefix names. The refusals name the
    // tool and the field, quote the text, say what the text does name when
    // it names a record of another kind, and list what would have been
    // accepted. Defined for the twelve types agents name by id: Item, Epic,
    // Phase, Subtask, Show, Question, ProjectTest, Scope, Surface, Finding,
    // Release and Service.
    template<typename T>
    QCoro::Task<QUuid> resolveID(std::string text, std::string tool, std::string field,
                                 std::optional<std::string> noun = std::nullopt,
                                 std::function<bool(const T &)> only = {}) const;

    QCoro::Task<std::optional<std::string>> identify(IDTest test) const;

    // The live surface or scope that `named` picks, or a refusal that lists
    // the names there are.
    QCoro::Task<Surface> surface(std::string name) const;
    QCoro::Task<Scope> scope(std::string name) const;

    const std::shared_ptr<ProjectStore> &store() const { return m_store; }

private:
    std::shared_ptr<ProjectStore> m_store;
};

// The record whose name field equals `name` exactly, else the only one
// whose name matches it with both trimmed and letter case ignored; none
// when nothing matches or several do that way.
std::optional<std::size_t> namedIndex(std::string_view name, const std::vector<std::string_view> &names);

template<typename T>
std::optional<T> named(std::string_view name, const std::vector<T> &records, std::string T::*field)
{
    std::vector<std::string_view> names;
    names.reserve(records.size());
    for (const T &record : records)
        names.push_back(record.*field);
    if (const std::optional<std::size_t> index = namedIndex(name, names))
        return records[*index];
    return std::nullopt;
}

} // namespace quorl
