#include "conversations/transcript/transcript_grouping.h"

#include "conversations/composer/outgoing_message.h"
#include "conversations/lifecycle/question_answers.h"
#include "core/text/user_characters.h"

#include <memory>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace quorl::TranscriptGrouping {
namespace {

constexpr std::string_view askQuestionTool = "AskUserQuestion";
// The senders of the messages Quorl sends an agent: the person's, and the
// text Quorl writes itself (a role's brief), each with the delivery word
// after it while the message is on its way, cancelled or not sent.
constexpr std::string_view personSender = "You";
constexpr std::string_view programSender = OutgoingMessage::programSender;
constexpr std::string_view qualifierMark = " · ";
constexpr qsizetype detailLength = 180;

std::string countedNoun(std::size_t count, const std::string &noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string detail(const TranscriptTool &tool)
{
    for (const char *key : {"command", "file_path", "notebook_path", "pattern", "description"}) {
        std::optional<std::string> value = tool.input[key].string();
        if (!value)
            continue;
        QString text = QString::fromStdString(*value).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (const auto cut = offsetAfterCharacters(text, detailLength))
            text.truncate(*cut);
        return text.toStdString();
    }
    return shownToolName(tool.name);
}

// What grouping works on: the given entries, shared, and its own copies of
// the few it changes (a question with its result folded in, a person's
// entry compacted to its line), so that no entry of a long list is copied
// but those.
struct GroupedRow {
    SharedTranscriptEntry entry;
    // The row's own copy while it is made; none for an entry shown as given.
    std::shared_ptr<TranscriptEntry> own;

    // The row's copy, made on the first change.
    TranscriptEntry &changed()
    {
        if (!own) {
            own = std::make_shared<TranscriptEntry>(*entry);
            entry = own;
        }
        return *own;
    }
};
using GroupedRows = std::vector<GroupedRow>;

// Sub-agent steps by the tool id they ran under, as rows' indices. Parent
// links come from the agent back-end; a link that would close a loop of tool
// ids is ignored, so the entry stays in the main list and every walk below
// ends.
class Nesting {
public:
    explicit Nesting(const GroupedRows &rows) : m_nested(rows.size(), false)
    {
        for (const GroupedRow &row : rows) {
            if (row.entry->tool && row.entry->tool->id)
                m_known.insert(*row.entry->tool->id);
        }
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const TranscriptEntry &entry = *rows[index].entry;
            if (!entry.parentToolUseID || !m_known.contains(*entry.parentToolUseID))
                continue;
            const std::string &parent = *entry.parentToolUseID;
            const std::optional<std::string> &own = entry.tool ? entry.tool->id : std::nullopt;
            if (own && reachesUpward(parent, *own))
                continue;
            if (own)
                m_parents[*own].push_back(parent);
            m_steps[parent].push_back(index);
            m_nested[index] = true;
        }
    }

    bool isStep(std::size_t row) const { return m_nested[row]; }

    const std::vector<std::size_t> *steps(const TranscriptEntry &entry) const
    {
        if (!entry.tool || !entry.tool->id)
            return nullptr;
        const auto found = m_steps.find(*entry.tool->id);
        return found == m_steps.end() ? nullptr : &found->second;
    }

    // Each step of the entry followed by its own steps, depth first.
    void appendDescendants(const GroupedRows &rows, std::size_t row, std::vector<std::size_t> &into) const
    {
        if (const auto *list = steps(*rows[row].entry)) {
            for (const std::size_t step : *list) {
                into.push_back(step);
                appendDescendants(rows, step, into);
            }
        }
    }

private:
    // Whether `target` is `from` or one of the tool ids above it through the
    // links accepted so far, which never loop.
    bool reachesUpward(const std::string &from, const std::string &target) const
    {
        std::vector<std::string> pending{from};
        std::unordered_set<std::string> seen;
        while (!pending.empty()) {
            std::string current = std::move(pending.back());
            pending.pop_back();
            if (current == target)
                return true;
            if (!seen.insert(current).second)
                continue;
            if (const auto found = m_parents.find(current); found != m_parents.end())
                pending.insert(pending.end(), found->second.begin(), found->second.end());
        }
        return false;
    }

    std::unordered_set<std::string> m_known;
    std::unordered_map<std::string, std::vector<std::string>> m_parents;
    std::unordered_map<std::string, std::vector<std::size_t>> m_steps;
    std::vector<bool> m_nested;
};

class Grouper {
public:
    Grouper(GroupedRows &rows, const Nesting &nesting, const OpenState &expanded, bool working, bool revealAll)
        : m_rows(rows), m_nesting(nesting), m_expanded(expanded), m_working(working), m_revealAll(revealAll)
    {
        m_result.reserve(rows.size());
    }

