#include "migration/quorl2_migration.h"

#include <gtest/gtest.h>

namespace quorl::Quorl2Migration {
namespace {

YAMLValue meta(const std::string &yaml)
{
    return yaml.empty() ? YAMLValue::makeMapping() : loadYAML(yaml);
}

TEST(Quorl2StoryText, CarriesTheFrontmatterIntoTheItemText)
{
    struct Case {
        const char *name;
        std::string body;
        std::string yaml;
        std::string text;
    };
    const std::vector<Case> cases{
        {"a heading that repeats the title in another case goes", "# checkout FLOW\n\nPay at once.\n", "",
         "Pay at once."},
        {"another heading stays", "# Basket\n\nPay at once.", "", "# Basket\n\nPay at once."},
        {"a second-level heading stays", "## Checkout flow\nPay.", "", "## Checkout flow\nPay."},
        {"an empty body with a subtask", "", "subtasks:\n  - what: Draw it\n",
         "\n\n## From Quorl 2\n\n- Subtask: Draw it"},
        {"sign-off entries on one line, an empty list none", "Pay.", "signoff: [Ann, 7]\n",
         "Pay.\n\n## From Quorl 2\n\n- Signed off on: Ann, 7"},
        {"an empty sign-off list", "Pay.", "signoff: []\n", "Pay."},
        {"subtasks: blank what skipped, empty on left out, a place kept", "Pay.",
         "subtasks:\n  - what: '  '\n  - what: Test it\n    'on': ''\n  - what: Ship it\n    'on': iPhone\n"
         "  - what: Pay\n    on: Web\n",
         "Pay.\n\n## From Quorl 2\n\n- Subtask: Test it\n- Subtask: Ship it · on iPhone\n- Subtask: Pay · on Web"},
        {"a subtask list with one entry of another shape gives none", "Pay.",
         "subtasks:\n  - what: Test it\n  - just words\n", "Pay."},
        {"attachments already linked get no line, the others one each in order",
         "Pay.\n![](attachments/flow.png)", "attachments: [flow.png, b.png, a.png]\n",
         "Pay.\n![](attachments/flow.png)\n\n## From Quorl 2\n\n- Attachment: ![b.png](attachments/b.png)\n"
         "- Attachment: ![a.png](attachments/a.png)"},
        {"all three in their order", "Pay.", "attachments: [a.png]\nsubtasks:\n  - what: Draw\nsignoff: [Ann]\n",
         "Pay.\n\n## From Quorl 2\n\n- Signed off on: Ann\n- Subtask: Draw\n- Attachment: ![a.png](attachments/a.png)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(storyBody(c.body, "Checkout flow", meta(c.yaml)), c.text) << c.name;
}

TEST(Quorl2StoryText, RelinkPointsAttachmentLinksAtTheCopies)
{
    struct Case {
        const char *name;
        std::string folder;
        std::string text;
        std::string relinked;
    };
    const std::vector<Case> cases{
        {"both forms", "/state/projects/1/attachments", "![a](attachments/a.png) and [b](./attachments/b.pdf)",
         "![a](/state/projects/1/attachments/a.png) and [b](/state/projects/1/attachments/b.pdf)"},
        {"a name with a space, an empty name and another folder stay", "/state/attachments",
         "[a](attachments/a b.png) [e](attachments/) [o](images/attachments/o.png)",
         "[a](attachments/a b.png) [e](attachments/) [o](images/attachments/o.png)"},
        {"a folder with a space is wrapped in angle brackets",
         "/home/ann/.local/share/Quorl Native POC/projects/1/attachments",
         "- Attachment: ![a.png](attachments/a.png)\n![b](attachments/b.png)",
         "- Attachment: ![a.png](</home/ann/.local/share/Quorl Native POC/projects/1/attachments/a.png>)\n"
         "![b](</home/ann/.local/share/Quorl Native POC/projects/1/attachments/b.png>)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(relink(c.text, c.folder), c.relinked) << c.name;
    // The lines the story text writes are exactly what the rewrite finds.
    const std::string written = storyBody("Pay.", "Pay", meta("attachments: [flow.png]\n"));
    EXPECT_EQ(relink(written, "/copies"), "Pay.\n\n## From Quorl 2\n\n- Attachment: ![flow.png](/copies/flow.png)");
}

} // namespace
} // namespace quorl::Quorl2Migration
