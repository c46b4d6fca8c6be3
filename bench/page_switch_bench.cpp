#include "bench_scale.h"
#include "large_project_model.h"

#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "app/workspace_catalog.h"
#include "core/files/file_access.h"
#include "core/processes/serial_executor.h"
#include "core/workspace_section.h"
#include "governance/governance_updates.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "platform/browsers/browser_opener.h"
#include "platform/desktop/document_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "platform/views/scene_registry.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/releases/release_composition_operations.h"
#include "record/releases/release_progression_operations.h"
#include "record/releases/release_queries.h"
#include "record/setup/environment.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "registry/registry_account.h"
#include "registry/registry_library.h"
#include "resident_memory.h"
#include "widget_benchmarks.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// As many pattern files as a project that has long kept its library.
const int libraryPatterns = bench::scaled(200);

// The first releases of the working order under way, as the board shows a
// project that releases often: each has its version's branch in the
// project's repository, and each of its epics an environment on a branch of
// its own, every other one merged into the release's branch, so the
// board's load asks git about every line of them.
constexpr int releasesUnderWay = 3;

// Runs git in the project's folder; what it printed.
QString releaseGit(const fs::path &project, const QStringList &arguments)
{
    QProcess git;
    git.start(QStringLiteral("git"), QStringList{QStringLiteral("-C"), QString::fromStdString(project.string()),
                                                 QStringLiteral("-c"), QStringLiteral("user.name=Bench"),
                                                 QStringLiteral("-c"), QStringLiteral("user.email=bench@quorl.invalid")}
                                         + arguments);
    git.waitForFinished(60'000);
    return QString::fromUtf8(git.readAllStandardOutput()).trimmed();
}

// A repository of one commit on main, released as v1.0.0; each branch named
// with a commit of its own on top of main, or at main when it is merged.
void makeReleaseRepository(const fs::path &project, const std::map<std::string, bool> &branchesMerged)
{
    releaseGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    releaseGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
                         QStringLiteral("-m"), QStringLiteral("Start")});
    releaseGit(project, {QStringLiteral("tag"), QStringLiteral("v1.0.0")});
    for (const auto &[branch, merged] : branchesMerged) {
        QString commit = QStringLiteral("main");
        if (!merged)
            commit = releaseGit(project, {QStringLiteral("commit-tree"), QStringLiteral("main^{tree}"),
                                          QStringLiteral("-p"), QStringLiteral("main"), QStringLiteral("-m"),
                                          QString::fromStdString(branch)});
        releaseGit(project, {QStringLiteral("branch"), QString::fromStdString(branch), commit});
    }
}

Environment releaseEnvironment(std::int64_t index, const fs::path &project, const std::string &branch)
{
    return Environment(index, EnvironmentMode::worktree, (project / "worktrees" / std::to_string(index)).string(),
                       branch, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt, std::nullopt, std::nullopt, EnvironmentStatus::up);
}

// The epics in progress gated and waiting for a release, and planned
// releases of them two by two; the first of them under way.
void planReleases(ProjectStore &store, const fs::path &project)
{
    auto planning = store.transaction([&project](StoreSession &session) {
        const std::map<QUuid, Date> released = epicReleaseTimes(session);
        std::map<std::string, bool> branchesMerged;
        std::vector<QUuid> pair;
        int releases = 0;
        std::int64_t environments = 0;
        for (Epic epic : session.list<Epic>()) {
            if (!epic.pickedUpAt || released.contains(epic.id))
                continue;
            for (const EpicStage stage : {EpicStage::phases, EpicStage::gate})
                session.insertRow(StageCompletion(Stage::epic(stage), epic.id, session.now(), Party::quorl(), std::nullopt));
            pair.push_back(epic.id);
            if (pair.size() < 2)
                continue;
            const Release release = createRelease(session, ReleaseKind::minor, pair);
            if (releases < releasesUnderWay) {
                const std::string version = "1." + std::to_string(releases + 1) + ".0";
                branchesMerged["release/" + version] = true;
                for (const QUuid &id : pair) {
                    Epic inRelease = session.require<Epic>(id);
                    const std::string branch = "epic/" + std::to_string(environments);
                    branchesMerged[branch] = environments % 2 == 0;
                    inRelease.environmentID = session.insertRow(releaseEnvironment(++environments, project, branch)).id;
                    session.updateRow(inRelease);
                }
                const Environment checkout = session.insertRow(releaseEnvironment(++environments, project, "release/" + version));
                startRelease(session, release.id, Party::quorl());
                beginRelease(session, release.id, *ReleaseVersion::parse(version), "HEAD", checkout.id);
            }
            ++releases;
            pair.clear();
        }
        return branchesMerged;
    });
    makeReleaseRepository(project, QCoro::waitFor(std::move(planning)));
}

