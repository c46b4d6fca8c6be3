#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/files/file_access.h"
#include "governance/governance_notifications.h"
#include "registry/registry_account.h"
#include "registry/registry_http.h"
#include "registry/registry_library.h"
#include "registry/registry_pattern.h"
#include "registry/registry_publication.h"
#include "registry/views/registry_review.h"
#include "registry/views/registry_review_metadata.h"
#include "registry_library_fixture.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "widgets/text/long_lines.h"
#include "widgets/text/long_text_label.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <vector>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::RegistryLibraryTest;

constexpr const char *unlinkedText = "---\nname: Errors\ndescription: How errors show.\nmatch: Views.\n---\nBody.\n";
constexpr const char *linkedText =
    "---\nname: Errors\ndescription: How errors show.\nmatch: Views.\nregistryId: p1\nversion: 3\nvisibility: public\n"
    "---\nBody.\n";

class RegistryReviewTest : public RegistryLibraryTest {
protected:
    void SetUp() override
    {
        RegistryLibraryTest::SetUp();
        if (IsSkipped())
            return;
        signInAs(testing::author);
    }

    std::unique_ptr<RegistryReview> review(RegistryReviewTarget target)
    {
        auto window = std::make_unique<RegistryReview>(
            project, std::move(target), [this](const GovernanceItem &item) { saved.push_back(item); },
            RegistryReview::Services{*library, clock, hub, &updates,
                                     [this](const QUrl &link) { opened.push_back(link); }});
        testing::runTask(window->load());
        return window;
    }

    static QString visibleTitle(const RegistryReview &window, const QString &title)
    {
        QPushButton *button = window.button(title);
        return button ? button->text() : QString();
    }

    std::vector<GovernanceItem> saved;
    std::vector<QUrl> opened;
};

TEST_F(RegistryReviewTest, PublishesANewPatternAndANewVersionAndHandsTheFileToItsOpener)
{
    const GovernanceItem fresh = patternFile("errors.md", unlinkedText);
    JSONValue created = patternJSON("p-new", 1, "Body.");
    created.set("description", "How errors show.");
    created.set("match", "Views.");
    answer("POST /patterns", JSONValue::makeObject({{"status", 201}, {"body", created}}));
    auto first = review({fresh, std::nullopt});
    EXPECT_EQ(first->headingText()->text(), QStringLiteral("Publish pattern"));
    EXPECT_EQ(first->width(), 560);
    testing::runTask(first->publish());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.back().registryID, "p-new");
    EXPECT_EQ(first->result(), QDialog::Accepted);
    EXPECT_FALSE(first->busy());

    const GovernanceItem linked = patternFile("linked.md", linkedText);
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 3, "Old.")}}));
    JSONValue next = patternJSON("p1", 4, "Body.");
    next.set("description", "How errors show.");
    next.set("match", "Views.");
    answer("PUT /patterns/p1", JSONValue::makeObject({{"body", next}}));
    auto second = review({linked, std::nullopt});
    ASSERT_TRUE(second->remote());
    EXPECT_EQ(second->headingText()->text(), QStringLiteral("Publish changes"));
    EXPECT_EQ(visibleTitle(*second, QStringLiteral("Publish public pattern")), QStringLiteral("Publish public pattern"));
    testing::runTask(second->publish());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.back().version, 4);
    EXPECT_EQ(second->result(), QDialog::Accepted);
    EXPECT_EQ(requestsTo("PUT", "/patterns/p1").front()["headers"]["x-base-version"].string(), "3");
}

TEST_F(RegistryReviewTest, AConflictLoadsTheNewCopyAndSaysSo)
{
    const GovernanceItem linked = patternFile("linked.md", linkedText);
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 5, "Theirs.")}}));
    auto window = review({linked, std::nullopt});
    EXPECT_EQ(window->headingText()->text(), QStringLiteral("Review registry pattern"));
    ASSERT_TRUE(window->button(QStringLiteral("Publish mine anyway")));
    // The registry moves on between the look and the publish.
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 6, "Newer.")}}));
    testing::runTask(window->publish());
    EXPECT_EQ(window->error(), "The registry changed again. Review the newly loaded version before choosing which "
                               "version to keep.");
    ASSERT_TRUE(window->remote());
    EXPECT_EQ(window->remote()->version, 6);
    EXPECT_TRUE(saved.empty());
    EXPECT_NE(window->result(), QDialog::Accepted);
    EXPECT_TRUE(requestsTo("PUT", "/patterns/p1").empty());
    EXPECT_EQ(readWholeFile(linked.url), linkedText);

    // The registry itself refuses the reviewed base.
    answer("PUT /patterns/p1", JSONValue::makeObject({{"status", 409}, {"body", JSONValue::makeObject()}}));
    testing::runTask(window->publish());
    EXPECT_EQ(window->error(), "The registry changed again. Review the newly loaded version before choosing which "
                               "version to keep.");
    EXPECT_EQ(requestsTo("PUT", "/patterns/p1").size(), 1u);
    ASSERT_TRUE(window->remote());
    EXPECT_EQ(window->remote()->version, 6);
    EXPECT_FALSE(window->pending());
    EXPECT_FALSE(window->busy());
    EXPECT_TRUE(saved.empty());
}

