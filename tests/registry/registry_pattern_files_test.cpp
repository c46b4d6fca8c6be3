#include "core/files/file_access.h"
#include "core/notification_hub.h"
#include "governance/governance_notifications.h"
#include "governance/governance_store.h"
#include "governance/governance_updates.h"
#include "registry/registry_pattern.h"
#include "registry/registry_pattern_files.h"
#include "sample_registry_pattern.h"
#include "support/failure_of.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

RegistryPattern registryCopy(std::string content)
{
    return testing::sampleRegistryPattern("Error handling", std::move(content));
}

class RegistryPatternFilesTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path project = fs::weakly_canonical(fs::path(temporary.path().toStdString())) / "shop";
    fs::path folder = project / ".quorl" / "patterns";
    GovernanceStore store{project, GovernanceKind::patterns};
    NotificationHub hub;
    GovernanceUpdates updates{hub};
    int saved = 0;
    NotificationHub::Subscription hearing =
        hub.subscribe(governanceSavedNotification, [this](QObject *) { ++saved; });

    GovernanceItem localFile(const std::string &name, const std::string &text)
    {
        writeFileAtomically(folder / name, text);
        return GovernanceStore::parse(QByteArray::fromStdString(text), folder / name, GovernanceKind::patterns, {});
    }
};

TEST_F(RegistryPatternFilesTest, ANewInstallWritesTheRegistryKeysSortedAroundTheBody)
{
    RegistryPattern copy = registryCopy("---\nname: Old\ntags:\n- quality:errors\nmatchCriteria:\n  globs:\n  - "
                                        "src/**\n---\n\nThrow errors with one sentence.\n");
    copy.description = "How errors travel";
    const GovernanceItem written = installRegistryPattern(store, copy, std::nullopt, &updates);

    const std::string bodyHash = RegistryPattern::hash("Throw errors with one sentence.");
    EXPECT_EQ(readWholeFile(folder / "error-handling.md"),
              "---\ncategories:\n- quality:errors\ndescription: How errors travel\nlastSyncedHash: " + bodyHash
                  + "\nlastSyncedMetadataHash: " + copy.metadataHash()
                  + "\nmatchCriteria:\n  globs:\n  - src/**\nname: Error handling\nregistryId: p1\nversion: 2\n"
                    "visibility: public\n---\n\nThrow errors with one sentence.\n");
    EXPECT_EQ(written.url, folder / "error-handling.md");
    EXPECT_EQ(written.registryID, "p1");
    EXPECT_EQ(written.categories, std::vector<std::string>{"quality:errors"});
    EXPECT_EQ(saved, 1);
}

