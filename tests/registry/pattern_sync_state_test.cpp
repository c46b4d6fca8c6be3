#include "registry/pattern_sync_state.h"
#include "governance/governance_item.h"
#include "registry/registry_pattern.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

constexpr const char *syncedBody = "Throw errors with one sentence.";

GovernanceItem syncedFile()
{
    GovernanceItem item;
    item.registryID = "p1";
    item.content = syncedBody;
    item.version = 3;
    item.name = "Errors";
    item.summary = "How errors travel";
    item.visibility = "public";
    return item;
}

RegistryPattern copyOf(const GovernanceItem &item)
{
    RegistryPattern remote;
    remote.id = "p1";
    remote.name = item.name;
    remote.description = item.summary;
    remote.version = item.version;
    remote.contentHash = RegistryPattern::hash(item.content);
    remote.authorId = "u1";
    remote.authorName = "Ann";
    remote.visibility = item.visibility;
    return remote;
}

TEST(PatternSyncState, ResolveFollowsTheRulesInOrder)
{
    const GovernanceItem base = syncedFile();
    const std::string lastBody = RegistryPattern::hash(syncedBody);
    struct Case {
        const char *name;
        std::function<void(GovernanceItem &, std::optional<RegistryPattern> &)> arrange;
        PatternSyncState expected;
    };
    const Case cases[] = {
        {"no registry id", [](auto &item, auto &) { item.registryID.reset(); }, PatternSyncState::local},
        {"copy not fetched, no sync hashes", [](auto &, auto &remote) { remote.reset(); },
         PatternSyncState::unchecked},
        {"copy not fetched, body changed since sync",
         [](auto &item, auto &remote) {
             remote.reset();
             item.lastSyncedHash = RegistryPattern::hash("older body");
         },
         PatternSyncState::modified},
        {"copy of another id", [](auto &, auto &remote) { remote->id = "p2"; }, PatternSyncState::unchecked},
        {"equal version, body and metadata", [](auto &, auto &) {}, PatternSyncState::synced},
        {"registry newer, unchanged file", [](auto &, auto &remote) { remote->version = 4; },
         PatternSyncState::update},
        {"registry newer, changed file",
         [&](auto &item, auto &remote) {
             remote->version = 4;
             item.lastSyncedHash = lastBody;
             item.content = "A new body.";
         },
         PatternSyncState::conflict},
        {"registry newer, metadata changed since sync",
         [](auto &item, auto &remote) {
             remote->version = 4;
             item.lastSyncedMetadataHash = RegistryPattern::metadataHash(item);
             item.name = "Renamed";
         },
         PatternSyncState::conflict},
        {"same version, local change",
         [&](auto &item, auto &) {
             item.lastSyncedHash = lastBody;
             item.content = "A new body.";
         },
         PatternSyncState::modified},
        {"file higher, no local change", [](auto &item, auto &) { item.version = 4; }, PatternSyncState::unchecked},
        {"copy without hash", [](auto &, auto &remote) { remote->contentHash.reset(); }, PatternSyncState::unchecked},
        {"same body, other metadata", [](auto &, auto &remote) { remote->name = "Other"; },
         PatternSyncState::modified},
        {"same version, other body, no local change",
         [](auto &, auto &remote) { remote->contentHash = RegistryPattern::hash("Another body."); },
         PatternSyncState::unchecked},
        {"body hash matches but metadata hash changed since sync",
         [&](auto &item, auto &remote) {
             item.lastSyncedHash = lastBody;
             item.lastSyncedMetadataHash = RegistryPattern::metadataHash(item);
             item.match = "src/**";
             remote->match = "src/**";
             remote->version = 2;
         },
         PatternSyncState::modified},
    };
    for (const Case &c : cases) {
        GovernanceItem item = base;
        std::optional<RegistryPattern> remote = copyOf(base);
        c.arrange(item, remote);
        EXPECT_EQ(resolvePatternSyncState(item, remote ? &*remote : nullptr), c.expected) << c.name;
    }
}

TEST(PatternSyncState, LabelsRoundTripAndCountsHaveTheirPhrases)
{
    for (const PatternSyncState state : allPatternSyncStates)
        EXPECT_EQ(patternSyncStateFromRaw(rawValue(state)), state);
    EXPECT_EQ(patternSyncStateFromRaw("up to date"), std::nullopt);
    EXPECT_EQ(rawValue(PatternSyncState::modified), "Changes to publish");

    struct Case {
        PatternSyncState state;
        long long count;
        const char *phrase;
    };
    const Case cases[] = {
        {PatternSyncState::update, 1, "1 update to pull"},  {PatternSyncState::update, 2, "2 updates to pull"},
        {PatternSyncState::local, 1, "1 not published"},    {PatternSyncState::conflict, 0, "0 conflicts"},
        {PatternSyncState::conflict, 1, "1 conflict"},      {PatternSyncState::synced, 5, "5 up to date"},
        {PatternSyncState::modified, 1, "1 to publish"},    {PatternSyncState::unchecked, 3, "3 not checked"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(patternSyncCount(c.state, c.count), c.phrase);
}

} // namespace
} // namespace quorl
