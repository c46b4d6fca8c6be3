#include "lifecycle/engine/record/record_text_lines.h"

#include "lifecycle/engine/record/record_identification.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/surface_load.h"
#include "record/setup/finding.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/input.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/vocabulary/one_line.h"

namespace quorl {
namespace {

void addAll(TextLines &lines, const std::vector<std::string> &more)
{
    for (const std::string &line : more)
        lines.add(line);
}

} // namespace

std::string showText(StoreSession &session, const QUuid &id)
{
    const std::optional<Show> show = session.fetch<Show>(id);
    if (!show)
        failMissingRecord("show", id);
    const std::optional<Surface> surface = session.fetch<Surface>(show->surfaceID);
    TextLines lines;
    lines.add("# Show " + idText(show->id));
    lines.add("");
    lines.add("- story: " + idText(show->storyID));
    lines.add("- subtask: " + (show->subtaskID ? idText(*show->subtaskID) : std::string("none: the story itself")));
    lines.add("- surface: " + (surface ? surface->name : std::string("missing")));
    lines.add("- where: " + (show->address ? *show->address : surface ? surface->target : std::string("the surface")));
    lines.add("- commit: " + show->commitSHA);
    lines.add("- shown: " + dateText(show->shownAt));
    lines.add("- by conversation: " + idText(show->conversationID));
    lines.add("- what to check: " + oneLine(show->whatToCheck));
    lines.add("- verdict: " + showState(show));
    if (show->reopenedAt)
        lines.add("- reopened: " + dateText(*show->reopenedAt));
    addAll(lines, optionLines(session, show->id));
    for (const Input &input : inputsAbout(session, show->id, false))
        lines.add("- input " + idText(input.id) + ": " + std::string(inputKindPhrase(input.kind))
                  + (input.isOpen() ? ", open" : ", answered"));
    return lines.joined();
}

std::string questionText(StoreSession &session, const QUuid &id)
{
    const std::optional<Question> question = session.fetch<Question>(id);
    if (!question)
        failMissingRecord("question", id);
    TextLines lines;
    lines.add("# Question " + idText(question->id));
    lines.add("");
    lines.add(question->text);
    lines.add("");
    lines.add("- asked by conversation: " + idText(question->conversationID));
    lines.add("- to: " + std::string(routeWords(question->route))
              + (question->targetConversationID ? " (conversation " + idText(*question->targetConversationID) + ")"
                                                : std::string()));
    lines.add("- asked: " + dateText(question->askedAt));
    if (question->context) {
        lines.add("");
        lines.add("Context:");
        lines.add("");
        lines.add(*question->context);
    }
    addAll(lines, optionLines(session, question->id));
    if (question->stance)
        lines.add("- the asker's stance: " + oneLine(*question->stance));
    if (!question->answer) {
        lines.add("- not answered yet");
        return lines.joined();
    }
    lines.add("- answered: " + (question->answeredAt ? dateText(*question->answeredAt) : std::string()));
    lines.add("");
    lines.add("Answer:");
    lines.add("");
    lines.add(*question->answer);
    return lines.joined();
}

std::string surfaceText(StoreSession &session, const QUuid &id)
{
    const SurfaceLoad load = surfaceLoad(session, id);
    const Surface &surface = load.surface;
    TextLines lines;
    lines.add("# Surface: " + surface.name);
    lines.add("");
    lines.add("- id: " + idText(id));
    lines.add("- kind: " + std::string(rawValue(surface.kind)) + " \u00B7 target: " + surface.target);
    lines.add("- slots: " + std::to_string(load.slotsInUse()) + " of " + std::to_string(surface.slots) + " in use"
              + (surface.remote ? " \u00B7 QuorlRemote on it" : ""));
    if (surface.installCommand)
        lines.add("- install: `" + *surface.installCommand + "`");
    if (surface.stopCommand)
        lines.add("- stop: `" + *surface.stopCommand + "`");
    for (const Show &show : load.showing)
        lines.add("- showing: show " + idText(show.id) + " of story " + idText(show.storyID));
    for (const Show &show : load.queued)
        lines.add("- queued: show " + idText(show.id) + " of story " + idText(show.storyID));
    return lines.joined();
}

std::string findingText(StoreSession &session, const QUuid &id)
{
    const std::optional<Finding> finding = session.fetch<Finding>(id);
    if (!finding)
        failMissingRecord("finding", id);
    TextLines lines;
    lines.add("# Finding: " + oneLine(finding->what));
    lines.add("");
    lines.add("- id: " + idText(finding->id));
    lines.add("- kind: " + std::string(rawValue(finding->kind)) + " \u00B7 status: "
              + std::string(rawValue(finding->status)));
    lines.add("- why: " + finding->why);
    lines.add("- where: " + finding->where);
    return lines.joined();
}

} // namespace quorl
