#include "app/app_settings.h"
#include "app/conversations/conversation_runtime.h"
#include "app_model_fixture.h"
#include "conversations/conversation_standing.h"
#include "core/conversations/conversation_repository.h"
#include "core/files/file_access.h"
#include "governance/governance_authoring.h"
#include "governance/governance_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AppModelDocuments : public ::testing::Test, protected testing::AppModelFixture {
protected:
    GovernanceItem item(const fs::path &file, std::string name, GovernanceKind kind = GovernanceKind::patterns)
    {
        GovernanceItem made;
        made.url = file;
        made.kind = kind;
        made.name = std::move(name);
        return made;
    }

    std::shared_ptr<ConversationRuntime> listDocument(AppModel &model, const std::string &project,
                                                      const std::string &document, const std::string &title)
    {
        auto runtime = listConversation(model, title, project);
        Conversation record = runtime->record();
        record.document = document;
        runtime->setRecord(record);
        return runtime;
    }

    // Makes the conversation list refuse every later save of one record, as a
    // disk that fails one write.
    void refuseSaving(const QUuid &id)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open((state / "quorl.sqlite").c_str(), &db), SQLITE_OK);
        const std::string key = id.toString(QUuid::WithoutBraces).toStdString();
        const std::string sql = "CREATE TRIGGER refuse_one BEFORE UPDATE ON conversations WHEN lower(OLD.id) = lower('"
                                + key + "') BEGIN SELECT RAISE(ABORT, 'the disk refused the write'); END;";
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

TEST_F(AppModelDocuments, OpensOneSavedAdHocClaudeConversationPerDocumentHoweverTheProjectIsWritten)
{
    const fs::path project = makeProject("site");
    auto root = makeRoot();
    AppSettings settings = root->settings();
    settings.set(AgentDefaults{"opus", "high", "acceptEdits"}, ConversationRole::adhoc);
    root->setSettings(settings);
    const GovernanceItem money = item(project / ".quorl/patterns/money.md", "Money");

    EXPECT_EQ(root->documentConversation(money, project), nullptr);
    auto opened = root->openDocumentConversation(money, project);
    ASSERT_NE(opened, nullptr);
    const Conversation &record = opened->record();
    EXPECT_EQ(record.provider, Provider::claude);
    EXPECT_EQ(record.role, ConversationRole::adhoc);
    EXPECT_EQ(record.subject, std::nullopt);
    EXPECT_EQ(record.workflowProject, std::nullopt);
    EXPECT_EQ(record.sessionID, std::nullopt);
    EXPECT_EQ(record.title, "Money");
    EXPECT_EQ(record.project, project.string());
    EXPECT_EQ(record.document, ".quorl/patterns/money.md");
    EXPECT_EQ(opened->model(), "opus");
    EXPECT_EQ(opened->permissionMode(), "acceptEdits");
    EXPECT_EQ(root->conversations().front(), opened);
    // Opening sends nothing; the saved list holds the record.
    EXPECT_TRUE(client.dispatches.empty());
    EXPECT_EQ(ConversationRepository(state / "quorl.sqlite").all(), std::vector<Conversation>{record});

    for (const fs::path &written : {fs::path(project.string() + "/"), project / "." / ".." / "site"}) {
        SCOPED_TRACE(written.string());
        EXPECT_EQ(root->openDocumentConversation(money, written), opened);
    }
    EXPECT_EQ(root->conversations().size(), 1u);
}

