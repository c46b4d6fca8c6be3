#include "lifecycle/engine/record/record_reader.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "lifecycle/engine/record/record_identification.h"
#include "lifecycle/engine/record/record_labels.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/project_store.h"
#include "record/releases/release.h"
#include "record/releases/release_queries.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/surface.h"
#include "record/sql_value.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/types/subtask.h"
#include "record/uuid_text.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/text_trimming.h"

#include <QString>

#include <map>

namespace quorl {
namespace {

constexpr std::size_t manyListed = 10;
constexpr std::size_t noneListed = 12;

constexpr std::string_view kindWords[] = {"item",     "story", "epic",  "phase",   "subtask", "show",
                                          "question", "test",  "scope", "surface", "finding", "release"};

std::string word(RecordKind kind)
{
    return std::string(kindWords[static_cast<std::size_t>(kind)]);
}

struct NamedID {
    QUuid id;
    std::string name;
};

template<typename T>
std::vector<NamedID> pairs(StoreSession &session, std::string T::*field, const std::function<bool(const T &)> &only = {})
{
    std::vector<NamedID> result;
    for (const T &record : session.list<T>())
        if (!only || only(record))
            result.push_back({record.id, record.*field});
    return result;
}

std::vector<NamedID> phaseLabels(StoreSession &session)
{
    std::map<QUuid, std::string> titles;
    for (const Epic &epic : session.list<Epic>())
        titles.emplace(epic.id, epic.title);
    std::vector<NamedID> result;
    for (const Phase &phase : session.list<Phase>()) {
        const auto epic = titles.find(phase.epicID);
        result.push_back({phase.id, epic == titles.end() ? phase.name : phase.name + " (" + epic->second + ")"});
    }
    return result;
}

// The kind's searched records as (id, name) pairs, oldest first.
std::vector<NamedID> searched(StoreSession &session, RecordKind kind)
{
    switch (kind) {
    case RecordKind::item:
        return pairs<Item>(session, &Item::title);
    case RecordKind::story:
        return pairs<Item>(session, &Item::title, [](const Item &item) { return item.isStory(); });
    case RecordKind::epic:
        return pairs<Epic>(session, &Epic::title);
    case RecordKind::phase:
        return phaseLabels(session);
    case RecordKind::subtask:
        return pairs<Subtask>(session, &Subtask::what);
    case RecordKind::question:
        return pairs<Question>(session, &Question::text);
    case RecordKind::test:
        return pairs<ProjectTest>(session, &ProjectTest::name);
    case RecordKind::scope:
        return pairs<Scope>(session, &Scope::name);
    case RecordKind::surface:
        return pairs<Surface>(session, &Surface::name);
    case RecordKind::finding:
        return pairs<Finding>(session, &Finding::what);
    case RecordKind::release: {
        std::vector<NamedID> result;
        for (const Release &release : releases(session))
            result.push_back({release.id, release.version.value_or("not built")});
        return result;
    }
    case RecordKind::show:
        break;
    }
    return {};
}

std::string lowered(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
}

std::string listed(const std::vector<NamedID> &entries)
{
    std::string text;
    for (const NamedID &entry : entries)
        text += (text.empty() ? "\u2018" : ", \u2018") + oneLine(entry.name) + "\u2019 " + storedUUID(entry.id);
    return text;
}

QUuid chosen(RecordKind kind, const std::string &received, const std::string &needle,
             const std::vector<NamedID> &named)
{
    std::vector<NamedID> matches;
    for (const NamedID &entry : named) {
        const std::string name = lowered(entry.name);
        if (name == needle || name.starts_with(needle + " ("))
            matches.push_back(entry);
    }
    if (matches.empty())
        for (const NamedID &entry : named)
            if (lowered(entry.name).find(needle) != std::string::npos)
                matches.push_back(entry);
    if (matches.size() == 1)
        return matches.front().id;
    const std::string kindWord = word(kind);
    const std::string plurals = plural(kindWord);
    const std::string quoted = "\u2018" + received + "\u2019";
    if (matches.size() > 1) {
        const std::vector<NamedID> first(matches.begin(),
                                         matches.begin() + std::ptrdiff_t(std::min(matches.size(), manyListed)));
        throw QuorlError("read_record: " + quoted + " matches " + std::to_string(matches.size()) + " " + plurals
                         + "; give the id of one: " + listed(first) + ".");
    }
    if (named.empty()) {
        std::string setter;
        if (kind == RecordKind::scope)
            setter = "; the project manager sets them with set_scope";
        if (kind == RecordKind::surface)
            setter = "; the project manager sets them with set_surface";
        throw QuorlError("read_record: no " + kindWord + " is named " + quoted + ": the record has no " + plurals
                         + " yet" + setter + ".");
    }
    const std::size_t shown = std::min(named.size(), noneListed);
    const std::vector<NamedID> newest(named.rbegin(), named.rbegin() + std::ptrdiff_t(shown));
    std::string counted;
    if (named.size() > noneListed)
        counted = " (the newest " + std::to_string(shown) + " of " + std::to_string(named.size()) + ")";
    throw QuorlError("read_record: no " + kindWord + " is named " + quoted + ". " + capitalisedWords(plurals) + counted
                     + ": " + listed(newest) + ".");
}

} // namespace

std::vector<std::string_view> readableKindWords()
{
    return {std::begin(kindWords), std::end(kindWords)};
}

std::optional<RecordKind> readableKind(std::string_view text)
{
    for (std::size_t index = 0; index < std::size(kindWords); ++index)
        if (kindWords[index] == text)
            return static_cast<RecordKind>(index);
    return std::nullopt;
}

void failUnreadableKind(std::string_view text)
{
    throw QuorlError("read_record reads items, stories, epics, phases, subtasks, shows, questions, tests, scopes, "
                     "surfaces, findings and releases, not "
                     + std::string(text) + ".");
}

RecordReader::RecordReader(std::shared_ptr<ProjectStore> store) : m_store(std::move(store)) {}

QCoro::Task<std::string> RecordReader::read(std::string kindText, std::optional<std::string> id,
                                            std::function<std::optional<std::string>()> name) const
{
    const RecordReader reader = *this;
    const std::optional<RecordKind> kind = readableKind(kindText);
    if (!kind)
        failUnreadableKind(kindText);
    const std::string trimmedID = id ? trimmedOfWhitespaceAndLineBreaks(*id) : std::string();
    std::optional<QUuid> found;
    if (!trimmedID.empty()) {
        const bool byID = uuidFromText(trimmedID) || isIDPrefix(loweredIDText(trimmedID)) || *kind == RecordKind::show;
        auto finding = byID ? reader.recordID(kindText, *id, "read_record", "id") : reader.recordID(kindText, trimmedID);
        found = co_await std::move(finding);
    } else if (const std::optional<std::string> given = name()) {
        auto finding = reader.recordID(kindText, *given);
        found = co_await std::move(finding);
    } else {
        throw QuorlError("read_record needs the record\u2019s id (or its first 8 characters), or its name. Ids are in "
                         "this conversation\u2019s opening, in each tool\u2019s result and in read_record\u2019s text; "
                         "the first 8 characters of one are enough.");
    }
    auto rendering = reader.render(*kind, *found);
    co_return co_await std::move(rendering);
}

QCoro::Task<QUuid> RecordReader::recordID(std::string kindText, std::string text, std::string tool,
                                          std::string field) const
{
    const std::optional<RecordKind> kind = readableKind(kindText);
    if (!kind)
        failUnreadableKind(kindText);
    const RecordLookups lookups(m_store);
    switch (*kind) {
    case RecordKind::item:
        return lookups.resolveID<Item>(std::move(text), std::move(tool), std::move(field));
    case RecordKind::story:
        return lookups.resolveID<Item>(std::move(text), std::move(tool), std::move(field), "story");
    case RecordKind::epic:
        return lookups.resolveID<Epic>(std::move(text), std::move(tool), std::move(field));
    case RecordKind::phase:
        return lookups.resolveID<Phase>(std::move(text), std::move(tool), std::move(field));
    case RecordKind::subtask:
        return lookups.resolveID<Subtask>(std::move(text), std::move(tool), std::move(field));
    case RecordKind::show:
        return lookups.resolveID<Show>(std::move(text), std::move(tool), std::move(field));
    case RecordKind::question:
        return lookups.resolveID<Question>(std::move(text), std::move(tool), std::move(field));
    case RecordKind::test:
        return lookups.resolveID<ProjectTest>(std::move(text), std::move(tool), std::move(field));
    case RecordKind::scope:
        return lookups.resolveID<Scope>(std::move(text), std::move(tool), std::move(field));
    case RecordKind::surface:
        return lookups.resolveID<Surface>(std::move(text), std::move(tool), std::move(field));
    case RecordKind::finding:
        return lookups.resolveID<Finding>(std::move(text), std::move(tool), std::move(field));
    case RecordKind::release:
        return lookups.resolveID<Release>(std::move(text), std::move(tool), std::move(field));
    }
    failUnreadableKind(kindText);
}

QCoro::Task<QUuid> RecordReader::recordID(std::string kindText, std::string name) const
{
    const std::shared_ptr<ProjectStore> store = m_store;
    const std::string needle = lowered(trimmedOfWhitespaceAndLineBreaks(name));
    if (needle.empty())
        throw QuorlError("read_record: name cannot be empty.");
    const std::optional<RecordKind> kind = readableKind(kindText);
    if (kind == RecordKind::show)
        throw QuorlError("read_record: a show has no name; give its id (or its first 8 characters).");
    if (!kind)
        failUnreadableKind(kindText);
    auto reading = store->perform([kind = *kind](StoreSession &session) { return searched(session, kind); });
    const std::vector<NamedID> named = co_await std::move(reading);
    co_return chosen(*kind, name, needle, named);
}

QCoro::Task<std::string> RecordReader::render(RecordKind kind, QUuid id) const
{
    const LifecycleRecordText text(m_store);
    switch (kind) {
    case RecordKind::item:
    case RecordKind::story:
        return text.item(id);
    case RecordKind::epic:
        return text.epic(id);
    case RecordKind::phase:
        return text.phase(id);
    case RecordKind::subtask:
        return text.subtask(id);
    case RecordKind::show:
        return text.show(id);
    case RecordKind::question:
        return text.question(id);
    case RecordKind::test:
        return text.test(id);
    case RecordKind::scope:
        return text.scope(id);
    case RecordKind::surface:
        return text.surface(id);
    case RecordKind::finding:
        return text.finding(id);
    case RecordKind::release:
        return text.release(id);
    }
    return text.item(id);
}

} // namespace quorl
