#include "app/model/app_model.h"
#include "lifecycle/views/work/work_list.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "lifecycle/views/work/work_peek.h"
#include "platform/views/scene_registry.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "shell/project_window/workspace_view.h"
#include "support/views/canned_git_reads.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/fixed_motion.h"
#include "support/views/view_fixture.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/layout/heads.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/elided_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

QPushButton *workChromeButton(const QString &text, bool good)
{
    auto *button = new QPushButton(text);
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, good))->apply(*button);
    return button;
}

// A work card as a page would hand it to its peek: a pane header, with
// its Close answering Escape, over a captioned list.
QWidget *workChromeCard(std::function<void()> close)
{
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *trailing = new QWidget;
    auto *buttons = new QHBoxLayout(trailing);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(workChromeButton(QStringLiteral("Pop out"), false));
    QPushButton *closing = LifecycleParts::iconButton(QStringLiteral("xmark"), QStringLiteral("Close (Esc)"),
                                                      QStringLiteral("Close"), std::move(close));
    closing->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addWidget(closing);
    column->addWidget(new WorkPaneHeader(QStringLiteral("Checkout"), QStringLiteral("3 of 5 stories done"), trailing));
    auto *rows = new QWidget;
    auto *rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    for (const char *story : {"Pay by card", "Keep the basket after sign-in", "Show the delivery date",
                              "Refund a cancelled order", "Remember the last address"})
        rowColumn->addWidget(new ElidedLabel(QString::fromUtf8(story), LifecycleStyle::foreground,
                                             QuorlTheme::font(13.2)));
    column->addWidget(new WorkList(QStringLiteral("5 stories in this epic"), rows), 1);
    return card;
}

// A project window with a work peek open over its page: the header and the
// status bar dim with it, under the window's own veils.
class WorkChromeScene final : public QWidget {
public:
    WorkChromeScene(ViewFixture &fixture, bool wide)
        : host(fixture.clock, fixture.app.hub, LifecycleReading{nullptr, fixture.london, "/home/ann"})
    {
        AppModel &root = fixture.root();
        AppModel *opened = openSceneSession(root, fixture.projectRoot);
        AppModel &model = opened ? *opened : root;
        model.setSection(WorkspaceSection::conversations);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        view = new WorkspaceView(model, host.services, scenes, git, fixture.london, this);
        column->addWidget(view);
        peek = new WorkPeek(view->page(), wide, [this] { peek->setCard(nullptr); }, &still);
        open();
    }

    // Hands the card in, as a page opens its peek.
    void open()
    {
        peek->setCard(workChromeCard([this] { peek->setCard(nullptr); }));
    }

    ConversationViewFixture host;
    SceneRegistry scenes;
    CannedGitReads git;
    FixedMotion still{true};
    WorkspaceView *view = nullptr;
    WorkPeek *peek = nullptr;
};

// The page has no card of its own to open the peek from: it opens from
// where the person is, the page's first control, as a page hands its card in.
PeekOpening handedIn()
{
    return {[](QWidget &scene) { return focusFirstControl(scene) ? QApplication::focusWidget() : nullptr; },
            [](QWidget &scene, QWidget &) { static_cast<WorkChromeScene &>(scene).open(); }};
}

class PaneHeaderBackdrop final : public QWidget {
public:
    PaneHeaderBackdrop()
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *buttons = new QWidget;
        auto *row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(workChromeButton(QStringLiteral("Send back"), false));
        row->addWidget(workChromeButton(QStringLiteral("Sign off"), true));
        column->addWidget(new WorkPaneHeader(QStringLiteral("Coordinator"), QStringLiteral("working for 12 min"), buttons));
        column->addWidget(new WorkPaneHeader(
            QStringLiteral("Settings of the epic about keeping the basket through sign-in and the payment step"),
            std::nullopt, nullptr));
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
    }
};

} // namespace

void addWorkChromeScreens(ScreenCatalog &catalog)
{
    catalog.add({QStringLiteral("work-chrome"), QStringLiteral("peek-narrow"), QSize(1180, 820),
                 [](ViewFixture &fixture) { return new WorkChromeScene(fixture, false); }, true, {}, handedIn()});
    catalog.add({QStringLiteral("work-chrome"), QStringLiteral("peek-wide"), QSize(1180, 820),
                 [](ViewFixture &fixture) { return new WorkChromeScene(fixture, true); }, true, {}, handedIn()});
    catalog.add({QStringLiteral("work-chrome"), QStringLiteral("pane-header"), QSize(640, 140),
                 [](ViewFixture &) { return new PaneHeaderBackdrop; }});
}

} // namespace quorl::testing
