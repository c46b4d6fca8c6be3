#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/conversations/conversation_runtime.h"
#include "composer/pdf_pages.h"
#include "conversations/views/composer/attachment_preview.h"
#include "conversations/views/composer/attachment_text_view.h"
#include "conversations/views/composer/composer_completion_controller.h"
#include "conversations/views/composer/composer_controls_layout.h"
#include "conversations/views/composer/composer_editor.h"
#include "conversations/views/composer/conversation_commands_picker.h"
#include "conversations/views/composer/conversation_model_settings.h"
#include "conversations/views/composer/conversation_setting_pill.h"
#include "conversations/views/composer/staged_attachment_strip.h"
#include "core/quorl_error.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "support/user_input.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QThreadPool>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

#include <filesystem>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class ComposerControlsTest : public ::testing::Test {
protected:
    testing::ViewFixture fixture;
    std::shared_ptr<ConversationRuntime> runtime = fixture.runtime("Controls");
    std::vector<bool> saves;

    void SetUp() override
    {
        runtime->localStateChanged = [this](bool immediate) { saves.push_back(immediate); };
    }

    // The model and effort menus read the Claude settings file on the shared
    // pool; each read is let finish, so no test ends with a read suspended.
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        testing::runPostedEvents();
    }

    ConversationAttachment staged(const std::string &name, const std::string &type, const QByteArray &bytes)
    {
        return ConversationAttachment::stage(name, type, bytes, fixture.root().attachmentsDirectory());
    }
};

TEST_F(ComposerControlsTest, RemovingAStripCardSavesAtOnceAndKeepsTheStoredFile)
{
    const ConversationAttachment notes = staged("notes.txt", "text/plain", "words");
    const ConversationAttachment plan = staged("plan.pdf", "application/pdf", "%PDF-broken");
    QWidget host;
    auto nothing = fixture.runtime("Nothing staged");
    auto *empty = new StagedAttachmentStrip(*nothing, &host);
    runtime->setStagedAttachments({notes, plan});
    saves.clear();
    auto *strip = new StagedAttachmentStrip(*runtime, &host);
    host.show();
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(strip->isVisible());
    QToolButton *remove = nullptr;
    for (QToolButton *button : strip->findChildren<QToolButton *>())
        if (button->accessibleName() == u"Remove notes.txt"_s)
            remove = button;
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->toolTip(), u"Remove notes.txt"_s);
    remove->click();
    ASSERT_EQ(runtime->stagedAttachments().size(), 1u);
    EXPECT_EQ(runtime->stagedAttachments().front().id, plan.id);
    EXPECT_EQ(saves, std::vector<bool>{true});
    EXPECT_TRUE(fs::exists(*notes.path));
    EXPECT_TRUE(fs::exists(*plan.path));
    testing::runPostedEvents();
    EXPECT_TRUE(strip->isVisible());
}

