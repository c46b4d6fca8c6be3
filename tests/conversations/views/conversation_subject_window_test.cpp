#include "conversations/views/conversation_subject_window.h"

#include "app/conversations/conversation_runtime.h"
#include "platform/views/scene_registry.h"
#include "support/manual_clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace quorl {
namespace {

namespace fs = std::filesystem;

const std::string storyID = "2C5E7A10-4B3D-4E8F-9A1B-0C2D3E4F5A6B";

class ConversationSubjectWindowTest : public ::testing::Test {
protected:
    ConversationSubjectWindowTest()
    {
        project = fs::path(folder.path().toStdString()) / "shop";
        fs::create_directories(project / ".quorl/patterns/naming");
        fs::create_directories(project / ".quorl/patterns-old");
        fs::create_directories(project / "docs");
        fs::create_directories(project.parent_path() / "elsewhere");
        // A folder of the project that leads into its patterns, and one
        // that leads out of the project.
        fs::create_directory_symlink(project / ".quorl/patterns/naming", project / "docs/naming-link");
        fs::create_directory_symlink(project.parent_path() / "elsewhere", project / "docs/outside-link");
    }

    ConversationSubjectWindow::Target targetOf(std::optional<AgentToolSubject> subject,
                                               std::optional<std::string> document, bool preview = false,
                                               std::optional<fs::path> workflow = std::nullopt)
    {
        Conversation record = Conversation::create(Provider::claude, (project.parent_path() / "worktree").string(),
                                                   clock.now());
        record.workflowProject = workflow.value_or(project).string();
        record.role = ConversationRole::developer;
        record.subject = std::move(subject);
        record.document = std::move(document);
        ConversationRuntime runtime(record, clock);
        id = runtime.id();
        return ConversationSubjectWindow::target(runtime, preview);
    }

