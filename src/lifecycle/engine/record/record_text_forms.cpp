#include "core/text/text_lines.h"
#include "core/time/internet_date.h"
#include "lifecycle/engine/record/record_identification.h"
#include "lifecycle/engine/record/record_text_lines.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/person_queries.h"
#include "record/setup/environment.h"
#include "record/setup/surface.h"
#include "record/sql_value.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/note.h"
#include "record/types/option.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/types/subtask.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/run_words.h"

#include <QString>

namespace quorl {
namespace {

std::string_view showVerdictWords(ShowVerdict verdict)
{
    switch (verdict) {
    case ShowVerdict::approved:
        return "approved";
    case ShowVerdict::sentBack:
        return "sent back";
    case ShowVerdict::directionRight:
        return "direction's right";
    case ShowVerdict::redirect:
        return "redirected";
    }
    return {};
}

} // namespace

std::string_view routeWords(QuestionRoute route)
{
    switch (route) {
    case QuestionRoute::person:
        return "the person";
    case QuestionRoute::coordinator:
        return "the coordinator";
    case QuestionRoute::projectManager:
        return "the project manager";
    }
    return {};
}

void TextLines::section(std::string_view title)
{
    add("");
    add("## " + std::string(title));
    add("");
}

std::string TextLines::joined() const
{
    std::string text;
    for (std::size_t index = 0; index < m_lines.size(); ++index) {
        if (index > 0)
            text += '\n';
        text += m_lines[index];
    }
    return text;
}

std::string idText(const QUuid &id)
{
    return storedUUID(id);
}

std::string dateText(Date date)
{
    return formatInternetDate(date);
}

std::string commitPrefix(std::string_view commit)
{
    return std::string(commit.substr(0, 7));
}

std::string trimmedOfLineBreaks(std::string_view text)
{
    const QString whole = QString::fromUtf8(text.data(), qsizetype(text.size()));
    qsizetype start = 0;
    qsizetype end = whole.size();
    while (start < end && isLineBreak(whole[start]))
        ++start;
    while (end > start && isLineBreak(whole[end - 1]))
        --end;
    return whole.sliced(start, end - start).toStdString();
}

std::string stageLabel(const std::optional<Stage> &stage)
{
    if (!stage)
        return "done";
    return stage->title() + " (" + std::to_string(stage->place()) + " of "
        + std::to_string(Stage::all(stage->subjectKind()).size()) + ")";
}

std::optional<Stage> storyStage(StoreSession &session, const QUuid &storyID)
{
    return currentStage(session, StageSubject::story(storyID));
}

std::string environmentLine(const Environment &environment)
{
    std::string line = "index " + std::to_string(environment.index) + " \u00B7 " + environment.path;
    if (environment.branch)
        line += " \u00B7 branch " + *environment.branch;
    line += " \u00B7 " + std::string(rawValue(environment.status));
    if (environment.setupLogPath)
        line += " \u00B7 setup log " + *environment.setupLogPath;
    return line;
}

std::string runLine(const GateRun &run)
{
    return std::string(outcomeWord(gateRunOutcome(run))) + " on " + commitPrefix(run.commitSHA) + ", " + dateText(run.startedAt);
}

std::string showState(const std::optional<Show> &show)
{
    if (!show)
        return "not shown yet";
    if (!show->verdict)
        return "waiting for the person";
    std::string state(showVerdictWords(*show->verdict));
    if (show->verdictNote)
        state += ": " + oneLine(*show->verdictNote);
    return state;
}

std::string planState(StoreSession &session, const Epic &epic)
{
    if (epic.buildStartedAt)
        return "signed off, build started";
    if (epic.planOutOfDateAt)
        return "out of date: the person changed its stories";
    if (epic.signedOffAt)
        return "signed off, waiting for the person to start the build";
    const auto isSignOff = [](const Input &input) { return input.kind == InputKind::greenLight; };
    const std::vector<Input> open = inputsAbout(session, epic.id, true);
    if (std::any_of(open.begin(), open.end(), isSignOff))
        return "waiting for the person's sign-off";
    if (!epic.planHash)
        return "not written yet";
    const std::vector<Input> all = inputsAbout(session, epic.id, false);
    const auto last = std::find_if(all.rbegin(), all.rend(), isSignOff);
    if (last != all.rend() && last->verdict == InputVerdict::sentBack)
        return "sent back to its planner";
    return "a draft, not yet sent";
}

std::string subtaskLine(StoreSession &session, const Subtask &subtask)
{
    std::string line = oneLine(subtask.what);
    if (subtask.surfaceID)
        if (const std::optional<Surface> surface = session.fetch<Surface>(*subtask.surfaceID))
            line += " \u2014 on " + surface->name;
    if (!subtask.judge.empty())
        line += "; judge: " + oneLine(subtask.judge);
    if (!subtask.notJudge.empty())
        line += "; not judging: " + oneLine(subtask.notJudge);
    if (subtask.prototype)
        line += "; a prototype, judged for direction";
    return line;
}

std::vector<std::string> optionLines(StoreSession &session, const QUuid &aboutID)
{
    const std::vector<Option> options = optionsOf(session, aboutID);
    if (options.empty())
        return {};
    std::vector<std::string> lines{"- options:"};
    for (const Option &option : options) {
        std::string line = "  - " + option.title;
        if (!option.detail.empty())
            line += ": " + oneLine(option.detail);
        if (option.recommended)
            line += " (the asker's lean)";
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string inputLine(const Input &input)
{
    return "- " + std::string(inputKindPhrase(input.kind)) + " on " + std::string(inputSubjectWord(input.kind)) + " "
        + idText(input.aboutID) + " \u00B7 input " + idText(input.id);
}

void addWaiting(TextLines &lines, const std::vector<Input> &open)
{
    if (open.empty())
        return;
    lines.section("Waiting on the person");
    for (const Input &input : open)
        lines.add(inputLine(input));
}

void addNotes(TextLines &lines, StoreSession &session, const QUuid &aboutID)
{
    const std::vector<Note> notes = notesAbout(session, aboutID, false);
    if (notes.empty())
        return;
    lines.section("Notes");
    for (const Note &note : notes)
        lines.add("- " + oneLine(note.text));
}

std::string questionLine(const Question &question)
{
    return "- " + oneLine(question.text) + " (to " + std::string(routeWords(question.route)) + ") \u00B7 id "
        + idText(question.id);
}

} // namespace quorl
