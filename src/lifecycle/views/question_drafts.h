#pragma once

#include "lifecycle/engine/decision/input_detail.h"

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// The person's unsent answers on an item's question cards.
struct QuestionDrafts {
    // One drafted answer: the chosen option and the words typed so far.
    struct Draft {
        std::optional<QUuid> option;
        std::string text;
        bool operator==(const Draft &) const = default;
    };

    // The words sent as the answer: "label. text", the label or the text
    // alone, or nothing when neither is there. An option that names no
    // offered choice counts as none.
    static std::optional<std::string> words(const std::optional<Draft> &draft,
                                            const std::vector<InputDetail::Choice> &options);
};

} // namespace quorl