    QTemporaryDir folder;
    fs::path project;
    testing::ManualClock clock;
    QUuid id;
};

TEST_F(ConversationSubjectWindowTest, AStoryEpicOrItemOpensItsWindowAndAnythingElseTheConversationsOwn)
{
    const QUuid uuid = QUuid::fromString(QString::fromStdString(storyID));
    using Target = ConversationSubjectWindow::Target;
    struct Case {
        const char *name;
        std::optional<AgentToolSubject> subject;
        std::function<Target()> expected;
    };
    const Case cases[] = {
        {"story", AgentToolSubject{"story", storyID},
         [&] { return Target(WorkPopoutTarget{project.string(), std::nullopt, uuid, std::nullopt, std::nullopt}); }},
        {"epic", AgentToolSubject{"epic", storyID},
         [&] {
             return Target(WorkPopoutTarget{project.string(), uuid, std::nullopt,
                                            EpicSection{EpicSection::Kind::coordinator, std::nullopt}, std::nullopt});
         }},
        {"item", AgentToolSubject{"item", storyID},
         [&] {
             return Target(LifecycleDetailTarget{project.string(), LifecycleDetailTarget::Kind::item, uuid,
                                                 std::nullopt});
         }},
        {"release", AgentToolSubject{"release", storyID},
         [&] { return Target(ConversationWindowTarget{id, false, std::nullopt}); }},
        {"a story id that is no UUID", AgentToolSubject{"story", "S-12"},
         [&] { return Target(ConversationWindowTarget{id, false, std::nullopt}); }},
        {"kinds are exact", AgentToolSubject{"Story", storyID},
         [&] { return Target(ConversationWindowTarget{id, false, std::nullopt}); }},
        {"no subject", std::nullopt, [&] { return Target(ConversationWindowTarget{id, false, std::nullopt}); }},
    };
    for (const Case &c : cases) {
        const Target target = targetOf(c.subject, std::nullopt);
        EXPECT_EQ(target, c.expected()) << c.name;
    }
    const Target sample = targetOf(std::nullopt, std::nullopt, true);
    ASSERT_TRUE(std::holds_alternative<ConversationWindowTarget>(sample));
    EXPECT_TRUE(std::get<ConversationWindowTarget>(sample).preview);
    EXPECT_EQ(std::get<ConversationWindowTarget>(sample).inspector, std::nullopt);
    EXPECT_EQ(ConversationSubjectWindow::sceneId(sample), QStringLiteral("conversation"));
}

TEST_F(ConversationSubjectWindowTest, ADocumentOpensOnlyInsideTheProjectAsAPatternOrAPrinciple)
{
    struct Case {
        const char *document;
        std::optional<GovernanceKind> kind;
        const char *file;
    };
    const Case cases[] = {
        {".quorl/patterns/naming/files.md", GovernanceKind::patterns, ".quorl/patterns/naming/files.md"},
        {"./.quorl/patterns/../patterns/x.md", GovernanceKind::patterns, ".quorl/patterns/x.md"},
        {"docs/naming-link/files.md", GovernanceKind::patterns, "docs/naming-link/files.md"},
        {".quorl/patterns-old/files.md", GovernanceKind::principles, ".quorl/patterns-old/files.md"},
        {"docs/clarity.md", GovernanceKind::principles, "docs/clarity.md"},
        {"../elsewhere/secret.md", std::nullopt, ""},
        {"docs/outside-link/secret.md", std::nullopt, ""},
        {"/etc/passwd", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        // The document wins over the subject.
        const auto target = targetOf(AgentToolSubject{"story", storyID}, std::string(c.document));
        if (!c.kind) {
            EXPECT_EQ(target, ConversationSubjectWindow::Target(ConversationWindowTarget{id, false, std::nullopt}))
                << c.document;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<GovernanceWindowTarget>(target)) << c.document;
        const auto &document = std::get<GovernanceWindowTarget>(target);
        EXPECT_EQ(document.kind, *c.kind) << c.document;
        EXPECT_EQ(document.project, project) << c.document;
        EXPECT_EQ(document.file, project / c.file) << c.document;
    }
}

TEST_F(ConversationSubjectWindowTest, OpeningATargetWithoutItsWindowOpensTheConversationsOwn)
{
    SceneRegistry scenes;
    std::vector<QString> opened;
    const auto declare = [&](const char *id) {
        scenes.declare(Scene{QString::fromLatin1(id), QString(), SceneKind::windowGroup, {}, {}, SceneStyle::standard,
                             [&opened, id](const std::optional<WindowValue> &value) {
                                 opened.push_back(QString::fromLatin1(id) + QLatin1Char(' ') + value->identity);
                                 return new QWidget;
                             }});
    };
    declare("conversation");
    const auto target = targetOf(AgentToolSubject{"story", storyID}, std::nullopt);
    const ConversationWindowTarget own{id, false, std::nullopt};
    ConversationSubjectWindow::open(target, own, scenes);
    declare("lifecycle-work");
    ConversationSubjectWindow::open(target, own, scenes);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QStringLiteral("conversation ") + windowIdentity(own));
    EXPECT_EQ(opened[1], QStringLiteral("lifecycle-work ") + windowIdentity(std::get<WorkPopoutTarget>(target)));

    // An epic's window asked for at another section is the same window.
    const auto epic = targetOf(AgentToolSubject{"epic", storyID}, std::nullopt);
    WorkPopoutTarget atPlan = std::get<WorkPopoutTarget>(epic);
    atPlan.section = EpicSection{EpicSection::Kind::plan, std::nullopt};
    ConversationSubjectWindow::open(epic, own, scenes);
    ConversationSubjectWindow::open(atPlan, own, scenes);
    EXPECT_EQ(scenes.windows(QStringLiteral("lifecycle-work")).size(), 2u) << "the story's and the epic's";
    for (const char *scene : {"conversation", "lifecycle-work"})
        for (QWidget *window : scenes.windows(QString::fromLatin1(scene)))
            delete window;
}

} // namespace
} // namespace quorl