TEST_F(AppModelDocuments, AFileNameThatIsNoUTF8OpensAConversationSavedAsUTF8Text)
{
    const fs::path project = makeProject("site");
    const std::string stem = "bad\xFF" "name";
    writeFileAtomically(project / ".quorl/patterns" / (stem + ".md"), "x");
    const GovernanceListing listing = GovernanceStore(project, GovernanceKind::patterns).list();
    ASSERT_EQ(listing.items.size(), 1u);
    const GovernanceItem bad = listing.items.front();
    ASSERT_EQ(bad.name, stem);
    auto root = makeRoot();

    auto opened = root->openDocumentConversation(bad, project);
    ASSERT_NE(opened, nullptr) << root->issue().value_or("");
    EXPECT_EQ(root->issue(), std::nullopt);
    EXPECT_EQ(opened->record().title, "bad\uFFFDname");
    EXPECT_EQ(opened->record().document, ".quorl/patterns/bad\uFFFDname.md");
    EXPECT_EQ(ConversationRepository(state / "quorl.sqlite").all(), std::vector<Conversation>{opened->record()});
    EXPECT_EQ(root->openDocumentConversation(bad, project), opened);

    // A rename away from the bad name finds the conversation by the same text.
    root->documentMoved(bad.url, item(project / ".quorl/patterns/good.md", "Good"), project);
    EXPECT_EQ(opened->record().document, ".quorl/patterns/good.md");
    EXPECT_EQ(opened->record().title, "Good");
    // And one onto a bad name keeps the saved text UTF-8.
    root->documentMoved(project / ".quorl/patterns/good.md", bad, project);
    EXPECT_EQ(root->issue(), std::nullopt);
    EXPECT_EQ(ConversationRepository(state / "quorl.sqlite").all().front().title, "bad\uFFFDname");
}

TEST_F(AppModelDocuments, WithoutAnEntryTheAdHocDefaultsBypassPermissions)
{
    const fs::path project = makeProject("site");
    auto root = makeRoot();
    auto opened = root->openDocumentConversation(item(project / "docs/cents.md", "Cents"), project);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->model(), "");
    EXPECT_EQ(opened->permissionMode(), "bypassPermissions");
}

TEST_F(AppModelDocuments, FindsTheLatestActiveConversationOfTheDocumentInItsOwnProjectOnly)
{
    const fs::path project = makeProject("site");
    auto root = makeRoot();
    const std::string document = ".quorl/patterns/money.md";
    auto elsewhere = listDocument(*root, makeProject("other").string(), document, "Other project");
    auto older = listDocument(*root, project.string(), document, "Older");
    auto tied = listDocument(*root, project.string(), document, "Tied");
    auto latest = listDocument(*root, project.string(), document, "Latest");
    auto otherFile = listDocument(*root, project.string(), ".quorl/patterns/naming.md", "Other file");
    const Date start = older->record().created;
    auto setActivity = [](ConversationRuntime &runtime, std::optional<Date> at) {
        Conversation record = runtime.record();
        record.lastActivity = at;
        runtime.setRecord(record);
    };
    setActivity(*elsewhere, start + 1h);
    setActivity(*otherFile, start + 1h);
    setActivity(*older, start + 5min);
    setActivity(*tied, start + 5min);
    const GovernanceItem money = item(project / document, "Money");
    // Equal keys: the one earlier in the list.
    EXPECT_EQ(root->documentConversation(money, project), older);
    setActivity(*latest, start + 10min);
    EXPECT_EQ(root->documentConversation(money, project), latest);
}

TEST_F(AppModelDocuments, WithoutStorageNothingIsOpenedOrSent)
{
    // A folder where the list's file belongs: nothing can open it.
    fs::create_directories(state / "quorl.sqlite");
    const fs::path project = makeProject("site");
    auto root = makeRoot();
    ASSERT_EQ(root->repository(), nullptr);
    const GovernanceItem money = item(project / ".quorl/patterns/money.md", "Money");
    EXPECT_EQ(root->writeDocument(money, project, "Write it."), nullptr);
    EXPECT_EQ(root->issue(), "Native conversation storage is unavailable.");
    EXPECT_TRUE(client.dispatches.empty());
    EXPECT_TRUE(root->conversations().empty());
}

