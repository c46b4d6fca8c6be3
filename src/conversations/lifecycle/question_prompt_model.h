#pragma once

#include "conversations/lifecycle/question_answers.h"
#include "core/json/json_value.h"

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// An agent's questions read into one form for either back-end, with the
// person's choices so far. A plain value, rebuilt from the question objects
// and the draft whenever a view needs it.
struct QuestionPromptModel {
    struct Option {
        std::string label;
        std::optional<std::string> detail;
        bool recommended = false;
        // The label, or the custom-answer key for the synthetic "Other".
        std::string key;

        bool operator==(const Option &) const = default;
    };

    struct Question {
        std::optional<std::string> header;
        std::string text;
        std::vector<Option> options;
        bool multi = false;
        // The typed answer is private: shown masked, never kept in the
        // transcript. Only Codex asks such questions.
        bool secret = false;
        // Answered by typing only: a Codex question without options.
        bool freeform = false;

        bool operator==(const Question &) const = default;
    };

    std::vector<Question> questions;
    bool codex = false;
    QuestionAnswers answers;
    int current = 0;
    // As received, in the order of `questions`; answers come from these.
    std::vector<JSONValue> raw;

    QuestionPromptModel(std::vector<JSONValue> raw, QuestionAnswers answers, bool codex, int current);

    static Question read(const JSONValue &question, bool codex);

    int answered() const;
    // The next question without an answer after the current one, wrapping
    // round; never the current one itself.
    std::optional<int> nextUnanswered() const;
    void select(int index, const Option &option);
    // The digit 1 to 9 the person pressed; whether it chose an option.
    bool press(int digit);
    bool showsOtherField(int index) const;

    bool operator==(const QuestionPromptModel &) const = default;
};

} // namespace quorl
