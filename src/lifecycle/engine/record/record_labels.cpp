#include "lifecycle/engine/record/record_labels.h"

#include "record/releases/release.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/service.h"
#include "record/setup/surface.h"
#include "record/sql_value.h"
#include "record/types/epic.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/note.h"
#include "record/types/option.h"
#include "record/types/phase.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/types/subtask.h"
#include "record/vocabulary/one_line.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace quorl {
namespace {

constexpr qsizetype labelLimit = 60;
constexpr std::size_t listingLimit = 12;

} // namespace

std::string labelText(std::string_view text)
{
    const QString line = QString::fromStdString(oneLine(text));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    qsizetype count = 0;
    qsizetype cutAt = -1;
    while (graphemes.toNextBoundary() != -1) {
        ++count;
        if (count == labelLimit - 1)
            cutAt = graphemes.position();
        if (count > labelLimit)
            return (line.first(cutAt) + QChar(0x2026)).toStdString();
    }
    return line.toStdString();
}

std::string label(const Item &item) { return labelText(item.title); }
std::string label(const Epic &epic) { return labelText(epic.title); }
std::string label(const Phase &phase) { return labelText(phase.name); }
std::string label(const Subtask &subtask) { return labelText(subtask.what); }
std::string label(const Show &show) { return labelText(show.whatToCheck); }
std::string label(const Question &question) { return labelText(question.text); }
std::string label(const Scope &scope) { return labelText(scope.name); }
std::string label(const Surface &surface) { return labelText(surface.name); }
std::string label(const Finding &finding) { return labelText(finding.what); }
std::string label(const Release &) { return {}; }
std::string label(const Input &) { return {}; }
std::string label(const Note &) { return {}; }
std::string label(const Option &) { return {}; }

std::string label(const ProjectTest &test)
{
    if (test.status == TestStatus::approved)
        return labelText(test.name);
    return labelText(test.name + ", " + std::string(rawValue(test.status)));
}

std::string label(const Service &service)
{
    return labelText(service.isRunning() ? service.name : service.name + ", stopped");
}

std::string candidates(const std::vector<LabelledID> &records)
{
    std::string text = " ";
    for (std::size_t index = 0; index < records.size(); ++index) {
        if (index > 0)
            text += ", ";
        text += "\u2018" + records[index].label + "\u2019 " + storedUUID(records[index].id);
    }
    return text;
}

std::string listing(const std::vector<LabelledID> &records, std::string_view noun)
{
    if (records.empty())
        return " The record has no " + plural(noun) + " yet.";
    const std::size_t shown = std::min(records.size(), listingLimit);
    const std::vector<LabelledID> newest(records.rbegin(), records.rbegin() + std::ptrdiff_t(shown));
    std::string text = " " + capitalisedWords(plural(noun));
    if (shown < records.size())
        text += " (the newest " + std::to_string(shown) + " of " + std::to_string(records.size()) + ")";
    return text + ":" + candidates(newest) + ".";
}

std::string plural(std::string_view noun)
{
    if (noun == "story")
        return "stories";
    if (noun.ends_with('s'))
        return std::string(noun) + "es";
    return std::string(noun) + "s";
}

std::string article(std::string_view noun)
{
    const bool vowel = !noun.empty() && std::string_view("aeiou").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}

std::string capitalisedWords(std::string_view text)
{
    QString words = QString::fromUtf8(text.data(), qsizetype(text.size())).toLower();
    bool wordStart = true;
    for (qsizetype at = 0; at < words.size(); ++at) {
        const QChar character = words[at];
        if (character.isSpace()) {
            wordStart = true;
            continue;
        }
        if (wordStart)
            words[at] = character.toUpper();
        wordStart = false;
    }
    return words.toStdString();
}

} // namespace quorl
