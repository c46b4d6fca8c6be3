#include "releases_page_fixture.h"

namespace quorl::testing {
namespace {

// Each labelled widget's text; a count asking for attention is a badge.
QStringList releasesColumnTexts(QWidget &board, const QString &name)
{
    QStringList texts;
    for (QWidget *widget : board.findChildren<QWidget *>(name)) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        else if (auto *elided = qobject_cast<ElidedLabel *>(widget))
            texts << elided->text();
        else
            texts << QStringLiteral("badge");
    }
    return texts;
}

TEST(ReleasesBoardTest, ColumnsCountWhatTheSearchShowsAndSayWhyTheyAreEmpty)
{
    ReleasesSnapshot snapshot;
    snapshot.now = Date(std::chrono::hours(1000));
    snapshot.lastRelease = "0.9.0";
    snapshot.deployments = {Deployment("staging", 1, "make staging"), Deployment("production", 2, "make prod")};
    snapshot.live[snapshot.deployments[1].id] = "0.9.0";
    snapshot.ready.push_back({QUuid::createUuid(), "Gift cards", snapshot.now - std::chrono::seconds(90)});
    ReleasesSnapshot::Entry planned;
    planned.id = QUuid::createUuid();
    planned.version = "1.0.0";
    planned.lines.push_back({QUuid::createUuid(), "Café checkout", 1, "Ready", ReleasesSnapshot::Line::Tone::plain});
    planned.deployments = {snapshot.deployments[1].id, snapshot.deployments[0].id};
    ReleasesSnapshot::Entry empty;
    empty.id = QUuid::createUuid();
    empty.version = "1.1.0";
    snapshot.entries = {planned, empty};

    struct Case {
        const char *query;
        std::vector<const char *> counts;
        std::vector<const char *> notes;
    };
    const auto texts = [](const std::vector<const char *> &words) {
        QStringList list;
        for (const char *word : words)
            list << QString::fromUtf8(word);
        return list;
    };
    const Case cases[] = {
        {"", {"badge", "2", "0", "0"},
         {"Nothing is being released. One release is under way at a time.",
          "Last release v0.9.0, before Quorl released."}},
        {"cafe", {"0", "1", "0", "0"},
         {"No ready epic is waiting for a release.", "Nothing is being released. One release is under way at a time.",
          "Last release v0.9.0, before Quorl released."}},
    };
    for (const Case &c : cases) {
        const QString query = QString::fromUtf8(c.query);
        ReleasesBoard board(snapshot, [&](const std::string &text) { return foldedContains(text, query); }, {}, {});
        EXPECT_EQ(releasesColumnTexts(board, QStringLiteral("columnCount")), texts(c.counts)) << c.query;
        QStringList notes;
        for (ColumnNote *note : board.findChildren<ColumnNote *>())
            notes << note->text();
        EXPECT_EQ(notes, texts(c.notes)) << c.query;
    }
    ReleasesBoard board(snapshot, [](const std::string &) { return true; }, {}, {});
    EXPECT_EQ(releasesColumnTexts(board, QStringLiteral("since")), QStringList{QStringLiteral("1m")});
    // The deployments follow the project's order, whatever the release lists.
    EXPECT_EQ(releasesColumnTexts(board, QStringLiteral("deployments")),
              (QStringList{QStringLiteral("staging · production"), QStringLiteral("main only")}));
    EXPECT_EQ(releasesColumnTexts(board, QStringLiteral("noEpics")), QStringList{QStringLiteral("No epics yet")});

    snapshot.lastRelease.reset();
    EXPECT_EQ(ReleasesBoard::releasedNote(snapshot), QStringLiteral("Nothing released yet."));
    EXPECT_EQ(LiveNote::label(snapshot.deployments[1], snapshot), QStringLiteral("production 0.9.0"));
    EXPECT_EQ(LiveNote::help(snapshot.deployments[1], snapshot), QStringLiteral("‘production’ runs 0.9.0"));
    EXPECT_EQ(LiveNote::label(snapshot.deployments[0], snapshot), QStringLiteral("staging"));
    EXPECT_EQ(LiveNote::help(snapshot.deployments[0], snapshot),
              QStringLiteral("‘staging’: nothing released there through Quorl yet. Open it for its deploy and smoke "
                             "commands"));
}

TEST_F(ReleasesPageTest, TheEpicReleasePointerOpensReleasesOrNamesItsReleaseAsText)
{
    open();
    const QUuid release = QUuid::createUuid();
    struct Case {
        EpicReleasePointer pointer;
        const char *text;
        const char *help;
    };
    const Case cases[] = {
        {EpicReleasePointer::inRelease(release, "1.2.0"), "In 1.2.0", "Open this release"},
        {EpicReleasePointer::released(release, "1.1.0"), "Released in 1.1.0", "Open this release"},
        {EpicReleasePointer::none(), "Open Releases", "Ready and in no release: a release is made on Releases"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EpicReleasePointerView::text(c.pointer), QString::fromUtf8(c.text));
        EXPECT_EQ(EpicReleasePointerView::help(c.pointer), QString::fromUtf8(c.help));
    }

    SceneRegistry scenes;
    EpicReleasePointerView inRelease(*session, EpicReleasePointer::inRelease(release, "1.2.0"), &scenes);
    EXPECT_FALSE(inRelease.clickable()) << "no work window to open yet";

    EpicReleasePointerView none(*session, EpicReleasePointer::none(), &scenes);
    ASSERT_TRUE(none.clickable());
    none.activate();
    EXPECT_EQ(session->section(), WorkspaceSection::releases);
    std::ifstream saved(state / "workspace.json");
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("releases"), std::string::npos) << "the section is saved with the workspace";
    EXPECT_TRUE(scenes.windows(QStringLiteral("lifecycle-work")).empty());
}

