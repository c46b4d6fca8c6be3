#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "lifecycle/pages/workspace_search.h"
#include "support/main_thread_stretch.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"
#include "widgets/text/elided_label.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;
using Kind = WorkspaceDocument::Kind;

class WorkspaceSearchTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    WorkspaceSearchTest()
    {
        project = makeProject("shop");
        root = makeRoot(false);
        session = root->openSession(project);
        const fs::path patterns = project / ".quorl" / "patterns";
        documents = {
            {patterns / "logging.md", "Logging", Kind::pattern, "One line per event", "Write the café's orders", ""},
            {patterns / "errors-v2.md", "Errors", Kind::pattern, "Say what failed", "Name the cause", ""},
            {project / ".quorl" / "principles" / "money.md", "Money", Kind::principle, "Whole cents",
             "Never round a total", ""},
        };
        checkout = listConversation(*root, "Checkout logging", project.string());
        cart = listConversation(*root, "Cart", project.string());
        elsewhere = listConversation(*root, "Logging elsewhere", makeProject("other").string());
    }

    ~WorkspaceSearchTest() override
    {
        root->shutdown();
        settle();
    }

    static void settle()
    {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }

    // Shows the page at a window's size with the fixture's documents.
    void showWithCatalog(WorkspaceSearch &page) const
    {
        page.resize(1000, 700);
        page.show();
        WorkspaceSnapshot snapshot;
        snapshot.documents = documents;
        page.showCatalog(snapshot);
    }

    // The results shown now: a list replaced from inside a click goes
    // only once the event loop runs.
    template <typename T>
    static std::vector<T *> shown(const QWidget &page, const char *name)
    {
        std::vector<T *> visible;
        for (T *child : page.findChildren<T *>(QString::fromLatin1(name)))
            if (child->isVisibleTo(&page))
                visible.push_back(child);
        return visible;
    }

    static std::vector<std::string> found(const WorkspaceSearch::Results &results)
    {
        std::vector<std::string> names;
        for (const WorkspaceDocument &document : results.documents)
            names.push_back(document.name);
        for (const auto &runtime : results.conversations)
            names.push_back("~" + runtime->record().title);
        return names;
    }

    fs::path project;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
    std::vector<WorkspaceDocument> documents;
    std::shared_ptr<ConversationRuntime> checkout;
    std::shared_ptr<ConversationRuntime> cart;
    std::shared_ptr<ConversationRuntime> elsewhere;
};

TEST_F(WorkspaceSearchTest, FindsDocumentsThenTheProjectsConversations)
{
    struct Case {
        const char *query;
        std::set<std::string> excluded;
        std::vector<std::string> found;
    };
    const std::vector<Case> cases{
        {"", {}, {}},
        {"", {"Pattern"}, {}},
        {"logging", {}, {"Logging", "~Checkout logging"}},
        {"LOGGING", {}, {"Logging", "~Checkout logging"}},
        {"cafe", {}, {"Logging"}},
        {"v2.md", {}, {"Errors"}},
        {"cause", {}, {"Errors"}},
        {"cents", {}, {"Money"}},
        {"cents", {"Principle"}, {}},
        {"e", {"Principle"}, {"Logging", "Errors", "~Checkout logging"}},
        {"logging", {"Conversation"}, {"Logging"}},
        {"logging", {"Pattern", "Principle", "Conversation"}, {}},
        {" ", {}, {"Logging", "Errors", "Money", "~Checkout logging"}},
        {"  logging", {}, {}},
        {"one line", {}, {"Logging"}},
        {"line one", {}, {}},
    };
    for (const Case &entry : cases)
        EXPECT_EQ(found(WorkspaceSearch::results(documents, session->projectConversations(),
                                                 QString::fromUtf8(entry.query), entry.excluded)),
                  entry.found)
            << "\"" << entry.query << "\"";
}

// Each keystroke folded the content of every document anew, and Qt folds
// a long text in another language in a time that grows with its square: a
// pattern of a megabyte and a half in French held the window for seconds
// at every letter typed.
TEST_F(WorkspaceSearchTest, ALongDocumentInAnotherLanguageIsSearchedWithoutHoldingTheWindow)
{
    std::string body;
    while (body.size() < 1'500'000)
        body += "La donn\u00e9e d\u00e9j\u00e0 v\u00e9rifi\u00e9e est r\u00e9utilis\u00e9e. ";
    body += "Derni\u00e8re r\u00e8gle.\n";
    fs::create_directories(project / ".quorl" / "patterns");
    std::ofstream(project / ".quorl" / "patterns" / "donnees.md", std::ios::binary) << "---\nname: Donn\u00e9es\n---\n"
                                                                                    << body;
    WorkspaceSnapshot snapshot = WorkspaceCatalog::read(project);
    ASSERT_EQ(snapshot.documents.size(), 1u);
    testing::RecordingDocuments opener;
    WorkspaceSearch page(*session, opener);
    page.resize(1000, 700);
    page.show();
    page.showCatalog(snapshot);
    settle();

    testing::MainThreadStretchWatch watch;
    page.setQuery(u"derniere REGLE"_s);
    EXPECT_LE(watch.stop().count(), testing::longestMainThreadStretchAllowed().count())
        << "the longest stretch of the main thread, in microseconds of its own time";
    settle();
    EXPECT_EQ(shown<QAbstractButton>(page, "documentResult").size(), 1u);
}