void writePatterns(const fs::path &project)
{
    for (int index = 0; index < libraryPatterns; ++index)
        writeFileAtomically(project / ".quorl/patterns" / ("pattern-" + std::to_string(index) + ".md"),
                            "---\nname: Pattern " + std::to_string(index) + "\nmatchCriteria:\n  globs:\n  - src/module"
                                + std::to_string(index) + "/**\n---\nWhat the module " + std::to_string(index)
                                + " keeps.\n");
}

// When the main thread last did work of its own: a page is finished once
// its loads have landed and it is drawn, that is once the record's worker
// has no read left and no event but this watch's own tick has come for a
// while. Quiet alone is not enough: a read that outlasts the quiet lands in
// a later switch, after its page has gone, and that switch then counts the
// other page's wait. The tick after an event marks
// when its handling ended; the longest gap between two ticks is the
// longest stretch the main thread went without turning its loop, as
// MainThreadProbe measures it.
class MainThreadWork final : public QObject {
public:
    MainThreadWork()
    {
        m_clock.start();
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, this, [this] {
            const double at = now();
            m_longest = std::max(m_longest, at - m_lastTick);
            m_lastTick = at;
            if (m_handled) {
                m_lastWork = at;
                m_handled = false;
            }
        });
        m_tick.start();
        qApp->installEventFilter(this);
    }
    ~MainThreadWork() override { qApp->removeEventFilter(this); }

    double now() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    // In milliseconds, since the last call.
    double takeLongest()
    {
        const double longest = std::max(m_longest, now() - m_lastTick);
        m_longest = 0;
        m_lastTick = now();
        return longest;
    }

    // Turns the loop until the record's worker has been idle and no event
    // has come for `quiet` milliseconds, or `limit` have passed; when the
    // last one's handling ended. A read's end resumes its reader on the main
    // thread; the quiet is counted from the worker's idling too, and an
    // event is waited on until the tick after it has marked its end, so
    // neither a landing read nor a step longer than the quiet is missed.
    double settle(double quiet, double limit)
    {
        const double start = now();
        m_lastWork = start;
        m_handled = false;
        double idleSince = start;
        for (;;) {
            if (SerialExecutor::jobsInFlight() > 0)
                idleSince = now();
            if ((!m_handled && now() - std::max(m_lastWork, idleSince) >= quiet) || now() - start >= limit)
                break;
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return m_lastWork;
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (receiver != &m_tick && !qtCacheSweep(*receiver, *event))
            m_handled = true;
        return QObject::eventFilter(receiver, event);
    }

private:
    // Qt's font and pixmap caches sweep themselves on timers of their own,
    // armed by whatever filled them long before: one often fires a hundred
    // milliseconds into a switch whose page was drawn in five, with no read
    // in flight, and would count as that page's finish. Their time still
    // counts in the longest step. Neither class is public, so they are told
    // by their type's name.
    static bool qtCacheSweep(QObject &receiver, const QEvent &event)
    {
        if (event.type() != QEvent::Timer)
            return false;
        const std::string_view type = typeid(receiver).name();
        return type.find("QFontCache") != std::string_view::npos || type.find("QPMCache") != std::string_view::npos;
    }

    QElapsedTimer m_clock;
    QTimer m_tick;
    double m_lastWork = 0;
    double m_lastTick = 0;
    double m_longest = 0;
    bool m_handled = false;
};

// A running stage animates for as long as it shows, and its frames would
// keep the loop from ever going quiet: the benchmark holds every animation
// at its first frame, so a page is finished once what it loaded is drawn.
class StillAnimations final : public QAnimationDriver {
public:
    StillAnimations() { install(); }
    ~StillAnimations() override { uninstall(); }
};

class QuietBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &, DesktopOpenFailed) override {}
    void alert(const BrowserOpenFailure &) override {}
};

class NoDocuments final : public DocumentOpener {
public:
    void open(const QUrl &) override {}
};

