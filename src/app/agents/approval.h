#pragma once

#include "app/agents/codex_questions.h"
#include "conversations/lifecycle/question_answers.h"
#include "core/json/json_value.h"

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// A pending request from an agent: a tool permission, questions to the
// person, or a Codex request for input. Identified by id; deliberately
// without equality, since two arrivals of one request are two approvals.
struct Approval {
    QUuid id;
    JSONValue requestID;
    std::string title;
    JSONValue detail;
    std::vector<JSONValue> questions;
    std::vector<JSONValue> suggestions;
    QuestionDraft draft;
    std::optional<std::string> responseError;
    // The agent that handles the request instead of the person.
    std::optional<std::string> heldBy;
    std::optional<CodexQuestions> codexQuestions;

    // The request's short name in the requests bar.
    std::string label() const;
    // Whether this approval stands for the back-end request with that id.
    bool standsFor(const JSONValue &requestID) const;
};

using Approvals = std::vector<Approval>;

} // namespace quorl
