#pragma once

#include "conversations/transcript/transcript_entry.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "platform/desktop/file_reveal.h"
#include "support/manual_clock.h"

#include <QPoint>
#include <QStringList>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QScrollBar;

namespace quorl {

class TranscriptActionButton;
class TranscriptTextView;

// The transcript view's tests: a shown view over fixture entries.
namespace transcript_test {

// A few turns of the event loop, for what the view posts to itself.
void settle();

TranscriptEntry made(std::string id, std::string role, std::string text);
TranscriptEntry toolCall(std::string id, const char *command);
// The person's questions and the agent's answers, in turn.
TranscriptEntries conversation(int count);

class RecordingReveal final : public FileReveal {
public:
    std::vector<QUrl> revealed;
    void reveal(const QUrl &file) override { revealed.push_back(file); }
};

// A shown transcript view whose renderings are counted, with its links
// recorded.
struct Pane {
    testing::ManualClock clock;
    TranscriptViewport viewport;
    std::vector<QUrl> web;
    std::vector<QUrl> mail;
    std::shared_ptr<RecordingReveal> reveal = std::make_shared<RecordingReveal>();
    std::unique_ptr<TranscriptView> view;
    int renders = 0;
    TranscriptViewInput input;

    explicit Pane(TranscriptEntries entries, std::vector<std::filesystem::path> archiveRoots = {},
                  bool documentMode = false);

    void update();
    TranscriptTextView &text() const;
    QScrollBar &bar() const;
    // Where the words first stand in the text.
    int find(const QString &words) const;
    void select(const QString &words) const;
    // A point of the text's viewport over the character.
    QPoint pointOf(int index) const;
};

// A menu's item titles, a separator as "—".
QStringList titles(const QMenu &menu);
TranscriptActionButton *button(const Pane &pane, const std::string &key);

} // namespace transcript_test
} // namespace quorl
