#include "lifecycle/engine/releases/release_view_rules.h"

#include "record/releases/deployment.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using Column = ReleasesSnapshot::Entry::Column;

ReleasesSnapshot::Entry rulesEntry(std::string version, Column column, bool started = false)
{
    ReleasesSnapshot::Entry entry;
    entry.id = QUuid::createUuid();
    entry.version = std::move(version);
    entry.column = column;
    entry.started = started;
    return entry;
}

TEST(ReleaseViewRulesTest, VersionsFollowTheHighestOfTheLastReleaseAndTheUnreleasedEntries)
{
    struct Case {
        const char *name;
        std::optional<std::string> last;
        std::vector<std::pair<std::string, Column>> entries;
        bool snapshot;
        std::string major, minor, maintenance;
    };
    const Case cases[] = {
        {"no snapshot", std::nullopt, {}, false, "1.0.0", "0.1.0", "0.0.1"},
        {"last 2.3.4", "2.3.4", {}, true, "3.0.0", "2.4.0", "2.3.5"},
        {"last v2.3.4", "v2.3.4", {}, true, "3.0.0", "2.4.0", "2.3.5"},
        {"planned above the last", "2.4.1", {{"2.5.0", Column::planned}}, true, "3.0.0", "2.6.0", "2.5.1"},
        {"releasing counts", "1.0.0", {{"1.2.0", Column::releasing}}, true, "2.0.0", "1.3.0", "1.2.1"},
        {"a released entry is ignored", "2.3.4", {{"9.0.0", Column::released}}, true, "3.0.0", "2.4.0", "2.3.5"},
        {"unparsable skipped",
         "",
         {{"1.2", Column::planned}, {"1.2.3-beta", Column::planned}},
         true,
         "1.0.0",
         "0.1.0",
         "0.0.1"},
        {"unparsable beside a good one", "1.2", {{"0.3.0", Column::planned}}, true, "1.0.0", "0.4.0", "0.3.1"},
    };
    for (const Case &c : cases) {
        std::optional<ReleasesSnapshot> snapshot;
        if (c.snapshot) {
            snapshot.emplace();
            snapshot->lastRelease = c.last;
            for (const auto &[version, column] : c.entries)
                snapshot->entries.push_back(rulesEntry(version, column));
        }
        const std::map<ReleaseKind, std::string> versions = ReleaseViewRules::versions(snapshot);
        EXPECT_EQ(versions.at(ReleaseKind::major), c.major) << c.name;
        EXPECT_EQ(versions.at(ReleaseKind::minor), c.minor) << c.name;
        EXPECT_EQ(versions.at(ReleaseKind::maintenance), c.maintenance) << c.name;
    }
}

TEST(ReleaseViewRulesTest, AKindThatCannotGoUpShowsNoVersion)
{
    ReleasesSnapshot snapshot;
    snapshot.lastRelease = "9223372036854775807.0.0";
    const auto versions = ReleaseViewRules::versions(snapshot);
    EXPECT_FALSE(versions.contains(ReleaseKind::major));
    EXPECT_EQ(versions.at(ReleaseKind::minor), "9223372036854775807.1.0");
}

TEST(ReleaseViewRulesTest, EditingBadgesAndCalloutFollowTheReleaseState)
{
    struct Case {
        const char *name;
        Column column;
        bool started, underWay, agent;
        bool editable;
        ReleaseViewRules::Callout callout;
        std::optional<std::string> agentBadge, settingsBadge, performanceBadge;
        bool live;
    };
    using C = ReleaseViewRules::Callout;
    const Case cases[] = {
        {"planned", Column::planned, false, false, false, true, C::start, "—", "open", "—", false},
        {"started, waiting", Column::planned, true, false, false, false, C::stop, "—", "settled", std::nullopt, false},
        {"under way with its agent",
         Column::releasing,
         true,
         true,
         true,
         false,
         C::stop,
         std::nullopt,
         "settled",
         std::nullopt,
         true},
        {"released", Column::released, true, false, true, false, C::none, std::nullopt, "settled", std::nullopt,
         false},
        // A released release is never edited, whatever its flags say.
        {"released, flags off", Column::released, false, false, false, false, C::none, "—", "open", "—", false},
    };
    for (const Case &c : cases) {
        ReleasesSnapshot::Entry entry = rulesEntry("1.0.0", c.column, c.started);
        entry.underWay = c.underWay;
        if (c.agent)
            entry.agent = QUuid::createUuid();
        EXPECT_EQ(ReleaseViewRules::editable(entry), c.editable) << c.name;
        EXPECT_EQ(ReleaseViewRules::callout(entry), c.callout) << c.name;
        EXPECT_EQ(ReleaseViewRules::badge(ReleaseSection::agent, entry), c.agentBadge) << c.name;
        EXPECT_EQ(ReleaseViewRules::badge(ReleaseSection::settings, entry), c.settingsBadge) << c.name;
        EXPECT_EQ(ReleaseViewRules::badge(ReleaseSection::performance, entry), c.performanceBadge) << c.name;
        EXPECT_EQ(ReleaseViewRules::live(ReleaseSection::agent, entry), c.live) << c.name;
        EXPECT_FALSE(ReleaseViewRules::live(ReleaseSection::settings, entry)) << c.name;
        EXPECT_EQ(ReleaseViewRules::openingSection(entry),
                  c.started ? ReleaseSection::agent : ReleaseSection::settings)
            << c.name;
    }
}

