#pragma once

#include "core/time/date.h"
#include "record/types/stage.h"

#include <QUuid>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

class StoreSession;
struct Environment;
struct Epic;
struct GateRun;
struct Input;
struct Question;
struct Show;
struct Subtask;
enum class QuestionRoute;

// The record texts' lines as they are built: appended one by one, joined
// by "\n" at the end with none after the last.
class TextLines {
public:
    void add(std::string line) { m_lines.push_back(std::move(line)); }
    // An empty line, the "## " heading and an empty line.
    void section(std::string_view title);
    std::string joined() const;

private:
    std::vector<std::string> m_lines;
};

// The shared forms of the record texts, read inside one store job.
std::string idText(const QUuid &id);
std::string dateText(Date date);
std::string stageLabel(const std::optional<Stage> &stage);
std::string environmentLine(const Environment &environment);
std::string runLine(const GateRun &run);
std::string showState(const std::optional<Show> &show);
std::string planState(StoreSession &session, const Epic &epic);
std::string subtaskLine(StoreSession &session, const Subtask &subtask);
// "- options:" and one indented line per option; nothing without options.
std::vector<std::string> optionLines(StoreSession &session, const QUuid &aboutID);
std::string inputLine(const Input &input);
// The "Waiting on the person" section, one input line each; nothing
// without inputs.
void addWaiting(TextLines &lines, const std::vector<Input> &open);
// The "Notes" section of every note about the subject, read or not, each
// made one line; nothing without notes.
void addNotes(TextLines &lines, StoreSession &session, const QUuid &aboutID);
std::string questionLine(const Question &question);
// "the person", "the coordinator" or "the project manager".
std::string_view routeWords(QuestionRoute route);
std::optional<Stage> storyStage(StoreSession &session, const QUuid &storyID);
std::string commitPrefix(std::string_view commit);
// Line breaks trimmed from both ends; spaces and tabs stay.
std::string trimmedOfLineBreaks(std::string_view text);

// The renderers, each inside one job on the store's executor.
std::string planText(StoreSession &session, const QUuid &epicID, bool ids, bool heading);
std::optional<std::string> prototypeLines(StoreSession &session, const std::vector<QUuid> &itemIDs);
std::string itemText(StoreSession &session, const QUuid &id);
std::string epicText(StoreSession &session, const QUuid &id);
std::string phaseText(StoreSession &session, const QUuid &id);
std::string subtaskText(StoreSession &session, const QUuid &id);
std::string testText(StoreSession &session, const QUuid &id);
std::string scopeText(StoreSession &session, const QUuid &id);
std::string showText(StoreSession &session, const QUuid &id);
std::string questionText(StoreSession &session, const QUuid &id);
std::string surfaceText(StoreSession &session, const QUuid &id);
std::string findingText(StoreSession &session, const QUuid &id);
std::string releaseText(StoreSession &session, const QUuid &id);

} // namespace quorl