TEST_F(AppModelDocuments, WritingSendsTheTurnAsThePersonsInTheConversationsOwnMode)
{
    const fs::path project = makeProject("site");
    auto root = makeRoot();
    const GovernanceItem money = item(project / ".quorl/patterns/money.md", "Money");
    auto runtime = root->writeDocument(money, project, "Write the pattern.");
    ASSERT_NE(runtime, nullptr);
    auto again = root->writeDocument(money, project, "Now the globs.");
    EXPECT_EQ(again, runtime);
    ASSERT_EQ(client.dispatches.size(), 2u);
    const DispatchRequest &sent = client.dispatches.front().request;
    EXPECT_EQ(client.dispatches.front().conversation, runtime->id());
    EXPECT_EQ(sent.text, "Write the pattern.");
    EXPECT_EQ(sent.permissionMode, "bypassPermissions");
    EXPECT_TRUE(sent.attachments.empty());
    // Quorl's words around the brief: never the person's, nor their draft.
    EXPECT_FALSE(sent.restoreDraftOnFailure());
    EXPECT_FALSE(sent.clearDraft());
    EXPECT_EQ(sent.sender(), std::optional<std::string>("Quorl"));
    EXPECT_EQ(QString::fromStdString(sent.id), QString::fromStdString(sent.id).toUpper());
    EXPECT_FALSE(QUuid::fromString(QString::fromStdString(sent.id)).isNull());
    EXPECT_NE(sent.id, client.dispatches.back().request.id);
}

TEST_F(AppModelDocuments, AMoveRewritesEveryConversationOfTheFileAndAFailedSaveStopsNoOther)
{
    const fs::path project = makeProject("site");
    auto root = makeRoot();
    const GovernanceItem money = item(project / ".quorl/patterns/money.md", "Money");
    auto first = root->openDocumentConversation(money, project);
    auto second = listDocument(*root, project.string(), ".quorl/patterns/money.md", "Renamed by the person");
    root->persist(*second);
    auto otherProject = listDocument(*root, makeProject("other").string(), ".quorl/patterns/money.md", "Other");
    auto otherFile = listDocument(*root, project.string(), ".quorl/patterns/naming.md", "Naming");
    ASSERT_NE(first, nullptr);
    refuseSaving(first->id());
    const RuntimeList order = root->conversations();

    root->documentMoved(project / ".quorl/patterns/money.md", item(project / ".quorl/patterns/cents.md", "Cents"),
                        fs::path(project.string() + "/"));

    for (const auto &moved : {first, second}) {
        EXPECT_EQ(moved->record().document, ".quorl/patterns/cents.md");
        EXPECT_EQ(moved->record().title, "Cents");
    }
    ASSERT_TRUE(root->issue());
    EXPECT_NE(root->issue()->find("the disk refused the write"), std::string::npos) << *root->issue();
    EXPECT_EQ(otherProject->record().document, ".quorl/patterns/money.md");
    EXPECT_EQ(otherFile->record().document, ".quorl/patterns/naming.md");
    EXPECT_EQ(root->conversations(), order);

    std::map<QUuid, Conversation> saved;
    for (const Conversation &record : ConversationRepository(state / "quorl.sqlite").all())
        saved[record.id] = record;
    EXPECT_EQ(saved[first->id()].document, ".quorl/patterns/money.md");
    EXPECT_EQ(saved[second->id()].document, ".quorl/patterns/cents.md");
    EXPECT_EQ(saved[second->id()].title, "Cents");
    // The next turn's standing names the file where it now is.
    EXPECT_EQ(ConversationStanding::text(second->record()), GovernanceAuthoring::standing(".quorl/patterns/cents.md"));
}

TEST_F(AppModelDocuments, AMoveFromOutsideTheProjectChangesNothing)
{
    const fs::path project = makeProject("site");
    auto root = makeRoot();
    auto runtime = listDocument(*root, project.string(), "/elsewhere/money.md", "Money");
    root->documentMoved("/elsewhere/money.md", item(project / ".quorl/patterns/cents.md", "Cents"), project);
    EXPECT_EQ(runtime->record().document, "/elsewhere/money.md");
    EXPECT_EQ(runtime->record().title, "Money");
    EXPECT_EQ(root->issue(), std::nullopt);
}

} // namespace
} // namespace quorl
