#pragma once

#include "conversations/show_place.h"
#include "core/time/date.h"
#include "core/workspace_section.h"
#include "record/setup/setup_part.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class ProjectStore;
struct Input;
struct Item;
struct Show;

// The decision page of one open input, built fresh from the record on each
// load. Fields a kind does not use stay empty.
struct InputDetail {
    // One step of the subject's trail.
    struct Step {
        std::string name;
        // Its verdict and day, or "now".
        std::string meta;
        bool now = false;

        bool operator==(const Step &) const = default;
    };

    // One figure of the at-a-glance row.
    struct Glance {
        std::string value;
        std::string label;

        bool operator==(const Glance &) const = default;
    };

    // One offered option; `id` is the option record's.
    struct Choice {
        QUuid id;
        std::string title;
        std::string detail;
        std::optional<std::string> tag;

        bool operator==(const Choice &) const = default;
    };

    // One verdict button.
    struct Verdict {
        enum class Style { plain, good, primary };

        std::string title;
        // None for a button that only leads to a page.
        std::optional<InputVerdict> verdict;
        // The button first asks for a note.
        bool needsText = false;
        bool textOptional = false;
        Style style = Style::plain;
        // The workspace page the button goes to instead of answering.
        std::optional<WorkspaceSection> page;
        // The option it picks; its title is then the answer.
        std::optional<QUuid> option;

        bool operator==(const Verdict &) const = default;
    };

    InputKind kind = InputKind::look;
    std::string kicker;
    std::string kickerSymbol;
    std::optional<std::string> title;
    std::optional<std::string> quote;
    std::string context;
    bool holding = false;
    std::string why;
    std::string whySymbol;
    std::optional<ShowPlace> place;
    std::optional<std::string> checksHeading;
    std::vector<std::string> checks;
    std::optional<std::string> checksText;
    std::optional<std::string> notJudge;
    std::optional<std::string> paragraph;
    std::vector<Glance> glance;
    std::vector<Step> trail;
    std::optional<std::string> sinceShow;
    std::optional<std::string> optionsHeading;
    std::optional<std::string> optionsIntro;
    std::vector<Choice> options;
    std::vector<std::string> questions;
    std::optional<std::string> byline;
    std::optional<std::string> commit;
    std::optional<QUuid> conversation;
    bool remote = false;
    std::vector<Verdict> verdicts;
    std::optional<std::string> after;
    std::optional<QUuid> epic;
    std::optional<SetupPart> setUp;

    bool operator==(const InputDetail &) const = default;

    // Runs git in a folder and gives its trimmed output; throws when git
    // fails.
    using GitRun = std::function<QCoro::Task<std::string>(std::filesystem::path, std::vector<std::string>)>;

    // The page of an open input, or a QuorlError with the sentence that
    // says why there is none. `git` counts the commits since a show.
    static QCoro::Task<InputDetail> load(QUuid input, std::shared_ptr<ProjectStore> store, Date now,
                                         GitRun git = {});

    // Why the input stands where it does: what it holds up, or why it is
    // first. Throws when what it holds up is not in the record.
    static QCoro::Task<std::string> whyOf(Input input, bool first, std::optional<std::string> surface,
                                        std::shared_ptr<ProjectStore> store);
    // "on main", "<epic>" or "<epic>, phase <n>"; none for an item that is
    // no story and has no epic. Throws when its epic is gone.
    static QCoro::Task<std::optional<std::string>> placeOf(Item story, std::shared_ptr<ProjectStore> store);
    // The subject's open questions that went to the coordinator or the
    // project manager instead of the person, one line each.
    static QCoro::Task<std::vector<std::string>> routedQuestions(QUuid about, std::shared_ptr<ProjectStore> store,
                                                                 Date now);
    // "Since the show: <n> commits." in the story's worktree; none whenever
    // nothing can be counted or nothing was committed. Never throws.
    static QCoro::Task<std::optional<std::string>> sinceShowOf(Show show, Item story, std::shared_ptr<ProjectStore> store,
                                                             GitRun git = {});
};

} // namespace quorl