// A project window's page area over the generated record: the section's
// page made from the pages the program hands its workspaces, in place of
// the page shown before, as a click on its tab does.
struct PageArea {
    PageArea(AppModel &session, testing::AppModelFixture &fixture)
        : session(session), updates(fixture.hub),
          secrets(fs::path(fixture.temporary.path().toStdString()) / "sign-in.json"),
          registry(std::make_unique<RegistryAccount>(
                       std::nullopt, RegistryAccount::Services{fixture.clock, browser, secrets, nullptr, RegistryHTTP(), {}, 0, {}}),
                   RegistryLibrary::Services{fixture.clock, fs::path(fixture.temporary.path().toStdString()) / "journal"}),
          overview(fixture.clock)
    {
        LifecyclePageHosts hosts;
        hosts.scenes = &scenes;
        hosts.registry = [this] { return &registry; };
        hosts.governanceUpdates = &updates;
        pages = lifecycleSectionPages(documents, hosts);
        column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        window.resize(1280, 820);
        window.show();
        QApplication::processEvents();
    }

    void show(WorkspaceSection section)
    {
        delete page;
        page = pages(session, section, WorkspacePageInputs{overview, catalog}, &window);
        if (page)
            column->addWidget(page, 1);
    }

    AppModel &session;
    SceneRegistry scenes;
    GovernanceUpdates updates;
    QuietBrowser browser;
    OwnerFileSecretStore secrets;
    RegistryLibrary registry;
    NoDocuments documents;
    LifecycleOverviewModel overview;
    const WorkspaceSnapshot catalog;
    WorkspacePageMaker pages;
    QWidget window;
    QVBoxLayout *column = nullptr;
    QWidget *page = nullptr;
};

// A switch to `section` from the Home page: the click to the finished
// page, and the longest stretch the main thread went without turning its
// loop meanwhile. Each switch is printed too, with what the process holds
// after it, as a slow or large one among others shows only there: a
// person's first switch to a page counts as much as the later ones.
void pageSwitch(benchmark::State &state, PageArea &area, WorkspaceSection section, const char *name)
{
    MainThreadWork work;
    double longestFinish = 0;
    double longestStep = 0;
    int switchNumber = 0;
    for (auto _ : state) {
        area.show(WorkspaceSection::home);
        work.settle(300, 60'000);
        work.takeLongest();
        const double clicked = work.now();
        area.show(section);
        const double finished = work.settle(300, 60'000) - clicked;
        const double step = work.takeLongest();
        longestFinish = std::max(longestFinish, finished);
        longestStep = std::max(longestStep, step);
        state.SetIterationTime(finished / 1e3);
        std::fprintf(stderr,
                     "PageSwitchTo%s switch %d: finished in %.1f ms, longest main-thread step %.1f ms, "
                     "resident %.1f MB\n",
                     name, ++switchNumber, finished, step, bench::residentMegabytes());
    }
    state.counters["longest_finish_ms"] = longestFinish;
    state.counters["longest_main_thread_step_ms"] = longestStep;
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    quorl::WidgetBenchmarks benchmarks(argc, argv);
    if (benchmarks.refused())
        return 1;
    quorl::WorkRecordSize size;
    size.stories = 5'000;
    quorl::LargeProjectModel model(size);
    quorl::writePatterns(model.folder());
    quorl::planReleases(*model.project().store, model.folder());
    quorl::AppModel *session = model.openSession();
    if (!session)
        return 1;
    const quorl::StillAnimations still;
    quorl::PageArea area(*session, model.fixture());
    using quorl::WorkspaceSection;
    const std::pair<const char *, WorkspaceSection> sections[] = {
        {"Home", WorkspaceSection::home},         {"Releases", WorkspaceSection::releases},
        {"Planning", WorkspaceSection::planning}, {"Epics", WorkspaceSection::epics},
        {"Stories", WorkspaceSection::stories},   {"Tests", WorkspaceSection::tests},
        {"Surfaces", WorkspaceSection::surfaces}, {"Coverage", WorkspaceSection::coverage},
        {"Patterns", WorkspaceSection::patterns}, {"Principles", WorkspaceSection::principles},
        {"Services", WorkspaceSection::processes}, {"Search", WorkspaceSection::search},
    };
    for (const auto &[name, section] : sections)
        benchmark::RegisterBenchmark((std::string("PageSwitchTo") + name).c_str(),
                                     [&area, section, name](benchmark::State &state) {
                                         quorl::pageSwitch(state, area, section, name);
                                     })
            ->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
    return benchmarks.run();
}
