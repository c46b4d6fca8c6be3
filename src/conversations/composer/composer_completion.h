#pragma once

#include "conversations/conversation_reference.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

class JSONValue;

// What the person is completing at the caret: a "/" command or an "@"
// reference, from its trigger through the caret in UTF-16 units.
struct ComposerCompletionQuery {
    enum class Kind { mention, command };

    Kind kind = Kind::mention;
    qsizetype location = 0;
    qsizetype length = 0;
    QString partial;

    bool operator==(const ComposerCompletionQuery &) const = default;

    // None while text is selected or the caret is past the end. Commands
    // start the draft or follow white space and are offered only when
    // `commands` is set; a reference may follow a letter.
    static std::optional<ComposerCompletionQuery> detect(const QString &text, qsizetype selectionStart,
                                                         qsizetype selectionLength, bool commands);
};

// One row of the completion list.
struct ComposerCompletionItem {
    QString id;
    QString label;
    QString detail;
    QString insertion;

    bool operator==(const ComposerCompletionItem &) const = default;

    // Commands once each by name in file-manager order, or the references in
    // the reader's order; kept when the label (for references also the
    // detail or insertion) holds the partial, ignoring case.
    static std::vector<ComposerCompletionItem> items(const ComposerCompletionQuery &query,
                                                     const std::vector<ConversationReference> &references,
                                                     const std::vector<JSONValue> &commands);
};

// The references offered while the composer is shown as a sample.
std::vector<ConversationReference> sampleReferences();

} // namespace quorl