TEST_F(RegistryPatternFilesTest, AReplacementKeepsLocalKeysAndDropsAVanishedDescription)
{
    const GovernanceItem linked = localFile(
        "errors.md", "---\nname: Errors\ndescription: Old words\nglobs:\n- lib/**\nmatchCriteria:\n  contentMatch:\n"
                     "  - throw\nregistryId: p1\nversion: 1\n---\n\nOld body.\n");
    RegistryPattern copy = registryCopy("---\nmatchCriteria:\n  globs:\n  - other/**\n---\nNew body.");
    copy.contentHash = RegistryPattern::hash("New body.");
    const GovernanceItem written = installRegistryPattern(store, copy, linked, &updates);
    const std::string text = readWholeFile(folder / "errors.md");
    EXPECT_EQ(written.url, linked.url);
    EXPECT_NE(text.find("globs:\n- lib/**\n"), std::string::npos);
    EXPECT_NE(text.find("matchCriteria:\n  contentMatch:\n  - throw\n"), std::string::npos);
    EXPECT_EQ(text.find("other/**"), std::string::npos);
    EXPECT_EQ(text.find("description"), std::string::npos);
    EXPECT_NE(text.find("version: 2\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("---\n\nNew body.\n"));
    EXPECT_EQ(fs::directory_iterator(folder)->path(), folder / "errors.md");
}

TEST_F(RegistryPatternFilesTest, RefusalsLeaveEveryFileAsItWas)
{
    const std::string plainText = "---\nname: Error handling\n---\n\nMine.\n";
    struct Case {
        const char *name;
        std::function<std::string()> act;
        std::string sentence;
    };
    const std::vector<Case> cases{
        {"a second install of one id",
         [&] {
             installRegistryPattern(store, registryCopy("First."), std::nullopt, nullptr);
             RegistryPattern renamed = registryCopy("Second.");
             renamed.name = "Other name";
             return testing::failureOf([&] { installRegistryPattern(store, renamed, std::nullopt, nullptr); });
         },
         "This pattern is already installed. Refresh the library."},
        {"a file edited on disk",
         [&] {
             GovernanceItem linked = localFile("errors.md", "---\nname: Errors\nregistryId: p1\n---\nOld.\n");
             writeFileAtomically(linked.url, "---\nname: Errors\nregistryId: p1\n---\nEdited.\n");
             return testing::failureOf([&] { installRegistryPattern(store, registryCopy("New."), linked, nullptr); });
         },
         "This file changed on disk. Reload and review it before continuing."},
        {"a file linked to another id",
         [&] {
             GovernanceItem linked = localFile("errors.md", "---\nname: Errors\nregistryId: p9\n---\nOld.\n");
             return testing::failureOf([&] { installRegistryPattern(store, registryCopy("New."), linked, nullptr); });
         },
         "This local pattern is not linked to the selected registry pattern."},
        {"a principles library",
         [&] {
             return testing::failureOf([&] {
                 installRegistryPattern(GovernanceStore(project, GovernanceKind::principles), registryCopy("New."),
                                        std::nullopt, nullptr);
             });
         },
         "Principles do not use the registry."},
        {"a copy whose content breaks its hash",
         [&] {
             RegistryPattern broken = registryCopy("New.");
             broken.contentHash = RegistryPattern::hash("Something else.");
             return testing::failureOf([&] { installRegistryPattern(store, broken, std::nullopt, nullptr); });
         },
         "The downloaded pattern does not match its registry hash. Nothing was changed."},
    };
    for (const Case &c : cases) {
        fs::remove_all(project);
        EXPECT_EQ(c.act(), c.sentence) << c.name;
    }

    // A slug taken by an unlinked file: the platform's exists error, and the
    // file stays.
    fs::remove_all(project);
    localFile("error-handling.md", plainText);
    EXPECT_THROW(installRegistryPattern(store, registryCopy("New."), std::nullopt, nullptr), std::system_error);
    EXPECT_EQ(readWholeFile(folder / "error-handling.md"), plainText);
}

TEST_F(RegistryPatternFilesTest, TheWholeFileMayReachTwoMebibytesAndNoMore)
{
    // The text around the body, for a name and keys of fixed length.
    RegistryPattern probe = registryCopy("x");
    installRegistryPattern(store, probe, std::nullopt, nullptr);
    const std::size_t around = readWholeFile(folder / "error-handling.md").size() - 1;
    fs::remove_all(project);

    const std::size_t limit = 2'097'152;
    RegistryPattern fits = registryCopy(std::string(limit - around, 'x'));
    fits.contentHash = RegistryPattern::hash(*fits.content);
    RegistryPattern over = registryCopy(std::string(limit - around + 1, 'x'));
    over.contentHash = RegistryPattern::hash(*over.content);
    // The copy's own content may not pass the reader's limit either, so the
    // hash is the same length in both and only the body differs.
    ASSERT_EQ(fits.contentHash->size(), probe.metadataHash().size());
    EXPECT_EQ(testing::failureOf([&] { installRegistryPattern(store, over, std::nullopt, nullptr); }),
              "This pattern exceeds the 2 MB editing limit.");
    EXPECT_FALSE(fs::exists(folder / "error-handling.md"));
    installRegistryPattern(store, fits, std::nullopt, nullptr);
    EXPECT_EQ(fs::file_size(folder / "error-handling.md"), limit);
}

TEST_F(RegistryPatternFilesTest, PublishContentSendsTheSixSharedKeysOnly)
{
    const GovernanceItem item = localFile("errors.md", "---\nname: Errors\nglobs:\n- lib/**\nregistryId: p1\n"
                                                       "version: 3\ncategories:\n- b\n- a\n---\nBody.\n");
    EXPECT_EQ(registryPublishContent(store, item, "private").toStdString(),
              "---\ncategories:\n- b\n- a\ndescription: ''\nmatch: ''\nname: Errors\nversion: 3\n"
              "visibility: private\n---\n\nBody.\n");
    EXPECT_EQ(testing::failureOf([&] { (void)registryPublishContent(store, item, "Public"); }),
              "Invalid publish request.");
}

TEST_F(RegistryPatternFilesTest, RecordingAPublicationWritesTheRegistryKeysOverTheFilesOwnBody)
{
    const GovernanceItem item = localFile("errors.md", "---\nname: Errors\nglobs:\n- lib/**\n---\nBody.\n");
    RegistryPattern answer = registryCopy("ignored");
    answer.content.reset();
    answer.name = "Errors";
    answer.contentHash = RegistryPattern::hash("Body.");
    const GovernanceItem written = recordRegistryPublication(store, answer, item, std::nullopt, &updates);
    EXPECT_EQ(written.registryID, "p1");
    EXPECT_EQ(written.version, 2);
    EXPECT_EQ(written.lastSyncedHash, answer.contentHash);
    EXPECT_EQ(written.lastSyncedMetadataHash, answer.metadataHash());
    EXPECT_EQ(written.content, "Body.");
    EXPECT_NE(readWholeFile(item.url).find("globs:\n- lib/**\n"), std::string::npos);

    RegistryPattern otherBody = answer;
    otherBody.contentHash = RegistryPattern::hash("Other.");
    EXPECT_EQ(testing::failureOf([&] { recordRegistryPublication(store, otherBody, written, std::nullopt, nullptr); }),
              "The published content differs from the local version. Reload the registry before continuing.");
    RegistryPattern otherID = answer;
    otherID.id = "p2";
    EXPECT_EQ(testing::failureOf([&] { recordRegistryPublication(store, otherID, written, std::nullopt, nullptr); }),
              "Registry identity changed unexpectedly.");
}

} // namespace
} // namespace quorl
