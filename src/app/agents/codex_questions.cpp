#include "app/agents/codex_questions.h"

#include "core/quorl_error.h"

#include <QString>

#include <set>

namespace quorl {
namespace {

bool isText(const JSONValue &value)
{
    const auto text = value.string();
    return text && !text->empty();
}

bool isFlag(const JSONValue &value)
{
    return value.kind() == JSONValue::Kind::boolean;
}

void checkOptions(const JSONValue &options)
{
    if (options.isNull())
        return;
    bool valid = options.kind() == JSONValue::Kind::array;
    for (const JSONValue &option : options.array())
        valid = valid && isText(option["label"]);
    if (!valid)
        throw QuorlError("Codex sent invalid question options.");
}

} // namespace

CodexQuestions CodexQuestions::fromRequest(const JSONValue &params)
{
    if (!isText(params["turnId"]) || !isFlag(params["isBlocking"]) || params["questions"].array().empty())
        throw QuorlError("Codex sent an incomplete question request.");
    std::set<std::string> ids;
    for (const JSONValue &question : params["questions"].array()) {
        const bool unique = isText(question["id"]) && ids.insert(*question["id"].string()).second;
        if (!unique || !isText(question["question"]) || !isFlag(question["isOther"]) || !isFlag(question["isSecret"]))
            throw QuorlError("Codex sent a question without a unique identity or supported answer format.");
        checkOptions(question["options"]);
    }
    return CodexQuestions{*params["turnId"].string(), params["isBlocking"].boolean(), params["questions"].array()};
}

JSONValue CodexQuestions::response(bool allow, const std::map<std::string, std::string> &answers) const
{
    JSONValue result = JSONValue::makeObject();
    if (!allow)
        return JSONValue::makeObject({{"answers", result}});
    std::set<std::string> ids;
    for (const JSONValue &question : questions)
        if (const auto id = question["id"].string())
            ids.insert(*id);
    bool complete = answers.size() == ids.size();
    for (const auto &[id, answer] : answers) {
        complete = complete && ids.count(id) && !QString::fromStdString(answer).trimmed().isEmpty();
        result.set(id, JSONValue::makeObject({{"answers", JSONValue::makeArray({answer})}}));
    }
    if (!complete)
        throw QuorlError("Answer every question before submitting.");
    return JSONValue::makeObject({{"answers", result}});
}

} // namespace quorl
