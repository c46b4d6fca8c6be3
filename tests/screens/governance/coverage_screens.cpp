#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "governance/coverage/coverage_model.h"
#include "governance/coverage/gated_library.h"
#include "governance/views/coverage_bars.h"
#include "governance/views/coverage_stats.h"
#include "governance/views/workspace_coverage.h"
#include "platform/desktop/document_opener.h"
#include "platform/desktop/file_reveal.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/git_setup.h"
#include "support/views/view_fixture.h"
#include "widgets/style/lifecycle_style.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

namespace fs = std::filesystem;

class CoverageNoDocuments final : public DocumentOpener {
public:
    void open(const QUrl &) override {}
};

class CoverageNoReveal final : public FileReveal {
public:
    void reveal(const QUrl &) override {}
};

// A matcher for the sample: a glob is a folder prefix ("src/cart/**") or a
// file suffix ("*.md"). Each call may wait for a gate or fail.
class SampleCoverageLibrary final : public GovernanceLibrary {
public:
    std::shared_ptr<CoverageGate> hold;
    bool fail = false;

    QCoro::Task<GovernanceListing> list(fs::path, GovernanceKind) override { co_return GovernanceListing{}; }
    QCoro::Task<GovernanceCovering> covering(fs::path, std::vector<std::string>,
                                            std::vector<std::vector<std::string>>) override
    {
        co_return {};
    }
    QCoro::Task<std::vector<std::vector<std::int64_t>>> classify(std::vector<std::string> files,
                                                                 std::vector<std::vector<std::string>> groups) override
    {
        if (std::shared_ptr<CoverageGate> gate = std::exchange(hold, nullptr); gate && !gate->isOpen)
            co_await qCoro(gate.get(), &CoverageGate::opened);
        if (fail)
            throw QuorlError("The project folder could not be read.");
        std::vector<std::vector<std::int64_t>> reply;
        for (const auto &globs : groups) {
            std::vector<std::int64_t> matched;
            for (std::size_t index = 0; index < files.size(); ++index)
                for (const std::string &glob : globs)
                    if (glob.starts_with("*.") ? files[index].ends_with(glob.substr(1))
                                               : files[index].starts_with(glob.substr(0, glob.size() - 2))) {
                        matched.push_back(std::int64_t(index));
                        break;
                    }
            reply.push_back(std::move(matched));
        }
        co_return reply;
    }
};

fs::path coverageSampleProject(ViewFixture &fixture)
{
    // Each drawing scans a folder of its own, in a session of its own with
    // its own matcher, all named "shop".
    static int drawings = 0;
    const fs::path project = fixture.app.makeProject("drawing-" + std::to_string(++drawings) + "/shop");
    const std::pair<const char *, int> files[] = {
        {"README.md", 42},           {"docs/setup.md", 80},          {"docs/pricing.md", 35},
        {"src/cart/totals.cpp", 260}, {"src/cart/totals.h", 48},      {"src/cart/rounding.cpp", 140},
        {"src/cart/discounts.cpp", 210}, {"src/api/routes.cpp", 320},  {"src/api/auth.cpp", 190},
        {"src/api/errors.cpp", 90},  {"src/web/page.tsx", 240},       {"src/web/style.css", 130},
        {"src/web/icons/cart.svg", 12}, {"tools/release.sh", 60},     {"tools/seed.py", 75},
        {"tests/cart_test.cpp", 180}, {"tests/api_test.cpp", 150},    {"Makefile", 30},
    };
    for (const auto &[path, lines] : files) {
        std::string text;
        for (int line = 0; line < lines; ++line)
            text += "line of text\n";
        writeTestFile(project / path, text);
    }
    return project;
}

std::vector<GovernanceItem> coverageSampleItems(const fs::path &project)
{
    auto item = [&project](GovernanceKind kind, const char *file, const char *name, std::string folder,
                           std::vector<std::string> globs) {
        GovernanceItem made;
        made.kind = kind;
        made.url = project / file;
        made.name = name;
        made.folder = std::move(folder);
        made.globs = std::move(globs);
        return made;
    };
    return {
        item(GovernanceKind::patterns, ".quorl/patterns/money.md", "Money is counted in cents", {},
             {"src/cart/**"}),
        item(GovernanceKind::patterns, ".quorl/patterns/errors.md", "Errors carry their cause", {},
             {"src/api/**", "src/cart/**"}),
        item(GovernanceKind::principles, "docs/principles/plain.md", "Plain words for people", "writing",
             {"*.md", "src/cart/**"}),
    };
}