TEST(ReleasePerformancePaneTest, FiguresAndTheBarFollowTheEntry)
{
    const Date now(std::chrono::hours(2000));
    struct Case {
        std::optional<double> secondsAgo;
        const char *underWay;
    };
    const Case cases[] = {{std::nullopt, "—"}, {45, "45s"}, {600, "10m"}, {5400, "1h 30m"}, {-3600, "0s"}};
    for (const Case &c : cases) {
        ReleasesSnapshot::Entry entry;
        entry.started = true;
        if (c.secondsAgo)
            entry.startedAt = now - std::chrono::milliseconds(std::int64_t(*c.secondsAgo * 1000));
        EXPECT_EQ(ReleasePerformancePane::underWay(entry, now), QString::fromUtf8(c.underWay));
    }
    ReleasesSnapshot::Entry entry;
    entry.started = true;
    EXPECT_TRUE(ReleasePerformancePane::bars(entry).empty());
    EXPECT_EQ(ReleasePerformancePane::scale({}), 1);
    for (const auto &[seconds, scale] : std::vector<std::pair<double, double>>{{0, 1}, {0.5, 1}, {600, 600}}) {
        entry.testSeconds = seconds;
        EXPECT_EQ(ReleasePerformancePane::scale(ReleasePerformancePane::bars(entry)), scale) << seconds;
    }
    entry.testsRunning = true;
    entry.testsRun = 1234;
    ReleasePerformancePane pane(entry, now);
    const QStringList values = [&] {
        QStringList texts;
        for (QLabel *label : pane.findChildren<QLabel *>(QStringLiteral("value")))
            texts << label->text();
        return texts;
    }();
    EXPECT_EQ(values, (QStringList{QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("1234")}));
    EXPECT_EQ(pane.findChild<QLabel *>(QStringLiteral("duration"))->text(), QStringLiteral("10m…"));

    entry.started = false;
    ReleasePerformancePane notYet(entry, now);
    EXPECT_EQ(notYet.findChild<QLabel *>(QStringLiteral("line"))->text(),
              QStringLiteral("The numbers start with the release."));
    EXPECT_FALSE(notYet.findChild<QLabel *>(QStringLiteral("duration")));
}

TEST_F(ReleasesPageTest, TheAgentPaneSaysWhyItHasNoConversation)
{
    open();
    ReleasesSnapshot::Entry entry;
    entry.version = "1.2.0";
    struct Case {
        std::optional<QUuid> agent;
        const char *note;
        const char *line;
    };
    const Case cases[] = {{std::nullopt, "not started", "Starts with the release."},
                          {QUuid::createUuid(), "its conversation is not in this app", "Not in this app."}};
    for (const Case &c : cases) {
        entry.agent = c.agent;
        ReleaseAgentPane pane(*session, entry, EmbeddedPopOut::alone(), nullptr);
        auto *header = pane.findChild<WorkPaneHeader *>();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->label()->text(), QStringLiteral("Release agent · 1.2.0"));
        EXPECT_EQ(header->note()->text(), QString::fromUtf8(c.note));
        EXPECT_EQ(pane.findChild<QLabel *>(QStringLiteral("line"))->text(), QString::fromUtf8(c.line));
        EXPECT_FALSE(pane.conversation());
    }
}

