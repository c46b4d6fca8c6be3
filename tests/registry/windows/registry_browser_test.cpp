#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "app/project_window_target.h"
#include "core/text/visible_path.h"
#include "core/files/file_access.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "registry/registry_account.h"
#include "registry/registry_browser_model.h"
#include "registry/registry_library.h"
#include "registry/registry_library_fixture.h"
#include "registry/views/registry_account_line.h"
#include "registry/windows/pattern_import_window.h"
#include "registry/windows/registry_browser.h"
#include "shell/menus/quorl_commands.h"
#include "shell/menus/quorl_menu_bars.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "widgets/text/long_lines.h"
#include "widgets/text/long_text_label.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class RegistryBrowserTest : public testing::RegistryLibraryTest {
protected:
    void SetUp() override
    {
        RegistryLibraryTest::SetUp();
        if (IsSkipped())
            return;
        fs::create_directories(project);
        root = app.makeRoot(false);
    }

    RegistryReview::Services services() { return {*library, clock, hub, &updates, {}}; }

    static QString markOf(QWidget *card) { return card->findChild<QLabel *>(QStringLiteral("projectMark"))->text(); }

    // One public result with these texts, answered to every search.
    void answerOne(const std::string &name, const std::string &description, const std::string &author)
    {
        answer("GET /patterns",
               JSONValue::makeObject(
                   {{"body", JSONValue::makeObject({{"patterns", JSONValue::makeArray({JSONValue::makeObject(
                                                                    {{"id", "r1"},
                                                                     {"name", name},
                                                                     {"description", description},
                                                                     {"version", 1},
                                                                     {"authorId", testing::otherAuthor},
                                                                     {"authorName", author},
                                                                     {"visibility", "public"}})})},
                                                    {"total", 1}})}}));
    }

    testing::AppModelFixture app;
    std::unique_ptr<AppModel> root;
};

TEST_F(RegistryBrowserTest, AddingAResultWritesItIntoTheProjectAndMarksItsCard)
{
    signInAs(testing::author);
    answer("GET /patterns",
           JSONValue::makeObject({{"body", JSONValue::makeObject({{"patterns", JSONValue::makeArray({patternJSON(
                                                                                  "p7", 2, "Theirs.", testing::otherAuthor)})},
                                                                  {"total", 1}})}}));
    answer("GET /patterns/p7", JSONValue::makeObject({{"body", patternJSON("p7", 2, "Theirs.", testing::otherAuthor)}}));
    RegistryBrowser browser(*root, project, services());
    testing::runTask(browser.open());
    ASSERT_EQ(browser.cards().size(), 1);
    EXPECT_EQ(markOf(browser.cards().front()), QStringLiteral("Not in this project"));

    testing::mouseClick(browser.cards().front(), Qt::LeftButton);
    ASSERT_TRUE(browser.review());
    ASSERT_TRUE(testing::waitUntil([&] { return browser.review() && browser.review()->remote(); }));
    const std::size_t searches = requestsTo("GET", "/patterns?").size();
    quorl::testing::runTask(browser.review()->install());

    const std::vector<GovernanceItem> files = store.list().items;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.front().registryID, "p7");
    EXPECT_EQ(files.front().content, "Theirs.");
    // The saved file counts at once, before any new search.
    RegistryPattern added;
    added.id = "p7";
    EXPECT_TRUE(browser.page().inProject(added));
    // The review closed, and the page searches again.
    ASSERT_TRUE(testing::waitUntil(
        [&] { return !browser.page().busy() && requestsTo("GET", "/patterns?").size() == searches + 1; }));
    EXPECT_FALSE(browser.page().review());
    ASSERT_EQ(browser.cards().size(), 1);
    EXPECT_EQ(markOf(browser.cards().front()), QStringLiteral("In this project"));
}

// A result's name and description are anyone's text: one line of 300,000
// characters without a space, wrapped at words, took seconds to lay out the
// card. Such a line is wrapped anywhere, keeping the label's text exact;
// ordinary text is wrapped at words as before.
TEST_F(RegistryBrowserTest, AResultsOverlongNameAndDescriptionWrapAnywhereAndKeepTheirText)
{
    struct Case {
        std::string name;
        std::string description;
        bool anywhere;
    };
    const std::vector<Case> cases = {
        {std::string(longestWordWrappedLine + 1, 'n'), std::string(longestWordWrappedLine + 1, 'd'), true},
        {"Errors", "How errors show\nto the person.", false},
    };
    for (const Case &each : cases) {
        answerOne(each.name, each.description, "Ann");
        RegistryBrowser browser(*root, project, services());
        browser.resize(980, 740);
        testing::runTask(browser.open());
        browser.show();
        ASSERT_TRUE(testing::waitUntil([&] { return !browser.cards().isEmpty(); }));
        QWidget *card = browser.cards().front();
        const std::vector<std::pair<const char *, std::string>> lines = {{"resultName", each.name},
                                                                         {"resultDescription", each.description}};
        for (const auto &[objectName, text] : lines) {
            auto *label = card->findChild<LongTextLabel *>(QString::fromLatin1(objectName));
            ASSERT_NE(label, nullptr) << objectName;
            EXPECT_EQ(label->wrapsAnywhere(), each.anywhere) << objectName;
            EXPECT_EQ(label->text(), QString::fromStdString(text)) << objectName;
            EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), QString::fromStdString(text));
        }
        // The card stays within its column.
        EXPECT_LE(card->width(), browser.width());
    }
}

