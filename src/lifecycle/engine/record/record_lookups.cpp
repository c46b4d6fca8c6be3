#include "lifecycle/engine/record/record_lookups.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/record/record_labels.h"
#include "record/releases/release.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/service.h"
#include "record/setup/surface.h"
#include "record/sql_value.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/types/subtask.h"
#include "record/vocabulary/text_trimming.h"

#include <QString>

#include <algorithm>
#include <utility>

namespace quorl {
namespace {

constexpr std::string_view idHint = "Ids are in this conversation\u2019s opening, in each tool\u2019s result and in "
                                    "read_record\u2019s text; the first 8 characters of one are enough.";

std::string_view defaultNoun(const Item *) { return "item"; }
std::string_view defaultNoun(const Epic *) { return "epic"; }
std::string_view defaultNoun(const Phase *) { return "phase"; }
std::string_view defaultNoun(const Subtask *) { return "subtask"; }
std::string_view defaultNoun(const Show *) { return "show"; }
std::string_view defaultNoun(const Question *) { return "question"; }
std::string_view defaultNoun(const ProjectTest *) { return "test"; }
std::string_view defaultNoun(const Scope *) { return "scope"; }
std::string_view defaultNoun(const Surface *) { return "surface"; }
std::string_view defaultNoun(const Finding *) { return "finding"; }
std::string_view defaultNoun(const Release *) { return "row"; }
std::string_view defaultNoun(const Service *) { return "row"; }

// One resolution's words and the pool it searched, oldest first.
struct Resolving {
    std::string trimmed;
    std::string lowered;
    std::string tool;
    std::string field;
    std::string noun;
};

enum class Miss { fullID, prefix, notAnID };

// The ids the text can name, before any record is decoded: the one equal
// to a whole id, or those a prefix starts, in the store's order.
struct Match {
    Miss miss = Miss::notAnID;
    std::optional<QUuid> fullID;
    std::vector<QUuid> candidates;
};

Match match(const Resolving &resolving, const std::vector<std::string> &liveIDs)
{
    Match result;
    if (const std::optional<QUuid> id = uuidFromText(resolving.trimmed)) {
        result.miss = Miss::fullID;
        result.fullID = id;
        const std::string stored = storedUUID(*id);
        if (std::find(liveIDs.begin(), liveIDs.end(), stored) != liveIDs.end())
            result.candidates.push_back(*id);
        return result;
    }
    if (!isIDPrefix(resolving.lowered))
        return result;
    result.miss = Miss::prefix;
    for (const std::string &id : liveIDs)
        if (id.starts_with(resolving.lowered))
            result.candidates.push_back(QUuid::fromString(QString::fromStdString(id)));
    return result;
}

// The live ids of the table in the store's order (oldest first, then by
// insertion), read without decoding the rows: a resolution reads the whole
// table every time, and most of it only to compare ids.
std::vector<std::string> liveIDs(StoreSession &session, std::string_view table)
{
    std::vector<std::string> ids;
    session.database().forEachRow("SELECT id FROM " + std::string(table)
                                      + " WHERE deleted_at IS NULL ORDER BY created_at, rowid",
                                  {}, table, [&ids](const Row &row) { ids.push_back(row.text("id")); });
    return ids;
}

QCoro::Task<QUuid> refuse(std::shared_ptr<ProjectStore> store, Resolving resolving, Match match,
                          std::vector<LabelledID> pool, std::vector<LabelledID> matched)
{
    const std::string quoted = "\u2018" + resolving.trimmed + "\u2019";
    const std::string head = resolving.tool + ": " + resolving.field + " ";
    if (match.miss == Miss::fullID) {
        const IDTest test = idEquals(*match.fullID);
        auto identifying = store->perform([test](StoreSession &session) { return identify(session, test); });
        const std::optional<std::string> phrase = co_await std::move(identifying);
        throw QuorlError(head + storedUUID(*match.fullID) + " is not " + article(resolving.noun) + " in the record."
                         + (phrase ? " It is " + *phrase + "." : "") + listing(pool, resolving.noun));
    }
    if (match.miss == Miss::prefix && matched.empty()) {
        const IDTest test = idStarts(resolving.lowered);
        auto identifying = store->perform([test](StoreSession &session) { return identify(session, test); });
        const std::optional<std::string> phrase = co_await std::move(identifying);
        throw QuorlError(resolving.tool + ": no " + resolving.noun + " id starts " + quoted + "."
                         + (phrase ? " It starts the id of " + *phrase + "." : "") + listing(pool, resolving.noun)
                         + (phrase ? "" : " " + std::string(idHint)));
    }
    if (match.miss == Miss::prefix) {
        throw QuorlError(head + quoted + " starts the ids of " + std::to_string(matched.size()) + " "
                         + plural(resolving.noun) + "; give more of it:" + candidates(matched) + ".");
    }
    throw QuorlError(head + quoted + " is not " + article(resolving.noun) + " id." + listing(pool, resolving.noun) + " "
                     + std::string(idHint));
}

std::string listedNames(const std::vector<std::string_view> &names)
{
    std::string text;
    for (std::size_t index = 0; index < names.size(); ++index)
        text += (index > 0 ? ", \u2018" : "\u2018") + std::string(names[index]) + "\u2019";
    return text;
}

template<typename T>
QCoro::Task<T> byName(std::shared_ptr<ProjectStore> store, std::string name, std::string_view noun,
                      std::string_view plurals, std::string_view none)
{
    const std::vector<T> records = co_await store->list<T>();
    if (std::optional<T> found = named(name, records, &T::name))
        co_return std::move(*found);
    std::string sentence = "No " + std::string(noun) + " is named \u2018" + name + "\u2019";
    if (records.empty())
        throw QuorlError(sentence + std::string(none));
    std::vector<std::string_view> names;
    for (const T &record : records)
        names.push_back(record.name);
    throw QuorlError(sentence + ". " + std::string(plurals) + ": " + listedNames(names) + ".");
}

QString caseless(std::string_view text)
{
    return QString::fromStdString(trimmedOfWhitespaceAndLineBreaks(text));
}

} // namespace

void failMissingRecord(std::string_view word, const QUuid &id)
{
    throw QuorlError("The record has no " + std::string(word) + " " + storedUUID(id) + ".");
}

RecordLookups::RecordLookups(std::shared_ptr<ProjectStore> store) : m_store(std::move(store)) {}

template<typename T>
QCoro::Task<QUuid> RecordLookups::resolveID(std::string text, std::string tool, std::string field,
                                            std::optional<std::string> noun, std::function<bool(const T &)> only) const
{
    const std::shared_ptr<ProjectStore> store = m_store;
    Resolving resolving{trimmedOfWhitespaceAndLineBreaks(text), loweredIDText(text), std::move(tool), std::move(field),
                        noun ? *noun : std::string(defaultNoun(static_cast<const T *>(nullptr)))};
    // Only the records the text can name are decoded, in the same job as
    // the ids, and `only` sees just those; the whole pool is read again on
    // the way to a refusal.
    auto reading = store->perform([resolving](StoreSession &session) {
        std::pair<Match, std::vector<T>> read{match(resolving, liveIDs(session, T::schema.table)), {}};
        for (const QUuid &id : read.first.candidates)
            if (std::optional<T> record = session.fetch<T>(id))
                read.second.push_back(std::move(*record));
        return read;
    });
    auto [found, named] = co_await std::move(reading);
    if (only)
        std::erase_if(named, [&only](const T &record) { return !only(record); });
    if (named.size() == 1)
        co_return named.front().id;
    auto listing = store->list<T>();
    std::vector<T> pool = co_await std::move(listing);
    if (only)
        std::erase_if(pool, [&only](const T &record) { return !only(record); });
    auto refusing = refuse(store, std::move(resolving), std::move(found), labelled(pool), labelled(named));
    co_return co_await std::move(refusing);
}

template QCoro::Task<QUuid> RecordLookups::resolveID<Item>(std::string, std::string, std::string,
                                                           std::optional<std::string>,
                                                           std::function<bool(const Item &)>) const;
template QCoro::Task<QUuid> RecordLookups::resolveID<Epic>(std::string, std::string, std::string,
                                                           std::optional<std::string>,
                                                           std::function<bool(const Epic &)>) const;
template QCoro::Task<QUuid> RecordLookups::resolveID<Phase>(std::string, std::string, std::string,
                                                            std::optional<std::string>,
                                                            std::function<bool(const Phase &)>) const;
template QCoro::Task<QUuid> RecordLookups::resolveID<Subtask>(std::string, std::string, std::string,
                                                              std::optional<std::string>,
                                                              std::function<bool(const Subtask &)>) const;
template QCoro::Task<QUuid> RecordLookups::resolveID<Show>(std::string, std::string, std::string,
                                                           std::optional<std::string>,
                                                           std::function<bool(const Show &)>) const;
template QCoro::Task<QUuid> RecordLookups::resolveID<Question>(std::string, std::string, std::string,
                                                               std::optional<std::string>,
                                                               std::function<bool(const Question &)>) const;
template QCoro::Task<QUuid> RecordLookups::resolveID<ProjectTest>(std::string, std::string, std::string,
                                                                  std::optional<std::string>,
                                                                  std::function<bool(const ProjectTest &)>) const;
template QCoro::Task<QUuid> RecordLookups::resolveID<Scope>(std::string, std::string, std::string,
                                                            std::optional<std::string>,
                                                            std::function<bool(const Scope &)>) const;
template QCoro::Task<QUuid> RecordLookups::resolveID<Surface>(std::string, std::string, std::string,
                                                              std::optional<std::string>,
                                                              std::function<bool(const Surface &)>) const;
template QCoro::Task<QUuid> RecordLookups::resolveID<Finding>(std::string, std::string, std::string,
                                                              std::optional<std::string>,
                                                              std::function<bool(const Finding &)>) const;
template QCoro::Task<QUuid> RecordLookups::resolveID<Release>(std::string, std::string, std::string,
                                                              std::optional<std::string>,
                                                              std::function<bool(const Release &)>) const;
template QCoro::Task<QUuid> RecordLookups::resolveID<Service>(std::string, std::string, std::string,
                                                              std::optional<std::string>,
                                                              std::function<bool(const Service &)>) const;

QCoro::Task<std::optional<std::string>> RecordLookups::identify(IDTest test) const
{
    const std::shared_ptr<ProjectStore> store = m_store;
    auto identifying =
        store->perform([test = std::move(test)](StoreSession &session) { return quorl::identify(session, test); });
    co_return co_await std::move(identifying);
}

QCoro::Task<Surface> RecordLookups::surface(std::string name) const
{
    return byName<Surface>(m_store, std::move(name), "surface", "Surfaces",
                           ", and the record has no surfaces yet: the project manager sets them with set_surface.");
}

QCoro::Task<Scope> RecordLookups::scope(std::string name) const
{
    return byName<Scope>(m_store, std::move(name), "scope", "Scopes",
                         ", and the record has no scopes yet: leave scopes out (the project manager sets them "
                         "with set_scope).");
}

std::optional<std::size_t> namedIndex(std::string_view name, const std::vector<std::string_view> &names)
{
    for (std::size_t index = 0; index < names.size(); ++index)
        if (names[index] == name)
            return index;
    const QString wanted = caseless(name);
    std::optional<std::size_t> only;
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (caseless(names[index]).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (only)
            return std::nullopt;
        only = index;
    }
    return only;
}

} // namespace quorl