TEST_F(ReleasesPageTest, TheAgentPaneEmbedsTheFirstRuntimeOfItsAgentOnceItJoinsTheList)
{
    open();
    ConversationViewFixture host{clock, hub, {}};
    Conversation record = Conversation::create(Provider::claude, project.string(), clock.now());
    record.role = ConversationRole::releaseAgent;
    auto first = std::make_shared<ConversationRuntime>(record, clock);
    auto second = std::make_shared<ConversationRuntime>(record, clock);
    ReleasesSnapshot::Entry entry;
    entry.version = "1.2.0";
    entry.agent = record.id;
    ReleaseAgentPane pane(*session, entry, EmbeddedPopOut::alone(), &host.services);
    pane.resize(800, 600);
    pane.show();
    EXPECT_FALSE(pane.conversation());

    RuntimeList list = session->shared().conversations();
    const RuntimeList before = list;
    list.push_back(first);
    list.push_back(second);
    session->shared().setConversations(list);
    ASSERT_TRUE(waitUntil([&] { return pane.conversation() != nullptr; }));
    EXPECT_EQ(pane.conversation()->runtime(), first);

    session->shared().setConversations(before);
    EXPECT_TRUE(waitUntil([&] { return pane.conversation() == nullptr; }));
    EXPECT_EQ(pane.findChild<QLabel *>(QStringLiteral("line"))->text(), QStringLiteral("Not in this app."));
}

TEST_F(ReleasesPageTest, TheSettingsPaneShowsTheReleaseAndRefusesChangesOnceItStarted)
{
    open();
    const Release made = release({readyEpic("Checkout").id});
    auto page = shownPage();
    ASSERT_TRUE(boardShows(*page, [&](const ReleasesSnapshot &s) { return s.entry(made.id) != nullptr; }));
    const ReleasesSnapshot snapshot = *page->board().snapshot();
    const ReleasesSnapshot::Entry entry = *snapshot.entry(made.id);
    ReleaseSettingsPane pane(session->record(), snapshot, entry);
    const auto text = [&](const char *name) { return pane.findChild<QLabel *>(QString::fromLatin1(name))->text(); };
    EXPECT_EQ(text("noDeployments"), QStringLiteral("No deployments: main and the tag only."));
    EXPECT_EQ(text("startsFrom"), QStringLiteral("main"));
    EXPECT_EQ(text("version"), QString::fromStdString(entry.version) + QStringLiteral("  the project's first"));
    EXPECT_EQ(pane.findChild<WorkPaneHeader *>()->note()->text(), QStringLiteral("settled when it starts"));

    // Started elsewhere while the pane still shows it planned.
    runTask(dynamic_cast<LifecycleEngine *>(session->agentTools().get())->startRelease(made.id));
    pane.chooseKind(ReleaseKind::major);
    ASSERT_TRUE(waitUntil([&] { return pane.error().has_value(); }));
    EXPECT_EQ(*pane.error(),
              QStringLiteral("A release's settings are settled when it starts; stop it to change them."));
    EXPECT_EQ(fetched(made.id)->kind, ReleaseKind::minor);

    runTask(dynamic_cast<LifecycleEngine *>(session->agentTools().get())->stopRelease(made.id));
    pane.chooseKind(ReleaseKind::major);
    ASSERT_TRUE(waitUntil([&] { return !pane.error().has_value(); })) << "a change that succeeds clears the line";
    EXPECT_EQ(fetched(made.id)->kind, ReleaseKind::major);

    ReleasesSnapshot::Entry started = entry;
    started.started = true;
    pane.setSnapshot(snapshot, started);
    EXPECT_EQ(pane.findChild<WorkPaneHeader *>()->note()->text(),
              QStringLiteral("settled when it started · stop it to change them"));
    EXPECT_FALSE(pane.findChild<QWidget *>(QStringLiteral("kind"))->isEnabled());
    EXPECT_FALSE(pane.findChild<QWidget *>(QStringLiteral("deploys"))->isEnabled());
}

TEST_F(ReleasesPageTest, ADeploymentGoneFromTheRecordSaysSo)
{
    open();
    ReleasesSnapshot snapshot;
    bool closed = false;
    DeploymentPopout popout(session->record(), snapshot, QUuid::createUuid(), [&] { closed = true; });
    EXPECT_EQ(popout.title(), QStringLiteral("Deployment"));
    ASSERT_TRUE(popout.findChild<LifecycleRecordIssue *>());
    EXPECT_EQ(popout.findChild<LifecycleRecordIssue *>()->text().text(),
              QStringLiteral("This deployment is no longer in the record."));
    EXPECT_FALSE(popout.deployField());
    QAbstractButton *close = popout.findChild<QAbstractButton *>(QStringLiteral("close"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->shortcut(), QKeySequence(Qt::Key_Escape));
    close->click();
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace quorl::testing
