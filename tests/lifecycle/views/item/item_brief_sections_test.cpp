#include "lifecycle/models/item_section_request.h"
#include "lifecycle/views/item/item_brief_sections.h"
#include "lifecycle/views/item/item_detail.h"
#include "widgets/style/lifecycle_style.h"

#include <functional>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

ItemDetail::Asked briefQuestion(bool open, bool answered)
{
    ItemDetail::Asked asked{};
    asked.id = QUuid::createUuid();
    if (open)
        asked.input = QUuid::createUuid();
    if (answered)
        asked.answer = "Yes.";
    return asked;
}

ItemDetail::Prototype briefPrototype(bool waiting, bool approved)
{
    ItemDetail::Prototype prototype{};
    prototype.id = QUuid::createUuid();
    if (waiting)
        prototype.direction = QUuid::createUuid();
    prototype.approved = approved;
    return prototype;
}

bool sameTone(const std::optional<ThemeColour> &a, const std::optional<ThemeColour> &b)
{
    return a.has_value() == b.has_value() && (!a || (a->light == b->light && a->dark == b->dark));
}

TEST(ItemBriefSectionsTest, SummaryTextsAndTones)
{
    const std::optional<ThemeColour> none;
    struct Case {
        const char *name;
        ItemSection section;
        std::function<void(ItemDetail &)> shape;
        std::string text;
        std::optional<ThemeColour> tone;
    };
    const std::vector<Case> cases{
        {"every setting", ItemSection::settings,
         [](ItemDetail &d) {
             d.priority = ItemPriority::high;
             d.becomes = ItemShape::epic;
             d.prototype = PrototypeWish::required;
         },
         "High priority \u00b7 an epic \u00b7 prototype required", none},
        {"no wishes", ItemSection::settings, [](ItemDetail &d) { d.prototype = PrototypeWish::optional; },
         "Unsorted priority", none},
        {"a story with no prototype", ItemSection::settings,
         [](ItemDetail &d) {
             d.priority = ItemPriority::low;
             d.becomes = ItemShape::story;
             d.prototype = PrototypeWish::none;
         },
         "Low priority \u00b7 a story \u00b7 prototype none", none},
        {"where a scan saw it", ItemSection::description, [](ItemDetail &d) { d.seen = "src/app.cpp:12"; },
         "src/app.cpp:12", none},
        {"nothing seen", ItemSection::description, [](ItemDetail &) {}, "", none},
        {"no findings", ItemSection::findings, [](ItemDetail &) {}, "None yet", none},
        {"two findings", ItemSection::findings, [](ItemDetail &d) { d.findings = {"a", "b"}; }, "2", none},
        {"two pending", ItemSection::questions,
         [](ItemDetail &d) { d.asked = {briefQuestion(true, false), briefQuestion(true, false), briefQuestion(false, true)}; },
         "2 pending", LifecycleStyle::amberText},
        {"none asked", ItemSection::questions, [](ItemDetail &) {}, "None yet", none},
        {"all answered", ItemSection::questions,
         [](ItemDetail &d) { d.asked = {briefQuestion(false, true), briefQuestion(false, true)}; }, "2 answered", none},
        {"asked but neither open nor answered", ItemSection::questions,
         [](ItemDetail &d) { d.asked = {briefQuestion(false, false)}; }, "0 answered", none},
        {"a direction to judge", ItemSection::prototype,
         [](ItemDetail &d) { d.prototypes = {briefPrototype(true, false), briefPrototype(false, true)}; },
         "Awaiting your review", LifecycleStyle::violet},
        {"an approved direction", ItemSection::prototype,
         [](ItemDetail &d) { d.prototypes = {briefPrototype(false, true)}; }, "Direction approved", none},
        {"a prototype not yet judged", ItemSection::prototype,
         [](ItemDetail &d) { d.prototypes = {briefPrototype(false, false)}; }, "", none},
        {"written", ItemSection::outcome, [](ItemDetail &d) { d.stage = PlanningStage::written; }, "Written up", none},
        {"writing up", ItemSection::outcome, [](ItemDetail &d) { d.stage = PlanningStage::writeUp; },
         "Signed off \u00b7 writing up", none},
        {"awaiting sign-off", ItemSection::outcome, [](ItemDetail &d) { d.stage = PlanningStage::signOff; },
         "Proposed \u00b7 awaiting your sign-off", LifecycleStyle::amberText},
        {"nothing proposed", ItemSection::outcome, [](ItemDetail &d) { d.stage = PlanningStage::discussion; },
         "Not yet proposed", none},
        {"a shape the person chose", ItemSection::outcome,
         [](ItemDetail &d) {
             d.stage = PlanningStage::notStarted;
             d.becomes = ItemShape::epic;
         },
         "An epic, set by you", none},
    };
    for (const Case &c : cases) {
        ItemDetail detail{};
        c.shape(detail);
        const ItemBriefSections::Meta meta = ItemBriefSections::meta(c.section, detail);
        EXPECT_EQ(meta.text, c.text) << c.name;
        EXPECT_TRUE(sameTone(meta.tone, c.tone)) << c.name;
    }
}

TEST(ItemBriefSectionsTest, WhichSectionsHaveSomethingToShow)
{
    struct Case {
        const char *name;
        std::function<void(ItemDetail &)> shape;
        std::vector<ItemSection> filled;
    };
    using S = ItemSection;
    const std::vector<Case> cases{
        {"a new item", [](ItemDetail &) {}, {S::settings, S::description}},
        {"findings and a question",
         [](ItemDetail &d) {
             d.findings = {"slow"};
             d.asked = {briefQuestion(false, true)};
         },
         {S::settings, S::description, S::findings, S::questions}},
        {"a prototype", [](ItemDetail &d) { d.prototypes = {briefPrototype(false, false)}; },
         {S::settings, S::description, S::prototype}},
        {"a shape wished for", [](ItemDetail &d) { d.becomes = ItemShape::story; },
         {S::settings, S::description, S::outcome}},
        {"a proposed outcome",
         [](ItemDetail &d) { d.outcome = ItemDetail::Outcome{ItemShape::story, "Login", {}, Date{}, false}; },
         {S::settings, S::description, S::outcome}},
        {"written stories", [](ItemDetail &d) { d.written = {PlanOutput{QUuid::createUuid(), PlanOutput::Kind::story, "A", "done", false, false}}; },
         {S::settings, S::description, S::outcome}},
    };
    for (const Case &c : cases) {
        ItemDetail detail{};
        c.shape(detail);
        std::vector<ItemSection> filled;
        for (ItemSection section : allItemSections())
            if (ItemBriefSections::filled(section, detail))
                filled.push_back(section);
        EXPECT_EQ(filled, c.filled) << c.name;
        EXPECT_EQ(ItemBriefSections::shown(S::prototype, detail), !detail.prototypes.empty()) << c.name;
    }
}

TEST(ItemBriefSectionsTest, AScannedItemsDescriptionIsItsEvidence)
{
    ItemDetail detail{};
    EXPECT_EQ(ItemBriefSections::title(ItemSection::description, detail), "Description");
    detail.scanned = true;
    EXPECT_EQ(ItemBriefSections::title(ItemSection::description, detail), "Evidence");
    EXPECT_EQ(ItemBriefSections::title(ItemSection::outcome, detail), "Outcome");
}

} // namespace
} // namespace quorl::testing
