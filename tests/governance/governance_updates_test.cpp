#include "core/files/file_access.h"
#include "core/notification_hub.h"
#include "governance/governance_notifications.h"
#include "governance/governance_updates.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class GovernanceUpdatesTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path root = fs::weakly_canonical(fs::path(temporary.path().toStdString()));
    fs::path project = root / "shop";
    NotificationHub hub;
    GovernanceUpdates updates{hub};
    std::vector<std::string> heard;
    NotificationHub::Subscription moved = hub.subscribe(governanceMovedNotification, [this](QObject *sender) {
        const auto &mutation = static_cast<GovernanceUpdates *>(sender)->mutation();
        heard.push_back("moved " + mutation->oldURL.filename().string() + " to " +
                        (mutation->replacement ? mutation->replacement->url.filename().string() : "nothing"));
    });
    NotificationHub::Subscription saved =
        hub.subscribe(governanceSavedNotification, [this](QObject *) { heard.push_back("saved"); });

    QByteArray dataHome = qgetenv("XDG_DATA_HOME");

    GovernanceUpdatesTest()
    {
        writeFileAtomically(project / "docs/one.md", "---\nname: One\n---\nA\n");
        // The Trash of the test's own folder, never the person's.
        fs::create_directories(root / "data");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "data").string()));
    }
    ~GovernanceUpdatesTest() override { qputenv("XDG_DATA_HOME", dataHome); }
};

TEST_F(GovernanceUpdatesTest, ARecordedTrashRewritesTheReadmeThenAnnouncesTheMoveAndTheSave)
{
    const GovernanceStore principles(project, GovernanceKind::principles);
    const GovernanceItem item = principles.list().items.at(0);
    updates.record(item, std::nullopt, principles);
    EXPECT_NE(readWholeFile(project / "README.md").find("[One](docs/one.md)"), std::string::npos);
    principles.trash(item);
    updates.record(std::nullopt, item.url, principles);
    EXPECT_EQ(readWholeFile(project / "README.md").find("[One]"), std::string::npos);
    EXPECT_EQ(heard, (std::vector<std::string>{"saved", "moved one.md to nothing", "saved"}));
    heard.clear();
    updates.record(item, item.url, principles);
    EXPECT_EQ(heard, std::vector<std::string>{"saved"});
}

TEST_F(GovernanceUpdatesTest, AFailedRewriteIsRememberedPerProjectUntilOneSucceeds)
{
    const GovernanceStore principles(project, GovernanceKind::principles);
    writeFileAtomically(project / "README.md", "<!-- quorl:docs-start -->\n");
    updates.sync(principles);
    ASSERT_TRUE(updates.readmeFailures().contains(project));
    EXPECT_EQ(updates.readmeFailures().at(project),
              "The README contains incomplete or duplicated Quorl markers. Repair those markers and retry; the README "
              "was not changed.");
    updates.sync(GovernanceStore(project, GovernanceKind::patterns));
    EXPECT_TRUE(updates.readmeFailures().contains(project));
    writeFileAtomically(project / "README.md", "# shop\n");
    updates.sync(principles);
    EXPECT_TRUE(updates.readmeFailures().empty());
}

} // namespace
} // namespace quorl
