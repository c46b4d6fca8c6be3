#include "conversations/transcript/transcript_grouping.h"

#include "conversations/lifecycle/question_answers.h"
#include "core/text/user_characters.h"

#include <set>
#include <unordered_map>
#include <unordered_set>

namespace quorl::TranscriptGrouping {
namespace {

constexpr std::string_view questionTool = "AskUserQuestion";
constexpr std::string_view personQualifier = "You · ";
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
    return tool.name;
}

// Sub-agent steps by the tool id they ran under. Parent links come from the
// agent back-end; a link that would close a loop of tool ids is ignored, so
// the entry stays in the main list and every walk below ends.
class Nesting {
public:
    explicit Nesting(const TranscriptEntries &entries) : m_first(entries.data())
    {
        for (const TranscriptEntry &entry : entries) {
            if (entry.tool && entry.tool->id)
                m_known.insert(*entry.tool->id);
        }
        for (const TranscriptEntry &entry : entries) {
            if (!entry.parentToolUseID || !m_known.contains(*entry.parentToolUseID))
                continue;
            const std::string &parent = *entry.parentToolUseID;
            const std::optional<std::string> &own = entry.tool ? entry.tool->id : std::nullopt;
            if (own && reachesUpward(parent, *own))
                continue;
            if (own)
                m_parents[*own].push_back(parent);
            m_steps[parent].push_back(&entry);
            m_nested.insert(&entry);
        }
    }

    bool isStep(const TranscriptEntry &entry) const { return m_nested.contains(&entry); }

    const std::vector<const TranscriptEntry *> *steps(const TranscriptEntry &entry) const
    {
        if (!entry.tool || !entry.tool->id)
            return nullptr;
        const auto found = m_steps.find(*entry.tool->id);
        return found == m_steps.end() ? nullptr : &found->second;
    }

    // Where the entry stands in the list the nesting was made from.
    std::ptrdiff_t position(const TranscriptEntry &entry) const { return &entry - m_first; }