TEST_F(ComposerControlsTest, PreviewShowsWhatTheAttachmentHolds)
{
    struct Case {
        ConversationAttachment attachment;
        QString shown;
    };
    const QByteArray letter = testing::pdfOfPages(1);
    const std::vector<Case> cases{
        {{"1", "shot.png", "image/png", "not an image", std::nullopt}, u"This image could not be decoded."_s},
        {{"6", "cut.pdf", "application/pdf", letter.left(letter.size() / 2), std::nullopt},
         u"This PDF could not be decoded."_s},
        {{"7", "endless.pdf", "application/pdf", testing::pdfOfPages(2'001), std::nullopt},
         u"This PDF has too many pages to preview; save a copy to open it elsewhere."_s},
    };
    for (const Case &test : cases) {
        AttachmentPreview preview(test.attachment);
        EXPECT_EQ(preview.size(), QSize(720, 560));
        // An image's sentence comes once its decode has answered.
        QThreadPool::globalInstance()->waitForDone();
        testing::runPostedEvents();
        QStringList labels;
        for (QLabel *label : preview.findChildren<QLabel *>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(test.shown)) << labels.join(u" | "_s).toStdString();
    }
    // The cut at 131,072 bytes splits "é", which shows as one replacement.
    QByteArray text(AttachmentPreview::bytesOfText - 1, 'a');
    text += "\xC3\xA9 and more";
    const QString shown = AttachmentPreview::textOf({"3", "long.txt", "text/plain", text, std::nullopt});
    EXPECT_EQ(shown.size(), AttachmentPreview::bytesOfText);
    EXPECT_EQ(shown.back(), QChar(0xFFFD));

    // A text of one line without a break, which wrapping at words would
    // take a second to lay out at every resize, is wrapped anywhere;
    // ordinary text at words.
    for (const auto &[bytes, mode] : {std::pair(QByteArray(AttachmentPreview::bytesOfText, 'q'), QTextOption::WrapAnywhere),
                                      std::pair(QByteArray("Boats in the bay.\n"), QTextOption::WrapAtWordBoundaryOrAnywhere)}) {
        AttachmentPreview plain({"8", "blob.txt", "text/plain", bytes, std::nullopt});
        auto *view = plain.findChild<QPlainTextEdit *>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->wordWrapMode(), mode);
        EXPECT_EQ(view->toPlainText(), QString::fromLatin1(bytes));
    }

    // A name that looks like markup is shown as the text it is.
    AttachmentPreview markup({"5", "<b>bold</b> <img src=x>.txt", "text/plain", "x", std::nullopt});
    QLabel *title = nullptr;
    for (QLabel *label : markup.findChildren<QLabel *>())
        if (label->text() == u"<b>bold</b> <img src=x>.txt"_s)
            title = label;
    ASSERT_TRUE(title);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);

    bool closed = false;
    AttachmentPreview closing({"4", "a.txt", "text/plain", "x", std::nullopt}, [&] { closed = true; });
    closing.show();
    closing.activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(&closing));
    testing::keyClick(&closing, Qt::Key_Escape);
    EXPECT_TRUE(closed);
}

TEST_F(ComposerControlsTest, ChangingTheModelResetsTheEffortAndSaves)
{
    runtime->setModels({{"claude-opus-4", "Opus 4"}, {"claude-sonnet-4-5", "Sonnet 4.5"}});
    runtime->setModelEfforts({{"claude-opus-4", {"low", "high"}}});
    runtime->setModel("claude-opus-4");
    ConversationModelSetting model(fixture.root(), *runtime);
    ConversationEffortSetting effort(fixture.root(), *runtime);
    model.setDefaults({});
    effort.setDefaults({});
    runtime->setEffort("high");
    testing::runPostedEvents();
    EXPECT_EQ(model.pill()->value(), u"Opus 4"_s);
    EXPECT_EQ(effort.pill()->value(), u"High"_s);
    QStringList levels;
    for (QAction *action : effort.menu()->actions())
        if (!action->isSeparator())
            levels << action->text();
    EXPECT_EQ(levels, (QStringList{u"Default"_s, u"Low"_s, u"High"_s}));

    saves.clear();
    QAction *sonnet = nullptr;
    for (QAction *action : model.menu()->actions())
        if (action->text() == u"Sonnet 4.5"_s)
            sonnet = action;
    ASSERT_TRUE(sonnet);
    sonnet->trigger();
    testing::runPostedEvents();
    EXPECT_EQ(runtime->model(), "claude-sonnet-4-5");
    EXPECT_EQ(runtime->effort(), "");
    EXPECT_EQ(effort.pill()->value(), u"Default effort"_s);
    EXPECT_EQ(saves, (std::vector<bool>{true, true}));

    runtime->setForking(true);
    testing::runPostedEvents();
    EXPECT_FALSE(model.isEnabled());
    EXPECT_FALSE(effort.isEnabled());
}

TEST_F(ComposerControlsTest, ModelMenuNamesDefaultsAndKeepsAnUnlistedChoice)
{
    fixture.root().shared().setClaudeModels({{"claude-opus-4-1-20250805", "Opus 4.1"}});
    ConversationModelSetting model(fixture.root(), *runtime);
    model.setDefaults({"opus-4-1", {}});
    EXPECT_EQ(model.pill()->value(), u"opus-4-1"_s);
    runtime->setModels({{"claude-opus-4-1-20250805", "Opus 4.1"}});
    testing::runPostedEvents();
    EXPECT_EQ(model.pill()->value(), u"Opus 4.1"_s);
    runtime->setModel("custom-model");
    testing::runPostedEvents();
    EXPECT_EQ(model.pill()->value(), u"custom-model"_s);
    QStringList choices;
    for (QAction *action : model.menu()->actions())
        if (!action->isSeparator())
            choices << action->text();
    EXPECT_EQ(choices, (QStringList{u"Default (custom-model)"_s, u"Opus 4.1"_s, u"custom-model"_s}));
    EXPECT_EQ(model.pill()->toolTip(), u"Model: custom-model"_s);
}

