#pragma once

#include "core/json/json_value.h"

#include <map>
#include <string>
#include <vector>

namespace quorl {

// A Codex request for input: the questions and whether the turn waits on
// them.
struct CodexQuestions {
    std::string turnID;
    bool isBlocking = true;
    // Exactly as sent: the question prompt reads members this check does
    // not.
    std::vector<JSONValue> questions;

    bool operator==(const CodexQuestions &) const = default;

    // Checks the params of "item/tool/requestUserInput"; throws QuorlError
    // with the sentence Codex is answered with when they do not parse.
    static CodexQuestions fromRequest(const JSONValue &params);
    // The result Codex takes: no answers for a decline, else one answer per
    // question, keyed by question id and sent exactly as typed. Throws
    // QuorlError unless every question has an answer that is not blank.
    JSONValue response(bool allow, const std::map<std::string, std::string> &answers) const;
};

} // namespace quorl