struct CoverageScene {
    AppModel *session;
    std::shared_ptr<SampleCoverageLibrary> library;
    fs::path project;
};

CoverageScene coverageScene(ViewFixture &fixture)
{
    CoverageScene scene;
    scene.project = coverageSampleProject(fixture);
    scene.session = openSettledSceneSession(fixture.root(), scene.project);
    scene.library = std::make_shared<SampleCoverageLibrary>();
    // The page reaches the session's model, which this puts in place first.
    new CoverageModel(scene.library, fixture.clock, scene.session);
    return scene;
}

WorkspaceCoverage *coveragePage(CoverageScene &scene, std::vector<GovernanceItem> items)
{
    static CoverageNoDocuments documents;
    return new WorkspaceCoverage(*scene.session, std::move(items),
                                 {documents, std::make_shared<CoverageNoReveal>(), {}, std::chrono::milliseconds(400)});
}

QWidget *selectedFilePage(ViewFixture &fixture)
{
    CoverageScene scene = coverageScene(fixture);
    CoverageModel &model = CoverageModel::of(*scene.session);
    const std::vector<GovernanceItem> items = coverageSampleItems(scene.project);
    QCoro::waitFor(model.rescan(scene.project, items));
    WorkspaceCoverage *page = coveragePage(scene, items);
    // Coming on screen clears the selection, so the file is chosen after.
    QTimer::singleShot(0, page, [page] { page->setSelected("src/cart/totals.cpp"); });
    return page;
}

// The first scan still runs when the scene is drawn. The scene lets it end
// before it goes, so no scan outlives the drawing.
class ScanningCoverage final : public QWidget {
public:
    explicit ScanningCoverage(ViewFixture &fixture)
    {
        CoverageScene scene = coverageScene(fixture);
        m_model = &CoverageModel::of(*scene.session);
        scene.library->hold = m_gate;
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_page = coveragePage(scene, coverageSampleItems(scene.project));
        column->addWidget(m_page);
    }
    ~ScanningCoverage() override
    {
        delete m_page;
        m_gate->open();
        // Only the scan's own resumptions are delivered: the host is being
        // taken down around this scene.
        QElapsedTimer waited;
        waited.start();
        while (m_model->scanning() && waited.elapsed() < 20'000) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            QThread::msleep(5);
        }
    }

private:
    std::shared_ptr<CoverageGate> m_gate = std::make_shared<CoverageGate>();
    CoverageModel *m_model = nullptr;
    QWidget *m_page = nullptr;
};

QWidget *failedRescanPage(ViewFixture &fixture)
{
    CoverageScene scene = coverageScene(fixture);
    CoverageModel &model = CoverageModel::of(*scene.session);
    const std::vector<GovernanceItem> items = coverageSampleItems(scene.project);
    QCoro::waitFor(model.rescan(scene.project, items));
    // A rescan fails; the page keeps the scan stored before, which is
    // current for its items, so it starts no scan of its own.
    scene.library->fail = true;
    QCoro::waitFor(model.rescan(scene.project, items));
    return coveragePage(scene, items);
}

class StatsBackdrop final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
    }
};

QWidget *statsGrid(ViewFixture &fixture)
{
    CoverageScene scene = coverageScene(fixture);
    CoverageModel &model = CoverageModel::of(*scene.session);
    QCoro::waitFor(model.rescan(scene.project, coverageSampleItems(scene.project)));
    auto *backdrop = new StatsBackdrop;
    auto *column = new QVBoxLayout(backdrop);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);
    auto *stats = new CoverageStats(true, backdrop);
    stats->setScan(model.scan(scene.project));
    auto *empty = new CoverageStats(true, backdrop);
    auto *bars = new CoverageBars(backdrop);
    bars->setScan(model.scan(scene.project));
    column->addWidget(stats);
    column->addWidget(empty);
    column->addWidget(bars);
    column->addStretch(1);
    return backdrop;
}

} // namespace

void addCoverageScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("coverage");
    catalog.add({area, QStringLiteral("page-selected-file"), {1400, 760}, selectedFilePage});
    catalog.add({area, QStringLiteral("page-scanning"), {1180, 560},
                 [](ViewFixture &fixture) { return new ScanningCoverage(fixture); }});
    catalog.add({area, QStringLiteral("page-issue"), {1180, 640}, failedRescanPage});
    catalog.add({area, QStringLiteral("stats-grid"), {420, 420}, statsGrid});
}

} // namespace quorl::testing
