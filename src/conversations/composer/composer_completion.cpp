#include "conversations/composer/composer_completion.h"

#include "core/json/json_value.h"
#include "core/text/name_order.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace quorl {
namespace {

using Kind = ComposerCompletionQuery::Kind;

const QRegularExpression &commandPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?:^|\\s)/([\\p{L}\\p{N}_-]*)$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &mentionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("@([\\p{L}\\p{N}_./-]*)$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

std::optional<ComposerCompletionQuery> matchAtCaret(const QRegularExpression &pattern, Kind kind,
                                                    const QString &before)
{
    const QRegularExpressionMatch match = pattern.match(before);
    if (!match.hasMatch() || match.capturedEnd(0) != before.size())
        return std::nullopt;
    const qsizetype location = match.capturedStart(1) - 1;
    return ComposerCompletionQuery{kind, location, before.size() - location, match.captured(1)};
}

std::vector<ComposerCompletionItem> commandItems(const std::vector<JSONValue> &commands)
{
    std::vector<ComposerCompletionItem> items;
    std::set<std::string> taken;
    for (const JSONValue &command : commands) {
        const auto name = command["name"].string();
        if (!name || name->empty() || !taken.insert(*name).second)
            continue;
        const QString label = QLatin1Char('/') + QString::fromStdString(*name);
        items.push_back({QString::fromStdString(*name), label,
                         QString::fromStdString(command["description"].string().value_or("")), label});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &lhs, const auto &rhs) { return namesInOrder(lhs.label, rhs.label); });
    return items;
}

} // namespace

std::optional<ComposerCompletionQuery> ComposerCompletionQuery::detect(const QString &text, qsizetype selectionStart,
                                                                       qsizetype selectionLength, bool commands)
{
    if (selectionLength != 0 || selectionStart > text.size() || selectionStart < 0)
        return std::nullopt;
    const QString before = text.left(selectionStart);
    if (commands)
        if (auto query = matchAtCaret(commandPattern(), Kind::command, before))
            return query;
    return matchAtCaret(mentionPattern(), Kind::mention, before);
}

std::vector<ComposerCompletionItem> ComposerCompletionItem::items(const ComposerCompletionQuery &query,
                                                                  const std::vector<ConversationReference> &references,
                                                                  const std::vector<JSONValue> &commands)
{
    std::vector<ComposerCompletionItem> rows;
    if (query.kind == Kind::command) {
        rows = commandItems(commands);
    } else {
        for (const ConversationReference &reference : references)
            rows.push_back({QString::fromStdString(reference.path), QString::fromStdString(reference.label()),
                            QString::fromStdString(std::string(rawValue(reference.kind)) + ": " + reference.name
                                                   + " \u00B7 " + reference.path),
                            QString::fromStdString(reference.insertion())});
    }
    if (query.partial.isEmpty())
        return rows;
    const bool mention = query.kind == Kind::mention;
    std::erase_if(rows, [&](const ComposerCompletionItem &row) {
        const auto holds = [&](const QString &text) { return text.contains(query.partial, Qt::CaseInsensitive); };
        return !(holds(row.label) || (mention && (holds(row.detail) || holds(row.insertion))));
    });
    return rows;
}

std::vector<ConversationReference> sampleReferences()
{
    using ReferenceKind = ConversationReference::Kind;
    return {
        {ReferenceKind::pattern, "Async loading", ".quorl/patterns/async-loading.md", std::nullopt},
        {ReferenceKind::story, "Native conversation", "6bd848b0-88ae-47e2-8412-ae58dcb64b47", "native-conversation"},
        {ReferenceKind::principle, "Conversation lifecycle", "docs/conversation-lifecycle.md", std::nullopt},
        {ReferenceKind::principle, "Native presentation", "docs/macos/presentation.md", "macos/presentation"},
    };
}

} // namespace quorl
