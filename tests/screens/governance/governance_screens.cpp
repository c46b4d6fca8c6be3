#include "core/files/file_access.h"
#include "core/notification_hub.h"
#include "governance/governance_store.h"
#include "governance/governance_updates.h"
#include "lifecycle/pages/governance/governance_git_history.h"
#include "lifecycle/pages/governance/governance_matching_files.h"
#include "lifecycle/pages/governance/governance_readme_notice.h"
#include "platform/desktop/document_opener.h"
#include "screens/screen_catalog.h"
#include "support/test_paths.h"
#include "support/views/view_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdlib>

namespace quorl::testing {

namespace {

namespace fs = std::filesystem;

class GovernanceSceneDocuments final : public DocumentOpener {
public:
    void open(const QUrl &) override {}
};

// A scene over files of its own: the folder lives as long as the scene.
class GovernanceFolderScene final : public QWidget {
public:
    GovernanceFolderScene() { (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0); }

    fs::path folder() const { return fs::weakly_canonical(fs::path(m_folder.path().toStdString())); }
    void show(QWidget *content) { layout()->addWidget(content); }
    // Keeps the loop turning until the sheet has what it went to fetch,
    // since a scene is drawn as soon as it is built.
    static void awaitLoad(const std::function<bool()> &loaded)
    {
        QElapsedTimer waited;
        waited.start();
        while (!loaded() && waited.elapsed() < 20'000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }

private:
    QTemporaryDir m_folder;
};

// Commits with fixed dates and author, so the picture stays the same.
void governanceSceneGit(const fs::path &folder, const QStringList &arguments, const QString &date)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_AUTHOR_DATE"), date);
    environment.insert(QStringLiteral("GIT_COMMITTER_DATE"), date);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(QStringLiteral("/usr/bin/git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Ada Byron"),
                                                              QStringLiteral("-c"),
                                                              QStringLiteral("user.email=ada@shop.invalid")}
                                                      + arguments);
    process.waitForFinished(60'000);
}

GovernanceMatcherSetup governanceSceneMatcher()
{
    GovernanceMatcherSetup setup;
    setup.developmentResources = testSourcePath("../resources");
    setup.environment["PATH"] = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin";
    return setup;
}

GovernanceItem governanceSceneItem(const fs::path &project, std::vector<std::string> globs)
{
    GovernanceItem item;
    item.url = project / ".quorl/patterns/form-fields.md";
    item.kind = GovernanceKind::patterns;
    item.name = "Form fields are labelled";
    item.globs = std::move(globs);
    return item;
}

enum class MatchingScene { listed, placeholder, failed };

QWidget *matchingFiles(MatchingScene kind)
{
    static GovernanceSceneDocuments documents;
    auto *scene = new GovernanceFolderScene;
    const fs::path project = scene->folder() / "shop";
    for (const char *file : {"src/forms/address.ts", "src/forms/name-field.ts", "src/forms/payment/card-number.ts",
                             "src/forms/payment/expiry.ts", "src/checkout/totals.ts", "node_modules/x/forms/y.ts"})
        writeFileAtomically(project / file, "export {};\n");
    GovernanceMatcherSetup setup = governanceSceneMatcher();
    if (kind == MatchingScene::failed) {
        // No script anywhere: the sentence of a build without the matcher.
        setup.developmentResources = scene->folder() / "nowhere";
        setup.environment["PATH"] = (scene->folder() / "nowhere").string();
    }
    const std::vector<std::string> globs = kind == MatchingScene::placeholder
                                               ? std::vector<std::string>{}
                                               : std::vector<std::string>{"src/forms/**"};
    auto *sheet = new GovernanceMatchingFiles(project, governanceSceneItem(project, globs), setup, documents, nullptr,
                                              [] {});
    scene->show(sheet);
    GovernanceFolderScene::awaitLoad([sheet] { return sheet->paths() || sheet->error(); });
    return scene;
}

QWidget *fileHistory(ViewFixture &fixture)
{
    auto *scene = new GovernanceFolderScene;
    const fs::path project = scene->folder() / "shop";
    const fs::path file = project / "docs/money-is-whole-cents.md";
    writeFileAtomically(project / "docs/money.md", "---\nname: Money\n---\nWhole cents.\n");
    const QString first = QStringLiteral("2026-12-14T09:12:00Z");
    governanceSceneGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"),
                                 QStringLiteral("main")}, first);
    governanceSceneGit(project, {QStringLiteral("add"), QStringLiteral(".")}, first);
    governanceSceneGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                                 QStringLiteral("Add the money principle")}, first);
    writeFileAtomically(project / "docs/money.md", "---\nname: Money\n---\nWhole cents, rounded once.\n");
    const QString second = QStringLiteral("2026-12-16T14:40:00Z");
    governanceSceneGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-am"),
                                 QStringLiteral("Round money once, at the end of the cart")}, second);
    const QString third = QStringLiteral("2026-12-18T11:05:00Z");
    governanceSceneGit(project, {QStringLiteral("mv"), QStringLiteral("docs/money.md"),
                                 QStringLiteral("docs/money-is-whole-cents.md")}, third);
    governanceSceneGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                                 QStringLiteral("Name the money principle after its rule")}, third);
    GovernanceItem item = governanceSceneItem(project, {});
    item.url = file;
    item.kind = GovernanceKind::principles;
    item.name = "Money is whole cents";
    auto *sheet = new GovernanceGitHistory(project, item, fixture.clock, [] {});
    scene->show(sheet);
    GovernanceFolderScene::awaitLoad([sheet] { return sheet->commits() || sheet->error(); });
    return scene;
}

// The record of changes behind the notice lives with the scene.
class ReadmeNoticeScene final : public QWidget {
public:
    ReadmeNoticeScene()
    {
        const fs::path project = fs::weakly_canonical(fs::path(m_folder.path().toStdString())) / "shop";
        writeFileAtomically(project / "docs/money.md", "---\nname: Money\n---\nWhole cents.\n");
        writeFileAtomically(project / "README.md", "# Shop \xff\n");
        m_updates.sync(GovernanceStore(project, GovernanceKind::principles));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new GovernanceReadmeNotice(project, m_updates));
        column->addStretch(1);
    }

private:
    QTemporaryDir m_folder;
    NotificationHub m_hub;
    GovernanceUpdates m_updates{m_hub};
};

} // namespace

void addGovernanceScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("governance");
    catalog.add({area, QStringLiteral("matching-files"), {760, 570},
                 [](ViewFixture &) { return matchingFiles(MatchingScene::listed); }});
    catalog.add({area, QStringLiteral("matching-files-no-globs"), {760, 570},
                 [](ViewFixture &) { return matchingFiles(MatchingScene::placeholder); }});
    catalog.add({area, QStringLiteral("matching-files-error"), {760, 570},
                 [](ViewFixture &) { return matchingFiles(MatchingScene::failed); }});
    catalog.add({area, QStringLiteral("file-history"), {780, 600}, fileHistory});
    catalog.add({area, QStringLiteral("readme-notice"), {760, 120}, [](ViewFixture &) {
                     return new ReadmeNoticeScene;
                 }});
}

} // namespace quorl::testing
