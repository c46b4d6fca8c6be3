#include "registry/registry_review_state.h"
#include "registry/registry_review_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorl {
namespace {

constexpr const char *me = "user-me";
constexpr const char *someoneElse = "user-other";

GovernanceItem reviewItem(std::optional<std::string> registryID, std::int64_t version = 3)
{
    GovernanceItem item;
    item.url = "/shop/.quorl/patterns/errors.md";
    item.name = "Errors";
    item.summary = "How errors reach the person.";
    item.match = "Views that fail.";
    item.content = "Body.";
    item.version = version;
    item.registryID = std::move(registryID);
    return item;
}

RegistryPattern reviewCopy(long long version, const std::string &author = me, const std::string &visibility = "public")
{
    RegistryPattern copy;
    copy.id = "p1";
    copy.name = "Errors (registry)";
    copy.version = version;
    copy.content = "---\nname: Errors\n---\nBody.";
    copy.authorId = author;
    copy.authorName = "Ada";
    copy.visibility = visibility;
    return copy;
}

// The buttons shown after "Cancel", in row order, with a "-" after one that
// is shown disabled.
std::string shownButtons(const RegistryReviewShape &shape)
{
    std::vector<std::string> names;
    const auto add = [&names](const RegistryReviewButton &button, const char *name) {
        if (button.shown)
            names.push_back(std::string(name) + (button.enabled ? "" : "-"));
    };
    add(shape.website, "website");
    add(shape.remove, "delete");
    add(shape.takeOrAdd, "take");
    add(shape.publish, "publish");
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

TEST(RegistryReviewShapeTest, DerivesLayoutHeadingAndButtonsFromWhatIsKnown)
{
    struct Case {
        const char *name;
        RegistryReviewInputs in;
        bool publishing;
        bool changed;
        bool canPublish;
        std::string heading;
        std::string buttons;
        std::string publishTitle;
        bool picker;
    };
    const auto synced = PatternSyncState::synced;
    const auto modified = PatternSyncState::modified;
    const std::vector<Case> cases{
        {"nothing to review", {}, false, false, false, "Review registry pattern", "", "", false},
        {"a registry pattern by someone else, opened from the page",
         {.remote = reviewCopy(2, someoneElse), .userId = me}, false, false, true, "Review registry pattern",
         "website,take", "", false},
        {"a registry pattern of my own, opened from the page", {.remote = reviewCopy(2), .userId = me}, false, false,
         true, "Review registry pattern", "website,delete,take", "", false},
        {"a local pattern never published",
         {.item = reviewItem(std::nullopt), .userId = me, .syncState = PatternSyncState::local,
          .visibility = "private"},
         true, true, true, "Publish pattern", "publish", "Publish private pattern", true},
        {"a local pattern never published, signed out",
         {.item = reviewItem(std::nullopt), .syncState = PatternSyncState::local}, true, true, false,
         "Publish pattern", "", "", false},
        {"my synced pattern, same visibility",
         {.item = reviewItem("p1"), .remote = reviewCopy(3), .userId = me, .syncState = synced}, true, false, true,
         "Registry copy", "website,delete", "", true},
        {"my synced pattern, the other visibility",
         {.item = reviewItem("p1"), .remote = reviewCopy(3), .userId = me, .syncState = synced,
          .visibility = "private"},
         true, true, true, "Registry copy", "website,delete,publish", "Publish private pattern", true},
        {"my changed pattern", {.item = reviewItem("p1"), .remote = reviewCopy(3), .userId = me, .syncState = modified},
         true, true, true, "Publish changes", "website,delete,publish", "Publish public pattern", true},
        {"my pattern with a newer registry version",
         {.item = reviewItem("p1", 3), .remote = reviewCopy(5), .userId = me, .syncState = PatternSyncState::update},
         false, true, true, "Review registry pattern", "website,delete,take,publish", "Publish mine anyway", true},
        {"someone else's pattern linked here",
         {.item = reviewItem("p1"), .remote = reviewCopy(3, someoneElse), .userId = me, .syncState = synced}, false,
         false, false, "Review registry pattern", "website,take", "", false},
        {"my linked pattern signed out",
         {.item = reviewItem("p1"), .remote = reviewCopy(3), .syncState = synced}, false, false, false,
         "Review registry pattern", "website,take", "", false},
        {"a linked pattern whose copy still loads",
         {.item = reviewItem("p1"), .userId = me, .syncState = PatternSyncState::unchecked, .busy = true}, true, true,
         false, "Publish changes", "", "", false},
        {"a linked pattern whose copy failed to load",
         {.item = reviewItem("p1"), .userId = me, .syncState = PatternSyncState::unchecked,
          .error = std::string("The registry is unreachable.")},
         false, true, false, "Review registry pattern", "", "", false},
        {"a failed load with a cached copy of my own",
         {.item = reviewItem("p1"), .cached = reviewCopy(3), .userId = me, .syncState = synced,
          .error = std::string("The registry is unreachable.")},
         true, false, false, "Registry copy", "", "", false},
        {"a pending publication",
         {.item = reviewItem(std::nullopt), .userId = me, .syncState = PatternSyncState::local, .pending = true}, true,
         true, true, "Publish pattern", "publish-", "Publish public pattern", true},
        {"an operation running",
         {.item = reviewItem("p1", 3), .remote = reviewCopy(5), .userId = me, .syncState = PatternSyncState::update,
          .busy = true},
         false, true, true, "Review registry pattern", "website,delete-,take-,publish-", "Publish mine anyway", true},
    };
    for (const Case &c : cases) {
        const RegistryReviewShape shape = registryReviewShape(c.in);
        EXPECT_EQ(shape.publishing, c.publishing) << c.name;
        EXPECT_EQ(shape.changed, c.changed) << c.name;
        EXPECT_EQ(shape.canPublish, c.canPublish) << c.name;
        EXPECT_EQ(shape.heading, c.heading) << c.name;
        EXPECT_EQ(shownButtons(shape), c.buttons) << c.name;
        if (shape.publish.shown) {
            EXPECT_EQ(shape.publish.title, c.publishTitle) << c.name;
        }
        EXPECT_EQ(shape.visibilityPicker, c.picker) << c.name;
        EXPECT_EQ(shape.cancelEnabled, !c.in.busy) << c.name;
        EXPECT_EQ(shape.accountLabel.has_value(), c.publishing) << c.name;
    }
}

TEST(RegistryReviewShapeTest, ShowsTheRowsThatBelongToTheLayout)
{
    const RegistryReviewShape empty = registryReviewShape({});
    EXPECT_FALSE(empty.title);
    EXPECT_FALSE(empty.localColumn);
    EXPECT_FALSE(empty.remoteColumn);
    EXPECT_FALSE(empty.byline);

    const RegistryReviewShape newer =
        registryReviewShape({.item = reviewItem("p1", 3), .remote = reviewCopy(5, me, "private"), .userId = me});
    EXPECT_EQ(newer.title, "Errors");
    EXPECT_EQ(newer.byline, "Ada · Version 5 · Private");
    EXPECT_TRUE(newer.localColumn);
    EXPECT_TRUE(newer.remoteColumn);
    EXPECT_TRUE(newer.takeNote);
    EXPECT_FALSE(newer.versionLine);

    RegistryPattern bare = reviewCopy(2, someoneElse);
    bare.content.reset();
    const RegistryReviewShape browsed = registryReviewShape({.remote = bare});
    EXPECT_EQ(browsed.title, "Errors (registry)");
    EXPECT_FALSE(browsed.remoteColumn);
    EXPECT_FALSE(browsed.takeNote);

    const RegistryReviewShape other =
        registryReviewShape({.item = reviewItem("p1"), .remote = reviewCopy(3), .userId = me,
                             .syncState = PatternSyncState::synced, .visibility = "private"});
    EXPECT_EQ(other.versionLine, "Becomes version 4 in the registry.");
    EXPECT_EQ(other.visibilityNote, "Private patterns remain in your account. A paid account may be required.");
    const RegistryReviewShape same = registryReviewShape(
        {.item = reviewItem("p1"), .remote = reviewCopy(3), .userId = me, .syncState = PatternSyncState::synced});
    EXPECT_FALSE(same.versionLine);
    EXPECT_EQ(same.visibilityNote, "Publishing makes this pattern available to everyone in the Quorl registry.");
}

TEST(RegistryReviewShapeTest, WarnsAboutTheFirstMissingDetail)
{
    struct Case {
        std::string summary;
        std::string match;
        std::optional<std::string> warning;
    };
    const std::string end = ". Add it under Details first so others can tell what it is.";
    const std::vector<Case> cases{
        {"Summary.", "Views.", std::nullopt},
        {"", "Views.", "It has no description" + end},
        {"", "", "It has no description" + end},
        {"Summary.", "", "It has no account of what it applies to" + end},
        {"   ", "Views.", std::nullopt},
        {"Summary.", " ", std::nullopt},
    };
    for (const Case &c : cases) {
        GovernanceItem item = reviewItem(std::nullopt);
        item.summary = c.summary;
        item.match = c.match;
        EXPECT_EQ(registryReviewShape({.item = item, .userId = me}).descriptionWarning, c.warning)
            << '"' << c.summary << "\" \"" << c.match << '"';
    }
}

TEST(RegistryReviewTargetTest, IsKnownByTheFileThenTheRegistryId)
{
    EXPECT_EQ((RegistryReviewTarget{reviewItem("p1"), std::string("p1")}).id(), "/shop/.quorl/patterns/errors.md");
    EXPECT_EQ((RegistryReviewTarget{reviewItem(std::nullopt), std::nullopt}).id(), "/shop/.quorl/patterns/errors.md");
    EXPECT_EQ((RegistryReviewTarget{std::nullopt, std::string("p1")}).id(), "p1");
    EXPECT_EQ(RegistryReviewTarget{}.id(), "publish");
}

} // namespace
} // namespace quorl