    // Each step of the entry followed by its own steps, depth first.
    void appendDescendants(const TranscriptEntry &entry, std::vector<const TranscriptEntry *> &into) const
    {
        if (const auto *list = steps(entry)) {
            for (const TranscriptEntry *step : *list) {
                into.push_back(step);
                appendDescendants(*step, into);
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

    const TranscriptEntry *m_first;
    std::unordered_set<std::string> m_known;
    std::unordered_map<std::string, std::vector<std::string>> m_parents;
    std::unordered_map<std::string, std::vector<const TranscriptEntry *>> m_steps;
    std::unordered_set<const TranscriptEntry *> m_nested;
};

class Grouper {
public:
    Grouper(const Nesting &nesting, const OpenState &expanded, bool working, bool revealAll, std::size_t count)
        : m_nesting(nesting), m_expanded(expanded), m_working(working), m_revealAll(revealAll)
    {
        m_result.reserve(count);
    }

    // An entry drawn on its own is moved into the result: nothing reads it
    // again, since only activity runs and sub-agent steps are looked up
    // later, and those stay where they are.
    void add(TranscriptEntry &entry)
    {
        if (entry.isActivity() && !entry.archive) {
            m_run.push_back(&entry);
            return;
        }
        close(false);
        m_result.push_back(std::move(entry));
    }

    TranscriptEntries finish()
    {
        close(true);
        return std::move(m_result);
    }

private:
    bool isOpen(const std::string &id) const
    {
        const auto found = m_expanded.find(id);
        return found == m_expanded.end() ? m_revealAll : found->second;
    }

    std::string summary(bool atTail) const
    {
        std::size_t actions = 0;
        std::size_t background = 0;
        for (const TranscriptEntry *member : m_run) {
            if (member->tool || member->role == "Command" || member->role == "File changes")
                ++actions;
            if (member->role == "Background work" || member->role == "Provider notification")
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
        std::vector<const TranscriptEntry *> candidates = m_run;
        if (workingTail) {
            for (const TranscriptEntry *member : m_run)
                m_nesting.appendDescendants(*member, candidates);
        }
        const TranscriptEntry *latest = nullptr;
        for (const TranscriptEntry *candidate : candidates) {
            if (candidate->tool && (!latest || m_nesting.position(*candidate) > m_nesting.position(*latest)))
                latest = candidate;
        }
        if (latest)
            parts.push_back(detail(*latest->tool));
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
        group.id = groupIDPrefix + m_run.front()->id;
        group.role = summary(atTail);
        TranscriptActivityGroup members;
        for (const TranscriptEntry *member : m_run)
            members.memberIDs.push_back(member->id);
        group.activityGroup = std::move(members);
        const bool open = isOpen(group.id);
        m_result.push_back(std::move(group));
        if (open) {
            for (const TranscriptEntry *member : m_run)
                appendRows(*member);
        }
        m_run.clear();
    }

    void appendRows(const TranscriptEntry &entry)
    {
        const auto *steps = m_nesting.steps(entry);
        if (!steps) {
            m_result.push_back(entry);
            return;
        }
        TranscriptEntry row = entry;
        row.role += " · " + countedNoun(steps->size(), "subagent step");
        m_result.push_back(std::move(row));
        if (!isOpen(entry.id))
            return;
        for (const TranscriptEntry *step : *steps)
            appendRows(*step);
    }

    const Nesting &m_nesting;
    const OpenState &m_expanded;
    const bool m_working;
    const bool m_revealAll;
    std::vector<const TranscriptEntry *> m_run;
    TranscriptEntries m_result;
};

} // namespace

bool asksQuestion(const TranscriptEntry &entry)
{
    return entry.tool && entry.tool->name == questionTool && entry.tool->id;
}

TranscriptEntries foldingQuestionResults(const TranscriptEntries &entries)
{
    std::set<std::string> questions;
    for (const TranscriptEntry &entry : entries) {
        if (asksQuestion(entry))
            questions.insert(*entry.tool->id);
    }
    if (questions.empty())
        return entries;
    std::map<std::string, TranscriptToolResult> results;
    TranscriptEntries kept;
    kept.reserve(entries.size());
    for (const TranscriptEntry &entry : entries) {
        if (!entry.tool && entry.result && questions.contains(entry.result->toolUseID)) {
            results[entry.result->toolUseID] = *entry.result;
            continue;
        }
        kept.push_back(entry);
    }
    for (TranscriptEntry &entry : kept) {
        if (!asksQuestion(entry))
            continue;
        const auto found = results.find(*entry.tool->id);
        if (found == results.end())
            continue;
        entry.result = found->second;
        // A private answer is never drawn, whatever reads the result.
        entry.result->text = QuestionAnswers::maskingPrivate(entry.tool->input["questions"].array(), entry.result->text);
    }
    return kept;
}

namespace {

void compact(TranscriptEntry &entry)
{
    std::optional<TranscriptLine> line = entry.line;
    const bool qualified = entry.role.starts_with(personQualifier);
    if (!line && (entry.role == "You" || qualified)) {
        if (const auto envelope = TranscriptLine::envelope(entry.text))
            line = TranscriptLine::message(*envelope);
        else
            line = TranscriptLine::brief(entry.text);
    }
    if (!line)
        return;
    std::string role = line->summary;
    if (qualified)
        role += " · " + entry.role.substr(personQualifier.size());
    entry.role = std::move(role);
    entry.text = line->body;
    entry.line = std::move(line);
}

} // namespace

TranscriptEntry compacted(const TranscriptEntry &entry)
{
    TranscriptEntry shown = entry;
    compact(shown);
    return shown;
}

TranscriptEntries visibleEntries(const TranscriptEntries &entries, const OpenState &expanded, bool working,
                                 bool revealAll)
{
    TranscriptEntries shown = foldingQuestionResults(entries);
    for (TranscriptEntry &entry : shown)
        compact(entry);
    const Nesting nesting(shown);
    Grouper grouper(nesting, expanded, working, revealAll, shown.size());
    for (TranscriptEntry &entry : shown) {
        if (!nesting.isStep(entry))
            grouper.add(entry);
    }
    return grouper.finish();
}

} // namespace quorl::TranscriptGrouping