TEST_F(WorkspaceSearchTest, OpensWithTheFocusInItsSearchField)
{
    testing::RecordingDocuments opener;
    // A project window: the focus is on another control when the section
    // switches to Search.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *elsewhere = new QLineEdit(&window);
    column->addWidget(elsewhere);
    auto *page = new WorkspaceSearch(*session, opener, &window);
    column->addWidget(page);
    page->hide();
    window.show();
    QApplication::setActiveWindow(&window);
    elsewhere->setFocus();
    page->show();
    settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("searchField"))->isAncestorOf(QApplication::focusWidget()));
}

// A pattern named at length pushed the results, and its reading sheet's
// buttons, past the window's edge.
TEST_F(WorkspaceSearchTest, ALongNameIsShortenedWithTheWholeOfItInTheTooltip)
{
    const QString name = QStringLiteral("Logging ") + QString(3000, QLatin1Char('x'));
    documents[0].name = name.toStdString();
    testing::RecordingDocuments opener;
    WorkspaceSearch page(*session, opener);
    showWithCatalog(page);
    page.setQuery(QStringLiteral("logging"));
    settle();
    const auto cards = shown<QAbstractButton>(page, "documentResult");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_LE(cards[0]->mapTo(&page, QPoint(cards[0]->width(), 0)).x(), page.width());
    const auto *shownName = cards[0]->findChild<ElidedLabel *>(QStringLiteral("resultName"));
    ASSERT_NE(shownName, nullptr);
    EXPECT_TRUE(shownName->shownText().endsWith(QChar(0x2026))) << "shortened";
    EXPECT_EQ(cards[0]->toolTip(), name);

    cards[0]->click();
    settle();
    ASSERT_NE(page.sheet(), nullptr);
    const auto *done = page.sheet()->findChild<QWidget *>(QStringLiteral("done"));
    ASSERT_NE(done, nullptr);
    EXPECT_LE(done->mapTo(page.sheet(), QPoint(done->width(), 0)).x(), page.sheet()->width());
    EXPECT_EQ(page.sheet()->findChild<ElidedLabel *>(QStringLiteral("documentName"))->toolTip(), name);
}

TEST_F(WorkspaceSearchTest, ListsResultsOpensTheReadingSheetAndTheConversation)
{
    testing::RecordingDocuments opener;
    WorkspaceSearch page(*session, opener);
    showWithCatalog(page);
    settle();
    ASSERT_EQ(shown<QLabel>(page, "searchHint").size(), 1u);
    EXPECT_EQ(shown<QLabel>(page, "searchHint")[0]->text(), QStringLiteral("Search this project's saved content and native conversation names."));
    page.setShown("Pattern", false);
    settle();
    EXPECT_EQ(shown<QLabel>(page, "searchHint").size(), 1u) << "whatever is switched off";
    page.setShown("Pattern", true);

    page.setQuery(QStringLiteral("logging"));
    settle();
    EXPECT_TRUE(shown<QLabel>(page, "searchHint").empty());
    const auto cards = shown<QAbstractButton>(page, "documentResult");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->findChild<ElidedLabel *>(QStringLiteral("resultKind"))->text(), QStringLiteral("Pattern · logging.md"));
    ASSERT_EQ(shown<QAbstractButton>(page, "conversationResult").size(), 1u);

    cards[0]->click();
    settle();
    QDialog *sheet = page.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("searchReadingSheet"))->size(), QSize(800, 640));
    EXPECT_EQ(sheet->findChild<ElidedLabel *>(QStringLiteral("documentName"))->text(), QStringLiteral("Logging"));
    auto *text = sheet->findChild<TranscriptView *>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->textView().toPlainText().contains(QStringLiteral("Write the café's orders")));
    EXPECT_EQ(text->viewport(), &page.viewport());
    sheet->findChild<QPushButton *>(QStringLiteral("openFile"))->click();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].toLocalFile().toStdString(), documents[0].url.string());
    EXPECT_TRUE(sheet->isVisible()) << "Open file leaves the sheet open";
    sheet->findChild<QPushButton *>(QStringLiteral("done"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !page.sheet(); })) << "Done closes it";

    page.setQuery(QStringLiteral("cents"));
    settle();
    ASSERT_EQ(shown<QAbstractButton>(page, "documentResult").size(), 1u);
    shown<QAbstractButton>(page, "documentResult")[0]->click();
    settle();
    ASSERT_NE(page.sheet(), nullptr);
    EXPECT_EQ(page.sheet()->findChild<TranscriptView *>()->viewport(), &page.viewport())
        << "one viewport for every document";
    page.sheet()->reject();
    settle();

    page.setQuery(QStringLiteral("cart"));
    settle();
    session->setSection(WorkspaceSection::search);
    const auto conversations = shown<QAbstractButton>(page, "conversationResult");
    ASSERT_EQ(conversations.size(), 1u);
    conversations[0]->click();
    settle();
    EXPECT_EQ(session->section(), WorkspaceSection::conversations);
    EXPECT_EQ(session->selection(), cart->id());
}

} // namespace
} // namespace quorl