// Each menu has one default entry: the agent's own listed default is the
// same choice, and an effort with nothing configured is plain "Default".
TEST_F(ComposerControlsTest, ModelAndEffortMenusNameTheirDefaultOnce)
{
    const auto titles = [](QMenu *menu) {
        QStringList shown;
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->isEnabled())
                shown << action->text();
        return shown;
    };
    runtime->setModels({{"default", "Default (recommended)"}, {"claude-opus-4-1-20250805", "Opus 4.1"}});
    ConversationModelSetting model(fixture.root(), *runtime);
    ConversationEffortSetting effort(fixture.root(), *runtime);
    model.setDefaults({});
    effort.setDefaults({});
    testing::runPostedEvents();
    EXPECT_EQ(titles(model.menu()), (QStringList{u"Default"_s, u"Opus 4.1"_s}));
    EXPECT_EQ(titles(effort.menu()).filter(u"Default"_s), (QStringList{u"Default"_s}));
    EXPECT_EQ(effort.pill()->value(), u"Default effort"_s);
}

TEST(ConversationSettingPill, ShowsItsWholeValueAtItsOwnSizeAndElidesWhenCapped)
{
    const QStringList values{u"High"_s, u"Opus 4.1"_s, u"Default effort"_s, u"Sonnet 4.5"_s, u"Claude"_s,
                             u"claude-opus-4-1-20250805"_s, u"Medium"_s, u"Low"_s, u"xhigh"_s};
    for (const bool interactive : {true, false}) {
        for (const QString &value : values) {
            ConversationSettingPill pill(interactive ? std::nullopt : std::optional(u"Agent"_s), value,
                                         u"cube"_s, interactive);
            pill.resize(pill.sizeHint());
            EXPECT_EQ(pill.shownValue().toStdString(), value.toStdString());
        }
    }
    ConversationSettingPill capped(std::nullopt, u"claude-opus-4-1-20250805-with-a-suffix"_s, u"cube"_s, true);
    capped.setMaximumPillWidth(120);
    capped.resize(capped.sizeHint());
    EXPECT_EQ(capped.width(), 120);
    EXPECT_TRUE(capped.shownValue().contains(QChar(0x2026)));
}

TEST_F(ComposerControlsTest, PillsInTheControlRowGrowWithALongerValue)
{
    runtime->setModels({{"claude-opus-4", "Op"}, {"claude-sonnet-4-5", "Sonnet 4.5 with a much longer name"}});
    runtime->setModel("claude-opus-4");
    QWidget host;
    auto *row = new ComposerControlsLayout(8, &host);
    auto *model = new ConversationModelSetting(fixture.root(), *runtime);
    auto *effort = new ConversationEffortSetting(fixture.root(), *runtime);
    row->addWidget(model);
    row->addWidget(effort);
    row->addWidget(new QPushButton(u"Send"_s));
    model->setDefaults({});
    effort->setDefaults({});
    host.resize(640, 80);
    host.show();
    testing::runPostedEvents();
    const int before = model->pill()->width();

    runtime->setModel("claude-sonnet-4-5");
    runtime->setEffort("high");
    testing::runPostedEvents();
    EXPECT_EQ(model->pill()->value(), u"Sonnet 4.5 with a much longer name"_s);
    EXPECT_GT(model->pill()->width(), before);
    for (ConversationSettingMenu *setting : {static_cast<ConversationSettingMenu *>(model),
                                             static_cast<ConversationSettingMenu *>(effort)}) {
        EXPECT_EQ(setting->pill()->size(), setting->pill()->sizeHint()) << setting->pill()->value().toStdString();
        EXPECT_GE(setting->width(), setting->pill()->width());
    }
}

