#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/views/epic/epic_sections.h"
#include "record/types/party.h"

#include <vector>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using SectionKind = EpicSection::Kind;

const Date epicSectionsAt{std::chrono::milliseconds(1'700'000'000'000)};

EpicSection epicSectionsOf(SectionKind kind)
{
    return EpicSection{kind, std::nullopt};
}

Input greenLight(const QUuid &epic)
{
    return Input(InputKind::greenLight, epic, std::nullopt, std::nullopt, epicSectionsAt, Party::quorl(),
                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

// label, badge and attention of each entry, in order.
struct EpicSectionsShown {
    QString label;
    std::optional<QString> badge;
    bool attention = false;
    bool operator==(const EpicSectionsShown &) const = default;
};

std::vector<EpicSectionsShown> epicSectionsShownEntries(const EpicEntry &epic)
{
    std::vector<EpicSectionsShown> shown;
    for (const EpicNavEntry &entry : EpicSections::entries(epic))
        shown.push_back({entry.label, entry.badge, entry.attention});
    return shown;
}

void PrintTo(const EpicSectionsShown &shown, std::ostream *out)
{
    *out << shown.label.toStdString() << "/" << shown.badge.value_or(QStringLiteral("-")).toStdString()
         << (shown.attention ? "!" : "");
}

TEST(EpicSectionsTest, ThePickedSectionShowsAsTheEpicsFormAllows)
{
    const QUuid story = QUuid::createUuid();
    struct Case {
        const char *name;
        bool pickedUp;
        bool plannedHere;
        EpicSection picked;
        EpicSection shown;
    };
    const std::vector<Case> cases{
        {"performance before pick-up", false, false, epicSectionsOf(SectionKind::performance), epicSectionsOf(SectionKind::plan)},
        {"retro before pick-up", false, true, epicSectionsOf(SectionKind::retro), epicSectionsOf(SectionKind::plan)},
        {"planner of an epic planned elsewhere", false, false, epicSectionsOf(SectionKind::planner), epicSectionsOf(SectionKind::plan)},
        {"planner of an epic planned here", false, true, epicSectionsOf(SectionKind::planner), epicSectionsOf(SectionKind::planner)},
        {"coordinator before pick-up", false, false, epicSectionsOf(SectionKind::coordinator), epicSectionsOf(SectionKind::coordinator)},
        {"settings before pick-up", false, false, epicSectionsOf(SectionKind::settings), epicSectionsOf(SectionKind::settings)},
        {"a story before pick-up", false, false, EpicSection::storySection(story), EpicSection::storySection(story)},
        {"planner after pick-up", true, true, epicSectionsOf(SectionKind::planner), epicSectionsOf(SectionKind::coordinator)},
        {"performance after pick-up", true, false, epicSectionsOf(SectionKind::performance), epicSectionsOf(SectionKind::performance)},
        {"retro after pick-up", true, false, epicSectionsOf(SectionKind::retro), epicSectionsOf(SectionKind::retro)},
        {"a story after pick-up", true, false, EpicSection::storySection(story), EpicSection::storySection(story)},
    };
    for (const Case &c : cases) {
        EpicEntry epic;
        epic.plannedHere = c.plannedHere;
        if (c.pickedUp)
            epic.pickedUpAt = epicSectionsAt;
        EXPECT_EQ(EpicSections::shown(epic, c.picked), c.shown) << c.name;
    }
}

TEST(EpicSectionsTest, BeforePickUpTheListHoldsThePlanningEntries)
{
    EpicEntry plannedElsewhere;
    plannedElsewhere.plannerConversationID = QUuid::createUuid();
    EpicEntry hereUnstarted;
    hereUnstarted.plannedHere = true;
    EpicEntry hereWorking = hereUnstarted;
    hereWorking.plannerConversationID = QUuid::createUuid();
    hereWorking.plannerWorking = true;
    hereWorking.greenLightInput = greenLight(hereWorking.id);
    EpicEntry askingSignOff;
    askingSignOff.planHash = "plan";
    askingSignOff.greenLightInput = greenLight(askingSignOff.id);
    EpicEntry queued;
    queued.planHash = "plan";
    queued.signedOffAt = epicSectionsAt;
    queued.buildStartedAt = epicSectionsAt;
    EpicEntry outOfDate;
    outOfDate.planHash = "plan";
    outOfDate.planOutOfDateAt = epicSectionsAt;
    outOfDate.greenLightInput = greenLight(outOfDate.id);

    const std::optional<QString> none;
    const EpicSectionsShown coordinatorNotStarted{QStringLiteral("Coordinator"), QStringLiteral("not started")};
    const EpicSectionsShown settings{QStringLiteral("Settings"), none};
    struct Case {
        const char *name;
        EpicEntry epic;
        std::vector<EpicSectionsShown> entries;
    };
    const std::vector<Case> cases{
        {"planned elsewhere: no planner even with its conversation",
         plannedElsewhere,
         {{QStringLiteral("Plan"), QStringLiteral("none")}, coordinatorNotStarted, settings}},
        {"planned here, planner not started",
         hereUnstarted,
         {{QStringLiteral("Planner"), QStringLiteral("not started")},
          {QStringLiteral("Plan"), QStringLiteral("none")},
          coordinatorNotStarted,
          settings}},
        {"a working planner hides the sign-off and its attention",
         hereWorking,
         {{QStringLiteral("Planner"), none}, {QStringLiteral("Plan"), QStringLiteral("none")}, coordinatorNotStarted,
          settings}},
        {"awaiting sign-off draws attention",
         askingSignOff,
         {{QStringLiteral("Plan"), QStringLiteral("sign off"), true}, coordinatorNotStarted, settings}},
        {"build started, not picked up",
         queued,
         {{QStringLiteral("Plan"), QStringLiteral("signed off")}, {QStringLiteral("Coordinator"), QStringLiteral("queued")},
          settings}},
        {"out of date wins over the sign-off request",
         outOfDate,
         {{QStringLiteral("Plan"), QStringLiteral("out of date")}, coordinatorNotStarted, settings}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(epicSectionsShownEntries(c.epic), c.entries) << c.name;
    EXPECT_TRUE(EpicSections::entries(hereWorking).front().working);
    EXPECT_FALSE(EpicSections::entries(hereUnstarted).front().working);
}

TEST(EpicSectionsTest, ThePlanBadgeFollowsThePlanStage)
{
    struct Case {
        const char *name;
        std::function<void(EpicEntry &)> set;
        const char *badge;
    };
    const std::vector<Case> cases{
        {"unplanned", [](EpicEntry &) {}, "none"},
        {"planning with a draft", [](EpicEntry &e) { e.planHash = "p"; }, "draft"},
        {"planning without one", [](EpicEntry &e) { e.plannerConversationID = QUuid::createUuid(); }, "none"},
        {"awaiting sign-off", [](EpicEntry &e) { e.greenLightInput = greenLight(e.id); }, "sign off"},
        {"sent back", [](EpicEntry &e) { e.sentBack = true; }, "sent back"},
        {"out of date", [](EpicEntry &e) { e.planOutOfDateAt = epicSectionsAt; }, "out of date"},
        {"signed off", [](EpicEntry &e) { e.signedOffAt = epicSectionsAt; }, "signed off"},
        {"building", [](EpicEntry &e) { e.buildStartedAt = epicSectionsAt; }, "signed off"},
    };
    for (const Case &c : cases) {
        EpicEntry epic;
        c.set(epic);
        EXPECT_EQ(EpicSections::planBadge(epic), QString::fromLatin1(c.badge)) << c.name;
    }
}

TEST(EpicSectionsTest, AfterPickUpTheListHoldsTheBuildEntries)
{
    EpicEntry live;
    live.pickedUpAt = epicSectionsAt;
    live.createdAt = Date{std::chrono::milliseconds(1'699'000'000'000)};
    live.live = true;
    EpicEntry started = live;
    started.buildStartedAt = epicSectionsAt;
    EpicEntry ready = started;
    ready.live = false;
    ready.readyAt = epicSectionsAt;
    EpicEntry stillLive = ready;
    stillLive.live = true;

    const std::optional<QString> none;
    const EpicSectionsShown coordinator{QStringLiteral("Coordinator"), none};
    const EpicSectionsShown settings{QStringLiteral("Settings"), none};
    const EpicSectionsShown approvedCreated{QStringLiteral("Plan as approved"), QStringLiteral("3 Nov")};
    const EpicSectionsShown approvedStarted{QStringLiteral("Plan as approved"), QStringLiteral("14 Nov")};
    struct Case {
        const char *name;
        EpicEntry epic;
        std::vector<EpicSectionsShown> entries;
    };
    const std::vector<Case> cases{
        {"no build start: the creation date",
         live,
         {coordinator, approvedCreated, {QStringLiteral("Performance"), none}, settings}},
        {"ready and no longer live: final and the retro",
         ready,
         {coordinator, approvedStarted, {QStringLiteral("Performance"), QStringLiteral("final")},
          {QStringLiteral("Retro"), QStringLiteral("to go through")}, settings}},
        {"ready and still live: no final",
         stillLive,
         {coordinator, approvedStarted, {QStringLiteral("Performance"), none},
          {QStringLiteral("Retro"), QStringLiteral("to go through")}, settings}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(epicSectionsShownEntries(c.epic), c.entries) << c.name;
    EXPECT_TRUE(EpicSections::entries(live)[2].live);
    EXPECT_FALSE(EpicSections::entries(ready)[2].live);
}

TEST(EpicSectionsTest, ARolePaneSaysWhyItsConversationIsMissing)
{
    EpicEntry epic;
    EXPECT_EQ(EpicSections::plannerNote(epic), QStringLiteral("not started"));
    EXPECT_EQ(EpicSections::coordinatorNote(epic), QStringLiteral("not started"));
    epic.plannerConversationID = QUuid::createUuid();
    epic.buildStartedAt = epicSectionsAt;
    EXPECT_EQ(EpicSections::plannerNote(epic), QStringLiteral("its conversation is not in this app"));
    EXPECT_EQ(EpicSections::coordinatorNote(epic), QStringLiteral("queued"));
    epic.pickedUpAt = epicSectionsAt;
    EXPECT_EQ(EpicSections::coordinatorNote(epic), QStringLiteral("its conversation is not in this app"));
}

} // namespace
} // namespace quorl
