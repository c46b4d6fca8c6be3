#include "app/conversations/conversation_runtime.h"
#include "conversations/views/prompts/conversation_draft_recovery.h"
#include "conversations/views/conversation_read_presence.h"
#include "platform/theme/quorl_theme.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"
#include "support/user_input.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace quorl {
namespace {

std::unique_ptr<ConversationRuntime> runtime(testing::ManualClock &clock)
{
    return std::make_unique<ConversationRuntime>(Conversation::create(Provider::claude, "/home/ann/shop", clock.now()),
                                                 clock);
}

class RecordingRetry final : public LocalStateRetrying {
public:
    int calls = 0;
    std::function<void(ConversationRuntime &)> effect;

    void retryLocalState(ConversationRuntime &runtime) override
    {
        ++calls;
        if (effect)
            effect(runtime);
    }
};

QPushButton *titledButton(QWidget &view, const QString &title)
{
    for (QPushButton *each : view.findChildren<QPushButton *>())
        if (each->text() == title && each->isVisibleTo(&view))
            return each;
    return nullptr;
}

QStringList texts(QWidget &view)
{
    QStringList shown;
    for (QLabel *label : view.findChildren<QLabel *>())
        if (!label->text().isEmpty() && label->isVisibleTo(&view))
            shown << label->text();
    return shown;
}

class DraftRecoveryViewTest : public ::testing::Test {
protected:
    testing::ManualClock clock;
    std::unique_ptr<ConversationRuntime> conversation = runtime(clock);
    RecordingRetry retry;
    QWidget column;
    ConversationDraftRecovery *view = new ConversationDraftRecovery(*conversation, retry);

