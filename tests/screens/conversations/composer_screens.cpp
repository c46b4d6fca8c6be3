#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/composer/composer_completion.h"
#include "conversations/views/composer/attachment_preview.h"
#include "conversations/views/composer/completion_panel.h"
#include "conversations/views/composer/composer_controls_layout.h"
#include "conversations/views/composer/composer_editor.h"
#include "conversations/views/composer/conversation_commands_picker.h"
#include "conversations/views/composer/conversation_model_settings.h"
#include "conversations/views/composer/conversation_setting_pill.h"
#include "conversations/views/composer/staged_attachment_strip.h"
#include "core/json/json_value.h"
#include "platform/theme/quorl_theme.h"
#include "screens/canvas_page.h"
#include "screens/screen_catalog.h"
#include "support/views/view_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <fstream>

namespace quorl::testing {

namespace {

QString composerArea()
{
    return QStringLiteral("composer");
}

QByteArray pictureBytes()
{
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor("#7dd3fc"));
    sky.setColorAt(1, QColor("#fef3c7"));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor("#65a30d"));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(240, 420), 360, 200);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    QFont title = QuorlTheme::font(24, QFont::DemiBold);
    painter.setFont(title);
    painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignCenter, QStringLiteral("Release plan"));
    painter.end();
    return bytes;
}

const char *notesText = "Checkout flow notes\n\n- Keep the basket when the session ends.\n"
                        "- Ask for the address once.\n- Show the total before the card form.\n";

ConversationAttachment stored(ViewFixture &fixture, const std::string &name, const std::string &type,
                              const QByteArray &bytes)
{
    return ConversationAttachment::stage(name, type, bytes, fixture.root().attachmentsDirectory());
}

// The Claude settings the menus name their defaults from.
void writeClaudeSettings(ViewFixture &fixture)
{
    const auto folder = fixture.app.home / ".claude";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "settings.json")
        << R"({"model": "opus", "modelSettings": {"claude-opus-4-1": {"effortLevel": "high"}}})";
}

std::shared_ptr<ConversationRuntime> composerRuntime(ViewFixture &fixture)
{
    auto runtime = fixture.runtime("Checkout flow");
    runtime->setModels({{"claude-opus-4-1", "Opus 4.1"}, {"claude-sonnet-4-5", "Sonnet 4.5"},
                        {"claude-haiku-4-5", "Haiku 4.5"}});
    runtime->setModelEfforts({{"claude-opus-4-1", {"low", "medium", "high"}}});
    return runtime;
}

// Keeps the runtime and the handle alive as long as the scene's widget.
template<typename T>
void keep(QObject *owner, std::shared_ptr<T> value)
{
    QObject::connect(owner, &QObject::destroyed, [value] {});
}


