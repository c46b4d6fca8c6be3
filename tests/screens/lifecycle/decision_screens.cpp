#include "app/model/app_model.h"
#include "lifecycle/engine/decision/input_detail.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/views/show_opener.h"
#include "lifecycle/windows/decision/decision_verdict_bar.h"
#include "lifecycle/windows/decision/input_popout.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/project_store.h"
#include "record/setup/finding.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/input.h"
#include "record/types/option.h"
#include "record/types/phase.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "shell/project_window/workspace_view.h"
#include "support/run_task.h"
#include "support/views/browser_catalog_fixture.h"
#include "support/views/canned_git_reads.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/fixed_motion.h"
#include "support/views/inert_desktop_files.h"
#include "support/views/view_fixture.h"
#include "widgets/text/words_field.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;

// Keeps what the decision view points to alive as long as the scene.
class DecisionHolder final : public QObject {
public:
    explicit DecisionHolder(QObject *parent) : QObject(parent) {}

    BrowserCatalogFixture browsers{BrowserCatalogFixture::sample()};
    InertDesktopFiles files;
    ShowOpener opener{browsers.opener, files, [](const QString &) {}};
    FixedMotion still{true};
};

// The decision view of an input of the fixture's record, loaded through
// the real page model before it is drawn.
QWidget *decision(ViewFixture &fixture, const QUuid &input, bool windowed, bool writing = false)
{
    auto *root = new QWidget;
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    auto *holder = new DecisionHolder(root);
    InputDetail detail = runTask(InputDetail::load(input, fixture.store, fixture.now));
    auto *view = new InputPopout(fixture.root(), fixture.store, input, windowed, [] {},
                                 {fixture.clock, holder->opener, holder->browsers.catalog, nullptr, {}},
                                 std::move(detail), root);
    column->addWidget(view);
    if (writing && view->verdictBar() && !view->detail()->verdicts.empty()) {
        view->verdictBar()->tap(view->detail()->verdicts.back());
        if (LifecycleWordsField *field = view->verdictBar()->wordsField())
            field->setText(QStringLiteral("The error text sits under the field, not above it"));
    }
    return root;
}

// A story of three subtasks on a staging site, the first signed off, the
// second shown now.
QUuid lookInput(ViewFixture &fixture)
{
    const Item story = fixture.addStory("Sign-in screen");
    const Surface site = fixture.add(Surface("Staging site", SurfaceKind::browser, "http://localhost:5173", 2,
                                             std::nullopt, std::nullopt, true, "google-chrome.desktop", "Profile 1"));
    const QUuid developer =
        fixture.addRoleConversation(ConversationRole::developer, ConversationAboutKind::item, story.id, fixture.minutesAgo(90))
            .id;
    const Subtask form = fixture.addSubtask(story.id, 0, "The sign-in form");
    const Subtask errors = fixture.addSubtask(story.id, 1, "Errors under the fields");
    fixture.addSubtask(story.id, 2, "Remember me");
    fixture.addShow(story.id, form.id, site.id, developer, fixture.minutesAgo(80), ShowVerdict::approved);
    Show shown(story.id, errors.id, site.id, developer, "9f2c4e1a7b", "- A wrong password shows **one** line\n- The "
                                                                      "field keeps the address",
               std::string("/sign-in"), fixture.minutesAgo(12));
    shown = fixture.add(shown);
    Subtask withNotJudge = errors;
    withNotJudge.notJudge = "the colours, which come later";
    runTask(fixture.store->update(withNotJudge));
    Input input = fixture.addInput(InputKind::look, shown.id, fixture.minutesAgo(12), developer);
    input.minutes = 3;
    return runTask(fixture.store->update(input)).id;
}

QUuid directionInput(ViewFixture &fixture)
{
    const Item story = fixture.addStory("Checkout");
    const Surface site = fixture.addSurface("Design board");
    const QUuid planner =
        fixture.addRoleConversation(ConversationRole::planner, std::nullopt, std::nullopt, fixture.minutesAgo(60)).id;
    const Show shown = fixture.addShow(story.id, std::nullopt, site.id, planner, fixture.minutesAgo(30), std::nullopt,
                                       "Which layout reads better on a phone?");
    fixture.add(Option(OptionAboutKind::show, shown.id, 0, "One column", "Everything stacked, the total last", true));
    fixture.add(Option(OptionAboutKind::show, shown.id, 1, "Two columns", "The basket beside the payment form", false));
    return fixture.addInput(InputKind::direction, shown.id, fixture.minutesAgo(30)).id;
}

