#pragma once

#include "core/conversations/conversation_role.h"
#include "core/time/date.h"
#include "lifecycle/engine/decision/input_detail.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/show.h"

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace quorl {

class StoreSession;

// The steps of the decision page's load that read the record. They run on
// the store's executor, one job for a page, and write nothing.
namespace decision {

// What every kind's page shares, worked out before the kind's own reads.
struct Common {
    Input input;
    // "~10 min", none without minutes.
    std::optional<std::string> estimate;
    bool holding = false;
    bool first = false;
};

// A show page lacks only its since-the-show line, which runs git.
struct ShowDraft {
    InputDetail detail;
    Show show;
    Item story;
};

std::string roleWord(ConversationRole role);
// The role word of a live conversation, none when it is not in the record.
std::optional<std::string> roleWordOf(StoreSession &session, const QUuid &conversationID);
// The present parts joined with " · ".
std::string joinedParts(const std::vector<std::optional<std::string>> &parts);

// The options of a show or question; the recommended one carries `recommendedTag`.
std::vector<InputDetail::Choice> choicesOf(StoreSession &session, const QUuid &about, const std::string &recommendedTag);
// " Waiting behind it: a; b.", nothing for no entry.
std::string waitingBehind(const std::vector<std::string> &waiting);

std::string whyIn(StoreSession &session, const Input &input, bool first, const std::optional<std::string> &surface);
std::optional<std::string> placeIn(StoreSession &session, const Item &story);
std::vector<std::string> routedIn(StoreSession &session, const QUuid &about, Date now);

ShowDraft showPage(StoreSession &session, const Common &common, Date now);
InputDetail questionPage(StoreSession &session, const Common &common, Date now);
InputDetail setUpHold(StoreSession &session, const Common &common, Date now);

} // namespace decision

} // namespace quorl