// The author's name stands on one line of the card's foot: a line feed or
// another control character in it would break the row in two, and a long
// one widened the card to half a million pixels, past its window.
TEST_F(RegistryBrowserTest, AResultsAuthorStaysOnOneLineWithinTheCard)
{
    const std::vector<std::string> authors = {
        "Ann",
        "Ann\nLee\tand\x01\x1f co\x7f",
        std::string(300000, 'a'),
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d Ann\n\xd7\x9c\xd7\x99",
    };
    for (const std::string &name : authors) {
        answerOne("Errors", "How errors show.", name);
        RegistryBrowser browser(*root, project, services());
        browser.resize(980, 740);
        testing::runTask(browser.open());
        browser.show();
        ASSERT_TRUE(testing::waitUntil([&] { return !browser.cards().isEmpty(); }));
        QApplication::processEvents();
        QWidget *card = browser.cards().front();
        const QString exact = QString::fromStdString(name);
        QLabel *author = nullptr;
        for (QLabel *label : card->findChildren<QLabel *>())
            if (label->text() == exact || label->text() == visiblePath(exact))
                author = label;
        ASSERT_NE(author, nullptr);
        EXPECT_EQ(author->text(), visiblePath(exact));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(author)->text(QAccessible::Name), exact);
        EXPECT_LT(author->sizeHint().height(), 2 * author->fontMetrics().lineSpacing()) << name.substr(0, 20);
        EXPECT_LE(card->width(), browser.width()) << name.substr(0, 20);
    }
}

// The registry's answer may hold tens of thousands of results within its
// size limit: a card for each at once held the window for minutes.
TEST_F(RegistryBrowserTest, AHugeAnswerBuildsOnlyTheCardsScrolledIntoView)
{
    JSONValue::Array many;
    for (int index = 0; index < 20000; ++index)
        many.push_back(JSONValue::makeObject({{"id", "r" + std::to_string(index)},
                                              {"name", "Result " + std::to_string(index)},
                                              {"version", 1},
                                              {"authorId", testing::otherAuthor},
                                              {"authorName", "Ann"},
                                              {"visibility", "public"}}));
    answer("GET /patterns", JSONValue::makeObject({{"body", JSONValue::makeObject({{"patterns", JSONValue(std::move(many))},
                                                                                   {"total", 1000000}})}}));
    RegistryBrowser browser(*root, project, services());
    browser.resize(980, 740);
    testing::runTask(browser.open());
    browser.show();
    ASSERT_EQ(browser.page().results().size(), 20000u);
    ASSERT_TRUE(testing::waitUntil([&] { return !browser.cards().isEmpty(); }));
    const qsizetype shown = browser.cards().size();
    EXPECT_LT(shown, 100);
    EXPECT_EQ(browser.cards().front()->property("registryID").toString(), QStringLiteral("r0"));

    // Scrolled to the end of what is built, the next cards come, in order.
    QScrollBar *scroll = browser.findChild<QScrollArea *>()->verticalScrollBar();
    ASSERT_TRUE(testing::waitUntil([&] { return scroll->maximum() > 0; }));
    scroll->setValue(scroll->maximum());
    ASSERT_TRUE(testing::waitUntil([&] { return browser.cards().size() > shown; }));
    EXPECT_LT(browser.cards().size(), 200);
    EXPECT_EQ(browser.cards()[shown]->property("registryID").toString(), QStringLiteral("r") + QString::number(shown));
}

// Every window of the program carries the menu bar; the page's own lines
// are no windows, not even for the moment they are built in.
TEST_F(RegistryBrowserTest, ThePageHoldsNoMenuBarOfItsOwn)
{
    QuorlCommands commands(*root, {});
    QuorlMenuBars bars(commands);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // Signed out, the account line shows its sign-in.
    auto *browser = new RegistryBrowser(*root, project, services());
    column->addWidget(browser);
    ASSERT_NE(browser->findChild<RegistryAccountLine *>(), nullptr);
    EXPECT_TRUE(browser->findChild<RegistryAccountLine *>()->showsSomething());
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(browser->findChildren<QMenuBar *>().isEmpty());
    // The window it is shown in has its bar.
    EXPECT_NE(bars.barOf(&window), nullptr);
}

TEST_F(RegistryBrowserTest, TheImportWindowOpensByItsIdForAnOpenProject)
{
    SceneRegistry scenes;
    declarePatternImportScene(scenes, *root, [this] { return services(); });
    const Scene *scene = scenes.scene(QStringLiteral("pattern-import"));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->title, QStringLiteral("Import Patterns"));
    EXPECT_EQ(scene->defaultSize, QSize(980, 740));

    ASSERT_TRUE(root->openSession(project));
    scenes.open(QStringLiteral("pattern-import"), windowValue(ProjectWindowTarget{project.string()}));
    ASSERT_EQ(scenes.windows(QStringLiteral("pattern-import")).size(), 1u);
    ASSERT_TRUE(testing::waitUntil([&] {
        return scenes.windows(QStringLiteral("pattern-import")).front()->findChild<RegistryBrowser *>() != nullptr;
    }));
    for (QWidget *window : scenes.windows(QStringLiteral("pattern-import")))
        delete window;
}

} // namespace
} // namespace quorl
