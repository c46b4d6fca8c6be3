#include "transcript_pane.h"

#include "conversations/transcript/transcript_renderer.h"
#include "conversations/views/transcript/transcript_action_button.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "support/wait_until.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace quorl::transcript_test {

void settle()
{
    testing::runPostedEvents();
}

TranscriptEntry made(std::string id, std::string role, std::string text)
{
    return TranscriptEntry::message(std::move(id), std::move(role), std::move(text));
}

TranscriptEntry toolCall(std::string id, const char *command)
{
    TranscriptEntry entry = made(id, "Tool", "");
    entry.tool = TranscriptTool{"Bash", JSONValue::makeObject({{"command", command}}), {}, id};
    return entry;
}

TranscriptEntries conversation(int count)
{
    TranscriptEntries entries;
    for (int index = 0; index < count; ++index)
        entries.push_back(index % 2 == 0 ? made("m" + std::to_string(index), "You",
                                                "Question number " + std::to_string(index) + " about the basket.")
                                         : made("m" + std::to_string(index), "Assistant",
                                                "Answer number " + std::to_string(index)
                                                    + ": the basket keeps its items across sessions, and the "
                                                      "address form is asked for once."));
    return entries;
}

Pane::Pane(TranscriptEntries entries, std::vector<std::filesystem::path> archiveRoots, bool documentMode)
{
    TranscriptLinkActions links;
    links.openWeb = [this](const QUrl &link) { web.push_back(link); };
    links.openMail = [this](const QUrl &link) { mail.push_back(link); };
    links.openWithMenu = [](const QUrl &, QWidget *parent) {
        auto *menu = new QMenu(parent);
        menu->addAction(QStringLiteral("Firefox"));
        return menu;
    };
    links.reveal = reveal;
    links.archiveRoots = std::move(archiveRoots);
    view = std::make_unique<TranscriptView>(viewport, std::move(links), clock, documentMode);
    view->setRendering([this](const TranscriptRenderer &renderer, QTextDocument &into, const TranscriptEntry &entry,
                              bool expanded) {
        ++renders;
        if (renderer.documentMode())
            renderer.renderDocument(into, entry.text);
        else
            renderer.render(into, entry, expanded);
    });
    view->resize(900, 500);
    view->show();
    input.assistantName = QStringLiteral("Claude");
    input.entries = std::move(entries);
    update();
    settle();
}

void Pane::update()
{
    view->update(input);
}

TranscriptTextView &Pane::text() const
{
    return view->textView();
}

QScrollBar &Pane::bar() const
{
    return *text().verticalScrollBar();
}

int Pane::find(const QString &words) const
{
    const QTextCursor found = text().document()->find(words);
    EXPECT_FALSE(found.isNull()) << words.toStdString();
    return found.selectionStart();
}

void Pane::select(const QString &words) const
{
    QTextCursor found = text().document()->find(words);
    text().setTextCursor(found);
}

QPoint Pane::pointOf(int index) const
{
    QTextCursor at(text().document());
    at.setPosition(index);
    return text().cursorRect(at).center() + QPoint(2, 0);
}

QStringList titles(const QMenu &menu)
{
    QStringList shown;
    for (const QAction *action : menu.actions())
        shown << (action->isSeparator() ? QStringLiteral("—") : QString(action->text()).remove(QLatin1Char('&')));
    return shown;
}

TranscriptActionButton *button(const Pane &pane, const std::string &key)
{
    const auto found = pane.text().buttons().find(key);
    return found == pane.text().buttons().end() ? nullptr : found->second;
}

} // namespace quorl::transcript_test
