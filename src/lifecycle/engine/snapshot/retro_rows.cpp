#include "lifecycle/engine/snapshot/retro_rows.h"

#include "conversations/lifecycle/work_format.h"
#include "core/text/joined_text.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace quorl {

namespace {

bool retroRowsMark(QChar c)
{
    return c == u'#' || c == u'*' || c == u'_' || c == u'>' || c == u' ' || c == u'\t';
}

QString retroRowsTrimmed(const QString &line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && retroRowsMark(line[start]))
        ++start;
    while (end > start && retroRowsMark(line[end - 1]))
        --end;
    return line.mid(start, end - start);
}

} // namespace

std::vector<RetroRow> WorkSnapshot::retros() const
{
    std::vector<RetroRow> open;
    std::vector<RetroRow> ticked;
    for (const EpicEntry &epic : epics) {
        if (!epic.readyAt)
            continue;
        RetroRow row{epic.id, epic.title, *epic.readyAt, epic.retroStanding, std::nullopt, epic.retroClosedAt};
        if (epic.reportCard)
            row.verdict = RetroTexts::verdict(*epic.reportCard);
        (row.closedAt ? ticked : open).push_back(std::move(row));
    }
    std::stable_sort(open.begin(), open.end(),
                     [](const RetroRow &a, const RetroRow &b) { return a.readyAt > b.readyAt; });
    std::stable_sort(ticked.begin(), ticked.end(),
                     [](const RetroRow &a, const RetroRow &b) { return a.closedAt > b.closedAt; });
    open.insert(open.end(), std::make_move_iterator(ticked.begin()), std::make_move_iterator(ticked.end()));
    return open;
}

std::optional<std::string> RetroTexts::verdict(const std::string &reportCard)
{
    QString text = QString::fromStdString(reportCard);
    // A CR LF pair is one break; every other break character is one alone.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    static const QString breaks = QStringLiteral("\n\v\f\r\u0085\u2028\u2029");
    QString line;
    const auto take = [&line]() -> std::optional<std::string> {
        const QString trimmed = retroRowsTrimmed(line);
        line.clear();
        if (trimmed.isEmpty())
            return std::nullopt;
        return trimmed.toStdString();
    };
    for (const QChar c : text) {
        if (!breaks.contains(c)) {
            line += c;
            continue;
        }
        if (auto found = take())
            return found;
    }
    return take();
}

std::string RetroTexts::badge(const EpicEntry &epic)
{
    if (epic.retroStanding)
        return QString::fromStdString(title(*epic.retroStanding)).toLower().toStdString();
    if (epic.retroClosedAt)
        return "ticked off " + WorkFormat::date(*epic.retroClosedAt);
    return "to go through";
}

std::string RetroTexts::note(const EpicEntry &epic)
{
    if (epic.retroStanding)
        return QString::fromStdString(noteText(*epic.retroStanding))
            .remove(QStringLiteral("its retro "))
            .toStdString();
    std::vector<std::string> parts;
    if (epic.reportCardAt)
        parts.push_back("written " + WorkFormat::date(*epic.reportCardAt));
    if (epic.retroClosedAt)
        parts.push_back("ticked off " + WorkFormat::date(*epic.retroClosedAt));
    return joinedText(parts, " \u00b7 ");
}

std::string RetroTexts::count(const std::vector<RetroRow> &rows)
{
    const auto toGo = std::count_if(rows.begin(), rows.end(),
                                    [](const RetroRow &row) { return !row.standing && !row.closedAt; });
    const auto notWritten = std::count_if(rows.begin(), rows.end(), [](const RetroRow &row) { return row.standing.has_value(); });
    const auto tickedOff =
        std::count_if(rows.begin(), rows.end(), [](const RetroRow &row) { return row.closedAt.has_value(); });
    std::vector<std::string> parts{std::to_string(toGo) + " to go through"};
    if (notWritten > 0)
        parts.push_back(std::to_string(notWritten) + " not written");
    if (tickedOff > 0)
        parts.push_back(std::to_string(tickedOff) + " ticked off");
    return joinedText(parts, " \u00b7 ");
}

} // namespace quorl