    // A row drawn on its own goes into the result as it stands.
    void add(std::size_t row)
    {
        const TranscriptEntry &entry = *m_rows[row].entry;
        if (entry.isActivity() && !entry.archive) {
            m_run.push_back(row);
            return;
        }
        close(false);
        m_result.push_back(m_rows[row].entry);
    }

    SharedTranscriptEntries finish()
    {
        close(true);
        return std::move(m_result);
    }

private:
    const TranscriptEntry &at(std::size_t row) const { return *m_rows[row].entry; }

    bool isOpen(const std::string &id) const
    {
        const auto found = m_expanded.find(id);
        return found == m_expanded.end() ? m_revealAll : found->second;
    }

    std::string summary(bool atTail) const
    {
        std::size_t actions = 0;
        std::size_t background = 0;
        for (const std::size_t row : m_run) {
            const TranscriptEntry &member = at(row);
            if (member.tool || member.role == "Command" || member.role == "File changes")
                ++actions;
            if (member.role == "Background work" || member.role == "Provider notification")
                ++background;
        }
        std::vector<std::string> parts;
        if (actions > 0)
            parts.push_back(countedNoun(actions, "action"));
        if (background > 0)
            parts.push_back(countedNoun(background, "background event"));
        if (parts.empty())
            parts.push_back(countedNoun(m_run.size(), "activity item"));
        const bool workingTail = atTail && m_working;
        if (workingTail)
            parts.push_back("Working");
        std::vector<std::size_t> candidates = m_run;
        if (workingTail) {
            for (const std::size_t row : m_run)
                m_nesting.appendDescendants(m_rows, row, candidates);
        }
        // The latest tool call, by where it stands in the list.
        std::optional<std::size_t> latest;
        for (const std::size_t candidate : candidates) {
            if (at(candidate).tool && (!latest || candidate > *latest))
                latest = candidate;
        }
        if (latest)
            parts.push_back(detail(*at(*latest).tool));
        std::string joined;
        for (const std::string &part : parts)
            joined += (joined.empty() ? "" : " · ") + part;
        return joined;
    }

    void close(bool atTail)
    {
        if (m_run.empty())
            return;
        TranscriptEntry group;
        group.id = groupIDPrefix + at(m_run.front()).id;
        group.role = summary(atTail);
        TranscriptActivityGroup members;
        for (const std::size_t row : m_run)
            members.memberIDs.push_back(at(row).id);
        group.activityGroup = std::move(members);
        const bool open = isOpen(group.id);
        m_result.push_back(std::make_shared<const TranscriptEntry>(std::move(group)));
        if (open) {
            for (const std::size_t row : m_run)
                appendRows(row);
        }
        m_run.clear();
    }

    void appendRows(std::size_t row)
    {
        const TranscriptEntry &entry = at(row);
        const auto *steps = m_nesting.steps(entry);
        if (!steps) {
            m_result.push_back(m_rows[row].entry);
            return;
        }
        TranscriptEntry shown = entry;
        shown.role += " · " + countedNoun(steps->size(), "subagent step");
        m_result.push_back(std::make_shared<const TranscriptEntry>(std::move(shown)));
        if (!isOpen(entry.id))
            return;
        for (const std::size_t step : *steps)
            appendRows(step);
    }

    GroupedRows &m_rows;
    const Nesting &m_nesting;
    const OpenState &m_expanded;
    const bool m_working;
    const bool m_revealAll;
    std::vector<std::size_t> m_run;
    SharedTranscriptEntries m_result;
};

} // namespace

bool asksQuestion(const TranscriptEntry &entry)
{
    return entry.tool && entry.tool->name == askQuestionTool && entry.tool->id;
}

