#include "store_work_reads.h"

#include "record/queries/history_queries.h"
#include "record/queries/person_queries.h"
#include "record/queries/progress_queries.h"
#include "record/releases/release_queries.h"
#include "record/queries/proof_queries.h"
#include "record/store_session.h"
#include "record/operations/stretch_operations.h"
#include "record/queries/work_queries.h"

#include <map>
#include <optional>
#include <vector>

namespace quorl::testing {

namespace {

class StoreWorkReads final : public WorkReads {
public:
    explicit StoreWorkReads(StoreSession &session) : m_session(session) {}

    StoreSession &session() override { return m_session; }
    StoryProgress storyProgress(const Item &story) override { return quorl::storyProgress(m_session, story.id); }
    EpicProgress epicProgress(const Epic &epic) override { return quorl::epicProgress(m_session, epic.id); }
    const std::vector<Epic> &epics() override { return kept(m_epics, [this] { return m_session.list<Epic>(); }); }
    const std::vector<Surface> &surfaces() override
    {
        return kept(m_surfaces, [this] { return m_session.list<Surface>(); });
    }
    const std::map<QUuid, Date> &epicReleaseTimes() override
    {
        return kept(m_released, [this] { return quorl::epicReleaseTimes(m_session); });
    }
    const std::vector<Item> &stories() override
    {
        return kept(m_stories, [this] { return items(m_session, ResolutionFilter::resolved(Resolution::story)); });
    }
    const std::vector<Input> &needsYou() override
    {
        return kept(m_needsYou, [this] { return quorl::needsYou(m_session); });
    }
    std::vector<QUuid> storyIDsOfEpic(const QUuid &id) override { return storyIDs(quorl::storiesOfEpic(m_session, id)); }
    std::vector<QUuid> storyIDsOfPhase(const QUuid &id) override
    {
        return storyIDs(quorl::storiesOfPhase(m_session, id));
    }
    std::vector<TestEntry> selectedTests(const QUuid &id) override
    {
        std::vector<TestEntry> entries;
        for (const ProjectTest &test : selectedTestsOfStory(m_session, id))
            entries.push_back({test.id, test.name, test.expectedMs});
        return entries;
    }
    std::vector<std::string> scopeNames(const QUuid &id) override
    {
        std::vector<std::string> names;
        for (const Scope &scope : scopesOfItem(m_session, id))
            names.push_back(scope.name);
        return names;
    }
    std::vector<RoleConversation> conversationsAbout(const QUuid &id) override
    {
        return quorl::conversationsAbout(m_session, id);
    }
    std::optional<Date> conversationOpenedAt(const QUuid &id) override
    {
        if (const auto conversation = m_session.fetch<RoleConversation>(id))
            return conversation->openedAt;
        return std::nullopt;
    }
    std::vector<Stretch> stretchesFor(const QUuid &id) override { return quorl::stretchesFor(m_session, id); }
    StretchTotals stretchTotalsOfEpic(const Epic &epic, Date asOf) override
    {
        return quorl::stretchTotalsOfEpic(m_session, epic.id, asOf);
    }
    std::optional<Finding> finding(const QUuid &id) override { return m_session.fetch<Finding>(id); }
    std::vector<Event> eventsFor(const QUuid &id) override { return quorl::eventsFor(m_session, id); }

private:
    // Read when first asked for, as the load asks.
    template<typename T, typename Read>
    static const T &kept(std::optional<T> &slot, Read read)
    {
        if (!slot)
            slot = read();
        return *slot;
    }

    static std::vector<QUuid> storyIDs(const std::vector<Item> &items)
    {
        std::vector<QUuid> ids;
        for (const Item &item : items)
            if (item.isStory())
                ids.push_back(item.id);
        return ids;
    }

    StoreSession &m_session;
    std::optional<std::vector<Epic>> m_epics;
    std::optional<std::vector<Surface>> m_surfaces;
    std::optional<std::map<QUuid, Date>> m_released;
    std::optional<std::vector<Item>> m_stories;
    std::optional<std::vector<Input>> m_needsYou;
};

} // namespace

std::unique_ptr<WorkReads> storeWorkReads(StoreSession &session)
{
    return std::make_unique<StoreWorkReads>(session);
}

} // namespace quorl::testing
