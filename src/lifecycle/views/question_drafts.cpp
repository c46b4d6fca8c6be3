#include "lifecycle/views/question_drafts.h"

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