namespace {

// The entries with each question's result taken out and into the question,
// which is then a copy of the rows' own.
GroupedRows questionsFolded(std::span<const SharedTranscriptEntry> entries)
{
    GroupedRows rows;
    rows.reserve(entries.size());
    std::set<std::string> questions;
    for (const SharedTranscriptEntry &entry : entries) {
        if (asksQuestion(*entry))
            questions.insert(*entry->tool->id);
    }
    std::map<std::string, TranscriptToolResult> results;
    for (const SharedTranscriptEntry &shared : entries) {
        const TranscriptEntry &entry = *shared;
        if (!questions.empty() && !entry.tool && entry.result && questions.contains(entry.result->toolUseID)) {
            results[entry.result->toolUseID] = *entry.result;
            continue;
        }
        rows.push_back({shared, nullptr});
    }
    if (results.empty())
        return rows;
    for (GroupedRow &row : rows) {
        if (!asksQuestion(*row.entry))
            continue;
        const auto found = results.find(*row.entry->tool->id);
        if (found == results.end())
            continue;
        TranscriptEntry &question = row.changed();
        question.result = found->second;
        // A private answer is never drawn, whatever reads the result.
        question.result->text =
            QuestionAnswers::maskingPrivate(question.tool->input["questions"].array(), question.result->text);
    }
    return rows;
}

// The delivery word of an entry sent by the person or by Quorl, empty when
// it has none; none when the entry is no such message.
std::optional<std::string_view> sentQualifier(std::string_view role)
{
    for (const std::string_view sender : {personSender, programSender}) {
        if (!role.starts_with(sender))
            continue;
        const std::string_view rest = role.substr(sender.size());
        if (rest.empty())
            return rest;
        if (rest.starts_with(qualifierMark))
            return rest.substr(qualifierMark.size());
    }
    return std::nullopt;
}

// The line a sent entry is shown as, when it has one. A brief Quorl sends
// reads as the brief whether or not its delivery is settled: shown whole
// while it was cancelled, it was folded once the agent's history held it.
std::optional<TranscriptLine> compactLine(const TranscriptEntry &entry)
{
    if (entry.line)
        return entry.line;
    if (!sentQualifier(entry.role))
        return std::nullopt;
    if (const auto envelope = TranscriptLine::envelope(entry.text))
        return TranscriptLine::message(*envelope);
    return TranscriptLine::brief(entry.text);
}

void compact(TranscriptEntry &entry, TranscriptLine line)
{
    std::string role = line.summary;
    if (const std::optional<std::string_view> qualifier = sentQualifier(entry.role); qualifier && !qualifier->empty())
        role += std::string(qualifierMark) + std::string(*qualifier);
    entry.role = std::move(role);
    entry.text = line.body;
    entry.line = std::move(line);
}

// The entries shared without a copy, for a list that outlives the
// grouping.
SharedTranscriptEntries borrowed(const TranscriptEntries &entries)
{
    SharedTranscriptEntries shared;
    shared.reserve(entries.size());
    for (const TranscriptEntry &entry : entries)
        shared.emplace_back(std::shared_ptr<const TranscriptEntry>(), &entry);
    return shared;
}

TranscriptEntries copied(const SharedTranscriptEntries &entries)
{
    TranscriptEntries values;
    values.reserve(entries.size());
    for (const SharedTranscriptEntry &entry : entries)
        values.push_back(*entry);
    return values;
}

} // namespace

TranscriptEntries foldingQuestionResults(const TranscriptEntries &entries)
{
    TranscriptEntries kept;
    kept.reserve(entries.size());
    const SharedTranscriptEntries shared = borrowed(entries);
    for (const GroupedRow &row : questionsFolded(shared))
        kept.push_back(*row.entry);
    return kept;
}

TranscriptEntry compacted(const TranscriptEntry &entry)
{
    TranscriptEntry shown = entry;
    if (std::optional<TranscriptLine> line = compactLine(entry))
        compact(shown, std::move(*line));
    return shown;
}

TranscriptEntries visibleEntries(const TranscriptEntries &entries, const OpenState &expanded, bool working,
                                 bool revealAll)
{
    return copied(visibleEntries(borrowed(entries), expanded, working, revealAll));
}

SharedTranscriptEntries visibleEntries(std::span<const SharedTranscriptEntry> entries, const OpenState &expanded,
                                       bool working, bool revealAll)
{
    GroupedRows rows = questionsFolded(entries);
    for (GroupedRow &row : rows) {
        if (std::optional<TranscriptLine> line = compactLine(*row.entry))
            compact(row.changed(), std::move(*line));
    }
    const Nesting nesting(rows);
    Grouper grouper(rows, nesting, expanded, working, revealAll);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (!nesting.isStep(row))
            grouper.add(row);
    }
    return grouper.finish();
}

} // namespace quorl::TranscriptGrouping