TEST(ComposerControlsLayout, WrapsAndKeepsTheLastChildAtTheTrailingEdge)
{
    const std::vector<QSize> sizes{{40, 28}, {80, 28}, {100, 30}};
    struct Case {
        int width;
        std::vector<QRect> frames;
    };
    const std::vector<Case> cases{
        {300, {{0, 0, 40, 28}, {48, 0, 80, 28}, {200, 0, 100, 30}}},
        {200, {{0, 0, 40, 28}, {48, 0, 80, 28}, {100, 36, 100, 30}}},
        {128, {{0, 0, 40, 28}, {48, 0, 80, 28}, {28, 36, 100, 30}}},
        {60, {{0, 0, 40, 28}, {0, 36, 80, 28}, {0, 72, 100, 30}}},
    };
    QWidget host;
    auto *layout = new ComposerControlsLayout(8, &host);
    for (const QSize &size : sizes) {
        auto *child = new QWidget;
        child->setFixedSize(size);
        layout->addWidget(child);
    }
    for (const Case &test : cases) {
        SCOPED_TRACE(test.width);
        EXPECT_EQ(layout->frames(QRect(0, 0, test.width, 200)), test.frames);
    }
    EXPECT_EQ(layout->sizeHint(), QSize(236, 30));
    EXPECT_EQ(layout->heightForWidth(200), 66);
    EXPECT_EQ(ControlPositions::of(100, {}, 8).height, 0);
}

TEST_F(ComposerControlsTest, PickerInsertsAtTheCaretOrAppendsToTheDraft)
{
    runtime->setCommands({JSONValue::decode(R"({"name": "compact", "description": "Compact"})"),
                          JSONValue::decode(R"({"description": "no name"})")});
    ComposerEditorHandle handle;
    QWidget window;
    auto *editor = new ComposerEditor(fixture.root(), *runtime, handle, true, &window);
    auto *picker = new ConversationCommandsPicker(fixture.root(), *runtime, handle, true, &window);
    editor->setGeometry(0, 0, 400, 100);
    picker->move(0, 120);
    window.resize(420, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(&window));
    runtime->setDraft("Please  now");
    testing::runPostedEvents();
    QTextCursor caret = editor->textView()->textCursor();
    caret.setPosition(7);
    editor->textView()->setTextCursor(caret);

    picker->toggle();
    ASSERT_TRUE(picker->showing());
    QStringList rows;
    for (QPushButton *row : picker->popover()->findChildren<QPushButton *>())
        for (QLabel *label : row->findChildren<QLabel *>())
            rows << label->text();
    EXPECT_TRUE(rows.contains(u"/compact"_s));
    EXPECT_FALSE(rows.contains(u"no name"_s));
    picker->insert(u"/compact "_s);
    EXPECT_FALSE(picker->showing());
    EXPECT_EQ(runtime->draft(), "Please /compact  now");

    picker->setCategory(u"Stories"_s);
    picker->setSearch(u"NATIVE"_s);
    picker->toggle();
    QStringList stories;
    for (QPushButton *row : picker->popover()->findChildren<QPushButton *>())
        for (QLabel *label : row->findChildren<QLabel *>())
            stories << label->text();
    EXPECT_EQ(stories, (QStringList{u"Native conversation"_s, u"6bd848b0-88ae-47e2-8412-ae58dcb64b47"_s}));

    delete editor;
    picker->insert(u"tail"_s);
    EXPECT_EQ(runtime->draft(), "Please /compact  nowtail");
}

// Every description shows whole within the list, however long another
// row's is: a row held to its size hint widened the whole list past its
// right edge, or kept no more lines than its text's preferred shape has.
TEST_F(ComposerControlsTest, PickerRowsWrapTheirDescriptionsWithinTheList)
{
    struct Row {
        std::string name;
        QString description;
        int lines;
    };
    const std::vector<Row> table{
        {"compact", u"Compact"_s, 1},
        {"quorl-pattern-checker",
         u"How the pattern checker reviews a story against the project's patterns and principles. (project)"_s, 2},
        {"frontend-design",
         u"Use this skill whenever you are asked to build web components, pages or applications, to style or beautify "
         "any web interface, or to turn a design into code; it sets the typography, colour, motion and layout first, "
         "then writes the code and checks it in a browser against the design before handing it back. (user)"_s,
         4},
    };
    std::vector<JSONValue> commands;
    for (const Row &row : table)
        commands.push_back(JSONValue::decode("{\"name\": \"" + row.name + "\", \"description\": \""
                                             + row.description.toStdString() + "\"}"));
    runtime->setCommands(std::move(commands));
    ComposerEditorHandle handle;
    QWidget window;
    auto *picker = new ConversationCommandsPicker(fixture.root(), *runtime, handle, true, &window);
    window.resize(420, 200);
    window.show();
    picker->toggle();
    ASSERT_TRUE(picker->showing());
    testing::runPostedEvents();
    auto *list = QApplication::activePopupWidget()->findChild<QScrollArea *>();
    ASSERT_NE(list, nullptr);
    const QList<QPushButton *> rows = list->widget()->findChildren<QPushButton *>();
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(table.size()));
    for (qsizetype index = 0; index < rows.size(); ++index) {
        QLabel *description = rows[index]->findChildren<QLabel *>().last();
        ASSERT_EQ(description->text(), table[index].description);
        SCOPED_TRACE(table[index].name);
        const QRect shown(description->mapTo(list->viewport(), QPoint(0, 0)), description->size());
        EXPECT_LE(shown.right(), list->viewport()->rect().right());
        EXPECT_GE(description->height(), description->heightForWidth(description->width()));
        EXPECT_GE(description->height(), table[index].lines * description->fontMetrics().lineSpacing());
    }
}