TEST(ReleaseViewRulesTest, NamesFollowTheSnapshotOrderAndDropUnknownDeployments)
{
    ReleasesSnapshot snapshot;
    snapshot.deployments = {Deployment("staging", 1, "make staging"), Deployment("production", 2, "make prod"),
                            Deployment("docs", 3, "make docs")};
    ReleasesSnapshot::Entry entry = rulesEntry("1.0.0", Column::planned);
    entry.deployments = {snapshot.deployments[2].id, QUuid::createUuid(), snapshot.deployments[0].id};
    EXPECT_EQ(ReleaseViewRules::names(snapshot, entry), (std::vector<std::string>{"staging", "docs"}));
    entry.deployments.clear();
    EXPECT_TRUE(ReleaseViewRules::names(snapshot, entry).empty());
}

TEST(ReleaseViewRulesTest, SettingsTextsSayMainAndCutTheCommit)
{
    ReleasesSnapshot::Entry entry = rulesEntry("1.5.0", Column::planned);
    entry.branch = "release/1.5.0";
    EXPECT_EQ(ReleaseViewRules::startText(entry), "main");
    entry.baseCommit = "0123456789abcdef0123456789abcdef01234567";
    EXPECT_EQ(ReleaseViewRules::startText(entry), "main · 0123456");
    entry.baseCommit = "abc";
    EXPECT_EQ(ReleaseViewRules::startText(entry), "main · abc");
    EXPECT_EQ(ReleaseViewRules::branchText(entry), "release/1.5.0  temporary");
}

TEST(ReleaseViewRulesTest, DeploymentFieldsRefillOnlyForAnotherDeploymentOrAnEmptiedDeployText)
{
    Deployment staging("staging", 1, "make staging", std::string("curl -f localhost"), std::string("web"));
    Deployment production("production", 2, "make prod");
    DeploymentFields fields;
    EXPECT_FALSE(fields.savable());
    ASSERT_TRUE(fields.load(staging));
    EXPECT_EQ(fields.deploy, "make staging");
    EXPECT_EQ(fields.smoke, "curl -f localhost");
    EXPECT_EQ(fields.cwd, "web");

    fields.deploy = "make staging FAST=1";
    staging.deployCommand = "make staging-new";
    EXPECT_FALSE(fields.load(staging)) << "an edit survives a reload of the same deployment";
    EXPECT_EQ(fields.deploy, "make staging FAST=1");

    fields.deploy.clear();
    EXPECT_TRUE(fields.load(staging)) << "an emptied deploy field is refilled";
    EXPECT_EQ(fields.deploy, "make staging-new");

    EXPECT_TRUE(fields.load(production));
    EXPECT_EQ(fields.smoke, "");
    EXPECT_EQ(fields.cwd, "");
    EXPECT_EQ(fields.loaded, production.id);

    for (const auto &[deploy, savable] : std::vector<std::pair<std::string, bool>>{
             {"", false}, {"  \t ", false}, {" make ", true}, {"\n", true}}) {
        fields.deploy = deploy;
        EXPECT_EQ(fields.savable(), savable) << "'" << deploy << "'";
    }
}

TEST(ReleaseViewRulesTest, ASecondDeploymentChangeBuildsOnTheFirstUntilTheRebuiltEntryArrives)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    PendingDeployments pending;
    const std::vector<QUuid> held{a, b};
    EXPECT_EQ(pending.toggled(held, c, true), (std::vector<QUuid>{a, b, c}));
    EXPECT_EQ(pending.toggled(held, a, false), (std::vector<QUuid>{b, c})) << "built on the pending list";
    pending.arrived({a, b, c});
    EXPECT_TRUE(pending.pending()) << "the first write's entry is not the last write's";
    pending.arrived({b, c});
    EXPECT_FALSE(pending.pending());
    EXPECT_EQ(pending.toggled({b, c}, a, true), (std::vector<QUuid>{b, c, a}));

    pending.failed({b, c, a});
    EXPECT_FALSE(pending.pending()) << "a failed write leaves the held entry in charge";
    EXPECT_EQ(pending.current({b, c}), (std::vector<QUuid>{b, c}));
}

} // namespace
} // namespace quorl::testing
