#include "conversations/composer/composer_completion.h"
#include "core/json/json_value.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

using Kind = ComposerCompletionQuery::Kind;

TEST(ComposerCompletionQuery, DetectsTheTriggerBeforeTheCaret)
{
    struct Case {
        QString text;
        qsizetype caret;
        qsizetype selection;
        bool commands;
        std::optional<ComposerCompletionQuery> query;
    };
    const std::vector<Case> cases{
        {u"/"_s, 1, 0, true, ComposerCompletionQuery{Kind::command, 0, 1, u""_s}},
        {u"/rev"_s, 4, 0, true, ComposerCompletionQuery{Kind::command, 0, 4, u"rev"_s}},
        {u"hi /co-mp_1"_s, 11, 0, true, ComposerCompletionQuery{Kind::command, 3, 8, u"co-mp_1"_s}},
        {u"line\n/x"_s, 7, 0, true, ComposerCompletionQuery{Kind::command, 5, 2, u"x"_s}},
        {u"a/x"_s, 3, 0, true, std::nullopt},
        {u"/rev"_s, 4, 0, false, std::nullopt},
        {u"/rev"_s, 2, 0, true, ComposerCompletionQuery{Kind::command, 0, 2, u"r"_s}},
        {u"/rev now"_s, 8, 0, true, std::nullopt},
        {u"mail@pat"_s, 8, 0, false, ComposerCompletionQuery{Kind::mention, 4, 4, u"pat"_s}},
        {u"see @docs/a.md"_s, 14, 0, true, ComposerCompletionQuery{Kind::mention, 4, 10, u"docs/a.md"_s}},
        {u"@"_s, 1, 0, false, ComposerCompletionQuery{Kind::mention, 0, 1, u""_s}},
        {u"@pat "_s, 5, 0, false, std::nullopt},
        {u"@pat"_s, 4, 1, false, std::nullopt},
        {u"@pat"_s, 1, 3, false, std::nullopt},
        {u"@pat"_s, 5, 0, false, std::nullopt},
        {u"@caf\u00E9"_s, 5, 0, false, ComposerCompletionQuery{Kind::mention, 0, 5, u"caf\u00E9"_s}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text.toStdString() + " at " + std::to_string(test.caret));
        EXPECT_EQ(ComposerCompletionQuery::detect(test.text, test.caret, test.selection, test.commands), test.query);
    }
}

std::vector<QString> labels(const std::vector<ComposerCompletionItem> &items)
{
    std::vector<QString> result;
    for (const ComposerCompletionItem &item : items)
        result.push_back(item.label);
    return result;
}

TEST(ComposerCompletionItem, CommandsOnceEachInFileManagerOrder)
{
    const std::vector<JSONValue> commands{
        JSONValue::decode(R"({"name": "b"})"),
        JSONValue::decode(R"({"name": "A", "description": "first"})"),
        JSONValue::decode(R"({"name": "a10"})"),
        JSONValue::decode(R"({"name": "A", "description": "second"})"),
        JSONValue::decode(R"({"name": "a2", "description": 4})"),
        JSONValue::decode(R"({"name": 7})"),
        JSONValue::decode(R"({"description": "nameless"})"),
        JSONValue::decode(R"({"name": ""})"),
        JSONValue::decode(R"("not an object")"),
    };
    const auto all = ComposerCompletionItem::items({Kind::command, 0, 1, QString()}, {}, commands);
    EXPECT_EQ(labels(all), (std::vector<QString>{u"/A"_s, u"/a2"_s, u"/a10"_s, u"/b"_s}));
    EXPECT_EQ(all[0].detail, u"first"_s);
    EXPECT_TRUE(all[1].detail.isEmpty());
    EXPECT_EQ(all[0].insertion, u"/A"_s);
    EXPECT_EQ(labels(ComposerCompletionItem::items({Kind::command, 0, 2, u"A1"_s}, {}, commands)),
              (std::vector<QString>{u"/a10"_s}));
}

TEST(ComposerCompletionItem, ReferencesFilterOnLabelDetailAndInsertion)
{
    const auto references = sampleReferences();
    const auto all = ComposerCompletionItem::items({Kind::mention, 0, 1, QString()}, references, {});
    EXPECT_EQ(labels(all), (std::vector<QString>{u"@patterns/async-loading"_s, u"@story/native-conversation"_s,
                                                 u"@principle/conversation-lifecycle"_s, u"@principle/macos/presentation"_s}));
    EXPECT_EQ(all[0].detail, u"Pattern: Async loading \u00B7 .quorl/patterns/async-loading.md"_s);
    EXPECT_EQ(all[0].insertion, u"@.quorl/patterns/async-loading.md"_s);
    EXPECT_EQ(all[0].id, u".quorl/patterns/async-loading.md"_s);
    struct Case {
        QString partial;
        std::vector<QString> labels;
    };
    const std::vector<Case> cases{
        {u"ASY"_s, {u"@patterns/async-loading"_s}},
        {u"docs"_s, {u"@principle/conversation-lifecycle"_s, u"@principle/macos/presentation"_s}},
        {u"6bd848b0"_s, {u"@story/native-conversation"_s}},
        {u"record id"_s, {u"@story/native-conversation"_s}},
        {u"nothing"_s, {}},
    };
    for (const Case &test : cases)
        EXPECT_EQ(labels(ComposerCompletionItem::items({Kind::mention, 0, 1, test.partial}, references, {})),
                  test.labels)
            << test.partial.toStdString();
}

} // namespace
} // namespace quorl
