#include "conversations/views/inspector/conversation_inspector_open.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(ConversationInspectorOpenTest, AnyViewSayingTrueMakesTheHostsValueTrue)
{
    const std::vector<std::pair<std::vector<bool>, bool>> cases{
        {{}, false},
        {{false, false}, false},
        {{false, true, false}, true},
        {{true, true}, true},
    };
    for (const auto &[reports, expected] : cases) {
        QWidget host;
        auto *inner = new QWidget(&host);
        for (std::size_t index = 0; index < reports.size(); ++index)
            ConversationInspectorOpen::report(*new QWidget(index % 2 ? inner : &host), reports[index]);
        EXPECT_EQ(ConversationInspectorOpen::value(host), expected) << reports.size() << " views";
    }
}

TEST(ConversationInspectorOpenTest, TheWatchHearsReportsAndViewsThatLeave)
{
    QWidget host;
    ConversationInspectorOpenWatch watch(host);
    QSignalSpy changes(&watch, &ConversationInspectorOpenWatch::changed);
    auto *pane = new QWidget(&host);
    auto *open = new QWidget(pane);
    auto *closed = new QWidget(pane);

    ConversationInspectorOpen::report(*closed, false);
    EXPECT_EQ(changes.count(), 0);
    ConversationInspectorOpen::report(*open, true);
    ConversationInspectorOpen::report(*closed, true);
    ConversationInspectorOpen::report(*closed, false);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(watch.value());

    delete open;
    QCoreApplication::processEvents();
    ASSERT_EQ(changes.count(), 2);
    EXPECT_FALSE(changes.last().first().toBool());
    EXPECT_FALSE(ConversationInspectorOpen::value(host));
}

} // namespace
} // namespace quorl