TEST_F(RegistryReviewTest, TakesTheRegistryVersionOverTheLocalFileAndAddsOneToTheProject)
{
    const GovernanceItem linked = patternFile("linked.md", linkedText);
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 5, "Theirs.")}}));
    auto window = review({linked, std::string("p1")});
    ASSERT_TRUE(window->button(QStringLiteral("Take registry version")));
    auto installing = window->install();
    // The library is listed and the file written off the main thread; the
    // window waits meanwhile.
    EXPECT_TRUE(window->busy());
    EXPECT_TRUE(saved.empty());
    testing::runTask(std::move(installing));
    EXPECT_FALSE(window->busy());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.back().url, linked.url);
    EXPECT_EQ(saved.back().version, 5);
    EXPECT_EQ(saved.back().content, "Theirs.");
    EXPECT_EQ(window->result(), QDialog::Accepted);

    answer("GET /patterns/p7", JSONValue::makeObject({{"body", patternJSON("p7", 2, "Other.", testing::otherAuthor)}}));
    auto adding = review({std::nullopt, std::string("p7")});
    EXPECT_EQ(adding->width(), 920);
    EXPECT_FALSE(adding->localColumn()->isVisibleTo(adding.get()));
    EXPECT_TRUE(adding->remoteColumn()->isVisibleTo(adding.get()));
    EXPECT_FALSE(adding->button(QStringLiteral("Delete from registry…")));
    ASSERT_TRUE(adding->button(QStringLiteral("Add to project")));
    testing::runTask(adding->install());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.back().registryID, "p7");
    EXPECT_TRUE(fs::exists(saved.back().url));

    // A local file linked to another copy is refused with the store's sentence.
    answer("GET /patterns/p8", JSONValue::makeObject({{"body", patternJSON("p8", 1, "Else.")}}));
    auto refused = review({saved.back(), std::string("p8")});
    testing::runTask(refused->install());
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_TRUE(refused->error());
    EXPECT_NE(refused->result(), QDialog::Accepted);
}

TEST_F(RegistryReviewTest, DeletesFromTheRegistryAndAnnouncesItWithoutSaving)
{
    const GovernanceItem linked = patternFile("linked.md", linkedText);
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 3, "Body.")}}));
    answer("DELETE /patterns/p1",
           JSONValue::makeObject({{"body", JSONValue::makeObject({{"deleted", true}, {"id", "p1"}})}}));
    int announced = 0;
    const NotificationHub::Subscription hearing =
        hub.subscribe(governanceSavedNotification, [&announced](QObject *) { ++announced; });
    auto window = review({linked, std::nullopt});
    ASSERT_TRUE(window->button(QStringLiteral("Delete from registry…")));
    const int before = announced;
    testing::runTask(window->remove());
    EXPECT_EQ(announced, before + 1);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(requestsTo("DELETE", "/patterns/p1").size(), 1u);
    EXPECT_TRUE(fs::exists(linked.url));
}

TEST_F(RegistryReviewTest, ReturnInTheDeleteQuestionKeepsThePatternOnTheRegistry)
{
    const GovernanceItem linked = patternFile("linked.md", linkedText);
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 3, "Body.")}}));
    auto window = review({linked, std::nullopt});
    QString asked;
    QString pressed;
    QTimer::singleShot(0, [&asked, &pressed] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = box->text();
        testing::keyClick(box, Qt::Key_Return);
        if (box->clickedButton())
            pressed = box->clickedButton()->text();
    });
    window->button(QStringLiteral("Delete from registry…"))->click();
    EXPECT_EQ(asked, QStringLiteral("Delete this pattern from the registry?"));
    EXPECT_EQ(pressed, QStringLiteral("Cancel"));
    EXPECT_TRUE(requestsTo("DELETE", "/patterns/p1").empty());
}