// The window fills the screen's free area and the button sits at its
// right edge, as in the composer's footer: the popover, wider than the
// button, opens inside the window rather than past its edge.
TEST_F(ComposerControlsTest, TheInsertPopoverOpensInsideAWindowFillingTheScreen)
{
    ComposerEditorHandle handle;
    QWidget window;
    const QRect screen = window.screen()->availableGeometry();
    window.setGeometry(screen);
    auto *picker = new ConversationCommandsPicker(fixture.root(), *runtime, handle, true, &window);
    picker->adjustSize();
    picker->move(window.width() - picker->width() - 8, window.height() - picker->height() - 8);
    window.show();
    picker->toggle();
    ASSERT_TRUE(picker->showing());
    const QRect shown = QApplication::activePopupWidget()->frameGeometry();
    const QRect button(picker->mapToGlobal(QPoint(0, 0)), picker->size());
    EXPECT_TRUE(window.geometry().contains(shown)) << "the popover stays inside the window";
    EXPECT_TRUE(screen.contains(shown)) << "the popover stays on the screen";
    EXPECT_LT(shown.bottom(), button.top()) << "the popover opens above its button";
}

// The completion controller alone, without a panel and with a reader the
// test answers.
class CompletionControllerTest : public ::testing::Test {
protected:
    QWidget window;
    QPlainTextEdit *text = new QPlainTextEdit(&window);
    std::vector<std::function<void()>> pendingReads;
    int reads = 0;
    ComposerCompletionController controller{false, [this](fs::path, std::shared_ptr<ProjectStore>) {
                                                ++reads;
                                                return read();
                                            }};
    std::vector<ConversationReference> answer{
        {ConversationReference::Kind::pattern, "Async loading", ".quorl/patterns/async-loading.md", "async-loading"},
        {ConversationReference::Kind::pattern, "Batching", ".quorl/patterns/batching.md", "batching"}};
    bool fail = false;
    bool released = false;
    int finished = 0;

    QCoro::Task<std::vector<ConversationReference>> read()
    {
        while (!released)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        ++finished;
        if (fail)
            throw QuorlError("Project settings exceed 1 MB.");
        // Every read answers the same list: GCC moves from a member named
        // in co_return, so the answer is copied first.
        std::vector<ConversationReference> copy = answer;
        co_return copy;
    }

    // A read ends on a timer of its own, which a busy machine may fire
    // after a few turns of the event loop.
    void awaitReads(int count)
    {
        ASSERT_TRUE(testing::waitUntil([&] { return finished >= count; }));
        testing::runPostedEvents();
    }

    void SetUp() override
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(testing::waitForWindowActive(&window));
        text->setFocus();
        controller.setEditor(text);
        controller.includeCommands = true;
        controller.commands = {JSONValue::decode(R"({"name": "a"})"), JSONValue::decode(R"({"name": "b"})"),
                               JSONValue::decode(R"({"name": "c"})")};
        QObject::connect(text, &QPlainTextEdit::textChanged, &controller, [this] {
            if (!controller.applying())
                controller.refresh(true);
        });
    }

    void type(const QString &typed)
    {
        text->insertPlainText(typed);
    }
};

