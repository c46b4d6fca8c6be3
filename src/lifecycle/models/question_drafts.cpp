#include "lifecycle/models/question_drafts.h"

#include "record/vocabulary/text_trimming.h"

#include <algorithm>

namespace quorl {

std::optional<std::string> QuestionDrafts::words(const std::optional<Draft> &draft,
                                                 const std::vector<InputDetail::Choice> &options)
{
    if (!draft)
        return std::nullopt;
    const std::string text = trimmedOfWhitespaceAndLineBreaks(draft->text);
    const InputDetail::Choice *label = nullptr;
    if (draft->option) {
        const auto found = std::find_if(options.begin(), options.end(),
                                        [&](const InputDetail::Choice &choice) { return choice.id == *draft->option; });
        if (found != options.end())
            label = &*found;
    }
    if (label)
        return text.empty() ? label->title : label->title + ". " + text;
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace quorl

namespace quorl {

QuestionDrafts &QuestionDrafts::shared()
{
    static QuestionDrafts drafts;
    return drafts;
}

std::optional<QuestionDrafts::Draft> QuestionDrafts::draft(const QUuid &key) const
{
    const auto found = m_drafts.find(key);
    if (found == m_drafts.end())
        return std::nullopt;
    return found->second;
}

void QuestionDrafts::setOption(const QUuid &key, std::optional<QUuid> option)
{
    Draft &draft = m_drafts[key];
    draft.option = option;
    Q_EMIT draftsChanged();
}

void QuestionDrafts::setText(const QUuid &key, std::string text)
{
    Draft &draft = m_drafts[key];
    draft.text = std::move(text);
    Q_EMIT draftsChanged();
}

void QuestionDrafts::remove(const QUuid &key)
{
    if (m_drafts.erase(key) > 0)
        Q_EMIT draftsChanged();
}

} // namespace quorl