TEST_F(RegistryReviewTest, AnUnsettledPublishShowsThePendingRowAndCheckPublicationSettlesIt)
{
    const GovernanceItem fresh = patternFile("errors.md", unlinkedText);
    answer("POST /patterns", JSONValue::makeObject({{"status", 500}, {"body", JSONValue::makeObject()}}));
    auto window = review({fresh, std::nullopt});
    testing::runTask(window->publish());
    ASSERT_TRUE(window->error());
    EXPECT_TRUE(window->error()->starts_with("The publication outcome needs checking: ")) << *window->error();
    EXPECT_TRUE(window->pending());
    EXPECT_TRUE(window->button(QStringLiteral("Check publication")));
    EXPECT_FALSE(window->button(QStringLiteral("Publish public pattern"))->isEnabled());
    EXPECT_TRUE(saved.empty());

    // The registry had taken it after all.
    JSONValue kept = patternJSON("p2", 1, "Body.");
    kept.set("description", "How errors show.");
    kept.set("match", "Views.");
    answer("GET /patterns", JSONValue::makeObject({{"body", JSONValue::makeObject(
                                                                 {{"patterns", JSONValue::makeArray({kept})},
                                                                  {"total", 1}})}}));
    answer("GET /patterns/p2", JSONValue::makeObject({{"body", kept}}));
    testing::runTask(window->recover());
    EXPECT_EQ(window->error(), std::nullopt);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.back().registryID, "p2");
    EXPECT_EQ(library->pending(fresh), std::nullopt);
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(RegistryReviewTest, AllowingAnotherPublishClearsOnlyThePendingCheck)
{
    const GovernanceItem fresh = patternFile("errors.md", unlinkedText);
    answer("POST /patterns", JSONValue::makeObject({{"status", 500}, {"body", JSONValue::makeObject()}}));
    auto window = review({fresh, std::nullopt});
    testing::runTask(window->publish());
    ASSERT_TRUE(window->pending());
    const std::size_t sent = registry.requests().size();
    window->forgetPending();
    EXPECT_FALSE(window->pending());
    EXPECT_EQ(library->pending(fresh), std::nullopt);
    EXPECT_TRUE(window->button(QStringLiteral("Publish public pattern"))->isEnabled());
    EXPECT_EQ(registry.requests().size(), sent);
    EXPECT_NE(window->result(), QDialog::Accepted);
}

TEST_F(RegistryReviewTest, APublishWhoseMetadataTheRegistryChangedKeepsTheNoticeAndSavesTheWrittenFile)
{
    const GovernanceItem linked = patternFile("linked.md", linkedText);
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 3, "Old.")}}));
    JSONValue normalised = patternJSON("p1", 4, "Body.");
    normalised.set("description", "Tidied by the registry");
    answer("PUT /patterns/p1", JSONValue::makeObject({{"body", normalised}}));
    auto window = review({linked, std::nullopt});
    testing::runTask(window->publish());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.back().version, 4);
    EXPECT_EQ(readWholeFile(linked.url), saved.back().source.toStdString());
    EXPECT_EQ(window->notice(), "Published version 4, but the registry retained different shared metadata. Your "
                                "requested values remain locally as Changes to publish. Review the registry copy "
                                "before publishing again.");
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("reviewNotice"))->text().toStdString(), *window->notice());
    EXPECT_EQ(window->target().item->version, 4);
    EXPECT_NE(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->busy());
}

TEST_F(RegistryReviewTest, OpensTheWebsitePageOfTheCopyAndShowsItsBody)
{
    answer("GET /patterns/a%20b%26c", JSONValue::makeObject({{"body", patternJSON("a b&c", 2, "Shared body.")}}));
    auto window = review({std::nullopt, std::string("a b&c")});
    window->openWebsite();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().toString(QUrl::FullyEncoded),
              QStringLiteral("https://quorl.dev/patterns/view/?id=a%20b%26c"));
    EXPECT_TRUE(window->remoteText()->textView().toPlainText().contains(QStringLiteral("Shared body.")));
    EXPECT_FALSE(window->remoteText()->textView().toPlainText().contains(QStringLiteral("name: Errors")));
}

TEST_F(RegistryReviewTest, ANeverPublishedPatternTakesItsVisibilityFromTheFile)
{
    const GovernanceItem privateOne =
        patternFile("private.md", "---\nname: Errors\ndescription: D.\nmatch: M.\nvisibility: private\n---\nBody.\n");
    auto window = review({privateOne, std::nullopt});
    EXPECT_EQ(window->visibility(), "private");
    EXPECT_TRUE(window->button(QStringLiteral("Publish private pattern")));
    EXPECT_TRUE(requestsTo("GET", "/patterns/").empty());

    quorl::testing::runTask(library->account().signOut());
    EXPECT_FALSE(window->button(QStringLiteral("Publish private pattern")));
    EXPECT_EQ(window->headingText()->text(), QStringLiteral("Publish pattern"));
}