TEST_F(CompletionControllerTest, KeysMoveWrapChooseAndClose)
{
    type(u"/"_s);
    ASSERT_TRUE(controller.query());
    EXPECT_EQ(controller.status(), u"Commands"_s);
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool consumed;
        int selected;
        bool open;
    };
    const std::vector<Step> steps{
        {Qt::Key_Up, Qt::NoModifier, true, 2, true},
        {Qt::Key_Down, Qt::NoModifier, true, 0, true},
        {Qt::Key_Down, Qt::KeypadModifier, true, 1, true},
        {Qt::Key_Left, Qt::NoModifier, false, 1, true},
        {Qt::Key_Down, Qt::ControlModifier, false, 1, true},
        {Qt::Key_Return, Qt::ShiftModifier, false, 1, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.key);
        EXPECT_EQ(controller.handleKey(step.key, step.modifiers), step.consumed);
        EXPECT_EQ(controller.selectedIndex(), step.selected);
        EXPECT_EQ(controller.query().has_value(), step.open);
    }

    type(u"b"_s);
    ASSERT_EQ(controller.items().size(), 1u);
    EXPECT_TRUE(controller.handleKey(Qt::Key_Tab, Qt::NoModifier));
    EXPECT_EQ(text->toPlainText(), u"/b"_s);
    EXPECT_EQ(controller.undoActionName(), u"Insert command"_s);

    text->clear();
    type(u"/zz"_s);
    EXPECT_EQ(controller.status(), u"No matching commands"_s);
    EXPECT_FALSE(controller.handleKey(Qt::Key_Return, Qt::NoModifier));
    EXPECT_TRUE(controller.handleKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(controller.query());
    EXPECT_FALSE(controller.handleKey(Qt::Key_Escape, Qt::NoModifier));
}

// Tab leaves the message for the composer's next control, as in every
// other field, and picks a completion while the list offers one.
TEST(ComposerMessageTab, MovesOnUnlessTheCompletionListOffersSomething)
{
    QWidget window;
    auto *message = new AttachmentTextView(&window);
    auto *send = new QPushButton(QStringLiteral("Send"), &window);
    send->move(0, 120);
    ComposerCompletionController controller(false);
    controller.setEditor(message);
    controller.includeCommands = true;
    controller.commands = {JSONValue::decode(R"({"name": "build"})")};
    message->completion = &controller;
    QObject::connect(message, &QPlainTextEdit::textChanged, &controller, [&controller] {
        if (!controller.applying())
            controller.refresh(true);
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(&window));
    message->setFocus(Qt::TabFocusReason);

    message->insertPlainText(u"Fix it"_s);
    testing::keyClick(message, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), send);
    EXPECT_EQ(message->toPlainText(), u"Fix it"_s);

    message->clear();
    message->setFocus(Qt::TabFocusReason);
    message->insertPlainText(u"/bu"_s);
    ASSERT_EQ(controller.items().size(), 1u);
    testing::keyClick(message, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), message);
    EXPECT_EQ(message->toPlainText(), u"/build"_s);
}

TEST_F(CompletionControllerTest, AcceptIsRefusedWhenTheTextChangedUnderneath)
{
    type(u"/a"_s);
    ASSERT_TRUE(controller.query());
    const QSignalBlocker quiet(text);
    text->insertPlainText(u"x"_s);
    EXPECT_FALSE(controller.accept(0));
    EXPECT_EQ(text->toPlainText(), u"/ax"_s);
    EXPECT_FALSE(controller.query());
}

TEST_F(CompletionControllerTest, ReferencesAreReadOncePerOpeningAndALateReadIsDropped)
{
    type(u"@"_s);
    EXPECT_EQ(controller.status(), u"Loading project references…"_s);
    EXPECT_EQ(reads, 1);
    type(u"b"_s);
    EXPECT_EQ(reads, 1);
    controller.dismiss();
    released = true;
    awaitReads(1);
    EXPECT_FALSE(controller.query());

    type(u" @"_s);
    EXPECT_EQ(reads, 2);
    awaitReads(2);
    EXPECT_EQ(controller.status(), u"Project references"_s);
    EXPECT_EQ(controller.items().size(), 2u);
    type(u"bat"_s);
    EXPECT_EQ(controller.items().size(), 1u);
    EXPECT_EQ(reads, 2);

    controller.dismiss();
    fail = true;
    type(u" @"_s);
    awaitReads(3);
    EXPECT_EQ(controller.status(), u"Project settings exceed 1 MB."_s);
    EXPECT_TRUE(controller.items().empty());
}

} // namespace
} // namespace quorl
