#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "lifecycle/engine/actions/record_only_actions.h"
#include "lifecycle/engine/record_builders.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/pages/epics/lifecycle_epics_page.h"
#include "lifecycle/views/work/work_popout_head.h"
#include "lifecycle/windows/epic/epic_window.h"
#include "lifecycle/windows/epic/epic_window_head.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/project_store.h"
#include "record/types/epic.h"
#include "support/views/conversation_view_fixture.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "lifecycle/views/cards/card_frame.h"
#include "widgets/text/elided_label.h"

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::waitUntil;

// The Epics page of a real session whose record holds "Checkout", with the
// epic window as its peek and a work scene that records what it is asked
// to open.
class EpicsPagePeekTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    fs::path project = makeProject("shop");
    std::unique_ptr<AppModel> root = makeRoot(false);
    AppModel *session = root->openSession(project);
    std::shared_ptr<ProjectStore> store = settledRecord(*session);
    testing::ConversationViewFixture host{clock, hub, LifecycleReading::system()};
    Epic checkout = testing::runTask(store->insert(testing::epicRecord("Checkout")));
    SceneRegistry scenes;
    std::vector<WorkPopoutTarget> opened;

    void SetUp() override
    {
        ASSERT_TRUE(store);
        session->pageActions = std::make_shared<RecordOnlyActions>(store);
        Scene work;
        work.id = QStringLiteral("lifecycle-work");
        work.content = [this](const std::optional<WindowValue> &value) -> QWidget * {
            opened.push_back(value->value.value<WorkPopoutTarget>());
            return nullptr;
        };
        scenes.declare(std::move(work));
    }
    std::unique_ptr<LifecycleEpicsPage> shownPage()
    {
        auto page = std::make_unique<LifecycleEpicsPage>(
            *session, LifecycleEpicsPage::Pane::board,
            LifecycleEpicsPage::Services{&scenes, nullptr, epicPeekCards(&host.services)});
        page->show();
        EXPECT_TRUE(waitUntil([&] { return page->board().snapshot() != nullptr; }));
        return page;
    }
};

TEST_F(EpicsPagePeekTest, AnOpenedEpicShowsItsWindowInThePeekAndKeepsItForANewSnapshot)
{
    auto page = shownPage();
    page->openEpic(checkout.id, EpicSection{EpicSection::Kind::settings, std::nullopt});
    auto *card = qobject_cast<EpicWindow *>(page->epicCard());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->section(), (EpicSection{EpicSection::Kind::settings, std::nullopt}));
    ASSERT_TRUE(card->head());
    EXPECT_FALSE(card->head()->windowed());

    const std::int64_t before = page->board().generation();
    Epic renamed = checkout;
    renamed.title = "Checkout v2";
    testing::runTask(store->update(renamed));
    ASSERT_TRUE(waitUntil([&] { return page->board().generation() != before; }));
    EXPECT_EQ(page->epicCard(), card);
    const auto title = [&] {
        auto *label = card->sidebarHead() ? card->sidebarHead()->findChild<ElidedLabel *>(QStringLiteral("epicTitle"))
                                          : nullptr;
        return label ? label->text() : QString();
    };
    EXPECT_TRUE(waitUntil([&] { return title() == QStringLiteral("Checkout v2"); }));

    card->head()->closeButton()->click();
    EXPECT_FALSE(page->epicCard());
    EXPECT_FALSE(page->openEpicID().has_value());
}

TEST_F(EpicsPagePeekTest, PoppingTheEpicOutOpensItsWorkWindowAtThePickedSectionAndClosesThePeek)
{
    auto page = shownPage();
    page->openEpic(checkout.id, EpicSection{EpicSection::Kind::plan, std::nullopt});
    auto *card = qobject_cast<EpicWindow *>(page->epicCard());
    ASSERT_TRUE(card);
    card->setSection(EpicSection{EpicSection::Kind::settings, std::nullopt});
    ASSERT_TRUE(card->head()->popOutButton());
    card->head()->popOutButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].epic, checkout.id);
    EXPECT_EQ(opened[0].section, (EpicSection{EpicSection::Kind::settings, std::nullopt}));
    EXPECT_EQ(opened[0].project, project.string());
    EXPECT_FALSE(page->epicCard());
}

// Closing the epic's peek gives the keyboard back to the card that opened
// it, not to nothing, where Tab would start again at the window's first tab.
TEST_F(EpicsPagePeekTest, ClosingThePeekPutsTheFocusBackOnTheEpicsCard)
{
    auto page = shownPage();
    page->resize(1180, 820);
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(testing::waitForWindowActive(page.get()));
    ASSERT_TRUE(waitUntil([&] {
        auto *shown = page->findChild<CardFrame *>(QStringLiteral("epicCard"));
        return shown && shown->isVisible();
    }));
    const auto onCard = [&] {
        for (QWidget *at = QApplication::focusWidget(); at; at = at->parentWidget())
            if (at->objectName() == QStringLiteral("epicCard") && at->property("epicID").toUuid() == checkout.id)
                return at->isVisible();
        return false;
    };
    auto *card = page->findChild<CardFrame *>(QStringLiteral("epicCard"));
    card->setFocus(Qt::TabFocusReason);
    testing::keyClick(card, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->epicCard() && page->epicCard()->isAncestorOf(QApplication::focusWidget()); }))
        << "the peek takes the focus, not "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    auto *window = qobject_cast<EpicWindow *>(page->epicCard());
    ASSERT_TRUE(window && window->head() && window->head()->closeButton());
    window->head()->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !page->epicCard(); }));
    EXPECT_TRUE(waitUntil(onCard)) << "the focus is on "
                                   << (QApplication::focusWidget()
                                           ? QApplication::focusWidget()->metaObject()->className()
                                           : "nothing");
}

} // namespace
} // namespace quorl