    DraftRecoveryViewTest()
    {
        auto *layout = new QVBoxLayout(&column);
        layout->addWidget(view);
        column.show();
        testing::runPostedEvents();
    }
};

TEST_F(DraftRecoveryViewTest, TakesNoRoomWhenAllIsWell)
{
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(view->shown().isEmpty());
}

TEST_F(DraftRecoveryViewTest, UnreadableDraftOffersAReloadThatKeepsTheButtonOnRefusal)
{
    conversation->localStateUnreadable = true;
    conversation->setLocalStateError("Saved draft could not be read. It has been left untouched. Bad JSON.");
    testing::runPostedEvents();
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(texts(*view).contains(QStringLiteral("Saved draft could not be read. It has been left untouched. Bad JSON.")));
    QPushButton *reload = titledButton(*view, QStringLiteral("Reload saved draft"));
    ASSERT_TRUE(reload);
    // The block's 13 is in the theme's pixels, as every size of the window.
    EXPECT_EQ(reload->font().toString(), QuorlTheme::font(13).toString());

    retry.effect = [](ConversationRuntime &runtime) {
        runtime.setLocalStateError("Copy or clear the current draft before loading its saved copy.");
    };
    testing::mouseClick(reload, Qt::LeftButton);
    testing::runPostedEvents();
    EXPECT_EQ(retry.calls, 1);
    EXPECT_TRUE(texts(*view).contains(QStringLiteral("Copy or clear the current draft before loading its saved copy.")));
    EXPECT_TRUE(titledButton(*view, QStringLiteral("Reload saved draft")));
}

TEST_F(DraftRecoveryViewTest, FailedSaveOffersARetryThatHidesTheBlockOnSuccess)
{
    conversation->setLocalStateError("Draft and delivery recovery could not be saved. The disk is full.");
    testing::runPostedEvents();
    QPushButton *again = titledButton(*view, QStringLiteral("Retry save"));
    ASSERT_TRUE(again);
    retry.effect = [](ConversationRuntime &runtime) { runtime.setLocalStateError(std::nullopt); };
    testing::mouseClick(again, Qt::LeftButton);
    testing::runPostedEvents();
    EXPECT_EQ(retry.calls, 1);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(DraftRecoveryViewTest, RemoveTakesAllEntriesOfItsIdAndSavesAtOnce)
{
    std::vector<bool> reports;
    conversation->localStateChanged = [&](bool immediate) { reports.push_back(immediate); };
    conversation->setMissingDraftAttachments({{"A", "shot.png", "image/png", "A-shot.png"},
                                              {"B", "notes.txt", "text/plain", "B-notes.txt"},
                                              {"A", "shot.png", "image/png", "A-shot.png"}});
    reports.clear();
    testing::runPostedEvents();
    EXPECT_TRUE(texts(*view).contains(
        QStringLiteral("Some saved attachments are missing. Reattach or remove them before sending.")));
    EXPECT_EQ(view->findChildren<QPushButton *>().size(), 3);

    testing::mouseClick(view->findChildren<QPushButton *>().front(), Qt::LeftButton);
    testing::runPostedEvents();
    EXPECT_EQ(conversation->missingDraftAttachments(),
              (std::vector<StoredComposerAttachment>{{"B", "notes.txt", "text/plain", "B-notes.txt"}}));
    EXPECT_EQ(reports, std::vector<bool>{true});
    ASSERT_TRUE(titledButton(*view, QStringLiteral("Remove")));
    testing::mouseClick(titledButton(*view, QStringLiteral("Remove")), Qt::LeftButton);
    testing::runPostedEvents();
    EXPECT_TRUE(conversation->missingDraftAttachments().empty());
    EXPECT_FALSE(view->isVisible());
}

class ReadPresenceTest : public ::testing::Test {
protected:
    testing::ManualClock clock;
    std::unique_ptr<ConversationRuntime> first = runtime(clock);
    std::unique_ptr<ConversationRuntime> second = runtime(clock);
    bool active = true;

    // A window holding a presence view bound to the runtime.
    struct Window {
        std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
        ConversationReadPresence *presence = new ConversationReadPresence(widget.get());
    };

    Window window(ConversationRuntime &runtime)
    {
        Window made;
        made.presence->setApplicationIsActive([this] { return active; });
        made.presence->bind(&runtime);
        made.widget->resize(200, 200);
        made.presence->resize(200, 200);
        made.widget->show();
        return made;
    }

    static void activate(QWidget &widget)
    {
        widget.activateWindow();
        QApplication::setActiveWindow(&widget);
        testing::runPostedEvents();
    }
};

TEST_F(ReadPresenceTest, TheActiveWindowOfTheActiveApplicationReadsItsConversation)
{
    Window shown = window(*first);
    first->setNeedsAttention(true);
    activate(*shown.widget);
    EXPECT_EQ(first->readingSurfaces, std::set<QUuid>{shown.presence->surface()});
    EXPECT_FALSE(first->needsAttention());

    active = false;
    QEvent change(QEvent::ActivationChange);
    QApplication::sendEvent(shown.widget.get(), &change);
    EXPECT_TRUE(first->readingSurfaces.empty());
}

TEST_F(ReadPresenceTest, OnlyTheActiveOfTwoWindowsReadsAndMinimisingEndsReading)
{
    Window left = window(*first);
    Window right = window(*first);
    activate(*left.widget);
    EXPECT_EQ(first->readingSurfaces, std::set<QUuid>{left.presence->surface()});
    activate(*right.widget);
    EXPECT_EQ(first->readingSurfaces, std::set<QUuid>{right.presence->surface()});

    right.widget->showMinimized();
    testing::runPostedEvents();
    EXPECT_TRUE(first->readingSurfaces.empty());
    right.widget->showNormal();
    activate(*right.widget);
    EXPECT_EQ(first->readingSurfaces, std::set<QUuid>{right.presence->surface()});
}

TEST_F(ReadPresenceTest, RebindingLeavesTheFirstConversationAtOnce)
{
    Window shown = window(*first);
    activate(*shown.widget);
    ASSERT_EQ(first->readingSurfaces.size(), 1u);
    shown.presence->bind(first.get());
    EXPECT_FALSE(shown.presence->refreshPending());

    shown.presence->bind(second.get());
    EXPECT_TRUE(first->readingSurfaces.empty());
    EXPECT_TRUE(second->readingSurfaces.empty());
    testing::runPostedEvents();
    EXPECT_EQ(second->readingSurfaces, std::set<QUuid>{shown.presence->surface()});
}

TEST_F(ReadPresenceTest, LeavingTheWindowEndsReadingAndUnbindingEndsAllReports)
{
    Window shown = window(*first);
    activate(*shown.widget);
    ASSERT_EQ(first->readingSurfaces.size(), 1u);
    shown.presence->setParent(nullptr);
    EXPECT_TRUE(first->readingSurfaces.empty());
    shown.presence->setParent(shown.widget.get());
    testing::runPostedEvents();
    EXPECT_EQ(first->readingSurfaces.size(), 1u);

    shown.presence->unbind();
    EXPECT_TRUE(first->readingSurfaces.empty());
    QEvent change(QEvent::ActivationChange);
    QApplication::sendEvent(shown.widget.get(), &change);
    testing::runPostedEvents();
    EXPECT_TRUE(first->readingSurfaces.empty());
}

TEST_F(ReadPresenceTest, ClicksReachTheWidgetsBeneath)
{
    QWidget page;
    auto *beneath = new QPushButton(QStringLiteral("Send"), &page);
    beneath->setGeometry(0, 0, 100, 40);
    auto *presence = new ConversationReadPresence(&page);
    presence->setGeometry(0, 0, 100, 40);
    presence->raise();
    page.show();
    testing::runPostedEvents();
    EXPECT_EQ(page.childAt(10, 10), beneath);
    bool clicked = false;
    QObject::connect(beneath, &QPushButton::clicked, [&] { clicked = true; });
    testing::mouseClick(page.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(clicked);
}

} // namespace
} // namespace quorl