QUuid questionInput(ViewFixture &fixture)
{
    const Item story = fixture.addStory("Sign-in screen");
    const QUuid developer =
        fixture.addRoleConversation(ConversationRole::developer, ConversationAboutKind::item, story.id, fixture.minutesAgo(90))
            .id;
    Question asked = fixture.addQuestion(developer, "Should a locked account say why it is locked?", fixture.minutesAgo(8));
    asked.context = "Telling why helps the person, but also tells an attacker the address exists.";
    asked = runTask(fixture.store->update(asked));
    fixture.add(Option(OptionAboutKind::question, asked.id, 0, "Say it is locked", "And when it opens again", true));
    fixture.add(Option(OptionAboutKind::question, asked.id, 1, "Say nothing", "The same line as a wrong password", false));
    return fixture.addInput(InputKind::answer, asked.id, fixture.minutesAgo(8), developer).id;
}

QUuid planInput(ViewFixture &fixture)
{
    Epic epic = fixture.addEpic("Payments");
    epic.paragraph = "Cards first, then the receipts, each behind its own phase gate.";
    epic.leavesOut = "refunds and invoices.";
    epic = runTask(fixture.store->update(epic));
    const Phase cards = fixture.add(Phase(epic.id, 0, "Cards", "A card payment goes through"));
    fixture.add(Phase(epic.id, 1, "Receipts", "A receipt arrives"));
    Item story = fixture.addStory("Card form");
    story.epicID = epic.id;
    story.phaseID = cards.id;
    story = runTask(fixture.store->update(story));
    fixture.addSubtask(story.id, 0, "The card fields");
    fixture.addSubtask(story.id, 1, "The pay button");
    return fixture.addInput(InputKind::greenLight, epic.id, fixture.minutesAgo(125)).id;
}

QUuid setUpInput(ViewFixture &fixture)
{
    const Item story = fixture.addStory("Sign-in screen");
    // The light and dark pictures share one record, which keeps one finding
    // per part and name; the name is not drawn for a finding with a part.
    const std::string name = "Tests " + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    Finding missing(FindingKind::setup, name, "no test runner · no story gate", "", std::nullopt,
                    FindingStatus::open, std::nullopt, SetupPart::tests);
    missing = fixture.add(missing);
    Input hold = fixture.addInput(InputKind::housekeeping, missing.id, fixture.minutesAgo(190));
    hold.holds = story.id;
    return runTask(fixture.store->update(hold)).id;
}

// A project window on Home over the record, with the decision peek open
// on the input as a "Needs you" row opens it.
class DecisionPeekScene final : public QWidget {
public:
    explicit DecisionPeekScene(ViewFixture &fixture)
        : host(fixture.clock, fixture.app.hub, LifecycleReading{nullptr, fixture.london, "/home/ann"})
    {
        const QUuid input = lookInput(fixture);
        AppModel &root = fixture.root();
        AppModel *opened = openSceneSession(root, fixture.projectRoot);
        AppModel &model = opened ? *opened : root;
        model.setRecord(fixture.store);
        model.setSection(WorkspaceSection::home);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto *view = new WorkspaceView(model, host.services, scenes, git, fixture.london, this);
        column->addWidget(view);
        runTask(view->lifecycle().load(model.record()));
        view->lifecycle().setPeek(input);
        // The peek's Pop Out opens the input's own window, drawn by scenes
        // of its own: here a stand-in window opens.
        scenes.declare(Scene{QStringLiteral("lifecycle-input"), QStringLiteral("Input"), SceneKind::windowGroup,
                             QSize(640, 480), QSize(), SceneStyle::hiddenTitleBar,
                             [](const std::optional<WindowValue> &) { return new QWidget; }});
    }

    ConversationViewFixture host;
    SceneRegistry scenes;
    CannedGitReads git;
};

} // namespace

void addDecisionScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("decision");
    const QSize size(992, 864);
    catalog.add({area, QStringLiteral("look-where-to-look"), size,
                 [](ViewFixture &fixture) { return decision(fixture, lookInput(fixture), true); }});
    catalog.add({area, QStringLiteral("direction-options"), size,
                 [](ViewFixture &fixture) { return decision(fixture, directionInput(fixture), true); }});
    catalog.add({area, QStringLiteral("question"), size,
                 [](ViewFixture &fixture) { return decision(fixture, questionInput(fixture), true); }});
    catalog.add({area, QStringLiteral("plan-sign-off"), size,
                 [](ViewFixture &fixture) { return decision(fixture, planInput(fixture), true); }});
    catalog.add({area, QStringLiteral("set-up-hold"), size,
                 [](ViewFixture &fixture) { return decision(fixture, setUpInput(fixture), true); }});
    catalog.add({area, QStringLiteral("writing"), size,
                 [](ViewFixture &fixture) { return decision(fixture, lookInput(fixture), false, true); }});
    catalog.add({area, QStringLiteral("peek-over-project"), {1180, 820},
                 [](ViewFixture &fixture) { return new DecisionPeekScene(fixture); }});
}

} // namespace quorl::testing
