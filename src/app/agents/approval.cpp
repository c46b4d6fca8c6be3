#include "app/agents/approval.h"

namespace quorl {

std::string Approval::label() const
{
    if (questions.empty())
        return title;
    return questions.front()["header"].string().value_or("Question");
}

bool Approval::standsFor(const JSONValue &id) const
{
    return requestID == id;
}

} // namespace quorl
