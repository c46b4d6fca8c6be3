#include "lifecycle/views/item/item_brief_sections.h"

#include "lifecycle/views/item/item_detail.h"
#include "widgets/style/lifecycle_style.h"

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

std::string briefSectionsShape(ItemShape shape, bool capital)
{
    if (shape == ItemShape::story)
        return capital ? "A story" : "a story";
    return capital ? "An epic" : "an epic";
}

std::string briefSectionsSettings(const ItemDetail &detail)
{
    std::vector<std::string> parts{PlanningBoard::title(detail.priority) + " priority"};
    if (detail.becomes)
        parts.push_back(briefSectionsShape(*detail.becomes, false));
    if (detail.prototype == PrototypeWish::required)
        parts.emplace_back("prototype required");
    else if (detail.prototype == PrototypeWish::none)
        parts.emplace_back("prototype none");
    std::string text;
    for (const std::string &part : parts)
        text += (text.empty() ? "" : " \u00b7 ") + part;
    return text;
}

ItemBriefSections::Meta briefSectionsOutcome(const ItemDetail &detail)
{
    switch (detail.stage) {
    case PlanningStage::written:
        return {"Written up", std::nullopt};
    case PlanningStage::writeUp:
        return {"Signed off \u00b7 writing up", std::nullopt};
    case PlanningStage::signOff:
        return {"Proposed \u00b7 awaiting your sign-off", LifecycleStyle::amberText};
    case PlanningStage::notStarted:
    case PlanningStage::discussion:
        break;
    }
    if (!detail.becomes)
        return {"Not yet proposed", std::nullopt};
    return {briefSectionsShape(*detail.becomes, true) + ", set by you", std::nullopt};
}

} // namespace

std::string ItemBriefSections::title(ItemSection section, const ItemDetail &detail)
{
    switch (section) {
    case ItemSection::settings:
        return "Settings";
    case ItemSection::description:
        return detail.scanned ? "Evidence" : "Description";
    case ItemSection::findings:
        return "Findings";
    case ItemSection::questions:
        return "Questions";
    case ItemSection::prototype:
        return "Prototype";
    case ItemSection::outcome:
        return "Outcome";
    }
    return {};
}

bool ItemBriefSections::filled(ItemSection section, const ItemDetail &detail)
{
    switch (section) {
    case ItemSection::settings:
    case ItemSection::description:
        return true;
    case ItemSection::findings:
        return !detail.findings.empty();
    case ItemSection::questions:
        return !detail.asked.empty();
    case ItemSection::prototype:
        return !detail.prototypes.empty();
    case ItemSection::outcome:
        return detail.outcome || detail.becomes || !detail.written.empty();
    }
    return false;
}

bool ItemBriefSections::shown(ItemSection section, const ItemDetail &detail)
{
    return section != ItemSection::prototype || !detail.prototypes.empty();
}

ItemBriefSections::Meta ItemBriefSections::meta(ItemSection section, const ItemDetail &detail)
{
    switch (section) {
    case ItemSection::settings:
        return {briefSectionsSettings(detail), std::nullopt};
    case ItemSection::description:
        return {detail.seen.value_or(""), std::nullopt};
    case ItemSection::findings:
        return {detail.findings.empty() ? "None yet" : std::to_string(detail.findings.size()), std::nullopt};
    case ItemSection::questions: {
        const std::size_t open = detail.openQuestions().size();
        if (open > 0)
            return {std::to_string(open) + " pending", LifecycleStyle::amberText};
        if (detail.asked.empty())
            return {"None yet", std::nullopt};
        return {std::to_string(detail.answered().size()) + " answered", std::nullopt};
    }
    case ItemSection::prototype: {
        if (!detail.waitingDirection().empty())
            return {"Awaiting your review", LifecycleStyle::violet};
        const bool approved = std::any_of(detail.prototypes.begin(), detail.prototypes.end(),
                                          [](const ItemDetail::Prototype &prototype) { return prototype.approved; });
        return {approved ? "Direction approved" : "", std::nullopt};
    }
    case ItemSection::outcome:
        return briefSectionsOutcome(detail);
    }
    return {};
}

} // namespace quorl
