#include "migration/quorl2_imports_in_record.h"

#include "record/project_store.h"
#include "record/store_session.h"
#include "record/types/item.h"

#include <set>

namespace quorl::Quorl2Migration {
namespace {

template <typename Entry> void collectNoted(const std::vector<Entry> &entries, std::vector<QUuid> &noted)
{
    for (const Entry &entry : entries)
        if (entry.imported && entry.notedItem)
            noted.push_back(*entry.notedItem);
}

template <typename Entry> void keepRecorded(std::vector<Entry> &entries, const std::set<QUuid> &recorded)
{
    for (Entry &entry : entries)
        if (entry.imported && entry.notedItem && !recorded.contains(*entry.notedItem))
            entry.imported = false;
}

} // namespace

QCoro::Task<Survey> withImportsInRecord(Survey survey, std::shared_ptr<ProjectStore> store)
{
    std::vector<QUuid> noted;
    collectNoted(survey.stories, noted);
    collectNoted(survey.epics, noted);
    if (noted.empty())
        co_return survey;
    std::set<QUuid> recorded;
    try {
        // Deleted items count: the person removed what the run wrote, and
        // the run writes it no second time.
        auto reading = store->perform([noted](StoreSession &session) {
            std::set<QUuid> found;
            for (const QUuid &id : noted)
                if (session.fetch<Item>(id, true))
                    found.insert(id);
            return found;
        });
        recorded = co_await std::move(reading);
    } catch (...) {
        recorded.clear();
    }
    keepRecorded(survey.stories, recorded);
    keepRecorded(survey.epics, recorded);
    co_return survey;
}

} // namespace quorl::Quorl2Migration
