#include "conversations/lifecycle/question_prompt_model.h"

#include <QString>

namespace quorl {
namespace {

QuestionPromptModel::Option otherOption()
{
    return {"Other", "Type your own answer", false, std::string(customAnswerKey)};
}

bool marksItself(const std::string &label)
{
    return QString::fromStdString(label).toLower().endsWith(QLatin1String("(recommended)"));
}

} // namespace

QuestionPromptModel::QuestionPromptModel(std::vector<JSONValue> objects, QuestionAnswers given, bool fromCodex,
                                         int wanted)
    : codex(fromCodex), answers(std::move(given)), raw(std::move(objects))
{
    for (const JSONValue &object : raw)
        questions.push_back(read(object, codex));
    current = wanted >= 0 && wanted < int(questions.size()) ? wanted : 0;
}

QuestionPromptModel::Question QuestionPromptModel::read(const JSONValue &object, bool codex)
{
    Question question;
    for (const JSONValue &element : object["options"].array()) {
        Option option;
        option.label = element["label"].string().value_or("Option");
        option.recommended = element["recommended"].boolean() || marksItself(option.label);
        option.detail = element["description"].string();
        option.key = option.label;
        question.options.push_back(std::move(option));
    }
    // One recommendation only, unless the agent put its pick first.
    for (std::size_t index = 1; index < question.options.size(); ++index) {
        if (!question.options[index].recommended)
            continue;
        if (!question.options.front().recommended) {
            for (std::size_t other = 0; other < question.options.size(); ++other)
                question.options[other].recommended = other == index;
        }
        break;
    }
    if (question.options.empty()) {
        if (codex)
            question.freeform = true;
        else
            question.options.push_back(otherOption());
    } else if (!codex || object["isOther"].boolean()) {
        question.options.push_back(otherOption());
    }
    question.header = object["header"].string();
    question.text = object["question"].string().value_or("Question");
    question.multi = object["multiSelect"].boolean();
    question.secret = codex && QuestionAnswers::isPrivate(object);
    return question;
}

int QuestionPromptModel::answered() const
{
    int count = 0;
    for (std::size_t index = 0; index < raw.size(); ++index) {
        if (answers.answer(int(index), raw[index], codex))
            ++count;
    }
    return count;
}

std::optional<int> QuestionPromptModel::nextUnanswered() const
{
    const int count = int(questions.size());
    for (int step = 1; step < count; ++step) {
        const int index = (current + step) % count;
        if (!answers.answer(index, raw[std::size_t(index)], codex))
            return index;
    }
    return std::nullopt;
}

void QuestionPromptModel::select(int index, const Option &option)
{
    const Question &question = questions[std::size_t(index)];
    answers.toggle(option.key, index, question.multi);
    current = index;
    if (question.multi || !answers.answer(index, raw[std::size_t(index)], codex))
        return;
    if (const std::optional<int> next = nextUnanswered())
        current = *next;
}

bool QuestionPromptModel::press(int digit)
{
    if (current < 0 || current >= int(questions.size()) || showsOtherField(current))
        return false;
    const Question &question = questions[std::size_t(current)];
    if (question.freeform || digit < 1 || digit > int(question.options.size()))
        return false;
    const Option chosen = question.options[std::size_t(digit - 1)];
    select(current, chosen);
    return true;
}

bool QuestionPromptModel::showsOtherField(int index) const
{
    if (questions[std::size_t(index)].freeform)
        return true;
    const auto found = answers.selections.find(index);
    return found != answers.selections.end() && found->second.contains(std::string(customAnswerKey));
}

} // namespace quorl