void waitForDefaults(const ConversationSettingMenu &menu)
{
    for (int turn = 0; turn < 2000 && !menu.defaults().model; ++turn)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

QWidget *messageBox(ViewFixture &fixture)
{
    writeClaudeSettings(fixture);
    auto runtime = composerRuntime(fixture);
    runtime->setStagedAttachments({stored(fixture, "meadow.png", "image/png", pictureBytes()),
                                   stored(fixture, "release-plan.pdf", "application/pdf", pdfBytes()),
                                   stored(fixture, "checkout-notes.md", "text/plain", notesText)});
    runtime->setDraft("Here are the notes from the checkout review. Can you turn them into stories and check the "
                      "plan against the release?");
    auto handle = std::make_shared<ComposerEditorHandle>();
    QVBoxLayout *column = nullptr;
    QWidget *root = canvasPage(column);
    keep(root, runtime);
    keep(root, handle);
    column->addWidget(new StagedAttachmentStrip(*runtime));
    auto *editor = new ComposerEditor(fixture.root(), *runtime, *handle, true);
    editor->setMinimumHeight(84);
    column->addWidget(editor, 1);
    auto *controls = new QWidget;
    auto *row = new ComposerControlsLayout(8, controls);
    auto *attach = new QPushButton(QStringLiteral("Attach"));
    row->addWidget(attach);
    row->addWidget(new ConversationSettingPill(QStringLiteral("Agent"), QStringLiteral("Claude"),
                                               QStringLiteral("bubble.left"), false));
    auto *model = new ConversationModelSetting(fixture.root(), *runtime);
    auto *effort = new ConversationEffortSetting(fixture.root(), *runtime);
    waitForDefaults(*model);
    waitForDefaults(*effort);
    row->addWidget(model);
    row->addWidget(effort);
    row->addWidget(new QPushButton(QStringLiteral("Send")));
    column->addWidget(controls);
    return root;
}

QWidget *completionScene(ViewFixture &fixture, const QString &typed, const std::vector<ComposerCompletionItem> &items,
                         const QString &status)
{
    auto runtime = composerRuntime(fixture);
    runtime->setDraft(typed.toStdString());
    auto handle = std::make_shared<ComposerEditorHandle>();
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    keep(root, runtime);
    keep(root, handle);
    auto *editor = new ComposerEditor(fixture.root(), *runtime, *handle, true, root);
    const QSize panelSize = CompletionPanel::sizeFor(560, int(items.size()));
    editor->setGeometry(16, panelSize.height() + 16, 528, 60);
    auto *panel = new CompletionPanel(root);
    panel->setWindowFlags(Qt::Widget);
    panel->setGeometry(QRect(QPoint(16, 10), panelSize));
    panel->show(status, items, 0);
    return root;
}

std::vector<JSONValue> commands(int count)
{
    const std::vector<std::pair<const char *, const char *>> known{
        {"compact", "Clear the conversation history but keep a summary in context"},
        {"review", "Review a pull request"},
        {"init", "Initialize a new CLAUDE.md file with codebase documentation"},
        {"cost", "Show the total cost and duration of the current session"},
        {"memory", "Edit Claude memory files"},
        {"security-review", "Complete a security review of the pending changes on the current branch"},
        {"pr-comments", "Get comments from a GitHub pull request"},
    };
    std::vector<JSONValue> result;
    for (int index = 0; index < count; ++index)
        result.push_back(JSONValue::makeObject({{"name", known[std::size_t(index)].first},
                                                {"description", known[std::size_t(index)].second}}));
    return result;
}

QWidget *menuScene(ViewFixture &fixture, bool effortMenu)
{
    writeClaudeSettings(fixture);
    auto runtime = composerRuntime(fixture);
    if (effortMenu)
        runtime->setModel("claude-opus-4-1");
    QVBoxLayout *column = nullptr;
    QWidget *root = canvasPage(column);
    keep(root, runtime);
    ConversationSettingMenu *setting = effortMenu
                                           ? static_cast<ConversationSettingMenu *>(new ConversationEffortSetting(fixture.root(), *runtime))
                                           : new ConversationModelSetting(fixture.root(), *runtime);
    waitForDefaults(*setting);
    column->addWidget(setting, 0, Qt::AlignLeft);
    QMenu *menu = setting->menu();
    menu->setParent(root, Qt::Widget);
    menu->setFixedSize(menu->sizeHint());
    column->addWidget(menu, 0, Qt::AlignLeft);
    column->addStretch(1);
    return root;
}

QWidget *pickerScene(ViewFixture &fixture)
{
    auto runtime = composerRuntime(fixture);
    runtime->setCommands(commands(5));
    auto handle = std::make_shared<ComposerEditorHandle>();
    QVBoxLayout *column = nullptr;
    QWidget *root = canvasPage(column, {0, 0, 0, 0});
    keep(root, runtime);
    keep(root, handle);
    auto *picker = new ConversationCommandsPicker(fixture.root(), *runtime, *handle, true, root);
    picker->hide();
    QWidget *popover = picker->popover();
    popover->setParent(root, Qt::Widget);
    column->addWidget(popover, 0, Qt::AlignLeft | Qt::AlignTop);
    return root;
}

QWidget *previewScene(ConversationAttachment attachment)
{
    auto *preview = new AttachmentPreview(std::move(attachment), [] {});
    return preview;
}

} // namespace

void addComposerScreens(ScreenCatalog &catalog)
{
    catalog.add({composerArea(), QStringLiteral("message-box"), {760, 250}, messageBox});
    catalog.add({composerArea(), QStringLiteral("completion-mention"), {560, 200}, [](ViewFixture &fixture) {
                     const auto items = ComposerCompletionItem::items(
                         {ComposerCompletionQuery::Kind::mention, 0, 4, QStringLiteral("pat")}, sampleReferences(), {});
                     return completionScene(fixture, QStringLiteral("@pat"), items, QStringLiteral("Sample references"));
                 }});
    catalog.add({composerArea(), QStringLiteral("completion-commands-six"), {560, 430}, [](ViewFixture &fixture) {
                     const auto items = ComposerCompletionItem::items({ComposerCompletionQuery::Kind::command, 0, 1, {}},
                                                                      {}, commands(7));
                     return completionScene(fixture, QStringLiteral("/"), items, QStringLiteral("Commands"));
                 }});
    catalog.add({composerArea(), QStringLiteral("completion-commands-two"), {560, 250}, [](ViewFixture &fixture) {
                     const auto items = ComposerCompletionItem::items({ComposerCompletionQuery::Kind::command, 0, 1, {}},
                                                                      {}, commands(2));
                     return completionScene(fixture, QStringLiteral("/"), items, QStringLiteral("Commands"));
                 }});
    catalog.add({composerArea(), QStringLiteral("model-menu"), {360, 260},
                 [](ViewFixture &fixture) { return menuScene(fixture, false); }});
    catalog.add({composerArea(), QStringLiteral("effort-menu"), {360, 260},
                 [](ViewFixture &fixture) { return menuScene(fixture, true); }});
    catalog.add({composerArea(), QStringLiteral("commands-picker"), {390, 640}, pickerScene});
    catalog.add({composerArea(), QStringLiteral("preview-image"), {720, 560}, [](ViewFixture &) {
                     return previewScene({"1", "meadow.png", "image/png", pictureBytes(), std::nullopt});
                 }});
    catalog.add({composerArea(), QStringLiteral("preview-pdf"), {720, 560}, [](ViewFixture &) {
                     return previewScene({"2", "release-plan.pdf", "application/pdf", pdfBytes(), std::nullopt});
                 }});
    catalog.add({composerArea(), QStringLiteral("preview-text"), {720, 560}, [](ViewFixture &) {
                     return previewScene({"3", "checkout-notes.md", "text/plain", notesText, std::nullopt});
                 }});
}

} // namespace quorl::testing
