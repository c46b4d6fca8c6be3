#pragma once

#include <set>
#include <string>
#include <vector>

namespace quorl {

// The list with every entry of `more` whose id it lacks appended, in order:
// an attachment stands in a list once, however many times it is added.
template<typename Attachment>
std::vector<Attachment> appendingNew(std::vector<Attachment> list, const std::vector<Attachment> &more)
{
    std::set<std::string> ids;
    for (const Attachment &attachment : list)
        ids.insert(attachment.id);
    for (const Attachment &attachment : more)
        if (ids.insert(attachment.id).second)
            list.push_back(attachment);
    return list;
}

} // namespace quorl
