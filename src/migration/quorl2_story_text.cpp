#include "core/text/blank_trimming.h"
#include "migration/quorl2_migration.h"
#include "migration/quorl2_plain_text.h"
#include "migration/quorl2_text_mentions.h"
#include "record/vocabulary/text_trimming.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cctype>

namespace quorl::Quorl2Migration {
namespace {

std::vector<std::string> storyTextLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

std::string storyTextJoined(const std::vector<std::string> &lines, std::string_view joiner)
{
    std::string joined;
    for (std::size_t index = 0; index < lines.size(); ++index)
        joined += (index == 0 ? std::string() : std::string(joiner)) + lines[index];
    return joined;
}

bool sameIgnoringCase(const std::string &a, std::string_view b)
{
    return QString::fromStdString(a).compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive)
        == 0;
}

std::string storyMainText(std::string_view body, std::string_view title)
{
    std::vector<std::string> lines = storyTextLines(trimmedOfWhitespaceAndLineBreaks(body));
    if (!lines.empty() && lines.front().starts_with("# ")
        && sameIgnoringCase(trimmedOfBlanks(lines.front().substr(2)), title))
        lines.erase(lines.begin());
    return trimmedOfWhitespaceAndLineBreaks(storyTextJoined(lines, "\n"));
}

std::vector<std::string> signOffLines(const YAMLValue &meta)
{
    const YAMLValue *signoff = meta.find("signoff");
    if (!signoff || signoff->kind != YAMLValue::Kind::sequence || signoff->items.empty())
        return {};
    std::vector<std::string> names;
    for (const YAMLValue &entry : signoff->items)
        names.push_back(plainText(entry));
    return {"- Signed off on: " + storyTextJoined(names, ", ")};
}

// Where a subtask is shown. Written unquoted, "on" loads as the boolean
// true under the YAML 1.1 rules, so that key counts as "on" too.
const YAMLValue *subtaskPlace(const YAMLValue &entry)
{
    if (const YAMLValue *on = entry.find("on"))
        return on;
    for (const YAMLMember &member : entry.members)
        if (member.key.kind == YAMLValue::Kind::boolean && member.key.flag)
            return &member.value;
    return nullptr;
}

std::vector<std::string> subtaskLines(const YAMLValue &meta)
{
    const YAMLValue *subtasks = meta.find("subtasks");
    if (!subtasks || subtasks->kind != YAMLValue::Kind::sequence)
        return {};
    // One entry of another shape makes the whole list another shape.
    if (!std::all_of(subtasks->items.begin(), subtasks->items.end(),
                     [](const YAMLValue &entry) { return entry.isMapping(); }))
        return {};
    std::vector<std::string> lines;
    for (const YAMLValue &entry : subtasks->items) {
        const YAMLValue *what = entry.find("what");
        const std::string task = what ? trimmedOfWhitespaceAndLineBreaks(plainText(*what)) : std::string();
        if (task.empty())
            continue;
        std::string line = "- Subtask: " + task;
        if (const YAMLValue *on = subtaskPlace(entry)) {
            const std::string place = trimmedOfWhitespaceAndLineBreaks(plainText(*on));
            if (!place.empty())
                line += " · on " + place;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> attachmentLines(const YAMLValue &meta, const std::string &mainText)
{
    const YAMLValue *attachments = meta.find("attachments");
    if (!attachments || attachments->kind != YAMLValue::Kind::sequence)
        return {};
    std::vector<std::string> names;
    std::vector<std::string> links;
    for (const YAMLValue &entry : attachments->items) {
        names.push_back(plainText(entry));
        links.push_back("attachments/" + names.back());
    }
    const std::vector<bool> linked = mentionedIn(mainText, links);
    std::vector<std::string> lines;
    for (std::size_t index = 0; index < names.size(); ++index)
        if (!linked[index])
            lines.push_back("- Attachment: ![" + names[index] + "](" + links[index] + ")");
    return lines;
}

} // namespace

std::string storyBody(std::string_view body, std::string_view title, const YAMLValue &meta)
{
    const std::string main = storyMainText(body, title);
    std::vector<std::string> extra = signOffLines(meta);
    for (std::vector<std::string> more : {subtaskLines(meta), attachmentLines(meta, main)})
        extra.insert(extra.end(), more.begin(), more.end());
    if (extra.empty())
        return main;
    return main + "\n\n## From Quorl 2\n\n" + storyTextJoined(extra, "\n");
}

std::string relink(std::string_view text, const std::filesystem::path &folder)
{
    static const QRegularExpression link(QStringLiteral(R"(\]\((?:\./)?attachments/([^)\s]+)\))"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QString whole = QString::fromUtf8(text.data(), qsizetype(text.size()));
    QString result;
    qsizetype copied = 0;
    auto matches = link.globalMatch(whole);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString path = QString::fromStdString((folder / match.captured(1).toStdString()).string());
        // A destination with a space stays one markdown destination only
        // inside angle brackets.
        if (path.contains(u' '))
            path = QLatin1Char('<') + path + QLatin1Char('>');
        result += whole.mid(copied, match.capturedStart() - copied) + QStringLiteral("](") + path + u')';
        copied = match.capturedEnd();
    }
    result += whole.mid(copied);
    return result.toStdString();
}

} // namespace quorl::Quorl2Migration
