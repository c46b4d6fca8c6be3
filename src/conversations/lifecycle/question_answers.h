#pragma once

#include "core/json/json_value.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// The key the synthetic "Other" choice puts into a selection set. It lives
// only there: never in an answer text or in the answer map.
inline constexpr std::string_view customAnswerKey = "__custom_answer__";

// The person's choices for a request's questions, by question index.
// Answers are always worked out from the question objects as received.
struct QuestionAnswers {
    std::map<int, std::set<std::string>> selections;
    std::map<int, std::string> other;

    bool operator==(const QuestionAnswers &) const = default;

    // A click on an option: several choices toggle, one choice replaces.
    void toggle(const std::string &key, int question, bool multi);
    // The answer text of the question at that index, or none while it is
    // unanswered.
    std::optional<std::string> answer(int index, const JSONValue &question, bool codex) const;
    // The map that goes back to the agent ("id" for Codex, the question
    // text for Claude, to the answer); none while any question lacks an
    // answer or its key.
    std::optional<std::map<std::string, std::string>> all(const std::vector<JSONValue> &questions, bool codex) const;

    // The choices an agent's reply text reflects, each question written as
    // "question"="answer".
    static QuestionAnswers fromReply(const std::vector<JSONValue> &questions, std::string_view reply);
    // The reply with the answer of every private question masked, so the
    // transcript never shows or keeps it.
    static std::string maskingPrivate(const std::vector<JSONValue> &questions, std::string_view reply);
    // A question whose typed answer is private.
    static bool isPrivate(const JSONValue &question);
};

// What the person has done so far in a pending request's questions.
struct QuestionDraft {
    int current = 0;
    QuestionAnswers answers;

    bool operator==(const QuestionDraft &) const = default;
};

// How a private answer is drawn wherever the transcript shows it.
inline constexpr std::string_view privateAnswerMask = "••••••";

} // namespace quorl