// A window closed while one of its actions waits for the registry or the
// disk is never reached again: once the wait ends the action stops, and
// nothing is handed to the opener, though the library's own work goes on.
// The registry's name, description, author and the rest are anyone's text:
// a line of them without a space, wrapped at words, took seconds at every
// layout of the window (300,000 characters: four seconds to open the
// details). Such a line is wrapped anywhere, and the label's
// text, what is copied and read aloud, stays exactly the registry's.
TEST_F(RegistryReviewTest, TheRegistrysOverlongLinesWrapAnywhereAndKeepTheirText)
{
    const std::string name(longestWordWrappedLine + 1, 'n');
    const std::string description(longestWordWrappedLine + 1, 'd');
    const std::string match(longestWordWrappedLine + 1, 'm');
    const std::string author(longestWordWrappedLine + 1, 'a');
    const std::string category(longestWordWrappedLine + 1, 'c');
    JSONValue copy = patternJSON("p9", 2, "Body.", testing::otherAuthor);
    copy.set("name", name);
    copy.set("description", description);
    copy.set("match", match);
    copy.set("authorName", author);
    copy.set("categories", JSONValue::makeArray({category}));
    answer("GET /patterns/p9", JSONValue::makeObject({{"body", copy}}));
    auto window = review({std::nullopt, std::string("p9")});
    ASSERT_TRUE(window->remote());
    window->remoteColumn()->findChild<RegistryReviewMetadata *>()->toggle()->setChecked(true);
    window->resize(920, 680);
    window->show();
    QApplication::processEvents();

    const auto labelHolding = [&](const QString &text) -> LongTextLabel * {
        for (LongTextLabel *label : window->findChildren<LongTextLabel *>())
            if (label->text() == text)
                return label;
        return nullptr;
    };
    const std::vector<QString> shown = {
        QString::fromStdString(name),
        QString::fromStdString(author) + QStringLiteral(" · Version 2 · Public"),
        QString::fromStdString(description),
        QStringLiteral("Applies to: ") + QString::fromStdString(match),
        QString::fromStdString(category),
    };
    for (const QString &text : shown) {
        const LongTextLabel *label = labelHolding(text);
        ASSERT_NE(label, nullptr) << text.left(40).toStdString();
        EXPECT_TRUE(label->wrapsAnywhere()) << text.left(40).toStdString();
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(const_cast<LongTextLabel *>(label));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->text(QAccessible::Name), text);
    }
    // Each line of the details holds its own text.
    EXPECT_EQ(window->remoteColumn()->findChild<RegistryReviewMetadata *>()->lines(),
              QStringList({shown[0], shown[2], shown[3], shown[4]}));

    // An ordinary copy is wrapped at words again, as any label is.
    answer("GET /patterns/p9", JSONValue::makeObject({{"body", patternJSON("p9", 3, "Body.", testing::otherAuthor)}}));
    testing::runTask(window->load());
    const LongTextLabel *title = labelHolding(QStringLiteral("Errors"));
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->wrapsAnywhere());
    EXPECT_TRUE(title->wordWrap());
}

TEST_F(RegistryReviewTest, AnActionWhoseWindowClosesWhileItWaitsStops)
{
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 3, "Body.")}}));
    answer("PUT /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 4, "Body.")}}));
    answer("DELETE /patterns/p1",
           JSONValue::makeObject({{"body", JSONValue::makeObject({{"deleted", true}, {"id", "p1"}})}}));
    const struct {
        const char *name;
        const char *file;
        QCoro::Task<void> (RegistryReview::*action)();
        bool lostPublication;
    } cases[] = {
        {"loading the registry copy", "load.md", &RegistryReview::load, false},
        {"publishing", "publish.md", &RegistryReview::publish, false},
        {"deleting from the registry", "delete.md", &RegistryReview::remove, false},
        {"taking the registry version", "take.md", &RegistryReview::install, false},
        {"checking a lost publication", "check.md", &RegistryReview::recover, true},
    };
    for (const auto &[name, file, action, lostPublication] : cases) {
        SCOPED_TRACE(name);
        const GovernanceItem linked = patternFile(file, linkedText);
        if (lostPublication)
            RegistryPublicationStore(journal).write({linked.url, testing::author, linked.name, std::string("p1"), 2,
                                                     RegistryPattern::hash(linked.content),
                                                     RegistryPattern::metadataHash(linked), clock.now()});
        auto window = review({linked, std::nullopt});
        auto acting = (window.get()->*action)();
        ASSERT_FALSE(acting.isReady());
        window.reset();
        testing::runTask(std::move(acting));
        EXPECT_TRUE(saved.empty());
    }
}

} // namespace
} // namespace quorl
