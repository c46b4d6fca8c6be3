#include "conversations/lifecycle/question_answers.h"

#include "core/text/blank_trimming.h"

#include <QString>

#include <algorithm>

namespace quorl {
namespace {

std::vector<std::string> labels(const JSONValue &question)
{
    std::vector<std::string> found;
    for (const JSONValue &option : question["options"].array()) {
        if (std::optional<std::string> label = option["label"].string())
            found.push_back(std::move(*label));
    }
    return found;
}

bool hasOptions(const JSONValue &question)
{
    return question["options"].kind() == JSONValue::Kind::array && !question["options"].array().empty();
}

// Where one question's answer stands in a reply: from the end of its
// "question"=" marker, as long as the answer after trimming.
struct ReplyValue {
    int question = 0;
    std::size_t start = 0;
    std::string value;
};

std::vector<ReplyValue> replyValues(const std::vector<JSONValue> &questions, std::string_view reply)
{
    struct Marker {
        int question;
        std::size_t start;
        std::size_t end;
    };
    std::vector<Marker> markers;
    for (std::size_t index = 0; index < questions.size(); ++index) {
        const std::optional<std::string> text = questions[index]["question"].string();
        if (!text)
            continue;
        const std::string marker = "\"" + *text + "\"=\"";
        const std::size_t start = reply.find(marker);
        if (start != std::string_view::npos)
            markers.push_back({int(index), start, start + marker.size()});
    }
    std::vector<ReplyValue> values;
    for (const Marker &marker : markers) {
        std::optional<std::size_t> next;
        for (const Marker &other : markers) {
            if (other.start >= marker.end && (!next || other.start < *next))
                next = other.start;
        }
        std::string value(reply.substr(marker.end, next.value_or(reply.size()) - marker.end));
        if (!next) {
            if (const std::size_t stop = value.rfind("\"."); stop != std::string::npos)
                value.resize(stop);
            else if (value.ends_with('"'))
                value.pop_back();
        } else {
            if (value.ends_with(", "))
                value.resize(value.size() - 2);
            if (value.ends_with('"'))
                value.pop_back();
        }
        values.push_back({marker.question, marker.end, std::move(value)});
    }
    return values;
}

} // namespace

void QuestionAnswers::toggle(const std::string &key, int question, bool multi)
{
    if (!multi) {
        selections[question] = {key};
        return;
    }
    std::set<std::string> &chosen = selections[question];
    if (!chosen.erase(key))
        chosen.insert(key);
}

std::optional<std::string> QuestionAnswers::answer(int index, const JSONValue &question, bool codex) const
{
    const auto typedText = other.find(index);
    const std::string typed = typedText == other.end() ? std::string() : trimmedOfWhiteSpace(typedText->second);
    if (codex && !hasOptions(question))
        return typed.empty() ? std::nullopt : std::optional(typed);
    const auto found = selections.find(index);
    if (found == selections.end() || found->second.empty())
        return std::nullopt;
    const std::set<std::string> &chosen = found->second;
    const bool custom = chosen.contains(std::string(customAnswerKey));
    if (custom && codex && !question["isOther"].boolean())
        return std::nullopt;
    if (custom && typed.empty())
        return std::nullopt;
    std::vector<std::string> kept;
    for (const std::string &label : labels(question)) {
        if (chosen.contains(label))
            kept.push_back(label);
    }
    if (custom)
        kept.push_back(typed);
    else if (kept.empty())
        return std::nullopt;
    std::string joined;
    for (const std::string &text : kept)
        joined += (joined.empty() ? "" : ", ") + text;
    return joined;
}

std::optional<std::map<std::string, std::string>> QuestionAnswers::all(const std::vector<JSONValue> &questions,
                                                                        bool codex) const
{
    std::map<std::string, std::string> map;
    for (std::size_t index = 0; index < questions.size(); ++index) {
        std::optional<std::string> text = answer(int(index), questions[index], codex);
        std::optional<std::string> key = questions[index][codex ? "id" : "question"].string();
        if (!text || !key)
            return std::nullopt;
        map[*key] = std::move(*text);
    }
    return map;
}

QuestionAnswers QuestionAnswers::fromReply(const std::vector<JSONValue> &questions, std::string_view reply)
{
    QuestionAnswers answers;
    for (const ReplyValue &found : replyValues(questions, reply)) {
        const std::vector<std::string> options = labels(questions[std::size_t(found.question)]);
        std::string_view rest = found.value;
        std::set<std::string> chosen;
        while (!rest.empty()) {
            const std::string *longest = nullptr;
            for (const std::string &label : options) {
                const bool candidate = rest == label || rest.starts_with(label + ", ");
                if (candidate && (!longest || label.size() > longest->size()))
                    longest = &label;
            }
            if (!longest)
                break;
            chosen.insert(*longest);
            rest.remove_prefix(longest->size());
            if (rest.starts_with(", "))
                rest.remove_prefix(2);
        }
        const std::string own = trimmedOfWhiteSpace(std::string(rest));
        if (!own.empty()) {
            chosen.insert(std::string(customAnswerKey));
            answers.other[found.question] = own;
        }
        if (!chosen.empty())
            answers.selections[found.question] = std::move(chosen);
    }
    return answers;
}

std::string QuestionAnswers::maskingPrivate(const std::vector<JSONValue> &questions, std::string_view reply)
{
    std::vector<ReplyValue> values = replyValues(questions, reply);
    std::erase_if(values, [&](const ReplyValue &found) {
        return found.value.empty() || !isPrivate(questions[std::size_t(found.question)]);
    });
    // Replaced from the end, so the earlier places stay where they were.
    std::sort(values.begin(), values.end(),
              [](const ReplyValue &left, const ReplyValue &right) { return left.start > right.start; });
    std::string masked(reply);
    for (const ReplyValue &found : values)
        masked.replace(found.start, found.value.size(), privateAnswerMask);
    return masked;
}

bool QuestionAnswers::isPrivate(const JSONValue &question)
{
    return question["isSecret"].boolean();
}

} // namespace quorl
